// The exit question answered "N" on every screen of an exercise: the screen it interrupted
// comes back exactly (every pixel, the text cursor, the colours), and the interrupted wait
// takes the next key as it would have without the question.
#include "drill/drill_state.h"
#include "platform/headless/headless.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/drill/drill_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string exit_question = "                       Vuoi VERAMENTE uscire? ([S/N]";

// What the exit question must give back.
struct screen_state {
    std::vector<uint8_t> pixels;
    int cursor_row = 0, cursor_column = 0;
    uint32_t fore_colour = 0, back_colour = 0;

    bool operator==(const screen_state&) const = default;
};

screen_state current_screen() {
    const image_record& page = *screen.write_page;
    return {std::vector<uint8_t>(page.pixels, page.pixels + size_t(page.width) * page.height),
            page.cursor_y, page.cursor_x, page.fore_colour, page.back_colour};
}

class drill_exit_question_test : public ::testing::Test {
  protected:
    void SetUp() override { start_drill(); }
    void TearDown() override { stop_drill(); }

    // F1, then "N": the question stood on a cleared screen, and the screen before it is back.
    void ask_and_answer_no(const char* where) {
        SCOPED_TRACE(where);
        const screen_state before = current_screen();
        press_special(platform_key::f1);
        ASSERT_EQ(screen_row(4), exit_question);
        EXPECT_EQ(screen_row(1), "");
        type_keys("n");
        EXPECT_TRUE(current_screen() == before);
    }
};

TEST_F(drill_exit_question_test, NoGivesEveryScreenOfAnExerciseBack) {
    ask_and_answer_no("title");
    type_keys("x");
    type_keys("ros");
    ask_and_answer_no("name entry");
    type_keys("si\r");
    ask_and_answer_no("name question");
    type_keys("s");
    ask_and_answer_no("count choice");
    type_keys("+");
    EXPECT_EQ(screen_row(10), "                            ^^"); // the marker moves on
    type_keys("-S");
    set_measurement(12, 34);
    type_keys("**");
    ask_and_answer_no("reading, while setting");
    type_keys("*+++C");
    ask_and_answer_no("reading, setting confirmed");
    type_keys("S");
    ask_and_answer_no("verdict");
    type_keys("x");
    EXPECT_EQ(screen_row(1).substr(0, 16), "   MISURA N\xF8: 2 ");
    for (int i = 2; i <= 10; i++)
        play_reading(i % 2 == 0);
    ask_and_answer_no("statistics and print question");
    EXPECT_EQ(screen.write_page->fore_colour, 15u); // the lists' colour, as the page left it
    type_keys("N");
    EXPECT_EQ(screen_row(6), "              PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");
    EXPECT_EQ(drill.student_name->length, 5);
}

TEST_F(drill_exit_question_test, NoInTheMiddleOfTheNameKeepsTypingWhereItStopped) {
    type_keys("x"
              "ab");
    ask_and_answer_no("name entry");
    type_keys("c\r");
    EXPECT_EQ(screen_row(7), "   NOME ALUNNO:ABC");
    EXPECT_EQ(screen_row(10), " CONFERMI ? [S/N]");
}

// What the host is told: an exercise under way from the name to the statistics (a browser
// page asks before it is closed then), and text wanted while the name is typed (a phone
// offers its keyboard).
TEST_F(drill_exit_question_test, TheHostKnowsWhenAnExerciseIsUnderWayAndWhenTextIsWanted) {
    const auto hints = [] {
        std::lock_guard<std::mutex> guard(headless.lock);
        return std::pair{headless.unsaved_work, headless.text_wanted};
    };
    {
        // What an earlier scenario left; the title says nothing.
        std::lock_guard<std::mutex> guard(headless.lock);
        headless.unsaved_work = headless.text_wanted = false;
    }
    type_keys("x");
    EXPECT_EQ(hints(), std::pair(true, true));
    type_keys("ada\r");
    EXPECT_EQ(hints(), std::pair(true, true));
    type_keys("s");
    EXPECT_EQ(hints(), std::pair(true, false));
    type_keys("S");
    for (int i = 1; i <= 10; i++)
        play_reading(false);
    EXPECT_EQ(hints(), std::pair(false, false)); // the statistics: the exercise is kept
}

} // namespace
