// Scenarios of the readings: setting keys, confirmation, verdicts and stored results.
#include "drill/drill_state.h"
#include "platform/platform.h"
#include "runtime/core/variables.h"
#include "runtime/display/gestures.h"
#include "runtime/errors/errors.h"
#include "runtime/process/launch_record.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/drill/drill_harness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string text_of(rt_string* s) {
    return s ? std::string(reinterpret_cast<char*>(s->data), s->length) : std::string("<null>");
}

std::string element_text(array_descriptor* array, int index) {
    return text_of(string_element(array, index));
}

// Keys that turn the thimble from hundredths 0 to the measurement's hundredths.
std::string keys_for_target() {
    int h = drill.target_hundredths;
    return std::string(size_t(h / 10), '*') + std::string(size_t(h % 10), '+');
}

const std::string question_row = std::string(19, ' ') + " CONFERMI ? [S/N]";

class drill_readings_test : public ::testing::Test {
  protected:
    void SetUp() override {
        start_drill();
        type_keys("x"
                  "tester\r"
                  "s"); // title, name, confirmation
    }
    void TearDown() override { stop_drill(); }
    void choose_ten() { type_keys("S"); }
};

TEST_F(drill_readings_test, ReadingScreenShowsStatusInstructionsAndMeasurement) {
    choose_ten();
    EXPECT_EQ(screen_row(1), "   MISURA N\xF8: 1 " + std::string(8, ' ') + "RISPOSTE ESATTE: 0 " +
                                 std::string(6, ' ') + "RISPOSTE ERRATE: 0");
    EXPECT_EQ(screen_row(4), "                      PREMI >> C << PER CONFERMARE");
    EXPECT_EQ(screen_row(7), " IMPOSTARE MISURA  PREMERE  > + <  o  > - < PER VARIARE I CENTESIMI");
    EXPECT_EQ(screen_row(8), " IMPOSTARE MISURA  PREMERE  > * <  o  > / < PER VARIARE I DECIMI");
    EXPECT_EQ(screen_row(10),
              std::string(17, ' ') + "MISURA DA IMPOSTARE:" + text_of(drill.target_text));
    EXPECT_GE(drill.target_value, 1.0f);
    EXPECT_LT(drill.target_value, 24.0f);
}

TEST_F(drill_readings_test, RightThenWrongVerdictsAreShownAndStored) {
    choose_ten();
    std::string target = text_of(drill.target_text);
    type_keys(keys_for_target() + "C");
    EXPECT_EQ(screen_row(11), question_row);
    type_keys("s");
    EXPECT_EQ(screen_row(14), std::string(19, ' ') + "***  RISPOSTA ESATTA !! ***");
    EXPECT_EQ(screen_row(16), "PREMI UN TASTO PER CONTINUARE...");
    EXPECT_EQ(drill.right_count, 1.0f);
    EXPECT_EQ(element_text(drill.right_targets, 1), target);
    EXPECT_EQ(element_text(drill.right_answers, 1), target);

    type_keys("x"); // next reading
    target = text_of(drill.target_text);
    type_keys("-C"
              "S"); // one hundredth below the whole millimetres: always wrong
    std::string answer = element_text(drill.wrong_answers, 1);
    EXPECT_EQ(drill.wrong_count, 1);
    EXPECT_EQ(element_text(drill.wrong_targets, 1), target);
    EXPECT_EQ(screen_row(14), std::string(9, ' ') + "*** RISPOSTA ERRATA *** : LA MISURA E'" +
                                  target + " LA RISPOSTA:" + answer);
}

TEST_F(drill_readings_test, SettingKeysCarryAcrossMillimetres) {
    choose_ten();
    float mm = drill.setting_mm;
    type_keys("-");
    EXPECT_EQ(drill.setting_hundredths, 99.0f);
    EXPECT_EQ(drill.setting_mm, mm - 1);
    type_keys("+");
    EXPECT_EQ(drill.setting_hundredths, 0.0f);
    EXPECT_EQ(drill.setting_mm, mm);
    type_keys("/"); // 0 - 10 wraps to 99 of the previous millimetre
    EXPECT_EQ(drill.setting_hundredths, 99.0f);
    type_keys("*"); // 99 + 10 wraps to 0 of the next one
    EXPECT_EQ(drill.setting_hundredths, 0.0f);
    EXPECT_EQ(drill.setting_mm, mm);
    type_keys("?"); // any other key changes nothing
    EXPECT_EQ(drill.setting_hundredths, 0.0f);
}

TEST_F(drill_readings_test, CAsFirstKeyConfirmsTheWholeMillimetres) {
    choose_ten();
    float mm = drill.setting_mm;
    type_keys("C"
              "S");
    std::string whole = text_of(drill.entry);
    EXPECT_EQ(whole, " " + std::to_string(int(mm)));
    if (drill.target_hundredths == 0)
        EXPECT_EQ(drill.right_count, 1.0f);
    else
        EXPECT_EQ(element_text(drill.wrong_answers, 1), whole);
}

TEST_F(drill_readings_test, NoAtTheQuestionReturnsToTheSameSetting) {
    choose_ten();
    type_keys("+C"
              "N");
    EXPECT_EQ(drill.setting_hundredths, 1.0f);
    EXPECT_EQ(screen_row(4), "                      PREMI >> C << PER CONFERMARE");
    type_keys("C");
    EXPECT_EQ(screen_row(11), question_row);
}

TEST_F(drill_readings_test, KeyThatLeavesTheVerdictIsNotTakenByTheNextReading) {
    choose_ten();
    type_keys("-C"
              "S"
              "c"); // "c" leaves the verdict of reading 1
    EXPECT_EQ(drill.reading_number, 2.0f);
    EXPECT_EQ(screen_row(1).substr(0, 16), "   MISURA N\xF8: 2 ");
    EXPECT_EQ(screen_row(4), "                      PREMI >> C << PER CONFERMARE");
    EXPECT_EQ(screen_row(11), "");
    type_keys("S"); // no question stands: an ordinary key of the setting
    EXPECT_EQ(drill.wrong_count, 1);
    EXPECT_EQ(drill.right_count, 0.0f);
    EXPECT_EQ(screen_row(14), "");
}

TEST_F(drill_readings_test, OneHundredthAwayFromTheMeasurementIsWrong) {
    choose_ten();
    struct reading {
        const char* keys; // from 12.00
        bool right;
        const char* verdict_row;
    };
    const std::string wrong = std::string(9, ' ') + "*** RISPOSTA ERRATA *** : LA MISURA E' 12.3";
    const reading readings[] = {
        {"***", true, "                   ***  RISPOSTA ESATTA !! ***"},
        {"***+", false, " LA RISPOSTA: 12.31"},
        {"***-", false, " LA RISPOSTA: 12.29"},
    };
    int right = 0, wrong_count = 0;
    for (const reading& r : readings) {
        SCOPED_TRACE(r.keys);
        set_measurement(12, 30);
        type_keys(std::string(r.keys) + "CS");
        r.right ? right++ : wrong_count++;
        EXPECT_EQ(drill.right_count, float(right));
        EXPECT_EQ(drill.wrong_count, wrong_count);
        EXPECT_EQ(screen_row(14), r.right ? std::string(r.verdict_row) : wrong + r.verdict_row);
        type_keys("x");
    }
}

TEST_F(drill_readings_test, SettingStaysOnTheDrawnScale) {
    choose_ten();
    struct setting_key {
        int mm, hundredths; // before the key
        char key;
        int expected_mm, expected_hundredths;
    };
    const setting_key cases[] = {
        {24, 99, '+', 24, 99}, {24, 90, '*', 24, 90}, {24, 89, '*', 24, 99},
        {24, 99, '-', 24, 98}, {0, 0, '-', 0, 0},     {0, 5, '/', 0, 5},
        {0, 10, '/', 0, 0},    {0, 0, '+', 0, 1},     {23, 99, '+', 24, 0},
    };
    for (const setting_key& c : cases) {
        SCOPED_TRACE(std::to_string(c.mm) + "." + std::to_string(c.hundredths) + " " + c.key);
        run_on_program_thread([&c] {
            drill.setting_mm = float(c.mm);
            drill.setting_hundredths = float(c.hundredths);
        });
        type_keys(std::string(1, c.key));
        EXPECT_EQ(drill.setting_mm, float(c.expected_mm));
        EXPECT_EQ(drill.setting_hundredths, float(c.expected_hundredths));
    }
    EXPECT_EQ(error_state.pending_error.load(), 0u); // both ends of the scale draw without an error
    EXPECT_TRUE(headless.boxes.empty());
}

// The thimble's rectangle the drill names for drags: it holds the whole drawn thimble and
// every edge touches it, it moves with the setting, and it goes with the micrometer.
TEST_F(drill_readings_test, TheThimbleIsNamedWhereItIsDrawnWhileTheMicrometerIsShown) {
    choose_ten();
    const auto named = [] { return named_thimble_area(); };
    const auto lit = [](int x, int y) {
        const image_record* page = screen.write_page;
        return x >= 0 && y >= 0 && x < page->width && y < page->height &&
               page->pixels[size_t(y) * page->width + size_t(x)] != 0;
    };
    for (const int mm : {0, 12, 24}) {
        SCOPED_TRACE(mm);
        run_on_program_thread([mm] {
            drill.setting_mm = float(mm);
            drill.setting_hundredths = 55;
        });
        type_keys("x"); // any other key redraws
        const thimble_area area = named();
        ASSERT_TRUE(area.shown);
        // Below the texts, everything right of the thimble's left edge is the thimble.
        for (int y = 100; y < screen.write_page->height; ++y)
            for (int x = area.left; x < screen.write_page->width; ++x)
                if (lit(x, y)) {
                    EXPECT_TRUE(y >= area.top && y <= area.bottom && x <= area.right)
                        << "lit at " << x << "," << y;
                }
        const auto column_lit = [&](int x) {
            for (int y = area.top; y <= area.bottom; ++y)
                if (lit(x, y)) return true;
            return false;
        };
        const auto row_lit = [&](int y) {
            for (int x = area.left; x <= area.right; ++x)
                if (lit(x, y)) return true;
            return false;
        };
        EXPECT_TRUE(column_lit(area.left));
        EXPECT_TRUE(column_lit(area.right));
        EXPECT_TRUE(row_lit(area.top));
        EXPECT_TRUE(row_lit(area.bottom));
        // Its left edge: 10 drawing units a millimetre and one a tenth, a drawing unit
        // being 639/640 of a pixel.
        EXPECT_NEAR(area.left, (10 * mm + 56) * 639.0 / 640.0, 1.0);
    }
    // Once "C" ends the setting, the thimble no longer turns: not at the question, not at
    // the verdict (a drag there would be the verdict's "any key"); "N" goes back to the
    // setting and names it again, and so does the next reading.
    type_keys("C");
    EXPECT_FALSE(named().shown);
    type_keys("N");
    EXPECT_TRUE(named().shown);
    type_keys("C");
    type_keys("S");
    EXPECT_FALSE(named().shown);
    type_keys("x");
    EXPECT_TRUE(named().shown); // drawn again for reading 2
    // The exit question covers it; "N" gives the screen back, and the thimble with it.
    const thimble_area before_question = named();
    press_special(platform_key::f1);
    EXPECT_FALSE(named().shown);
    type_keys("N");
    const thimble_area after_question = named();
    EXPECT_TRUE(after_question.shown);
    EXPECT_EQ(after_question.left, before_question.left);
    EXPECT_EQ(after_question.bottom, before_question.bottom);
}

// Micrometers drawn to be read, not set, have no thimble to turn: the explanation's after
// a wrong verdict and a reading exercise's.
TEST(drill_thimble_test, MicrometersDrawnToBeReadAreNotTurned) {
    launch.option_values = {{"--aiuto", "spiegazioni"}};
    start_drill();
    start_exercise_of_ten();
    EXPECT_TRUE(named_thimble_area().shown);
    type_keys("-C"
              "S"); // wrong: the verdict under the micrometer set, no longer turned
    EXPECT_FALSE(named_thimble_area().shown);
    type_keys("x"); // the explanation's micrometer
    EXPECT_EQ(screen_row(17).rfind("MICROMETRO:", 0), 0u) << screen_row(17);
    EXPECT_FALSE(named_thimble_area().shown);
    type_keys("x"); // the next reading
    EXPECT_TRUE(named_thimble_area().shown);
    stop_drill();

    launch.option_values = {{"--compito", "leggere"}};
    reset_gestures(); // as start-up does: the program left above still showed one
    start_drill();
    start_exercise_of_ten();
    EXPECT_EQ(screen_row(4), "                      PREMI >> INVIO << PER CONFERMARE");
    EXPECT_FALSE(named_thimble_area().shown);
    stop_drill();
    launch.option_values.clear();
}

TEST_F(drill_readings_test, FiftyWrongReadingsFillIndexesOneToFifty) {
    type_keys("-S"); // position 5: 50 readings
    ASSERT_EQ(drill.reading_count, 50);
    for (int i = 0; i < 50; i++)
        type_keys("-C"
                  "S"
                  "x");
    EXPECT_EQ(drill.wrong_count, 50);
    for (int i = 1; i <= 50; i++)
        EXPECT_FALSE(element_text(drill.wrong_answers, i).empty()) << i;
    EXPECT_EQ(screen_row(1), "       *******************   STATISTICHE  *********************");
}

} // namespace
