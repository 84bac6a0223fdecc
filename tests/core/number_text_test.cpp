// Text forms of numbers, the value of a text, and the half-to-even roundings.
#include "runtime/core/number_text.h"
#include "runtime/core/rt_string.h"
#include "runtime/errors/errors.h"

#include "tests/support/runtime_fixture.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

class number_text_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        mark = temporaries_mark();
    }
    void TearDown() override { free_temporaries_above(mark); }

    // The characters of a conversion result, checked to be a temporary.
    static std::string text_of(rt_string* s) {
        EXPECT_NE(s, nullptr);
        if (s == nullptr) return "<null>";
        EXPECT_EQ(s->temporary, 1);
        return std::string(reinterpret_cast<const char*>(s->data), size_t(s->length));
    }
    static long double value_of(const std::string& text) {
        return str_val(str_literal(text.data(), int32_t(text.size())));
    }

    uint32_t mark = 0;
};

TEST_F(number_text_test, integer_texts_have_a_blank_or_a_minus_in_front) {
    struct case_row {
        std::function<rt_string*()> convert;
        const char* expected;
    };
    const case_row cases[] = {
        {[] { return str_from_int(0); }, " 0"},
        {[] { return str_from_int(-32768); }, "-32768"},
        {[] { return str_from_int(32767); }, " 32767"},
        {[] { return str_from_int8(-128); }, "-128"},
        {[] { return str_from_int8(127); }, " 127"},
        {[] { return str_from_int32(std::numeric_limits<int32_t>::min()); }, "-2147483648"},
        {[] { return str_from_int32(42); }, " 42"},
        {[] { return str_from_int64(std::numeric_limits<int64_t>::min()); },
         "-9223372036854775808"},
        {[] { return str_from_int64(std::numeric_limits<int64_t>::max()); },
         " 9223372036854775807"},
        {[] { return str_from_uint8(255); }, " 255"},
        {[] { return str_from_uint16(65535); }, " 65535"},
        {[] { return str_from_uint32(4294967295u); }, " 4294967295"},
        {[] { return str_from_uint64(std::numeric_limits<uint64_t>::max()); },
         " 18446744073709551615"},
        {[] { return str_from_uint64(0); }, " 0"},
    };
    for (const case_row& row : cases)
        EXPECT_EQ(text_of(row.convert()), row.expected);
}

TEST_F(number_text_test, single_precision_text_forms) {
    struct case_row {
        float value;
        const char* expected;
    };
    const case_row cases[] = {
        {1.0f, " 1"},
        {0.5f, " .5"},
        {-1.5f, "-1.5"},
        {-0.25f, "-.25"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {0.0001f, " .0001"},  // 9.99999975E-05 rounds up into the next power of ten
        {1e-7f, " .0000001"}, // e - n = -8: still the fixed form
        {1e-8f, " 1E-08"},
        {1e20f, " 1E+20"},
        {-1.5e-10f, "-1.5E-10"},
        {0.001234567f, " 1.234567E-03"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {0.1f, " .1"},
        {100.0f, " 100"},
        {123456.7f, " 123456.7"},
        {9999999.0f, " 9999999"},
        {1.9999999f, " 2"}, // 1.99999988: seven digits round up to 2.000000
        {3.4e38f, " 3.4E+38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        {1.0000001f, " 1"}, // only seven digits: the next single after 1 reads as 1
    };
    for (const case_row& row : cases)
        EXPECT_EQ(text_of(str_from_single(row.value)), row.expected) << "value " << row.value;
}

TEST_F(number_text_test, double_precision_text_forms) {
    struct case_row {
        double value;
        const char* expected;
    };
    const case_row cases[] = {
        {1e20, " 1D+20"},
        {0.1, " .1"},
        {-0.0, " 0"},
        {1.0 / 3.0, " .3333333333333333"},
        {0.1 + 0.2, " .3"},
        {1234567890123456.0, " 1234567890123456"},
        {1e16, " 1D+16"},
        {12345678901234567.0, " 1.234567890123457D+16"},
        {-2.5e-5, "-.000025"},
        // three-digit exponents
        {1e300, " 1D+300"},
        {-1e-300, "-1D-300"},
        {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
        {std::numeric_limits<double>::max(), " 1.797693134862316D+308"},
        // a 16th digit of 9 leaves fifteen digits
        {0.1 + 0.7, " .8"},                                // 7.999999999999999E-01
        {(0.1 + 0.7) * 1e30, " 8D+29"},                    // 7.999999999999999E+29
        {5266481828924.139, " 5266481828924.14"},          // 5.266481828924139E+12
        {1.3851012640551395e+24, " 1.38510126405514D+24"}, // 1.385101264055139E+24
        {0.7854710760745869, " .785471076074587"},
        {0.03880228471732059, " .0388022847173206"},
        {4.694156446113179e-16, " 4.69415644611318D-16"},
        // sixteen nines: rounding to fifteen digits reaches the next power of ten
        {0.99999999999999989, " 1"},
        {9.999999999999999e-31, " 1D-30"},
    };
    for (const case_row& row : cases)
        EXPECT_EQ(text_of(str_from_double(row.value)), row.expected) << "value " << row.value;
}

TEST_F(number_text_test, text_values) {
    struct case_row {
        const char* text;
        long double expected;
    };
    const case_row cases[] = {
        {"", 0},
        {"12 3", 123},
        {"1.5E3", 1500},
        {"15E-3", 0.015L},
        {".015", 0.015L},
        {"-7", -7},
        {"12abc", 12},
        {"abc", 0},
        {"  -\t1 2 . 5 e - 2", -0.125L},
        {"+.5", 0.5L},
        {"5.", 5},
        {"000120", 120},
        {"0.000", 0},
        {"1e", 1},
        {"1D2", 100},
        {"2d-1", 0.2L},
        {"- -5", 0},     // a second sign ends the number
        {"1.2.3", 1.2L}, // a second point ends the number
        {"1e5e3", 100000},
        {"12&H1", 12}, // "&" after digits ends the number
        {"123456789012345678", 123456789012345678.0L},
        {"-123456789012345678", -123456789012345678.0L},
        {"1234567890123456789", 1234567890123456789.0L},
        {"1e000000000000000000000000005", 100000},
        {"&HFF", 255},
        {"  &hff", 255},
        {"&H", 0},
        {"&", 0},
        {"&X12", 0},
        {"&HFFFFFFFFFFFFFFFF", -1},
        {"&H8000000000000000", -9223372036854775808.0L},
        {"&H0000000000000000000000ff", 255}, // leading zeros do not count
        {"&O17", 15},
        {"&O1777777777777777777777", -1}, // 22 octal digits when the first is 1
        {"&O777777777777777777777", 9223372036854775807.0L},
        {"&B101", 5},
        {"&B1111111111111111111111111111111111111111111111111111111111111111", -1},
        {"&HFG", 15},
        {"&H 1", 0}, // based digits stop at a blank
    };
    for (const case_row& row : cases) {
        EXPECT_EQ(value_of(row.text), row.expected) << "text \"" << row.text << "\"";
        EXPECT_EQ(error_state.pending_error.load(), 0u) << "text \"" << row.text << "\"";
    }
}

TEST_F(number_text_test, integer_shortcut_is_exact_and_other_values_use_the_decimal_reader) {
    // Eighteen digits are exact; beyond, and with fractions, the standard reader decides.
    EXPECT_EQ(value_of("999999999999999999"), 999999999999999999.0L);
    EXPECT_EQ(value_of("0.1"), std::strtold("0.1", nullptr));
    EXPECT_EQ(value_of("3.14159265358979323846"), std::strtold("3.14159265358979323846", nullptr));
    EXPECT_EQ(value_of("-2.5D-300"), std::strtold("-2.5E-300", nullptr));
    // More digits than the digit buffer holds still give the right magnitude.
    std::string long_number(300, '7');
    EXPECT_NEAR(double(value_of(long_number) / std::strtold(long_number.c_str(), nullptr)), 1.0,
                1e-15);
    std::string long_fraction = "0." + std::string(300, '0') + "1";
    EXPECT_EQ(value_of(long_fraction), std::strtold(long_fraction.c_str(), nullptr));
    // Exponents beyond every range give infinity or zero; at most 18 exponent digits count.
    EXPECT_TRUE(std::isinf(value_of("1e1234567890123456789")));
    EXPECT_EQ(value_of("-1e-99999999999999999999"), 0);
}

TEST_F(number_text_test, based_numbers_with_too_many_digits_overflow) {
    const char* cases[] = {
        "&H10000000000000000",                                                 // 17 hex digits
        "&O2000000000000000000000",                                            // 22, first not 1
        "&O17777777777777777777777",                                           // 23 octal digits
        "&B11111111111111111111111111111111111111111111111111111111111111111", // 65 binary
    };
    for (const char* text : cases) {
        clear_runtime_errors();
        EXPECT_EQ(value_of(text), 0) << text;
        EXPECT_EQ(error_state.pending_error.load(), 6u) << text;
    }
    clear_runtime_errors();
}

TEST_F(number_text_test, str_val_leaves_its_argument_alone) {
    rt_string* text = str_literal("42", 2);
    uint32_t count_before = string_storage_info().temp_count;
    EXPECT_EQ(str_val(text), 42);
    EXPECT_EQ(string_storage_info().temp_count, count_before);
    EXPECT_EQ(text->length, 2);
    EXPECT_EQ(str_val(nullptr), 0);
}

TEST_F(number_text_test, roundings_take_halves_to_even) {
    struct int_case {
        float value;
        int32_t expected;
    };
    const int_case int_cases[] = {
        {2.5f, 2},
        {3.5f, 4},
        {-2.5f, -2},
        {-3.5f, -4},
        {0.5f, 0},
        {1.4999999f, 1},
        {-0.4f, 0},
        {1e9f, 1000000000},
        {3e9f, std::numeric_limits<int32_t>::min()}, // out of range: integer indefinite
        {std::nanf(""), std::numeric_limits<int32_t>::min()},
    };
    for (const int_case& row : int_cases)
        EXPECT_EQ(round_to_int(row.value), row.expected) << "value " << row.value;

    struct int64_case {
        long double value;
        int64_t expected;
    };
    const int64_case int64_cases[] = {
        {2.5L, 2},
        {-0.5L, 0},
        {-1.5L, -2},
        {9223372036854775807.0L, std::numeric_limits<int64_t>::max()},
        {-9223372036854775808.0L, std::numeric_limits<int64_t>::min()},
        // 2^63 .. 2^64-1 give the unsigned pattern
        {9223372036854775808.0L, std::numeric_limits<int64_t>::min()},
        {18446744073709551615.0L, -1},
        {18446744073709551614.0L, -2},
        // outside every pattern: integer indefinite
        {18446744073709551616.0L, std::numeric_limits<int64_t>::min()},
        {-1e30L, std::numeric_limits<int64_t>::min()},
        {std::nanl(""), std::numeric_limits<int64_t>::min()},
    };
    for (const int64_case& row : int64_cases)
        EXPECT_EQ(round_to_int64(row.value), row.expected) << "value " << double(row.value);

    struct uint32_case {
        double value;
        uint32_t expected;
    };
    const uint32_case uint32_cases[] = {
        {2.5, 2}, {4294967295.0, 4294967295u}, {3e9, 3000000000u}, {-1.0, 4294967295u}, {0.5, 0},
    };
    for (const uint32_case& row : uint32_cases)
        EXPECT_EQ(round_to_uint32(row.value), row.expected) << "value " << row.value;
}

// What a single's text must show: its value rounded to seven significant digits.
double seven_digit_value(float x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6E", double(x));
    return std::strtod(buffer, nullptr);
}

bool has_text_form_shape(const std::string& text) {
    // sign or blank; no zero before the point; no trailing zeros after it; exponent form
    // "d[.ddd]E+nn" otherwise.
    if (text.size() < 2 || (text[0] != ' ' && text[0] != '-')) return false;
    size_t letter = text.find('E');
    std::string mantissa =
        text.substr(1, letter == std::string::npos ? std::string::npos : letter - 1);
    size_t point = mantissa.find('.');
    if (point != std::string::npos && mantissa.back() == '0') return false;
    if (point == 1 && mantissa[0] == '0') return false;
    int digits = 0;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') ++digits;
    if (letter == std::string::npos) return mantissa != "0" || text == " 0";
    return (point == std::string::npos || point == 1) && digits <= 7 && text.size() - letter == 4 &&
           (text[letter + 1] == '+' || text[letter + 1] == '-');
}

// Property: the text of a single reads back as the single, as far as seven significant
// digits allow. Seven digits do not separate every pair of neighbouring singles (between 1
// and 2 there are about eight singles per seven-digit decimal), so for those values the
// text is checked to be the correctly rounded seven-digit form, and the value read back to
// be the neighbouring single that has the very same text.
TEST_F(number_text_test, single_texts_read_back_as_far_as_seven_digits_allow) {
    std::mt19937 random(20240607);
    std::uniform_int_distribution<uint32_t> any_bits;
    std::uniform_real_distribution<float> small(-1000.0f, 1000.0f);
    constexpr int samples = 100000;
    int exact = 0;
    int indistinguishable = 0;
    std::string first_example;
    for (int i = 0; i < samples; ++i) {
        uint32_t mark_here = temporaries_mark();
        float x = (i % 2 == 0) ? std::bit_cast<float>(any_bits(random)) : small(random);
        if (!std::isfinite(x)) continue;
        std::string text = text_of(str_from_single(x));
        ASSERT_TRUE(has_text_form_shape(text)) << text;
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), seven_digit_value(x)) << text;
        long double back = value_of(text);
        ASSERT_EQ(back, std::strtold(text.c_str(), nullptr)) << text;
        float back_single = float(back);
        if (back_single == x) {
            ++exact;
        } else {
            ++indistinguishable;
            ASSERT_EQ(text_of(str_from_single(back_single)), text) << "value " << x;
            if (first_example.empty()) {
                char shown[64];
                std::snprintf(shown, sizeof shown, "%.9g -> \"%s\" -> %.9g", double(x),
                              text.c_str(), double(back_single));
                first_example = shown;
            }
        }
        free_temporaries_above(mark_here);
    }
    std::printf("[ info ] singles read back exactly: %d, sharing their text with a neighbour: "
                "%d (e.g. %s)\n",
                exact, indistinguishable, first_example.c_str());
    EXPECT_GT(exact, 0);
}

// Values of six significant digits always come back exactly.
TEST_F(number_text_test, six_digit_singles_round_trip_exactly) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> mantissa(100000, 999999);
    std::uniform_int_distribution<int> exponent(-40, 33);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 50000; ++i) {
        uint32_t mark_here = temporaries_mark();
        char decimal[32];
        std::snprintf(decimal, sizeof decimal, "%s%dE%d", sign(random) ? "-" : "", mantissa(random),
                      exponent(random));
        float x = std::strtof(decimal, nullptr);
        if (std::fpclassify(x) != FP_NORMAL) continue;
        std::string text = text_of(str_from_single(x));
        ASSERT_EQ(float(value_of(text)), x) << decimal << " -> " << text;
        free_temporaries_above(mark_here);
    }
}

} // namespace
