// Scenarios of the title screen, the name entry and the count choice, played through the
// real key handlers against the real program body.
#include "drill/drill_state.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/drill/drill_harness.h"
#include "tests/support/test_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string text_of(rt_string* s) {
    return std::string(reinterpret_cast<char*>(s->data), s->length);
}

class drill_entry_test : public ::testing::Test {
  protected:
    void SetUp() override { start_drill(); }
    void TearDown() override { stop_drill(); }
};

TEST_F(drill_entry_test, TitleScreenShowsItsTextsOnTheirRows) {
    EXPECT_EQ(screen_row(6), "              PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");
    EXPECT_EQ(screen_row(11), "                         by Delcarvintosi");
    EXPECT_EQ(screen_row(18), "                        VERSIONE 07/05/96");
    EXPECT_EQ(screen_row(23), "                   PER  TERMINARE PREMERE  F1");
    EXPECT_EQ(screen_rows().size(), 43u); // 80x43 text on the 640x350 page
}

TEST_F(drill_entry_test, NameIsTypedInUpperCaseAndBackspaceBlanksTheRest) {
    type_keys("x"); // any key leaves the title
    EXPECT_EQ(screen_row(7), "   NOME ALUNNO:");
    type_keys("abc");
    EXPECT_EQ(screen_row(7), "   NOME ALUNNO:ABC");
    type_keys("\b");
    EXPECT_EQ(screen_row(7), "   NOME ALUNNO:AB");
    type_keys("\b\b\b"); // backspace on an empty name changes nothing
    EXPECT_EQ(screen_row(7), "   NOME ALUNNO:");
    type_keys("\r"); // carriage return on an empty name does nothing
    EXPECT_EQ(screen_row(10), "");
    type_keys("rossi\r");
    EXPECT_EQ(screen_row(10), " CONFERMI ? [S/N]");
    type_keys("s");
    EXPECT_EQ(text_of(drill.student_name), "ROSSI");
    EXPECT_EQ(screen_row(6),
              "           NUMERO LETTURE  \xAF - \xAE per diminuire  \xAF + \xAE per aumentare");
}

TEST_F(drill_entry_test, FullNameRefusesFurtherCharactersUntilBackspaceOrEnter) {
    type_keys("x");
    type_keys("a12345678901234567890");
    ASSERT_EQ(drill.entry->length, 21);
    EXPECT_EQ(screen_row(10), ""); // a full name does not end the entry by itself
    type_keys("abc");
    EXPECT_EQ(text_of(drill.entry), "A12345678901234567890");
    EXPECT_EQ(screen_row(10), "");
    type_keys("\b"
              "z");
    EXPECT_EQ(text_of(drill.entry), "A1234567890123456789Z");
    type_keys("\r");
    EXPECT_EQ(screen_row(10), " CONFERMI ? [S/N]");
}

// Ctrl with a letter types its control character (Ctrl+L a form feed, 12).
void type_with_ctrl(char letter) {
    send_key(platform_key::left_ctrl, true);
    tap_character(uint8_t(letter));
    send_key(platform_key::left_ctrl, false);
    settle();
}

TEST_F(drill_entry_test, ControlCharactersAndExtendedKeysNeverEnterTheName) {
    type_keys("x"
              "ab");
    // Ctrl+L (a form feed would clear the screen), Ctrl+C, Ctrl+V, Esc, Tab, and keys
    // without a character (the character 0): none of them is part of a name.
    for (char letter : {'l', 'c', 'v', 'a', 'z'})
        type_with_ctrl(letter);
    for (platform_key key : {platform_key::escape, platform_key::tab, platform_key::left,
                             platform_key::f2, platform_key::delete_key, platform_key::home})
        press_special(key);
    EXPECT_EQ(text_of(drill.entry), "AB");
    EXPECT_EQ(screen_row(7), "   NOME ALUNNO:AB");
    // Letters, digits, blanks, punctuation and accented letters still do.
    type_keys("c 1'.-");
    tap_character(0xE8); // è
    settle();
    EXPECT_EQ(text_of(drill.entry), "ABC 1'.-\x8A");
    type_keys("\r"
              "s");
    EXPECT_EQ(text_of(drill.student_name), "ABC 1'.-\x8A");
}

TEST_F(drill_entry_test, NameOfBlanksOnlyIsNoNameAtAll) {
    type_keys("x"
              "   \r");
    EXPECT_EQ(screen_row(10), ""); // Enter does nothing, as on an empty entry
    EXPECT_EQ(text_of(drill.entry), "   ");
    type_keys("\b\b\b"
              " a \r");
    EXPECT_EQ(screen_row(10), " CONFERMI ? [S/N]");
    type_keys("s");
    EXPECT_EQ(text_of(drill.student_name), " A ");
}

TEST_F(drill_entry_test, LongNameKeepsItsFirstTwentyOneCharacters) {
    type_keys("x"
              "maria antonietta rossini\r"
              "s");
    EXPECT_EQ(text_of(drill.student_name), "MARIA ANTONIETTA ROSS");
    EXPECT_EQ(screen_row(6),
              "           NUMERO LETTURE  \xAF - \xAE per diminuire  \xAF + \xAE per aumentare");
}

TEST_F(drill_entry_test, KeysTypedBeforeTheNameQuestionDoNotAnswerIt) {
    type_keys("x"
              "neri");
    type_ahead("\r"
               "s"); // "s" is in the key buffer before the question is shown
    EXPECT_EQ(screen_row(10), " CONFERMI ? [S/N]");
    EXPECT_EQ(screen_row(6), "");
    EXPECT_EQ(drill.student_name->length, 0);
    type_keys("s");
    EXPECT_EQ(text_of(drill.student_name), "NERI");
}

TEST_F(drill_entry_test, ExitQuestionAnsweredNoGivesTheNameScreenBack) {
    struct step {
        const char* keys;  // typed before F1
        const char* row_7; // the name row before and after the question
        const char* after; // typed after "N"
        int question_row;  // where the name question then stands
    };
    // While typing; and after "N" to the name question, with the old name's tail and the
    // question still on the screen.
    for (const step& s : {step{"x"
                               "abc",
                               "   NOME ALUNNO:ABC", "\r", 10},
                          step{"n"
                               "ro",
                               "   NOME ALUNNO:ROC", "d\r", 10}}) {
        SCOPED_TRACE(s.keys);
        type_keys(s.keys);
        const std::vector<uint8_t> before(screen.write_page->pixels,
                                          screen.write_page->pixels + 640 * 350);
        press_special(platform_key::f1);
        EXPECT_EQ(screen_row(4), "                       Vuoi VERAMENTE uscire? ([S/N]");
        type_keys("n");
        EXPECT_EQ(screen_row(7), s.row_7);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.write_page->pixels));
        type_keys(s.after); // the text cursor is back where the entry left it
        EXPECT_EQ(screen_row(s.question_row), " CONFERMI ? [S/N]");
        EXPECT_EQ(screen_row(s.question_row - 1), "");
    }
    type_keys("s");
    EXPECT_EQ(text_of(drill.student_name), "ROD");
}

TEST_F(drill_entry_test, AnsweringNoKeepsTheOldNameOnScreenUntilOverwritten) {
    type_keys("x"
              "bianchi\r"
              "n"
              "ro\r");
    EXPECT_EQ(screen_row(7), "   NOME ALUNNO:ROANCHI");
    type_keys("q"); // neither S nor N: the question waits
    type_keys("S");
    EXPECT_EQ(text_of(drill.student_name), "RO");
}

TEST_F(drill_entry_test, CountChoiceWrapsAroundAndConfirmsWithLowerCaseS) {
    type_keys("x"
              "ann\r"
              "s");
    EXPECT_EQ(screen_row(9), "               [ 10 ]     [ 20 ]     [ 30 ]     [ 40 ]     [ 50 ]");
    EXPECT_EQ(screen_row(10), "                 ^^");
    type_keys("-"); // 1 -> 5
    EXPECT_EQ(screen_row(10), "                                                             ^^");
    type_keys("+"); // 5 -> 1
    EXPECT_EQ(screen_row(10), "                 ^^");
    type_keys("++");
    EXPECT_EQ(screen_row(10), "                                       ^^");
    type_keys("s");
    EXPECT_EQ(drill.reading_count, 30);
    EXPECT_EQ(screen_row(1).substr(0, 16), "   MISURA N\xF8: 1 ");
}

} // namespace
