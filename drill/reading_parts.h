// A micrometer reading taken apart as a person reads it off the instrument: the whole
// millimetres (the last millimetre mark the thimble leaves uncovered), the half
// millimetre (0,50 when the half-millimetre mark past it is uncovered too) and the
// thimble's hundredths on the datum line (0..49). The texts that explain a wrong reading
// are built here, from values in hundredths of a millimetre (0..2499).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct reading_parts {
    int32_t millimetres = 0; // 0..24
    int32_t half = 0;        // 0 or 50 hundredths
    int32_t thimble = 0;     // 0..49 hundredths
};

reading_parts parts_of(int32_t hundredths);

// "12 mm + 0,50 mm + 0,34 mm = 12,84 mm"
std::string parts_sum_text(int32_t hundredths);

// How the student gave the answer: by setting the micrometer or by reading it.
enum class answer_kind { set, read };

// One line per part that differs (millimetres, half millimetre, thimble, in this order);
// none for a right answer.
std::vector<std::string> difference_lines(int32_t target, int32_t answer, answer_kind kind);

// The parts that differ for the results file: "MM", "MEZZO MM", "CENTESIMI" joined by "+";
// empty for a right answer.
std::string error_parts_text(int32_t target, int32_t answer);

// ---- The value typed in a reading item ----
// At most two digits before one decimal separator (',' or '.') and two after.
struct typed_reading {
    std::string text; // as typed (digits and at most one separator)
};

// A character typed: digits and one separator are taken while they fit, Backspace (8)
// takes the last character away; anything else is ignored. True when the text changed.
bool type_reading_key(typed_reading& typed, char key);

// The typed value in hundredths, or -1 when there is no digit at all or it is above 24,99.
int32_t typed_reading_hundredths(const typed_reading& typed);

// Every value on the drawn scale: 0,00 to 24,99 mm.
constexpr int32_t HIGHEST_READING = 2499;
