// String operations on runtime strings. Results are temporaries; string inputs that are
// temporaries are released by the builders (concat, parts, case changes), not by the
// comparisons and queries.
#pragma once

#include "runtime/core/rt_string.h"

#include <cstdint>

rt_string* str_concat(rt_string* a, rt_string* b);
rt_string* str_mid(rt_string* s, int32_t start, int32_t count, bool count_given);
rt_string* str_left(rt_string* s, int32_t n);
rt_string* str_right(rt_string* s, int32_t n);
rt_string* str_ltrim(rt_string* s);
rt_string* str_rtrim(rt_string* s);
rt_string* str_upper(rt_string* s);
rt_string* str_lower(rt_string* s);
rt_string* str_space(int32_t n);
rt_string* str_chr(int32_t code);
int32_t str_asc(rt_string* s);
int32_t str_equal(rt_string* a, rt_string* b);     // -1 equal, 0 not
int32_t str_not_equal(rt_string* a, rt_string* b); // 0 equal, -1 not
