// The BIOS tick count from the millisecond clock, across the clock's wraps and midnight.
#include "runtime/core/bios_ticks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// The count 18.2 times a second since midnight, from an exact elapsed time.
uint32_t expected_ticks(int64_t elapsed_ms, int64_t day_ms_at_start) {
    const int64_t day_ms = (elapsed_ms + day_ms_at_start) % 86400000;
    return uint32_t(double(day_ms) * 0.0182);
}

// A 32-bit millisecond clock reading, elapsed_ms after a start reading.
int clock_after(int start, int64_t elapsed_ms) {
    return int(uint32_t(int64_t(start) + elapsed_ms));
}

TEST(bios_ticks, keep_moving_through_the_clock_turning_negative) {
    struct start_case {
        int clock_start_ms;
        int day_ms_at_start;
    };
    // The clock turns negative 24.9 days after process start: 2^31 ms after its zero.
    const int64_t sign_wrap = int64_t(INT_MAX) + 1;
    for (const start_case& s :
         {start_case{1234, 36000000}, start_case{0, 0}, start_case{987, 86399000}}) {
        const int64_t wrap_after = sign_wrap - s.clock_start_ms;
        uint32_t previous = 0;
        for (int64_t elapsed = wrap_after - 2000; elapsed <= wrap_after + 2000; elapsed += 7) {
            const int now = clock_after(s.clock_start_ms, elapsed);
            const uint32_t ticks = bios_tick_count(now, s.clock_start_ms, s.day_ms_at_start);
            ASSERT_EQ(ticks, expected_ticks(elapsed, s.day_ms_at_start)) << elapsed;
            if (elapsed > wrap_after - 2000) {
                // Within the day, at most one tick per 7 ms step, never backwards.
                ASSERT_GE(ticks, previous) << elapsed;
                ASSERT_LE(ticks - previous, 1u) << elapsed;
            }
            previous = ticks;
        }
    }
}

TEST(bios_ticks, restart_at_midnight_and_fit_three_bytes) {
    EXPECT_EQ(bios_tick_count(1000, 1000, 0), 0u);
    EXPECT_EQ(bios_tick_count(1000 + 86399999, 1000, 0), 1572479u); // last tick of the day
    EXPECT_EQ(bios_tick_count(1000 + 86400000, 1000, 0), 0u);
    EXPECT_EQ(bios_tick_count(1000 + 1000, 1000, 86399500), 9u); // half a second past midnight
    EXPECT_LT(1572479u, 1u << 24);
}

} // namespace
