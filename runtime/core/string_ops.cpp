// Placeholder definitions; replaced by the string operations implementation.
#include "runtime/core/string_ops.h"

rt_string* str_concat(rt_string* a, rt_string*) { return a; }
rt_string* str_mid(rt_string* s, int32_t, int32_t, bool) { return s; }
rt_string* str_left(rt_string* s, int32_t) { return s; }
rt_string* str_right(rt_string* s, int32_t) { return s; }
rt_string* str_ltrim(rt_string* s) { return s; }
rt_string* str_rtrim(rt_string* s) { return s; }
rt_string* str_upper(rt_string* s) { return s; }
rt_string* str_lower(rt_string* s) { return s; }
rt_string* str_space(int32_t) { return nullptr; }
rt_string* str_chr(int32_t) { return nullptr; }
int32_t str_asc(rt_string*) { return 0; }
int32_t str_equal(rt_string*, rt_string*) { return 0; }
int32_t str_not_equal(rt_string*, rt_string*) { return 0; }
