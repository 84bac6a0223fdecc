// The display thread: a pass about every 16 ms; a frame of a changed page on every pass
// (the blink count on every other one), the lock keys on every eighth; the BIOS tick
// count, the printer's idle flush, the stop flags and the next waiting key of the wheel or
// the thimble on every pass. The process ends from here, through exit_path.
#include "runtime/process/display_thread.h"
#include "runtime/process/exit_path.h"

#include "runtime/core/bios_ticks.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/gestures.h"
#include "runtime/display/keyboard.h"
#include "runtime/printer/printer.h"
#include "runtime/screen/frame_handshake.h"

#include <chrono>
#include <thread>

namespace {

constexpr unsigned LOCK_SYNC_PASSES = 8;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Ticks since midnight at 18.2 per second, low three bytes at 0x46C.
void update_tick_count() {
    const uint32_t ticks = bios_tick_count(ms_clock(), clocks.time_base.clock_at_start,
                                           clocks.time_base.day_ms_at_start);
    for (int i = 0; i < 3; ++i)
        legacy_memory_store(BIOS_TICKS + i, uint8_t(ticks >> (8 * i)), std::memory_order_relaxed);
}

void flush_printer_when_idle() {
    if (printer.printer_busy.load() == 0) printer_idle_flush();
}

void frame_work() {
    if (frame_handshake.auto_display.load() != 0) build_frame();
    ++frames.build_count;
}

} // namespace

void display_pass_work(unsigned pass) {
    update_tick_count();
    frames.retrace_latch = 1;
    frames.retrace_active = 1;
    flush_printer_when_idle();
    // The count that paces blinking moves on every other pass; a changed page is shown on
    // every pass, so a key's effect waits half as long for its frame. An unchanged page
    // costs only a comparison.
    if (pass % 2 == 0)
        frame_work();
    else if (frame_handshake.auto_display.load() != 0)
        build_frame();
    frames.retrace_active = 0;
    // Keys of the wheel and the thimble waiting: one a pass, after the frame that shows
    // what the last one did.
    feed_gesture_key();
    // The lock toggles are asked of the system (a round trip to the X server) about eight
    // times a second: often enough for a lock key, cheap for an idle program.
    if ((pass + 1) % LOCK_SYNC_PASSES == 0 && frames.external_command_running.load() == 0)
        sync_lock_keys();
}

void display_thread_entry() {
    for (unsigned pass = 0;; ++pass) {
        if (process.close_requests.load() != 0 && process.exit_intercept.load() == 0) exit_path();
        if (const int32_t external = frames.external_command_running.load(); external != 0) {
            update_tick_count();
            // One frame after an outside program starts, then idle until it ends.
            if (external == -1) {
                sleep_ms(64);
                continue;
            }
            frames.external_command_running = -1;
            frame_work();
            frames.retrace_active = 0;
            continue;
        }
        // One sleep a pass: the retrace flags go up as it ends, as the frame's work begins.
        sleep_ms(16);
        if (process.exit_requested.load() != 0) exit_path();
        display_pass_work(pass);
    }
}
