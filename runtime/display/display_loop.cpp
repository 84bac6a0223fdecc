/*
 * Runs the display thread: it handles close and exit requests around a 16 ms sleep and offers a
 * frame build on every second pass.
 */
#include "runtime/display/frame_builder.h"

#include "runtime/core/startup.h"

#include <chrono>
#include <thread>

void display_pass_work(bool build_pass) {
    if (build_pass) {
        if (auto_display != 0) build_frame();
        // Counts even with auto_display off, so the text blink phase keeps moving.
        ++build_count;
    }
}

void display_thread_entry() {
    bool parity = false;
    for (;;) {
        if (close_requests != 0 && exit_intercept == 0) exit_path();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        if (exit_requested != 0) exit_path();
        parity = !parity;
        display_pass_work(parity);
    }
}
