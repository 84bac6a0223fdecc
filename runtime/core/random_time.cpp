// Random numbers, seeding and the time of day.
#include "runtime/core/random_time.h"

uint32_t rnd_state = 0;

float rnd_next(float, bool) { return 0.0f; }
void randomize_seed(double, int) {}
double timer_seconds(double, bool) { return 0.0; }
