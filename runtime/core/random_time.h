// Random numbers, the time of day and the seeding of the generator.
#pragma once

#include <cstdint>

float rnd_next(float x, bool x_given);
// form 1: seed given; 3: low byte from rnd_start_state; anything else: ask the user.
void randomize_seed(double seed, int form);
// Seconds since midnight; rounded to `step` when given (single precision otherwise).
double timer_seconds(double step, bool step_given);

extern uint32_t rnd_state;  // 24-bit generator state
