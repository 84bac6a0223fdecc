// The window of the browser backend: the page's canvas. The window thread (the thread that
// runs main) loops in platform_window_run and makes every call into the runtime's
// handlers; the page only draws the frames it is given and queues input.
//
// Frames reach the page through three RGBA buffers that change hands without locks: the
// window thread fills its own buffer, then swaps it with the "middle" one marked fresh;
// the page swaps the buffer it holds with a fresh middle one and draws it. Neither side
// ever touches the buffer the other holds, so a frame is never rewritten while it is read.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <chrono>
#include <cstdlib>

std::atomic<bool> web_program_ended{false};

namespace {

// What the page reads in memory (program-bridge.js knows this layout): the exchange word
// (index of the middle buffer, plus FRESH when the page has not taken it yet), the word
// the page clears when it has seen the notice of a new frame, the index of the buffer the
// page holds, and the three buffers.
struct web_frame_buffer {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* rgba = nullptr; // width x height words, bytes R, G, B, A
    int32_t capacity = 0;     // words
};

struct web_frame_exchange {
    int32_t middle = 1;
    int32_t notice_pending = 0;
    int32_t page_buffer = 2;
    int32_t back_buffer = 0; // the window thread's own
    web_frame_buffer buffers[3];
};
constexpr int32_t FRESH = 4;
static_assert(sizeof(void*) == 4 && sizeof(web_frame_buffer) == 16,
              "program-bridge.js reads the buffers as four 32-bit words each");

struct web_window_record {
    platform_window_handlers handlers;
    platform_window_setup setup;
    int32_t width = 0; // client size: the canvas takes the size of each frame
    int32_t height = 0;
    bool resize_pending = false;
    std::atomic<bool> frame_ready{false};
    std::atomic<int32_t> wake_word{0}; // changes whenever the window thread has work
    // The answer to the page's last "leaving": 0 not handled yet, 1 nothing to send, 2 the
    // waiting printer page is on its way.
    std::atomic<int32_t> leaving_answer{0};
};
web_window_record window;
web_frame_exchange exchange;

// Puts the frame into the window thread's buffer and hands that buffer over.
void publish_frame(const platform_frame& frame) {
    web_frame_buffer& buffer = exchange.buffers[exchange.back_buffer];
    const size_t count = size_t(frame.width) * size_t(frame.height);
    if (size_t(buffer.capacity) < count) {
        std::free(buffer.rgba);
        buffer.rgba = static_cast<uint32_t*>(std::malloc(count * 4));
        buffer.capacity = buffer.rgba != nullptr ? int32_t(count) : 0;
        if (buffer.rgba == nullptr) return; // no memory: the page keeps its last picture
    }
    web_words_to_rgba(frame.pixels, buffer.rgba, count);
    buffer.width = frame.width;
    buffer.height = frame.height;
    const int32_t previous =
        __atomic_exchange_n(&exchange.middle, exchange.back_buffer | FRESH, __ATOMIC_ACQ_REL);
    exchange.back_buffer = previous & 3;
    // One notice at a time: the page takes the newest frame whenever it looks.
    if (__atomic_exchange_n(&exchange.notice_pending, 1, __ATOMIC_ACQ_REL) == 0)
        MAIN_THREAD_ASYNC_EM_ASM({ Module.bridge.frameReady(); });
}

void hand_over_input() {
    web_input_event event;
    while (web_take_input(event)) {
        switch (event.kind) {
        case web_input_event::key:
            if (window.handlers.key != nullptr) window.handlers.key(event.key_event);
            break;
        case web_input_event::pointer:
            if (window.handlers.pointer != nullptr) window.handlers.pointer(event.pointer_event);
            break;
        case web_input_event::focus_gained:
        case web_input_event::focus_lost:
            if (window.handlers.focus_changed != nullptr)
                window.handlers.focus_changed(event.kind == web_input_event::focus_gained);
            break;
        case web_input_event::leaving: {
            const bool sending = window.handlers.leaving != nullptr && window.handlers.leaving();
            window.leaving_answer = sending ? 2 : 1;
            break;
        }
        }
    }
}

} // namespace

void web_words_to_rgba(const uint32_t* words, uint32_t* rgba, size_t count) {
    // Little-endian: the word 0xAABBGGRR holds the bytes R, G, B, A.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        rgba[i] = 0xFF000000u | ((w & 0xFFu) << 16) | (w & 0xFF00u) | ((w >> 16) & 0xFFu);
    }
}

void web_wake_window_thread() {
    window.wake_word.fetch_add(1);
    emscripten_futex_wake(&window.wake_word, 1);
}

platform_window_status platform_window_open(const platform_window_setup& setup,
                                            const platform_window_handlers& handlers) {
    window.setup = setup;
    window.handlers = handlers;
    window.width = setup.width;
    window.height = setup.height;
    return platform_window_status::opened;
}

// The page keeps its picture (nothing is ever exposed), so `draw` is only needed when a
// frame is ready or the size changed: the window thread sleeps until then or until input
// comes, instead of waking at every frame period. A slow fallback draw covers a notice
// that could ever be lost.
void platform_window_run() {
    using clock = std::chrono::steady_clock;
    constexpr auto fallback = std::chrono::milliseconds(500);
    clock::time_point next_draw = clock::now();
    while (!web_program_ended.load()) {
        const int32_t seen = window.wake_word.load();
        bool draw = window.frame_ready.exchange(false);
        // A size asked for is granted at once: the canvas takes each frame's size.
        if (window.resize_pending && window.handlers.resized != nullptr) {
            window.resize_pending = false;
            window.handlers.resized(window.width, window.height);
            draw = true;
        }
        hand_over_input();
        const clock::time_point now = clock::now();
        if ((draw || now >= next_draw) && window.handlers.draw != nullptr &&
            !web_program_ended.load()) {
            window.handlers.draw();
            next_draw = now + fallback;
        }
        web_free_delivered_pages();
        const auto wait = std::chrono::duration<double, std::milli>(next_draw - clock::now());
        if (wait.count() > 0 && !web_program_ended.load())
            emscripten_futex_wait(&window.wake_word, uint32_t(seen), wait.count());
    }
}

void platform_window_frame_ready() {
    window.frame_ready = true;
    web_wake_window_thread();
}

void platform_window_resize(int32_t width, int32_t height) {
    window.width = width;
    window.height = height;
    window.resize_pending = true;
}

// The page has its own full-screen key (Alt+Enter) and button: a browser gives the full
// screen only for a user's gesture, never on a program's request.
void platform_window_enter_full_screen() {}

// The page scales the canvas to the browser's window and its pixel ratio itself.
platform_screen_scaling platform_window_screen_scaling() {
    return platform_screen_scaling{};
}

// The page shows each frame 1:1 on its canvas and scales the canvas itself, so only new
// pixels matter here: the canvas keeps the picture it was given.
void platform_window_show(const platform_frame& frame, const platform_frame_placement&) {
    if (frame.new_pixels && frame.pixels != nullptr && frame.width > 0 && frame.height > 0)
        publish_frame(frame);
}

extern "C" {

// Where the frame exchange lives, for the page.
EMSCRIPTEN_KEEPALIVE web_frame_exchange* web_frame_exchange_record() {
    return &exchange;
}

// The page is being hidden, reloaded or closed: the window thread tells the runtime, which
// sends a waiting printer page at once. web_leaving_answer says what it answered.
EMSCRIPTEN_KEEPALIVE void web_page_leaving() {
    if (web_program_ended.load()) return;
    window.leaving_answer = 0;
    web_input_event event;
    event.kind = web_input_event::leaving;
    web_queue_input(event);
}

EMSCRIPTEN_KEEPALIVE int32_t web_leaving_answer() {
    return web_program_ended.load() ? 1 : window.leaving_answer.load();
}

// The browser's main thread, while it waits for the program in a handler that cannot
// return to its event loop first (the page is going): runs the calls the program's
// threads have made to it meanwhile.
EMSCRIPTEN_KEEPALIVE void web_run_page_calls() {
    emscripten_main_thread_process_queued_calls();
}
}
