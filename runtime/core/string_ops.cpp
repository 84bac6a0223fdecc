// String functions and comparisons. Modifiable temporaries are narrowed or changed in
// place, so chains of part-taking and case changes allocate nothing.
#include "runtime/core/string_ops.h"

#include "runtime/core/error_record.h"
#include "runtime/core/string_storage.h"

#include <algorithm>
#include <cstring>

namespace {

// What every string function gives while an error is pending.
rt_string* empty_result() {
    return str_new(0, true);
}

// Called once an input's characters are no longer needed. A permanent string passes through
// untouched, so callers need not know which kind they hold.
void release_if_temporary(rt_string* s) {
    if (s->temporary != 0) str_free(s);
}

// Hands back characters start .. start + count - 1 (0-based) of s.
rt_string* take_run(rt_string* s, int32_t start, int32_t count) {
    // The whole string is s itself: nothing is copied or released, and a temporary input simply
    // becomes the result.
    if (start == 0 && count == s->length) return s;
    if (is_modifiable_temporary(s)) {
        // Only the pointer and the length change: "hello" with start 1 and count 3 becomes "ell"
        // in the same bytes. The characters cut off stay behind as a gap that pool_compact may
        // close later.
        s->data += start;
        s->length = count;
        return s;
    }
    rt_string* run = str_new(count, true);
    // Read s only now: making the new string may have compacted the pool.
    if (count > 0) std::memcpy(run->data, s->data + start, static_cast<size_t>(count));
    // s goes last because its characters were the source of the copy.
    release_if_temporary(s);
    return run;
}

// A string whose characters may be changed: s itself when it is a modifiable temporary.
rt_string* writable_copy(rt_string* s) {
    if (is_modifiable_temporary(s)) return s;
    // Permanent, fixed-length, read-only and data-block strings must keep their characters, so the
    // change is made in a new string.
    rt_string* copy = str_new(s->length, true);
    std::memcpy(copy->data, s->data, static_cast<size_t>(s->length));
    release_if_temporary(s);
    return copy;
}

} // namespace

rt_string* str_concat(rt_string* a, rt_string* b) {
    if (error_is_pending()) return empty_result();
    // An empty argument is left to free_temporaries_above.
    if (b->length == 0) return a;
    if (a->length == 0) return b;
    // Added in 64 bits because two lengths can exceed int32_t. With 2,000,000,000 and
    // 1,000,000,000 the sum is cut to 2,147,483,647, so a fits whole and b gives its first
    // 147,483,647 characters.
    int64_t total = static_cast<int64_t>(a->length) + b->length;
    rt_string* joined = str_new(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)), true);
    int32_t first = std::min(a->length, joined->length);
    std::memcpy(joined->data, a->data, static_cast<size_t>(first));
    std::memcpy(joined->data + first, b->data, static_cast<size_t>(joined->length - first));
    release_if_temporary(a);
    // Both arguments may be the same string, which must be released once, not twice.
    if (b != a) release_if_temporary(b);
    return joined;
}

rt_string* str_mid(rt_string* s, int32_t start, int32_t count, bool count_given) {
    if (error_is_pending()) return empty_result();
    int64_t len = s->length;
    int64_t first = start;
    int64_t wanted = count;
    if (count_given) {
        if (first <= 0) {
            // Positions before the first character use up part of the count: start -1 and count 5
            // cover -1 to 3, so 5 - 1 - 1 = 3 characters remain from position 1.
            wanted = wanted + first - 1;
            first = 1;
        }
        if (wanted <= 0 || first > len) {
            // Becomes offset 0 below, so an empty result does not point past the string.
            first = 1;
            wanted = 0;
        } else if (first + wanted > len) {
            // Length 5 with start 4 and count 9 leaves 5 - 4 + 1 = 2. A run that ends exactly on
            // the last character gets its own count back.
            wanted = len - first + 1;
        }
    } else {
        if (first <= 0) first = 1;
        wanted = len - first + 1;
        if (wanted <= 0) {
            first = 1;
            wanted = 0;
        }
    }
    return take_run(s, static_cast<int32_t>(first - 1), static_cast<int32_t>(wanted));
}

rt_string* str_left(rt_string* s, int32_t n) {
    if (error_is_pending()) return empty_result();
    return take_run(s, 0, std::clamp(n, 0, s->length));
}

rt_string* str_right(rt_string* s, int32_t n) {
    if (error_is_pending()) return empty_result();
    int32_t count = std::clamp(n, 0, s->length);
    return take_run(s, s->length - count, count);
}

rt_string* str_ltrim(rt_string* s) {
    if (error_is_pending()) return empty_result();
    // Only the space character counts; tabs and other blanks stay.
    int32_t start = 0;
    while (start < s->length && s->data[start] == ' ')
        ++start;
    // A string of nothing but spaces gives start == length and so an empty run.
    return take_run(s, start, s->length - start);
}

rt_string* str_rtrim(rt_string* s) {
    if (error_is_pending()) return empty_result();
    int32_t end = s->length;
    while (end > 0 && s->data[end - 1] == ' ')
        --end;
    return take_run(s, 0, end);
}

rt_string* str_upper(rt_string* s) {
    if (error_is_pending()) return empty_result();
    if (s->length == 0) return s;
    rt_string* result = writable_copy(s);
    for (int32_t i = 0; i < result->length; ++i) {
        uint8_t c = result->data[i];
        // Only ASCII letters change; bytes from 128 up keep their value.
        if (c >= 'a' && c <= 'z') result->data[i] = static_cast<uint8_t>(c - 32);
    }
    return result;
}

rt_string* str_lower(rt_string* s) {
    if (error_is_pending()) return empty_result();
    if (s->length == 0) return s;
    rt_string* result = writable_copy(s);
    for (int32_t i = 0; i < result->length; ++i) {
        uint8_t c = result->data[i];
        if (c >= 'A' && c <= 'Z') result->data[i] = static_cast<uint8_t>(c + 32);
    }
    return result;
}

rt_string* str_space(int32_t n) {
    if (error_is_pending()) return empty_result();
    // A negative n counts as 0 and gives an empty string.
    rt_string* spaces = str_new(std::max(n, 0), true);
    std::memset(spaces->data, ' ', static_cast<size_t>(spaces->length));
    return spaces;
}

rt_string* str_chr(int32_t code) {
    if (error_is_pending()) return empty_result();
    if (code < 0 || code > 255) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return empty_result();
    }
    rt_string* one = str_new(1, true);
    one->data[0] = static_cast<uint8_t>(code);
    return one;
}

int32_t str_asc(rt_string* s) {
    if (error_is_pending()) return 0;
    if (s->length == 0) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return 0;
    }
    return s->data[0];
}

int32_t str_equal(rt_string* a, rt_string* b) {
    if (error_is_pending()) return 0;
    if (a->length != b->length) return 0;
    if (a->length == 0) return -1;
    return std::memcmp(a->data, b->data, static_cast<size_t>(a->length)) == 0 ? -1 : 0;
}

int32_t str_not_equal(rt_string* a, rt_string* b) {
    if (error_is_pending()) return 0;
    // The pending check above is needed here too: str_equal answers 0 during an error, which this
    // line would turn into -1, "not equal".
    return str_equal(a, b) == -1 ? 0 : -1;
}
