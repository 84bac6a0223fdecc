// Random numbers, the time of day and the seeding of the generator.
#pragma once

#include <cstdint>

float rnd_next(float x, bool x_given);
// form 1: seed given; 3: low byte from rnd_start_state; anything else: ask the user
// through `ask_seed`.
void randomize_seed(double seed, int form);
// Seconds since midnight; rounded to `step` when given (single precision otherwise).
double timer_seconds(double step, bool step_given);

struct random_numbers_record {
    uint32_t rnd_state = 0x50000;       // 24-bit generator state
    uint32_t rnd_start_state = 0x50000; // the state the process starts with
    // Asks the user for a seed from -32768 to 32767; false when nothing was read. Set by
    // the layer that owns the screen and keyboard (the seed prompt); null: the form does
    // nothing.
    bool (*ask_seed)(int16_t& seed) = nullptr;
};
extern random_numbers_record random_numbers;

// Start values (start-up then sets ask_seed).
void reset_random_numbers();

// Pure helpers over explicit clock values (used by the functions above, the BIOS tick
// counter and the tests).
// Milliseconds since midnight from a ms_clock() reading and the start-up time base.
uint32_t time_of_day_ms(int now_ms, int clock_start_ms, int day_ms_at_clock_start);
// timer_seconds for a given time of day.
double timer_seconds_at(uint32_t day_ms, double step, bool step_given);
// The BIOS tick count (18.2 ticks a second) for a given time of day.
uint32_t bios_ticks_at(uint32_t day_ms);
