/*
 * Decodes UTF-8 one sequence at a time: the lead byte gives the length, and the output never has
 * more bytes than the input.
 */
#include "runtime/core/latin1_text.h"

#include <cstdint>

namespace {

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead one.
int sequence_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so neither
    // leads a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

std::string utf8_to_latin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = uint8_t(text[i]);
        const int length = sequence_length(lead);
        bool whole = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; whole && k < length; ++k)
            whole = (uint8_t(text[i + size_t(k)]) & 0xC0) == 0x80;
        if (!whole) {
            out += '?';
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // still read.
            ++i;
            continue;
        }
        if (length == 1) {
            out += char(lead);
        } else if (length == 2) {
            // C3 A8 gives (3 << 6) | 0x28 = 0xE8, which fits; C4 80 gives 0x100 and becomes '?'.
            const uint32_t character = (uint32_t(lead & 0x1F) << 6) | (uint8_t(text[i + 1]) & 0x3F);
            out += character <= 0xFF ? char(character) : '?';
        } else {
            out += '?';
        }
        i += size_t(length);
    }
    return out;
}
