// The millisecond clock since process start and the start-up time base, which lies on a
// wall-clock second boundary so that the time of day can be derived from ms_clock.
#pragma once

int ms_clock(); // ms since process start, signed 32-bit (wraps after 24.8 days)

struct time_base_record {
    int clock_at_start = 0;  // ms_clock() at the start-up second boundary
    int day_ms_at_start = 0; // local time of day at that boundary, in ms
};
extern time_base_record time_base;

// Time base on a wall-clock second boundary. `wall_seconds` returns -1 when the wall
// clock is unavailable; `local_day_ms` returns the local time of day in ms for a wall-clock
// second, or -1 when local time is unavailable.
struct time_base_sources {
    long long (*wall_seconds)() = nullptr;
    int (*clock_ms)() = nullptr;
    int (*local_day_ms)(long long wall_second) = nullptr;
    void (*wait_a_moment)() = nullptr; // between two readings of the wall clock; may be null
};
time_base_record establish_time_base(const time_base_sources& sources);

// Sets time_base from the system's clocks. With `wait_for_second` it first waits for the
// next wall-clock second (up to a second); without, the base lies within the current one.
void init_time_base(bool wait_for_second);
