// The small line editor with which the generator's seed is asked for.
#pragma once

#include <cstdint>

// Prints the seed prompt at the cursor and reads a whole number from -32768 to 32767:
// digits with an optional leading minus, Backspace erases, Enter ends; anything out of
// range asks again. False when the process is stopping (nothing was read).
bool ask_seed_from_user(int16_t& seed);
