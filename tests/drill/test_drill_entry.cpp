// Scenarios of the title screen, the name entry and the count choice, played through the
// real key handlers against the real program body.
#include "drill/drill_state.h"
#include "tests/drill/drill_harness.h"

#include <gtest/gtest.h>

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

TEST_F(drill_entry_test, TwentyFirstCharacterEndsTheNameAndAnExtendedKeyAddsCharacterZero) {
    type_keys("x");
    press_special(platform_key::left);
    type_keys("12345678901234567890");
    EXPECT_EQ(screen_row(10), " CONFERMI ? [S/N]");
    ASSERT_EQ(drill.entry->length, 21);
    EXPECT_EQ(drill.entry->data[0], 0);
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

TEST_F(drill_entry_test, SAsTwentyFirstNameCharacterConfirmsTenReadingsAtOnce) {
    type_keys("x"
              "abcdefghijklmnopqrst"
              "S"); // the 21st character ends the name
    type_keys("S"); // confirms the name; key still holds "S"
    EXPECT_EQ(drill.reading_count, 10);
    EXPECT_EQ(screen_row(4), "                      PREMI >> C << PER CONFERMARE");
}

} // namespace
