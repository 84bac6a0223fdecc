// The parts of a reading, the lines that explain a wrong one, and the rules of the value
// typed in a reading item.
#include "drill/reading_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Table-driven checks in which a loop feeds every row to the functions of drill/reading_parts.h.
// Readings are whole hundredths of a millimetre in int32_t, so each comparison is exact. The
// expected sums, explanation lines and short error texts all follow one split into millimetres,
// half and thimble, so changing that split affects several tables. Typed values take another path:
// keys go in one at a time, and the finished text is converted at the end.
struct parts_case {
    int32_t hundredths;
    // half holds 0 or 50 hundredths, not a flag, and thimble stays within 0 to 49: 1284 gives 12,
    // 50 and 34.
    int32_t millimetres, half, thimble;
    const char* sum;
};

TEST(reading_parts, EveryBoundaryDecomposesAndSumsBack) {
    const std::vector<parts_case> cases = {
        {0, 0, 0, 0, "0 mm + 0,00 mm + 0,00 mm = 0,00 mm"},
        {1, 0, 0, 1, "0 mm + 0,00 mm + 0,01 mm = 0,01 mm"},
        {49, 0, 0, 49, "0 mm + 0,00 mm + 0,49 mm = 0,49 mm"},
        {50, 0, 50, 0, "0 mm + 0,50 mm + 0,00 mm = 0,50 mm"},
        {99, 0, 50, 49, "0 mm + 0,50 mm + 0,49 mm = 0,99 mm"},
        {100, 1, 0, 0, "1 mm + 0,00 mm + 0,00 mm = 1,00 mm"},
        {1200, 12, 0, 0, "12 mm + 0,00 mm + 0,00 mm = 12,00 mm"},
        {1234, 12, 0, 34, "12 mm + 0,00 mm + 0,34 mm = 12,34 mm"},
        {1249, 12, 0, 49, "12 mm + 0,00 mm + 0,49 mm = 12,49 mm"},
        {1250, 12, 50, 0, "12 mm + 0,50 mm + 0,00 mm = 12,50 mm"},
        {1284, 12, 50, 34, "12 mm + 0,50 mm + 0,34 mm = 12,84 mm"},
        {1299, 12, 50, 49, "12 mm + 0,50 mm + 0,49 mm = 12,99 mm"},
        {2450, 24, 50, 0, "24 mm + 0,50 mm + 0,00 mm = 24,50 mm"},
        {2499, 24, 50, 49, "24 mm + 0,50 mm + 0,49 mm = 24,99 mm"},
    };
    for (const parts_case& c : cases) {
        const reading_parts parts = parts_of(c.hundredths);
        EXPECT_EQ(parts.millimetres, c.millimetres) << c.hundredths;
        EXPECT_EQ(parts.half, c.half) << c.hundredths;
        EXPECT_EQ(parts.thimble, c.thimble) << c.hundredths;
        // Ties the parts to the input independently of the table's columns, so a mistyped row
        // fails too: 12 * 100 + 50 + 34 = 1284.
        EXPECT_EQ(parts.millimetres * 100 + parts.half + parts.thimble, c.hundredths);
        EXPECT_EQ(parts_sum_text(c.hundredths), c.sum);
    }
}

struct difference_case {
    // Both are in hundredths, and their order matters: target 1284 with answer 1234 is a forgotten
    // half, while the reverse is a half too many.
    int32_t target, answer;
    std::vector<std::string> lines; // for a setting
    // Short names of the wrong parts, joined by + in the order of the lines; empty when the answer
    // is right.
    const char* error;
};

const char* MM_12_FOR_11 =
    "MILLIMETRI: HAI IMPOSTATO 11 INVECE DI 12 (TACCHE SOTTO LA LINEA DI FEDE)";
const char* HALF_FORGOTTEN = "MEZZO MILLIMETRO DIMENTICATO (TACCA SOPRA LA LINEA DI FEDE)";
const char* HALF_TOO_MANY = "MEZZO MILLIMETRO DI TROPPO (TACCA SOPRA LA LINEA DI FEDE)";

TEST(reading_parts, DifferenceLinesNameEveryWrongPartInOrder) {
    // Parts are compared one by one, not through the numeric difference. Answer 1184 is 50 below
    // target 1234, yet it splits into 11, 50, 34 against 12, 0, 34, so the expected lines report
    // wrong millimetres and a half too many.
    const std::vector<difference_case> cases = {
        {1284, 1284, {}, ""},
        {0, 0, {}, ""},
        {2499, 2499, {}, ""},
        {1234, 1134, {MM_12_FOR_11}, "MM"},
        {1284, 1234, {HALF_FORGOTTEN}, "MEZZO MM"},
        {1234, 1284, {HALF_TOO_MANY}, "MEZZO MM"},
        {1234, 1231, {"TAMBURO: HAI IMPOSTATO 31 INVECE DI 34 CENTESIMI"}, "CENTESIMI"},
        {1249,
         1250, // one hundredth across the half: half and thimble both wrong
         {HALF_TOO_MANY, "TAMBURO: HAI IMPOSTATO 0 INVECE DI 49 CENTESIMI"},
         "MEZZO MM+CENTESIMI"},
        {1200,
         1199, // one hundredth across the millimetre
         {MM_12_FOR_11, HALF_TOO_MANY, "TAMBURO: HAI IMPOSTATO 49 INVECE DI 0 CENTESIMI"},
         "MM+MEZZO MM+CENTESIMI"},
        {0,
         2499,
         {"MILLIMETRI: HAI IMPOSTATO 24 INVECE DI 0 (TACCHE SOTTO LA LINEA DI FEDE)", HALF_TOO_MANY,
          "TAMBURO: HAI IMPOSTATO 49 INVECE DI 0 CENTESIMI"},
         "MM+MEZZO MM+CENTESIMI"},
        {1284, 1134, {MM_12_FOR_11, HALF_FORGOTTEN}, "MM+MEZZO MM"},
        {1234, 1100 + 34, {MM_12_FOR_11}, "MM"},
        {1234, 1184, {MM_12_FOR_11, HALF_TOO_MANY}, "MM+MEZZO MM"},
        {50, 0, {HALF_FORGOTTEN}, "MEZZO MM"},
        {2450, 2400, {HALF_FORGOTTEN}, "MEZZO MM"},
    };
    for (const difference_case& c : cases) {
        EXPECT_EQ(difference_lines(c.target, c.answer, answer_kind::set), c.lines)
            << c.target << " / " << c.answer;
        EXPECT_EQ(error_parts_text(c.target, c.answer), c.error) << c.target << " / " << c.answer;
    }
}

TEST(reading_parts, AReadingSaysWhatWasRead) {
    // 1234 and 1131 both have a half of 0, so only the millimetres and the thimble get a line.
    EXPECT_EQ(difference_lines(1234, 1131, answer_kind::read),
              (std::vector<std::string>{
                  "MILLIMETRI: HAI LETTO 11 INVECE DI 12 (TACCHE SOTTO LA LINEA DI FEDE)",
                  "TAMBURO: HAI LETTO 31 INVECE DI 34 CENTESIMI"}));
}

struct typing_case {
    const char* keys; // '\b' is Backspace
    const char* shown;
    // A lone decimal counts as tenths, so "12,3" gives 1230. Zero is a valid reading, which is why
    // refusal needs a negative value.
    int32_t hundredths; // -1: Enter refuses it
};

TEST(typed_reading, DigitsAndOneSeparatorWithinTwoAndTwo) {
    const std::vector<typing_case> cases = {
        {"12,34", "12,34", 1234},
        {"12.34", "12.34", 1234},
        {"12", "12", 1200},
        {"12,3", "12,3", 1230},
        {"0", "0", 0},
        {"24,99", "24,99", 2499},
        {"25", "25", -1},
        {"99,99", "99,99", -1},
        {"1,234", "1,23", 123}, // the third decimal is refused
        {"123", "12", 1200},    // so is a third digit before the separator
        {",5", ",5", 50},
        {"12,", "12,", 1200},
        {"12,,3", "12,3", 1230}, // a second separator is refused
        {"12.,3", "12.3", 1230},
        {"", "", -1},
        {",", ",", -1},
        {"12,3\b\b", "12", 1200}, // Backspace over the separator
        {"12,3\b\b.5", "12.5", 1250},
        {"\b\b1", "1", 100},
        {"1a2 -+", "12", 1200}, // other keys are ignored
    };
    for (const typing_case& c : cases) {
        // Keys accumulate in this object, so each row needs a fresh one.
        typed_reading typed;
        for (const char* key = c.keys; *key != '\0'; ++key)
            type_reading_key(typed, *key);
        EXPECT_EQ(typed.text, c.shown) << c.keys;
        // The range is judged here, not while typing: "25" stays visible but yields -1.
        EXPECT_EQ(typed_reading_hundredths(typed), c.hundredths) << c.keys;
    }
}

} // namespace
