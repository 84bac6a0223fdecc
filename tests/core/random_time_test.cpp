// The random-number generator, its seeding, the time of day and the BIOS tick count.
#include "runtime/core/process_flags.h"
#include "runtime/core/random_time.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/display/key_buffer.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"

#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/text_output.h"
#include "tests/support/runtime_fixture.h"

#include <climits>
#include <cmath>
#include <string>

namespace {

// Checks exact generator states and clock results, mostly through functions that take the time as
// an argument, so the real clock matters in few tests. The generator state is a shared global: it
// is saved, set to the start state for the test and put back afterwards, which keeps the tests
// independent of their order.
class random_time_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        saved_state = random_numbers.rnd_state;
        random_numbers.rnd_state = random_numbers.rnd_start_state;
    }
    void TearDown() override {
        random_numbers.rnd_state = saved_state;
        // Some tests leave an error pending, and a pending error would silence the calls of
        // whichever test runs next.
        clear_runtime_errors();
    }
    uint32_t saved_state = 0;
};

// The second argument tells whether a number was passed; with false the 0 is ignored and the call
// draws.
TEST_F(random_time_test, generator_starts_with_the_classic_sequence) {
    EXPECT_EQ(random_numbers.rnd_start_state, 0x50000u);
    EXPECT_FLOAT_EQ(rnd_next(0, false), 0.7055475f);
    EXPECT_FLOAT_EQ(rnd_next(0, false), 0.533424f);
    EXPECT_FLOAT_EQ(rnd_next(0, false), 0.5795186f);
    EXPECT_LT(random_numbers.rnd_state, 0x1000000u);
}

// An explicit zero scales the current state by 2^24 without stepping it: 0x50000 / 0x1000000 is
// 0.01953125.
TEST_F(random_time_test, zero_repeats_the_previous_number) {
    EXPECT_EQ(rnd_next(0, true), 327680.0f / 16777216.0f); // before any draw: 0.01953125
    float drawn = rnd_next(1, true);
    EXPECT_EQ(rnd_next(0, true), drawn);
    EXPECT_EQ(rnd_next(0, true), drawn);
}

TEST_F(random_time_test, negative_argument_reseeds_from_its_bit_pattern) {
    // -1 is 0xBF800000: state 0x800000 + 0xBF, then one step.
    float first = rnd_next(-1, true);
    EXPECT_EQ(random_numbers.rnd_state, 0x395886u);
    EXPECT_EQ(first, float(0x395886) / 16777216.0f);
    // This draw moves the state away, so the match below shows that a negative argument discards
    // the earlier state.
    rnd_next(0.3f, true);
    EXPECT_EQ(rnd_next(-1, true), first); // the same seed, the same number
}

// The state has 24 bits, so the largest result is 16777215 / 16777216, which a float holds exactly
// without rounding up to 1.
TEST_F(random_time_test, numbers_lie_in_the_unit_interval) {
    for (int i = 0; i < 100000; ++i) {
        float r = rnd_next(0, false);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST_F(random_time_test, seeding_keeps_or_resets_the_low_byte) {
    random_numbers.rnd_state = 0xABCD34;
    // The pattern's 0x3FF0 lands in bits 8 to 23, and mode 1 keeps the old low byte 0x34. Mode 3
    // below takes the low byte of 0x50000, which is 0.
    randomize_seed(1.0, 1); // upper pattern 0x3FF00000
    EXPECT_EQ(random_numbers.rnd_state, 0x3FF034u);
    random_numbers.rnd_state = 0xABCD34;
    randomize_seed(1.0, 3); // low byte from the start state
    EXPECT_EQ(random_numbers.rnd_state, 0x3FF000u);
    // The same seed (and low byte) gives the same sequence; a seed one tick later another.
    random_numbers.rnd_state = 0;
    randomize_seed(1234.5, 1);
    float a = rnd_next(0, false);
    random_numbers.rnd_state = 0;
    randomize_seed(1234.5, 1);
    EXPECT_EQ(rnd_next(0, false), a);
    random_numbers.rnd_state = 0;
    // Between 1024 and 2048 the upper half of a double resolves 1/1024, so a tick of about 0.055
    // seconds still changes the seed.
    randomize_seed(1234.5 + 1.0 / 18.2, 1);
    EXPECT_NE(rnd_next(0, false), a);
}

TEST_F(random_time_test, nothing_happens_while_an_error_is_pending) {
    raise_error(5);
    // Taken after the error is raised, to show that neither the draw nor the seeding touches the
    // state.
    uint32_t before = random_numbers.rnd_state;
    EXPECT_EQ(rnd_next(0, false), 0.0f);
    randomize_seed(1.0, 1);
    EXPECT_EQ(timer_seconds(0, false), 0.0);
    EXPECT_EQ(random_numbers.rnd_state, before);
}

TEST_F(random_time_test, time_of_day_counts_from_the_start_up_base_and_wraps_at_midnight) {
    struct case_row {
        int now;
        int clock_start;
        int day_ms_at_start;
        uint32_t expected;
    };
    // The day time is the start's day time plus the elapsed clock, modulo 86400000: 3600000 +
    // (5000 - 2000) gives 3603000. From INT_MAX to INT_MIN + 5 the clock has advanced 6 ms, and a
    // reading 1 ms before the base subtracts 1.
    const case_row cases[] = {
        {1000, 0, 0, 1000},
        {5000, 2000, 3600000, 3603000},
        {1000, 0, 86399500, 500},        // past midnight
        {500, 0, 86399500, 0},           // exactly midnight
        {INT_MIN + 5, INT_MAX, 0, 6},    // the millisecond clock passed its signed limit
        {999, 1000, 86399999, 86399998}, // clock read before the base was taken
    };
    for (const case_row& row : cases)
        EXPECT_EQ(time_of_day_ms(row.now, row.clock_start, row.day_ms_at_start), row.expected)
            << row.now << " " << row.clock_start << " " << row.day_ms_at_start;
}

TEST_F(random_time_test, timer_rounds_to_ticks_or_to_the_given_step) {
    struct case_row {
        uint32_t day_ms;
        double step;
        bool step_given;
        double expected;
    };
    // Without a step, 1000 ms is 18.2 ticks, rounded to 18 and divided by 18.2 again. With a step
    // of 0.5, 12.345 seconds is 24.69 steps, rounded to 25, hence 12.5.
    const case_row cases[] = {
        {1000, 0, false, double(float(18.0 / 18.2))}, // 0.989011
        {0, 0, false, 0.0},
        {1000, 0.001, true, 1.0},
        {12345, 0.001, true, 12.345},
        {86399999, 0.001, true, 86399.999},
        {12345, 0.5, true, 12.5},
        {12250, 0.5, true, 12.0},      // 24.5 steps: the half goes to the even 24
        {86399999, 0, false, 86400.0}, // the last tick of the day rounds up to 24 hours
    };
    for (const case_row& row : cases)
        EXPECT_DOUBLE_EQ(timer_seconds_at(row.day_ms, row.step, row.step_given), row.expected)
            << row.day_ms << " step " << row.step;
    EXPECT_FLOAT_EQ(float(timer_seconds_at(1000, 0, false)), 0.989011f);
    // Midnight: the next reading starts the day again.
    EXPECT_EQ(timer_seconds_at(time_of_day_ms(1000, 0, 86399000), 0.001, true), 0.0);
}

TEST_F(random_time_test, timer_step_must_be_positive) {
    // NaN is listed because a plain "step <= 0" comparison is false for it.
    const double bad_steps[] = {0.0, -1.0, std::nan("")};
    for (double step : bad_steps) {
        // An error left from the previous step would make the call return 0 by itself and hide a
        // missing check.
        clear_runtime_errors();
        EXPECT_EQ(timer_seconds(step, true), 0.0);
        EXPECT_EQ(error_state.pending_error.load(), 5u) << step;
    }
}

TEST_F(random_time_test, timer_follows_the_clock) {
    // The expected time is read first, so the later reading can be smaller only when midnight
    // falls between them.
    double expected = timer_seconds_at(time_of_day_ms(ms_clock(), clocks.time_base.clock_at_start,
                                                      clocks.time_base.day_ms_at_start),
                                       0.001, true);
    double now = timer_seconds(0.001, true);
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 86400.0);
    double difference = now - expected;
    if (difference < 0) difference += 86400.0; // read across midnight
    EXPECT_LT(difference, 1.0);
    float ticks = float(timer_seconds(0, false));
    EXPECT_FLOAT_EQ(ticks * 18.2f, float(int(ticks * 18.2f + 0.5f))); // whole ticks
}

TEST_F(random_time_test, bios_ticks_run_at_18_2_a_second_and_restart_at_midnight) {
    EXPECT_EQ(bios_ticks_at(0), 0u);
    // Ticks are cut, not rounded: 54945 * 0.0182 is 999.999 and counts as 999. The timer, in
    // contrast, rounds the day's last millisecond up to 86400 seconds.
    EXPECT_EQ(bios_ticks_at(54945), 999u);
    EXPECT_EQ(bios_ticks_at(54946), 1000u);
    EXPECT_EQ(bios_ticks_at(86399999), 1572479u);
    EXPECT_EQ(bios_ticks_at(time_of_day_ms(1, 0, 86399999)), 0u);
}

// The seed prompt: typed keys go through the key buffer, the echo to the write page.
class seed_prompt_test : public random_time_test {
  protected:
    // The keys must be queued before the prompt runs, since the test has no other chance to type
    // while the call waits.
    static void type(const std::string& keys) {
        for (char c : keys)
            ASSERT_TRUE(key_buffer_put(uint8_t(c), 0));
    }
    static std::string text_row(int row) {
        std::string text;
        if (screen.write_page == nullptr || screen.write_page->is_text == 0) return text;
        // Rows count from 1, and each cell takes two bytes with the character first.
        const uint8_t* cells = screen.write_page->pixels + (row - 1) * screen.write_page->width * 2;
        for (int column = 0; column < screen.write_page->width; ++column)
            text.push_back(char(cells[column * 2]));
        // Trimming also drops the blank after the question mark, so an unanswered prompt reads
        // back ending in "?".
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
};

TEST_F(seed_prompt_test, asks_for_a_whole_number_and_seeds_with_it) {
    clear_screen(0, 0, 0);
    random_numbers.rnd_state = 0x123456;
    // What remains is -13; its low 16 bits 0xFFF3 go above the kept low byte 0x56.
    type("-1x2\b3\r"); // a letter is ignored, Backspace erases the 2
    randomize_seed(0, 2);
    EXPECT_EQ(random_numbers.rnd_state, 0xFFF356u); // -13 sign-extended: 0xFFFFFFF3 << 8
    EXPECT_EQ(text_row(1), "Random-number seed (-32768 to 32767)? -13");
    EXPECT_EQ(screen.write_page->cursor_y, 2);
}

TEST_F(seed_prompt_test, out_of_range_or_empty_answers_ask_again) {
    clear_screen(0, 0, 0);
    random_numbers.rnd_state = 0x000077;
    // 40000 exceeds 32767 and the second Enter answers with nothing, so each costs one prompt row
    // before 300 is accepted.
    type("40000\r\r");
    type("300\r");
    randomize_seed(0, 0);
    EXPECT_EQ(random_numbers.rnd_state, 0x012C77u); // 300 = 0x12C
    EXPECT_EQ(text_row(1), "Random-number seed (-32768 to 32767)? 40000");
    EXPECT_EQ(text_row(2), "Random-number seed (-32768 to 32767)?");
    EXPECT_EQ(text_row(3), "Random-number seed (-32768 to 32767)? 300");
}

} // namespace
