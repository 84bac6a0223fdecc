// The millisecond clock since process start and the start-up time base, which lies on a
// wall-clock second boundary so that the time of day can be derived from ms_clock.
#include "runtime/core/time_base.h"

#include <chrono>
#include <ctime>
#include <thread>

clocks_record clocks;

void reset_clocks() {
    clocks.time_base = time_base_record{};
}

int ms_clock() {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - clocks.process_start);
    // Signed 32-bit milliseconds; after 24 days it wraps like the counter it stands for.
    return static_cast<int>(static_cast<uint32_t>(elapsed.count()));
}

time_base_record establish_time_base(const time_base_sources& sources) {
    time_base_record result;
    long long second = sources.wall_seconds();
    if (second < 0) {
        second = 0; // no wall clock: second 0 and no wait
    } else {
        // Wait for the next second to begin (up to one second).
        for (;;) {
            long long now = sources.wall_seconds();
            if (now != second) {
                if (now >= 0) second = now;
                break;
            }
            if (sources.wait_a_moment) sources.wait_a_moment();
        }
    }
    result.clock_at_start = sources.clock_ms();
    int day_ms = sources.local_day_ms(second);
    result.day_ms_at_start = day_ms < 0 ? 0 : day_ms;
    return result;
}

namespace {

long long system_wall_seconds() {
    std::time_t now = std::time(nullptr);
    return now == static_cast<std::time_t>(-1) ? -1 : static_cast<long long>(now);
}

int system_local_day_ms(long long wall_second) {
    std::time_t t = static_cast<std::time_t>(wall_second);
    // Read once, at start-up, before any other thread exists.
    const std::tm* local = std::localtime(&t);
    if (local == nullptr) return -1;
    return (local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec) * 1000;
}

void sleep_one_ms() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

void init_time_base(bool wait_for_second) {
    if (!wait_for_second) {
        long long second = system_wall_seconds();
        clocks.time_base.clock_at_start = ms_clock();
        int day_ms = system_local_day_ms(second < 0 ? 0 : second);
        clocks.time_base.day_ms_at_start = day_ms < 0 ? 0 : day_ms;
        return;
    }
    time_base_sources sources;
    sources.wall_seconds = system_wall_seconds;
    sources.clock_ms = ms_clock;
    sources.local_day_ms = system_local_day_ms;
    sources.wait_a_moment = sleep_one_ms;
    clocks.time_base = establish_time_base(sources);
}
