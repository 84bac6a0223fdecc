/*
 * Exercises the runtime string functions that cut, trim, change case, join, build and compare,
 * checking both the resulting bytes and what becomes of the arguments. One table of part cases
 * runs twice, on permanent strings and on pool temporaries: the text must agree, while the
 * returned pointer follows different rules. Slot and pool counters read around a call show whether
 * it copied, worked in place or released an argument. The tests free the permanent strings they
 * make and leave temporaries to the fixture, which releases those above its mark at tear-down.
 */
#include "runtime/core/string_ops.h"

#include "runtime/errors/errors.h"

#include "tests/core/string_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One row of the shared table. The operation is a std::function so that a row can hold either a
// lambda with fixed arguments or a plain function such as str_ltrim. Input and expected text are C
// strings, so a row cannot contain a zero byte.
struct part_case {
    const char* name;
    std::function<rt_string*(rt_string*)> operation;
    const char* input;
    const char* expected;
};

rt_string* mid(rt_string* s, int32_t start, int32_t count) {
    return str_mid(s, start, count, true);
}
// The false flag makes the count of 0 irrelevant: from 3 in "HELLO" this gives "LLO", whereas mid
// with a count of 0 gives an empty string.
rt_string* mid_to_end(rt_string* s, int32_t start) {
    return str_mid(s, start, 0, false);
}

// Positions count from 1, and places before the string still use up the count: start -1 with count
// 3 covers -1, 0 and 1, so only "H" remains. The INT32_MAX row needs a length check that survives
// start + count not fitting in 32 bits. The trims remove character 32 alone; tabs stay, and so
// does 0xff, which is negative where char is signed.
const std::vector<part_case>& part_cases() {
    static const std::vector<part_case> cases = {
        {"mid start 0 count 2", [](rt_string* s) { return mid(s, 0, 2); }, "HELLO", "H"},
        {"mid start 6 count 1", [](rt_string* s) { return mid(s, 6, 1); }, "HELLO", ""},
        {"mid start 4 count 10", [](rt_string* s) { return mid(s, 4, 10); }, "HELLO", "LO"},
        {"mid start 2 count 3", [](rt_string* s) { return mid(s, 2, 3); }, "HELLO", "ELL"},
        {"mid start 5 count 1", [](rt_string* s) { return mid(s, 5, 1); }, "HELLO", "O"},
        {"mid start -1 count 3", [](rt_string* s) { return mid(s, -1, 3); }, "HELLO", "H"},
        {"mid start -1 count 2", [](rt_string* s) { return mid(s, -1, 2); }, "HELLO", ""},
        {"mid count 0", [](rt_string* s) { return mid(s, 2, 0); }, "HELLO", ""},
        {"mid count -4", [](rt_string* s) { return mid(s, 2, -4); }, "HELLO", ""},
        {"mid huge count", [](rt_string* s) { return mid(s, 3, INT32_MAX); }, "HELLO", "LLO"},
        {"mid whole", [](rt_string* s) { return mid(s, 1, 5); }, "HELLO", "HELLO"},
        {"mid of empty", [](rt_string* s) { return mid(s, 1, 1); }, "", ""},
        {"mid to end from 3", [](rt_string* s) { return mid_to_end(s, 3); }, "HELLO", "LLO"},
        {"mid to end from 1", [](rt_string* s) { return mid_to_end(s, 1); }, "HELLO", "HELLO"},
        {"mid to end from -7", [](rt_string* s) { return mid_to_end(s, -7); }, "HELLO", "HELLO"},
        {"mid to end from 6", [](rt_string* s) { return mid_to_end(s, 6); }, "HELLO", ""},
        {"mid to end from 5", [](rt_string* s) { return mid_to_end(s, 5); }, "HELLO", "O"},
        {"left -3", [](rt_string* s) { return str_left(s, -3); }, "HELLO", ""},
        {"left 0", [](rt_string* s) { return str_left(s, 0); }, "HELLO", ""},
        {"left 2", [](rt_string* s) { return str_left(s, 2); }, "HELLO", "HE"},
        {"left 9", [](rt_string* s) { return str_left(s, 9); }, "HELLO", "HELLO"},
        {"right -1", [](rt_string* s) { return str_right(s, -1); }, "HELLO", ""},
        {"right 2", [](rt_string* s) { return str_right(s, 2); }, "HELLO", "LO"},
        {"right 5", [](rt_string* s) { return str_right(s, 5); }, "HELLO", "HELLO"},
        {"right 6", [](rt_string* s) { return str_right(s, 6); }, "HELLO", "HELLO"},
        {"ltrim three spaces", str_ltrim, "   ", ""},
        {"ltrim leading tab stays", str_ltrim, "\tab", "\tab"},
        {"ltrim", str_ltrim, "  a b ", "a b "},
        {"ltrim empty", str_ltrim, "", ""},
        {"rtrim three spaces", str_rtrim, "   ", ""},
        {"rtrim", str_rtrim, " a b  ", " a b"},
        {"rtrim trailing tab stays", str_rtrim, "ab\t", "ab\t"},
        {"rtrim only character 32", str_rtrim, "ab\xff", "ab\xff"},
    };
    return cases;
}

} // namespace

// A permanent string must keep its text whatever is taken from it. A shorter part is therefore a
// new temporary, but a part equal to the whole returns the argument itself, so callers must not
// assume they received a copy.
TEST_F(string_test, parts_of_a_variable_are_copies_or_the_variable_itself) {
    for (const part_case& c : part_cases()) {
        SCOPED_TRACE(c.name);
        rt_string* variable = pool_string(c.input, false);
        rt_string* result = c.operation(variable);
        EXPECT_EQ(text_of(result), c.expected);
        EXPECT_EQ(text_of(variable), c.input);
        // The std::string makes this compare characters; two plain char pointers would compare
        // addresses. The empty input row also takes this branch.
        if (std::string(c.input) == c.expected) {
            EXPECT_EQ(result, variable); // the whole run is the argument, unchanged
        } else {
            EXPECT_NE(result, variable);
            EXPECT_EQ(result->temporary, 1);
        }
        str_free(variable);
    }
}

// A pool temporary has no other owner, so the same descriptor comes back with its text cut down,
// even when nothing is left of it.
TEST_F(string_test, parts_of_a_modifiable_temporary_are_taken_in_place) {
    for (const part_case& c : part_cases()) {
        SCOPED_TRACE(c.name);
        rt_string* temporary = pool_string(c.input, true);
        // Taken after the argument is made, so the differences below belong to the operation
        // alone.
        string_storage_stats before = string_storage_info();
        rt_string* result = c.operation(temporary);
        string_storage_stats after = string_storage_info();
        EXPECT_EQ(result, temporary);
        EXPECT_EQ(text_of(result), c.expected);
        EXPECT_EQ(after.pool_used, before.pool_used);
        EXPECT_EQ(after.temp_count, before.temp_count);
        EXPECT_EQ(after.live_pool_strings, before.live_pool_strings);
        EXPECT_EQ(after.free_descriptors, before.free_descriptors);
    }
}

// Being temporary is not enough for working in place. A literal's characters belong to the program
// and a data block string lives outside the pool, so both have to be copied.
TEST_F(string_test, parts_of_other_temporaries_are_copied_and_the_argument_released) {
    static const char characters[] = "  text  ";
    rt_string* view = str_literal(characters, 8);
    uint32_t temps = temporaries_mark();
    rt_string* trimmed = str_ltrim(view);
    EXPECT_NE(trimmed, view);
    EXPECT_EQ(text_of(trimmed), "text  ");
    EXPECT_STREQ(characters, "  text  ");
    // The view's slot is released but stays counted below the result's.
    EXPECT_EQ(temporaries_mark(), temps + 1);
    // A new temporary takes the index that the mark showed before the call, here the slot just
    // above the view's.
    EXPECT_EQ(trimmed->temp_index, temps);

    // These characters are writable, yet the part still comes back as another string that lies
    // outside the data block.
    rt_string* in_block = str_new_in_data_block(4, true);
    std::memcpy(in_block->data, "abcd", 4);
    rt_string* right = str_right(in_block, 2);
    EXPECT_NE(right, in_block);
    EXPECT_EQ(right->in_data_block, 0);
    EXPECT_EQ(text_of(right), "cd");
}

// Each step hands its argument on: "  12.5   " becomes " 12.5   " from position 2, is unchanged by
// upper-casing, then is trimmed to "12.5   " and "12.5". A copy in any step would break the
// pointer check or move a counter.
TEST_F(string_test, trimming_both_ends_of_a_computed_value_allocates_nothing) {
    rt_string* computed = str_concat(pool_string("  12.5", true), pool_string("   ", true));
    string_storage_stats before = string_storage_info();
    rt_string* result = str_rtrim(str_ltrim(str_upper(str_mid(computed, 2, 20, true))));
    string_storage_stats after = string_storage_info();
    EXPECT_EQ(result, computed);
    EXPECT_EQ(text_of(result), "12.5");
    EXPECT_EQ(after.pool_used, before.pool_used);
    EXPECT_EQ(after.system_allocations, before.system_allocations);
    EXPECT_EQ(after.free_descriptors, before.free_descriptors);
    EXPECT_EQ(after.temp_count, before.temp_count);
}

TEST_F(string_test, case_changes_touch_only_the_ascii_letters) {
    std::string every_byte;
    for (int c = 0; c < 256; ++c)
        every_byte.push_back(static_cast<char>(c));
    rt_string* variable = pool_string(every_byte, false);
    std::string upper = text_of(str_upper(variable));
    std::string lower = text_of(str_lower(variable));
    EXPECT_EQ(text_of(variable), every_byte);
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Without the cast, bytes from 128 up would compare as negative numbers where char is
        // signed.
        EXPECT_EQ(static_cast<uint8_t>(upper[c]), c >= 'a' && c <= 'z' ? c - 32 : c);
        EXPECT_EQ(static_cast<uint8_t>(lower[c]), c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    // The same calls on a temporary change it in place, and the bytes of the accented letter pass
    // through both directions untouched.
    rt_string* temporary = pool_string("Perché 7x", true);
    EXPECT_EQ(str_upper(temporary), temporary);
    EXPECT_EQ(text_of(temporary), "PERCHé 7X");
    EXPECT_EQ(str_lower(temporary), temporary);
    EXPECT_EQ(text_of(temporary), "perché 7x");
    EXPECT_EQ(str_upper(strings.empty_string), strings.empty_string);
    str_free(variable);
}

TEST_F(string_test, concatenation_joins_and_releases_temporary_arguments) {
    rt_string* variable = pool_string("var", false);
    // Joining with an empty string on either side returns the other argument itself, so the result
    // may be a permanent string that the caller still owns.
    EXPECT_EQ(str_concat(literal(""), variable), variable);
    EXPECT_EQ(str_concat(variable, strings.empty_string), variable);

    // The two arguments take slots start and start + 1 and the result start + 2. Released slots
    // below a live one stay counted, which is why the mark reads start + 3.
    uint32_t start = temporaries_mark();
    rt_string* joined = str_concat(pool_string("ab", true), literal("cd"));
    EXPECT_EQ(text_of(joined), "abcd");
    EXPECT_EQ(temporaries_mark(), start + 3); // the two arguments' slots are released ...
    EXPECT_EQ(joined->temp_index, start + 2);
    // The temporary left side is used up by this call and must not be touched afterwards; the
    // permanent right side survives.
    rt_string* longer = str_concat(joined, variable);
    EXPECT_EQ(text_of(longer), "abcdvar");
    EXPECT_EQ(text_of(variable), "var");
    EXPECT_EQ(temporaries_mark(), start + 4); // ... and drop once the top is released
    // Freeing the topmost temporary lets the mark fall past the released slots beneath it, from
    // start + 4 straight back to start.
    str_free(longer);
    EXPECT_EQ(temporaries_mark(), start);
    str_free(variable);
}

TEST_F(string_test, spaces_characters_and_codes) {
    EXPECT_EQ(text_of(str_space(3)), "   ");
    EXPECT_EQ(text_of(str_space(0)), "");
    EXPECT_EQ(text_of(str_space(-4)), "");
    EXPECT_EQ(text_of(str_chr(65)), "A");
    // Code 0 is a string of length 1, not an empty one; the expected value is built with an
    // explicit count because a C string would end at the zero byte.
    EXPECT_EQ(text_of(str_chr(0)), std::string(1, '\0'));
    EXPECT_EQ(text_of(str_chr(255)), "\xff");
    // A negative number of spaces counts as none and raises no error, unlike a character code out
    // of range.
    EXPECT_EQ(error_state.pending_error, 0u);

    // The hex escape ends before the t, which is no hex digit, so the first byte is 0x82. It must
    // be read as unsigned, giving 130 and not -126.
    rt_string* accented = literal("\x82tude");
    uint32_t temps = temporaries_mark();
    EXPECT_EQ(str_asc(accented), 0x82);
    EXPECT_EQ(temporaries_mark(), temps); // the argument is left in place
    EXPECT_EQ(accented->temp_index, temps - 1);
}

TEST_F(string_test, code_errors_raise_error_5) {
    for (int32_t code : {256, -1, INT32_MIN, 1000}) {
        SCOPED_TRACE(code);
        // Needed in each round: a pending error would itself make str_chr return an empty string,
        // and the previous round's 5 would hide a missing one.
        clear_runtime_errors();
        rt_string* result = str_chr(code);
        EXPECT_EQ(result->length, 0);
        EXPECT_EQ(result->temporary, 1);
        EXPECT_EQ(error_state.pending_error, 5u);
    }
    clear_runtime_errors();
    // An empty string has no first byte, so the 0 is only told apart from a real zero byte by the
    // pending error.
    EXPECT_EQ(str_asc(literal("")), 0);
    EXPECT_EQ(error_state.pending_error, 5u);
}

// True is -1 and false is 0. Lengths are given separately because some texts hold a zero byte:
// "a\0b" and "a\0c" differ only after it, where a C string comparison would not look. Case and
// trailing spaces count.
TEST_F(string_test, equality_compares_length_and_bytes) {
    struct equal_case {
        const char* a;
        int32_t a_length;
        const char* b;
        int32_t b_length;
        int32_t equal;
    };
    const equal_case cases[] = {
        {"", 0, "", 0, -1},       {"A", 1, "a", 1, 0},        {"abc", 3, "abc", 3, -1},
        {"abc", 3, "abcd", 4, 0}, {"a\0b", 3, "a\0c", 3, 0},  {"a\0b", 3, "a\0b", 3, -1},
        {"ab ", 3, "ab", 2, 0},   {"\xff", 1, "\xff", 1, -1},
    };
    for (const equal_case& c : cases) {
        SCOPED_TRACE(std::string(c.a, c.a_length) + " / " + std::string(c.b, c.b_length));
        rt_string* a = str_literal(c.a, c.a_length);
        rt_string* b = pool_string(std::string(c.b, c.b_length), false);
        // Unlike joining, comparing leaves a temporary argument unreleased, which lets the same
        // pair go through both functions.
        uint32_t temps = temporaries_mark();
        EXPECT_EQ(str_equal(a, b), c.equal);
        EXPECT_EQ(str_not_equal(a, b), c.equal == -1 ? 0 : -1);
        EXPECT_EQ(temporaries_mark(), temps);
        str_free(b);
    }
}

TEST_F(string_test, while_an_error_is_pending_functions_give_empty_strings_and_zero) {
    raise_error(7);
    rt_string* text = pool_string("Abc ", true);
    const std::vector<std::function<rt_string*()>> builders = {
        [&] { return str_concat(text, text); }, [&] { return str_mid(text, 2, 1, true); },
        [&] { return str_left(text, 1); },      [&] { return str_right(text, 1); },
        [&] { return str_ltrim(text); },        [&] { return str_rtrim(text); },
        [&] { return str_upper(text); },        [&] { return str_lower(text); },
        [&] { return str_space(3); },           [&] { return str_chr(65); },
    };
    for (size_t i = 0; i < builders.size(); ++i) {
        SCOPED_TRACE(i);
        rt_string* result = builders[i]();
        EXPECT_EQ(result->length, 0);
        EXPECT_EQ(result->temporary, 1);
    }
    // The shared argument went through all the builders without being cut, changed or released.
    EXPECT_EQ(text_of(text), "Abc ");
    EXPECT_EQ(str_asc(text), 0);
    // Both comparisons give 0 here, so while an error is pending one is not the opposite of the
    // other.
    EXPECT_EQ(str_equal(text, text), 0);
    EXPECT_EQ(str_not_equal(text, strings.empty_string), 0);
    EXPECT_EQ(error_state.pending_error, 7u);
}
