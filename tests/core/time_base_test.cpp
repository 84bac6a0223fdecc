// The start-up time base lies on a wall-clock second boundary.
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A scripted wall clock: each reading takes the next value, the last one repeats.
std::vector<long long> wall_readings;
size_t wall_reads = 0;
// Moves only when the wall clock is read, which makes the expected start times countable.
int fake_clock_ms = 0;
int waits = 0;
// Starts at -2, which no script uses as a reading, so a local time that was never asked for cannot
// look like second 0.
long long asked_second = -2;
int local_answer = 0;

// The list must hold at least one value, since size() - 1 would wrap round for an empty one.
long long scripted_wall_seconds() {
    long long value = wall_readings[std::min(wall_reads, wall_readings.size() - 1)];
    ++wall_reads;
    fake_clock_ms += 250; // time passes between readings
    return value;
}
int scripted_clock() {
    return fake_clock_ms;
}
int scripted_local_day_ms(long long second) {
    asked_second = second;
    return local_answer;
}
void count_wait() {
    ++waits;
}

// The scripted sources are free functions sharing the variables above, so all of them are reset
// before each run.
time_base_record run(std::vector<long long> readings, int local) {
    wall_readings = std::move(readings);
    wall_reads = 0;
    fake_clock_ms = 1000;
    waits = 0;
    asked_second = -2;
    local_answer = local;
    time_base_sources sources;
    sources.wall_seconds = scripted_wall_seconds;
    sources.clock_ms = scripted_clock;
    sources.local_day_ms = scripted_local_day_ms;
    sources.wait_a_moment = count_wait;
    return establish_time_base(sources);
}

// The first reading is the reference, the two repeats each cost a wait, and the fourth shows the
// change. Four readings move the clock from 1000 to 2000.
TEST(time_base, waits_for_the_next_second_and_reads_the_clock_there) {
    time_base_record result = run({500, 500, 500, 501}, 3723000);
    EXPECT_EQ(wall_reads, 4u);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(result.clock_at_start, 2000); // the ms clock right after the change
    EXPECT_EQ(asked_second, 501);           // local time of the new second
    EXPECT_EQ(result.day_ms_at_start, 3723000);
}

TEST(time_base, a_change_at_the_first_look_needs_no_wait) {
    time_base_record result = run({500, 501}, 0);
    EXPECT_EQ(wall_reads, 2u);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(result.clock_at_start, 1500);
}

// A reading of -1 ends the search after one look, so 7 and 8 are never used and local time is
// asked for second 0.
TEST(time_base, no_wall_clock_means_second_zero_at_once) {
    time_base_record result = run({-1, 7, 8}, 5000);
    EXPECT_EQ(wall_reads, 1u);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(asked_second, 0);
    EXPECT_EQ(result.clock_at_start, 1250);
    EXPECT_EQ(result.day_ms_at_start, 5000);
}

// The -1 from the local time source must not end up in the record as a time of day.
TEST(time_base, no_local_time_gives_day_ms_zero) {
    time_base_record result = run({10, 11}, -1);
    EXPECT_EQ(result.day_ms_at_start, 0);
}

using time_base_at_start_up = runtime_test;

TEST_F(time_base_at_start_up, lies_on_a_whole_second_of_the_day) {
    EXPECT_GE(clocks.time_base.day_ms_at_start, 0);
    EXPECT_LT(clocks.time_base.day_ms_at_start, 86400000);
    EXPECT_EQ(clocks.time_base.day_ms_at_start % 1000, 0); // a whole second
}

// sleep_for may sleep longer than asked but not shorter, so only a lower limit can be checked.
TEST(ms_clock, counts_real_milliseconds_forward) {
    int before = ms_clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int after = ms_clock();
    EXPECT_GE(after - before, 30);
    EXPECT_GE(before, 0);
}

} // namespace
