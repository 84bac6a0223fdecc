// Numbers to text and back.
#include "runtime/core/number_text.h"

rt_string* str_from_int(int16_t) { return str_new(0, true); }
rt_string* str_from_int8(int8_t) { return str_new(0, true); }
rt_string* str_from_int32(int32_t) { return str_new(0, true); }
rt_string* str_from_int64(int64_t) { return str_new(0, true); }
rt_string* str_from_uint8(uint8_t) { return str_new(0, true); }
rt_string* str_from_uint16(uint16_t) { return str_new(0, true); }
rt_string* str_from_uint32(uint32_t) { return str_new(0, true); }
rt_string* str_from_uint64(uint64_t) { return str_new(0, true); }
rt_string* str_from_single(float) { return str_new(0, true); }
rt_string* str_from_double(double) { return str_new(0, true); }
long double str_val(rt_string*) { return 0; }
int64_t round_to_int64(long double) { return 0; }
int32_t round_to_int(float) { return 0; }
uint32_t round_to_uint32(double) { return 0; }
