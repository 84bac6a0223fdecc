/*
 * Converts between code points and UTF-8 bytes. latin1_to_utf8 passes each byte to append_utf8 as
 * a code point, while next_utf8_character decodes strictly and advances at least one byte per
 * call, so a loop over a text comes to its end even on malformed input.
 */
#include "platform/utf8.h"

void append_utf8(std::string& out, uint32_t character) {
    if (character < 0x80) {
        out += char(character);
    } else if (character < 0x800) {
        out += char(0xC0 | (character >> 6));
        out += char(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC.
        out += char(0xE0 | (character >> 12));
        out += char(0x80 | ((character >> 6) & 0x3F));
        out += char(0x80 | (character & 0x3F));
    } else {
        out += char(0xF0 | (character >> 18));
        out += char(0x80 | ((character >> 12) & 0x3F));
        out += char(0x80 | ((character >> 6) & 0x3F));
        out += char(0x80 | (character & 0x3F));
    }
}

uint32_t next_utf8_character(const std::string& text, size_t& at) {
    constexpr uint32_t REPLACEMENT = 0xFFFD;
    // Needs at < text.size(). The position is already one byte on, so every early return below
    // skips just that byte.
    const size_t start = at++;
    const auto first = uint8_t(text[start]);
    if (first < 0x80) return first;
    // Lead bytes C0, C1 and F5..FF start only overlong or out-of-range forms.
    const int extra = first >= 0xF5   ? -1
                      : first >= 0xF0 ? 3
                      : first >= 0xE0 ? 2
                      : first >= 0xC2 ? 1
                                      : -1;
    if (extra < 0) return REPLACEMENT;
    if (start + size_t(extra) >= text.size()) return REPLACEMENT;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
    uint32_t value = first & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto next = uint8_t(text[start + size_t(i)]);
        if ((next & 0xC0) != 0x80) return REPLACEMENT;
        value = (value << 6) | (next & 0x3F);
    }
    constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, and is refused as
    // overlong.
    if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return REPLACEMENT;
    at = start + 1 + size_t(extra);
    return value;
}

std::string latin1_to_utf8(const char* text) {
    std::string out;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c)
        append_utf8(out, uint8_t(*c));
    return out;
}
