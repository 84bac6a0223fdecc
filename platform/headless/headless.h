// The headless platform: a window that is a frame in memory, keys from a script or from
// the tests, pointer events from the tests, message boxes answered from a plain setting,
// printed pages kept in memory, a documents folder the tests choose (files themselves are
// the POSIX ones).
// Tests read and set this record; the headless program (built with the headless backend)
// takes its keys from MICROMETRO_HEADLESS_KEYS and writes what it shows and prints to
// MICROMETRO_HEADLESS_OUTPUT.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct headless_message_box {
    std::string caption;
    std::string text;
    platform_message_box_buttons buttons = platform_message_box_buttons::ok;
};

struct headless_printed_page {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    std::string title;
};

struct headless_platform_record {
    std::mutex lock; // guards the lists below: boxes and pages may come from any thread
    std::vector<headless_message_box> boxes; // every box shown, in order
    platform_message_box_answer yes_no_answer = platform_message_box_answer::yes;
    // Each box also written to standard error as "[caption|text|buttons]", and each page
    // printed as "[printed|title|width x height]" (a child process of a test shows what it
    // did so); Yes/No boxes are then answered No.
    bool echo_to_stderr = false;
    platform_keyboard_state keyboard; // what platform_read_keyboard returns
    bool printer_available = true;
    bool keep_printed_pages = true; // false: only counted (benchmarks send thousands)
    std::vector<headless_printed_page> printed_pages;
    int64_t pages_printed = 0;
    std::string documents_folder; // what platform_documents_folder returns; none at first
    // The program's last hints (platform_set_unsaved_work, platform_set_text_wanted).
    bool unsaved_work = false;
    bool text_wanted = false;
    // The window.
    platform_window_handlers handlers;
    platform_window_setup setup;
    bool window_open = false;
    int32_t window_width = 0;
    int32_t window_height = 0;
    bool full_screen = false;
    int32_t resize_requests = 0;
    platform_screen_scaling screen; // what platform_window_screen_scaling answers
    std::vector<uint32_t> frame;    // the picture last shown (the frame's own pixels)
    int32_t frame_width = 0;
    int32_t frame_height = 0;
    platform_frame_placement placement;
    int32_t frames_shown = 0;
};
extern headless_platform_record headless;

// Everything back to its start values (no boxes, pages, window or documents folder;
// printer available).
void reset_headless_platform();

// Sends a key event to the window's handler on the calling thread, as the window would.
void headless_send_key(const platform_key_event& event);
// Sends a pointer event to the window's handler on the calling thread, as the window would.
void headless_send_pointer(const platform_pointer_event& event);

// Copies out of the record, taken under its lock.
std::vector<headless_message_box> headless_boxes();
std::vector<headless_printed_page> headless_pages();
