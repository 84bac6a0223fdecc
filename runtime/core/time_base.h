// The millisecond clock since process start and the start-up time base, which lies on a
// wall-clock second boundary so that the time of day can be derived from ms_clock.
#pragma once

#include <chrono>
#include <mutex>

int ms_clock(); // ms since process start, signed 32-bit (wraps after 24.8 days)

struct time_base_record {
    int clock_at_start = 0;  // ms_clock() at the start-up second boundary
    int day_ms_at_start = 0; // local time of day at that boundary, in ms
};

struct clocks_record {
    time_base_record time_base;
    // Taken while the program loads, before main(); ms_clock counts from it. No reset
    // moves it: the clock runs on for the life of the process.
    std::chrono::steady_clock::time_point process_start = std::chrono::steady_clock::now();
    // std::localtime shares one result among all its callers (the local time of the
    // results' rows and kept pages' names).
    std::mutex local_time_lock;
};
extern clocks_record clocks;

// The time base back to zero (start-up sets it again); process_start stays.
void reset_clocks();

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
