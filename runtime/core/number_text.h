// Numbers to text and back, and the rounding conversions (halves to even).
#pragma once

#include "runtime/core/rt_string.h"

#include <cstdint>

rt_string* str_from_int(int16_t value);
rt_string* str_from_int8(int8_t value);
rt_string* str_from_int32(int32_t value);
rt_string* str_from_int64(int64_t value);
rt_string* str_from_uint8(uint8_t value);
rt_string* str_from_uint16(uint16_t value);
rt_string* str_from_uint32(uint32_t value);
rt_string* str_from_uint64(uint64_t value);
rt_string* str_from_single(float value);
rt_string* str_from_double(double value);

// Does not release its argument.
long double str_val(rt_string* text);

int64_t round_to_int64(long double x);
int32_t round_to_int(float x);
uint32_t round_to_uint32(double x);
