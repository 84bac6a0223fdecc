/*
 * Splits a value in hundredths into parts and builds the Italian texts that compare two such
 * splits. The rest turns keystrokes into a value: type_reading_key admits a key only while the
 * text stays well formed, and typed_reading_hundredths relies on that to convert without checking
 * characters. Nothing is kept between calls; the typed text belongs to the caller.
 */
#include "drill/reading_parts.h"

#include <cstdio>

reading_parts parts_of(int32_t hundredths) {
    reading_parts parts;
    parts.millimetres = hundredths / 100;
    parts.half = hundredths % 100 >= 50 ? 50 : 0;
    // 100 is a multiple of 50, so the millimetres drop out of the remainder: 1775 gives 17 mm,
    // half 50 and thimble 25.
    parts.thimble = hundredths % 50;
    return parts;
}

namespace {

std::string fraction_text(int32_t hundredths) {
    char text[16];
    std::snprintf(text, sizeof text, "%d,%02d", int(hundredths / 100), int(hundredths % 100));
    return text;
}

} // namespace

std::string parts_sum_text(int32_t hundredths) {
    const reading_parts parts = parts_of(hundredths);
    return std::to_string(parts.millimetres) + " mm + " + fraction_text(parts.half) + " mm + " +
           fraction_text(parts.thimble) + " mm = " + fraction_text(hundredths) + " mm";
}

// Parts are compared separately, so a tiny error can give two lines: target 1250 and answer 1249
// differ in the half (50 against 0) and in the thimble (0 against 49).
std::vector<std::string> difference_lines(int32_t target, int32_t answer, answer_kind kind) {
    const reading_parts right = parts_of(target);
    const reading_parts given = parts_of(answer);
    const std::string verb = kind == answer_kind::read ? "HAI LETTO " : "HAI IMPOSTATO ";
    std::vector<std::string> lines;
    if (given.millimetres != right.millimetres)
        lines.push_back("MILLIMETRI: " + verb + std::to_string(given.millimetres) + " INVECE DI " +
                        std::to_string(right.millimetres) + " (TACCHE SOTTO LA LINEA DI FEDE)");
    if (given.half != right.half)
        lines.push_back(given.half == 0
                            ? "MEZZO MILLIMETRO DIMENTICATO (TACCA SOPRA LA LINEA DI FEDE)"
                            : "MEZZO MILLIMETRO DI TROPPO (TACCA SOPRA LA LINEA DI FEDE)");
    if (given.thimble != right.thimble)
        lines.push_back("TAMBURO: " + verb + std::to_string(given.thimble) + " INVECE DI " +
                        std::to_string(right.thimble) + " CENTESIMI");
    return lines;
}

// Makes the same three comparisons as difference_lines, so a change to one belongs in the other
// too.
std::string error_parts_text(int32_t target, int32_t answer) {
    const reading_parts right = parts_of(target);
    const reading_parts given = parts_of(answer);
    std::string text;
    auto add = [&text](const char* part) {
        if (!text.empty()) text += '+';
        text += part;
    };
    if (given.millimetres != right.millimetres) add("MM");
    if (given.half != right.half) add("MEZZO MM");
    if (given.thimble != right.thimble) add("CENTESIMI");
    return text;
}

namespace {

size_t separator_at(const std::string& text) {
    return text.find_first_of(",.");
}

} // namespace

bool type_reading_key(typed_reading& typed, char key) {
    std::string& text = typed.text;
    if (key == 8) {
        if (text.empty()) return false;
        text.pop_back();
        return true;
    }
    const size_t separator = separator_at(text);
    if (key == ',' || key == '.') {
        if (separator != std::string::npos) return false;
        text += key;
        return true;
    }
    if (key < '0' || key > '9') return false;
    // Counts only the part being typed: "12,3" gives 4 - 2 - 1 = 1, so one more digit fits, while
    // "12" takes only a separator or Backspace.
    const size_t digits_in_part =
        separator == std::string::npos ? text.size() : text.size() - separator - 1;
    if (digits_in_part >= 2) return false;
    text += key;
    return true;
}

int32_t typed_reading_hundredths(const typed_reading& typed) {
    const std::string& text = typed.text;
    const size_t separator = separator_at(text);
    const std::string whole = text.substr(0, separator);
    std::string fraction = separator == std::string::npos ? "" : text.substr(separator + 1);
    if (whole.empty() && fraction.empty()) return -1;
    int32_t value = 0;
    for (char digit : whole)
        value = value * 10 + (digit - '0');
    // Pads on the right, so "12,5" means 1250 and "7" means 700; it also guarantees the two
    // characters read below.
    fraction.resize(2, '0');
    value = value * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0');
    return value > HIGHEST_READING ? -1 : value;
}
