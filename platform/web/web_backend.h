// The browser backend's shared pieces. The runtime lives on worker threads: main() runs on
// a thread of its own, which becomes the window thread in platform_window_run; the
// browser's main thread only runs the page (web/js/), which draws frames and queues input.
// The backend talks to the page by posting calls to the browser's main thread without
// waiting (Module.bridge in program-bridge.js); the page answers through the exported
// web_* functions, which never block either.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <cstdint>

// Set once the program has ended: the window thread stops handing anything to the runtime.
extern std::atomic<bool> web_program_ended;

// Any thread, the browser's main thread included: the window thread looks at its queues
// at once instead of at its next period.
void web_wake_window_thread();

// One event from the page for the window thread.
struct web_input_event {
    enum kind_type : uint8_t { key, focus_gained, focus_lost, leaving, pointer } kind = key;
    platform_key_event key_event;
    platform_pointer_event pointer_event;
};

// The browser's main thread (the only producer): queues an event for the window thread;
// dropped when the queue is full.
void web_queue_input(const web_input_event& event);

// Window thread: the oldest queued event; false when there is none.
bool web_take_input(web_input_event& event);

// Window thread: frees the printed pages the page has copied out.
void web_free_delivered_pages();

// Colour words 0xAARRGGBB -> bytes R, G, B, 255, the order a canvas takes.
void web_words_to_rgba(const uint32_t* words, uint32_t* rgba, size_t count);
