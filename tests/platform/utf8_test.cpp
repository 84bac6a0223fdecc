// The one UTF-8 decoder and encoder every backend and the runtime share.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns strings into character numbers and back to pin down what malformed input gives. The helper
// calls next_utf8_character until the position it moves reaches the end of the text, and the tests
// compare whole vectors, so a wrong count fails as well as a wrong value.
std::vector<uint32_t> decode(const std::string& text) {
    std::vector<uint32_t> characters;
    size_t at = 0;
    while (at < text.size())
        characters.push_back(next_utf8_character(text, at));
    return characters;
}

TEST(utf8_test, decodes_every_length_and_replaces_each_bad_byte) {
    constexpr uint32_t BAD = 0xFFFD;
    // Each byte of a bad sequence costs one replacement: C0 AF gives two and E0 80 AF three, five
    // in that row.
    const struct {
        const char* what;
        std::string text;
        std::vector<uint32_t> characters;
    } cases[] = {
        {"ASCII", "Ab1", {'A', 'b', '1'}},
        {"two, three and four bytes",
         "\xC3\xA0\xE2\x82\xAC\xF0\x9F\x98\x80",
         {0xE0, 0x20AC, 0x1F600}},
        {"a stray continuation byte",
         "a\x80"
         "b",
         {'a', BAD, 'b'}},
        {"a sequence cut short by the end", "a\xE2\x82", {'a', BAD, BAD}},
        {"a sequence cut short by a letter",
         "\xC3"
         "A",
         {BAD, 'A'}},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF", {BAD, BAD, BAD, BAD, BAD}},
        {"a surrogate", "\xED\xA0\x80", {BAD, BAD, BAD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {BAD, BAD, BAD, BAD}},
        {"a lead byte that starts nothing", "\xFF", {BAD}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.text), c.characters) << c.what;
}

TEST(utf8_test, encodes_what_it_decodes_and_latin1_bytes_as_their_characters) {
    // Mostly the edges of the encoded lengths: 7FF is the last two-byte character, 800 the first
    // of three, 10000 the first of four.
    for (const uint32_t character :
         {0x41u, 0xE8u, 0x7FFu, 0x800u, 0x20ACu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string text;
        append_utf8(text, character);
        EXPECT_EQ(decode(text), std::vector<uint32_t>{character}) << std::hex << character;
    }
    // E0 becomes C3 A0: its top two bits go into C3, its low six into A0.
    EXPECT_EQ(latin1_to_utf8("Citt\xE0 \xC8"), "Citt\xC3\xA0 \xC3\x88");
    EXPECT_EQ(latin1_to_utf8(nullptr), "");
}

} // namespace
