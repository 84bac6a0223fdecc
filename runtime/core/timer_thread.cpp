// The timer thread: makes timer events due, polling every millisecond until the process
// stops.
#include "runtime/core/startup.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// One scan of the timer table. Returns false when a pause was asked for in the middle.
bool scan_timer_events() {
    double now = ms_clock() * 0.001;
    for (timer_event_record& timer : timer_event_table) {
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
            event_pending = 1;
        }
        if (timer_pause == 1) return false;
    }
    return true;
}

} // namespace

void timer_thread_entry() {
    for (;;) {
        for (;;) {
            if (timer_pause == 1) timer_pause = 2;
            if (timer_pause != 0) break;
            if (scan_timer_events()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (stop_requested) {
            threads_finished.fetch_or(2);
            return;
        }
    }
}
