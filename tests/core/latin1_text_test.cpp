// Texts from outside the program (folder names, system reasons) as message boxes show
// them.
#include "runtime/core/latin1_text.h"

#include <gtest/gtest.h>

namespace {

// A well-formed character that Latin-1 lacks costs one question mark however many bytes it takes,
// while C0 AF gives one for each byte.
TEST(latin1_text, Utf8BecomesLatin1AndWhatLatin1LacksAQuestionMark) {
    // Some literals are split after a hex escape because the escape takes every hex digit that
    // follows: \x80 joined to b would read as \x80b.
    const struct {
        const char* what;
        std::string utf8;
        std::string latin1;
    } cases[] = {
        {"plain ASCII", "/home/docente/Documenti", "/home/docente/Documenti"},
        {"Italian letters", "Citt\xC3\xA0 perch\xC3\xA9 \xC3\x88", "Citt\xE0 perch\xE9 \xC8"},
        {"beyond Latin-1",
         "a\xE2\x80\x93"
         "b\xF0\x9F\x98\x80"
         "c",
         "a?b?c"},
        {"a cut sequence at the end", "ab\xC3", "ab?"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"an overlong form", "\xC0\xAF", "??"},
        {"a lead byte without its continuation",
         "\xC3"
         "A",
         "?A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_to_latin1(c.utf8), c.latin1) << c.what;
}

} // namespace
