// The program's key waits.
#pragma once

#include "runtime/core/rt_string.h"

#include <cstdint>

// Waits for `count` keys (count 0: an empty string at once; negative: error 52), polling
// every 10 ms and passing the statement hook in between, and returns their first
// characters. Returns what it has at once when the process is stopping.
rt_string* input_chars(int32_t count, int32_t file_number, int32_t file_given);
