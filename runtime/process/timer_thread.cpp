// The timer thread: makes timer events due, polling every millisecond while a timer is
// armed, until the process stops.
#include "runtime/process/timer_thread.h"

#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/display/key_buffer.h"
#include "runtime/process/event_tables.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// One scan of the timer table. Returns false when a pause was asked for in the middle.
bool scan_timer_events() {
    double now = ms_clock() * 0.001;
    for (timer_event_record& timer : events.timer_event_table) {
        if (timer.in_use && timer.handler != 0 && timer.state != 0 && !timer.pending &&
            now - timer.last_time > timer.interval) {
            if (timer.last_time == 0.0) {
                timer.last_time = now; // a fresh timer counts its periods from now
            } else {
                timer.last_time += timer.interval;
                // A timer that fell behind starts again from now instead of firing in bursts.
                if (std::fabs(now - timer.last_time) >= timer.interval) timer.last_time = now;
            }
            timer.pending = 1;
            process.event_pending = 1;
            notify_key_waiters(); // a key wait services the timer at once
        }
        if (process.timer_pause == 1) return false;
    }
    return true;
}

// True when some timer can fire: only then is a 1 ms poll worth its wake-ups.
bool any_timer_armed() {
    for (const timer_event_record& timer : events.timer_event_table)
        if (timer.in_use && timer.handler != 0 && timer.state != 0) return true;
    return false;
}

} // namespace

void timer_thread_entry() {
    for (;;) {
        for (;;) {
            if (process.timer_pause == 1) process.timer_pause = 2;
            if (process.timer_pause != 0) break;
            if (scan_timer_events()) break;
        }
        // With no timer armed (the drill never arms one) a slower poll keeps the idle
        // program off the processor; a timer armed meanwhile starts at most 50 ms late,
        // and a stop is noticed as late. A pause is answered and ended at the fast poll
        // (while paused the table belongs to the program thread, which may be moving it,
        // so it is not looked at).
        const bool paused = process.timer_pause != 0;
        const int period_ms = paused || any_timer_armed() ? 1 : 50;
        std::this_thread::sleep_for(std::chrono::milliseconds(period_ms));
        if (process.stop_requested) {
            process.threads_finished.fetch_or(2);
            return;
        }
    }
}
