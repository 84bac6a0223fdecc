// Text forms of numbers: a blank where a minus sign would stand, the shortest digit string
// that shows the value to its type's precision, no zero before the decimal point, and an
// exponent form ("E" single, "D" double) for very large or very small values.
#include "runtime/core/number_text.h"

#include "runtime/core/error_record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

rt_string* temporary_text(const char* text, int length) {
    if (length < 0) length = 0;
    rt_string* s = str_new(length, true);
    if (s != nullptr && s->data != nullptr && length > 0) std::memcpy(s->data, text, length);
    return s;
}

template <typename T> rt_string* integer_text(const char* format, T value) {
    char buffer[32];
    int length = std::snprintf(buffer, sizeof buffer, format, value);
    return temporary_text(buffer, length);
}

// What differs between the single- and double-precision text forms.
struct real_form {
    int digits;             // significant digits written: 7 or 16
    int max_fixed_exponent; // larger exponents use the exponent form
    int min_fixed_gap;      // exponent minus digit count below which the exponent form is used
    char exponent_letter;
};

constexpr real_form single_form{7, 6, -8, 'E'};
constexpr real_form double_form{16, 15, -17, 'D'};

// Widens an exponent of two digits to three ("E+05" -> "E+005") so that the exponent digits
// always sit at the same positions. `letter_pos` is the index of the "E".
void widen_exponent(char* buffer, int length, int letter_pos) {
    if (length == letter_pos + 4) {
        std::memmove(buffer + letter_pos + 3, buffer + letter_pos + 2, 3); // with the NUL
        buffer[letter_pos + 2] = '0';
    }
}

rt_string* non_finite_text(double x) {
    if (std::isnan(x)) return temporary_text(" NAN", 4);
    return temporary_text(x < 0 ? "-INF" : " INF", 4);
}

rt_string* real_text(double x, const real_form& form) {
    if (!std::isfinite(x)) return non_finite_text(x);
    // Work buffer: 0 sign or blank, 1 first digit, 2 ".", further digits, then at
    // letter_pos "E", the exponent sign and three exponent digits.
    const int letter_pos = form.digits + 2;
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "% .*E", form.digits - 1, x);
    widen_exponent(buffer, length, letter_pos);

    // A last double digit of 9 is mostly binary noise (0.1 + 0.7 = 0.79999999999999993):
    // show fifteen digits then. When rounding to fifteen digits carries into a new power of
    // ten (all nines), the exponent of the fifteen-digit text is the right one.
    if (form.digits == 16 && buffer[letter_pos - 1] == '9') {
        char shorter[64];
        int shorter_length = std::snprintf(shorter, sizeof shorter, "% .*E", form.digits - 2, x);
        widen_exponent(shorter, shorter_length, letter_pos - 1);
        std::memcpy(buffer, shorter, letter_pos - 1);
        buffer[letter_pos - 1] = '0';
        std::memcpy(buffer + letter_pos + 1, shorter + letter_pos, 4);
    }

    // Significant digits: drop trailing zeros of the mantissa.
    int n = form.digits;
    for (int pos = letter_pos - 1; pos >= 1; --pos) {
        if (buffer[pos] == '.') continue;
        if (buffer[pos] != '0') break;
        --n;
    }
    if (n == 0) return temporary_text(" 0", 2); // also for negative zero

    int e = (buffer[letter_pos + 2] - '0') * 100 + (buffer[letter_pos + 3] - '0') * 10 +
            (buffer[letter_pos + 4] - '0');
    if (buffer[letter_pos + 1] == '-') e = -e;

    if (e <= form.max_fixed_exponent && e - n >= form.min_fixed_gap) {
        int decimals = n - e - 1;
        if (decimals < 0) decimals = 0;
        char fixed[64];
        int fixed_length = std::snprintf(fixed, sizeof fixed, "% .*f", decimals, x);
        if (fixed_length >= 2 && fixed[1] == '0') { // below 1: no zero before the point
            std::memmove(fixed + 1, fixed + 2, fixed_length - 1);
            --fixed_length;
        }
        return temporary_text(fixed, fixed_length);
    }

    char out[64];
    int out_length = 0;
    int mantissa_end = n == 1 ? 2 : n + 2; // sign, digit and, beyond one digit, "." and more
    std::memcpy(out, buffer, mantissa_end);
    out_length = mantissa_end;
    out[out_length++] = form.exponent_letter;
    out[out_length++] = buffer[letter_pos + 1];
    int first_exponent_digit = (e < 100 && e > -100) ? letter_pos + 3 : letter_pos + 2;
    for (int pos = first_exponent_digit; pos <= letter_pos + 4; ++pos)
        out[out_length++] = buffer[pos];
    return temporary_text(out, out_length);
}

// The value of "&H...", "&O..." or "&B..." (the text after the "&"): the digits' bit
// pattern as a signed 64-bit integer. Too many digits for 64 bits is an overflow.
long double based_value(const uint8_t* text, int32_t length) {
    if (length < 2) return 0;
    int bits_per_digit = 0;
    int digit_limit = 0;
    switch (text[0]) {
    case 'B':
    case 'b':
        bits_per_digit = 1;
        digit_limit = 64;
        break;
    case 'H':
    case 'h':
        bits_per_digit = 4;
        digit_limit = 16;
        break;
    case 'O':
    case 'o':
        bits_per_digit = 3;
        digit_limit = 21;
        break;
    default:
        return 0;
    }
    uint64_t pattern = 0;
    int significant = 0;
    for (int32_t i = 1; i < length; ++i) {
        int c = text[i];
        int digit = 16;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit >= (1 << bits_per_digit)) break;
        if (significant == 0) {
            if (digit == 0) continue;                                // leading zeros do not count
            if (bits_per_digit == 3 && digit == 1) digit_limit = 22; // 1 + 21 x 3 = 64 bits
        }
        if (++significant > digit_limit) {
            raise_error(ERROR_OVERFLOW);
            return 0;
        }
        pattern = (pattern << bits_per_digit) | uint64_t(digit);
    }
    return static_cast<long double>(static_cast<int64_t>(pattern));
}

// Reads the decimal number at the start of a text, skipping blanks and tabs anywhere.
long double decimal_value(const uint8_t* text, int32_t length) {
    enum { START, INTEGER_DIGITS, FRACTION_DIGITS, EXPONENT_LETTER, EXPONENT_DIGITS };
    constexpr int max_kept = 256; // digits beyond these only move the decimal point
    char kept_digits[max_kept];
    int phase = START;
    bool negative = false;
    bool exponent_negative = false;
    int64_t kept = 0;
    bool fraction_kept = false;
    int64_t decimal_position = 0;
    uint64_t accumulator = 0; // the integer digits, for the exact shortcut
    int64_t exponent = 0;
    int exponent_digits = 0;

    for (int32_t i = 0; i < length; ++i) {
        int c = text[i];
        if (c == ' ' || c == '\t') continue;
        if (c >= '0' && c <= '9') {
            int digit = c - '0';
            if (phase <= INTEGER_DIGITS) {
                phase = INTEGER_DIGITS;
                if (kept == 0 && digit == 0) continue;
                if (kept < max_kept) kept_digits[kept] = char(c);
                ++kept;
                ++decimal_position;
                accumulator = accumulator * 10 + uint64_t(digit);
            } else if (phase == FRACTION_DIGITS) {
                if (kept == 0 && digit == 0) {
                    --decimal_position;
                    continue;
                }
                if (kept < max_kept) kept_digits[kept] = char(c);
                ++kept;
                fraction_kept = true;
            } else {
                phase = EXPONENT_DIGITS;
                if (exponent_digits == 0 && digit == 0) continue;
                if (exponent_digits == 18) break;
                exponent = exponent * 10 + digit;
                ++exponent_digits;
            }
            continue;
        }
        if (c == '+' || c == '-') {
            if (phase == START) {
                phase = INTEGER_DIGITS;
                negative = c == '-';
            } else if (phase == EXPONENT_LETTER) {
                phase = EXPONENT_DIGITS;
                exponent_negative = c == '-';
            } else {
                break;
            }
            continue;
        }
        if (c == '.' && phase <= INTEGER_DIGITS) {
            phase = FRACTION_DIGITS;
            continue;
        }
        if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && phase <= FRACTION_DIGITS) {
            phase = EXPONENT_LETTER;
            continue;
        }
        if (c == '&' && phase == START) return based_value(text + i + 1, length - i - 1);
        break;
    }

    if (kept == 0) return 0;
    if (exponent == 0 && !fraction_kept && kept <= 18) {
        long double whole = static_cast<long double>(accumulator);
        return negative ? -whole : whole;
    }

    // Scientific text "-d.dddE<exponent>" for the standard reader.
    int64_t scientific = (exponent_negative ? -exponent : exponent) + decimal_position - 1;
    int digit_count = kept < max_kept ? int(kept) : max_kept;
    char number[max_kept + 32];
    int pos = 0;
    if (negative) number[pos++] = '-';
    number[pos++] = kept_digits[0];
    if (digit_count > 1) {
        number[pos++] = '.';
        std::memcpy(number + pos, kept_digits + 1, digit_count - 1);
        pos += digit_count - 1;
    }
    std::snprintf(number + pos, sizeof number - pos, "E%lld", static_cast<long long>(scientific));
    return std::strtold(number, nullptr);
}

} // namespace

rt_string* str_from_int(int16_t value) {
    return integer_text("% i", int(value));
}
rt_string* str_from_int8(int8_t value) {
    return integer_text("% i", int(value));
}
rt_string* str_from_int32(int32_t value) {
    return integer_text("% i", int(value));
}
rt_string* str_from_int64(int64_t value) {
    return integer_text("% lli", static_cast<long long>(value));
}
rt_string* str_from_uint8(uint8_t value) {
    return integer_text(" %u", unsigned(value));
}
rt_string* str_from_uint16(uint16_t value) {
    return integer_text(" %u", unsigned(value));
}
rt_string* str_from_uint32(uint32_t value) {
    return integer_text(" %u", unsigned(value));
}
rt_string* str_from_uint64(uint64_t value) {
    return integer_text(" %llu", static_cast<unsigned long long>(value));
}

rt_string* str_from_single(float value) {
    return real_text(double(value), single_form);
}
rt_string* str_from_double(double value) {
    return real_text(value, double_form);
}

long double str_val(rt_string* text) {
    if (text == nullptr || text->data == nullptr || text->length <= 0) return 0;
    return decimal_value(text->data, text->length);
}

namespace {
// The processor's "integer indefinite": what an out-of-range conversion gives.
constexpr int64_t indefinite_int64 = INT64_MIN;
constexpr int32_t indefinite_int32 = INT32_MIN;
constexpr long double two_to_63 = 9223372036854775808.0L;
} // namespace

// Rounds in the current rounding mode (half to even by default). Range checks come first so
// that no out-of-range conversion is ever performed (and no invalid-operation trap fires).
int64_t round_to_int64(long double x) {
    if (x > 9223372036854775807.0L) {
        // 2^63 .. 2^64-1: the unsigned 64-bit pattern.
        long double reduced = std::nearbyintl(x - two_to_63);
        if (!(reduced < two_to_63)) return indefinite_int64;
        return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(reduced)) |
                                    (uint64_t(1) << 63));
    }
    long double rounded = std::nearbyintl(x);
    if (!(rounded >= -two_to_63)) return indefinite_int64; // also not-a-number
    return static_cast<int64_t>(rounded);
}

int32_t round_to_int(float x) {
    double rounded = std::nearbyint(double(x));
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return indefinite_int32;
    return static_cast<int32_t>(rounded);
}

// The whole unsigned range converts exactly; negative values give their two's-complement
// pattern.
uint32_t round_to_uint32(double x) {
    return static_cast<uint32_t>(round_to_int64(x));
}
