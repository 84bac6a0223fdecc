// Scenarios of the statistics page, the printed report and the exit question.
#include "drill/drill_state.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"

#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/drill/drill_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string stats_header = "       *******************   STATISTICHE  *********************";
const std::string right_header = "                  RISPOSTE ESATTE: risposta > misura";
const std::string wrong_header = "                   RISPOSTE ERRATE: risposta > misura";
const std::string print_question = "     STAMPARE I RISULTATI?   [S/N]";
const std::string exit_question = "                       Vuoi VERAMENTE uscire? ([S/N]";

std::string text_of(rt_string* s) {
    return s ? std::string(reinterpret_cast<char*>(s->data), size_t(s->length)) : "<null>";
}

int row_of(const std::vector<std::string>& rows, const std::string& text) {
    auto it = std::find(rows.begin(), rows.end(), text);
    return it == rows.end() ? -1 : int(it - rows.begin()) + 1;
}

// Highest colour index drawn in the 8x8 cell (column, row), both from 1.
int cell_colour(int column, int row) {
    int highest = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            highest =
                std::max<int>(highest, screen.write_page->pixels[size_t((row - 1) * 8 + y) * 640 +
                                                                 size_t((column - 1) * 8 + x)]);
    return highest;
}

void play_exercise(int right, int wrong) {
    for (int i = 0; i < right; i++)
        play_reading(true);
    for (int i = 0; i < wrong; i++)
        play_reading(false);
}

// A known exercise of ten readings: each measurement and the keys that set it, from the
// measurement's whole millimetres.
struct known_reading {
    int mm, hundredths;
    const char* keys;
};
const known_reading known_exercise[] = {
    {12, 30, "***"},         // 12.30 right
    {12, 30, "***+"},        // 12.31 wrong
    {5, 7, "+++++++"},       // 5.07 right
    {23, 99, "**********-"}, // 23.99 right (24.00 less one hundredth)
    {3, 40, "++++"},         // 3.04 wrong
    {1, 0, ""},              // 1.00 right, "C" as the first key
    {10, 50, "*****"},       // 10.50 right
    {19, 99, "-"},           // 18.99 wrong
    {7, 25, "**+++++"},      // 7.25 right
    {8, 8, "********"},      // 8.80 wrong
};

void play_known_exercise() {
    for (const known_reading& r : known_exercise) {
        set_measurement(r.mm, r.hundredths);
        type_ahead(std::string(r.keys) + "CS" + "x");
    }
}

class drill_statistics_test : public ::testing::Test {
  protected:
    void SetUp() override {
        start_drill();
        start_exercise_of_ten("verdi");
    }
    void TearDown() override { stop_drill(); }
};

TEST_F(drill_statistics_test, PageListsEveryReadingWithItsColours) {
    float rows_before = drill.list_rows;
    play_exercise(2, 8);
    std::vector<std::string> rows = screen_rows();
    EXPECT_EQ(rows[0], stats_header);
    EXPECT_EQ(rows[2], "NUMERO LETTURE: 10     NUMERO ERRORI: 8");
    EXPECT_EQ(rows[3], "                          NOME:VERDI");
    EXPECT_EQ(rows[6], right_header);
    // First right item: setting in colour 7, then the marker and measurement in 15.
    std::string first = text_of(string_element(drill.right_answers, 1));
    EXPECT_EQ(rows[7].substr(0, first.size() + 1), first + "\xAF");
    EXPECT_EQ(cell_colour(2, 8), 7); // column 1 is the setting's blank
    int marker = int(first.size()) + 1;
    EXPECT_EQ(cell_colour(marker, 8), 15);
    EXPECT_EQ(cell_colour(marker + 2, 8), 15); // first digit of the measurement
    int wrong_row = row_of(rows, wrong_header);
    ASSERT_GT(wrong_row, 8);
    EXPECT_EQ(cell_colour(2, wrong_row + 1), 15); // wrong settings are not grey
    EXPECT_EQ(rows[size_t(row_of(rows, print_question) - 1)], print_question);
    EXPECT_EQ(drill.list_rows, rows_before + 2); // items 4 and 8 of the wrong list
}

// The statistics page and the printed report of the known exercise, row by row: items in
// 14-column zones; on the page a new row only where the zones run out, on paper an empty
// line before right item 6 and wrong item 4, each wrong item after the glyph of 14.
const std::vector<std::string> known_page = {
    stats_header,
    "",
    "NUMERO LETTURE: 10     NUMERO ERRORI: 4",
    "                          NOME:VERDI",
    "",
    "",
    right_header,
    " 12.3\xAF 12.3    5.07\xAF 5.07    23.99\xAF 23.99  1\xAF 1          10.5\xAF 10.5",
    " 7.25\xAF 7.25",
    wrong_header,
    " 12.31\xAF 12.3   3.04\xAF 3.4     18.99\xAF 19.99  8.8\xAF 8.08",
    "",
    print_question,
    "",
};
const std::vector<std::string> known_report = {
    stats_header,
    "",
    "NUMERO LETTURE: 10     NUMERO ERRORI: 4",
    "                          NOME:VERDI",
    "",
    right_header,
    " 12.3\xAF 12.3    5.07\xAF 5.07    23.99\xAF 23.99  1\xAF 1          10.5\xAF 10.5",
    " 7.25\xAF 7.25",
    wrong_header,
    "\x0E 12.31\xAF 12.3 \x0E 3.04\xAF 3.4   \x0E 18.99\xAF 19.99",
    "\x0E 8.8\xAF 8.08",
    "",
    "",
    "",
};

std::vector<std::string> first_rows(std::vector<std::string> rows, size_t count) {
    rows.resize(count);
    return rows;
}

TEST_F(drill_statistics_test, KnownExerciseRowByRow) {
    play_known_exercise();
    EXPECT_EQ(first_rows(screen_rows(), known_page.size()), known_page);
    EXPECT_EQ(drill.list_rows, 2.0f); // right item 4 and wrong item 4
    // The grey settings of the right list, the white rest.
    EXPECT_EQ(cell_colour(2, 8), 7);
    EXPECT_EQ(cell_colour(6, 8), 15);
    EXPECT_EQ(cell_colour(2, 11), 15);
    type_keys("S");
    EXPECT_EQ(first_rows(printer_rows(), known_report.size()), known_report);
}

TEST_F(drill_statistics_test, SecondExerciseLooksAsTheFirstOneDoes) {
    play_known_exercise();
    type_keys("N"); // no report: the counters are set to 0 by the next exercise alone
    start_exercise_of_ten("verdi");
    EXPECT_EQ(screen_row(1), "   MISURA N\xF8: 1 " + std::string(8, ' ') + "RISPOSTE ESATTE: 0 " +
                                 std::string(6, ' ') + "RISPOSTE ERRATE: 0");
    play_known_exercise();
    EXPECT_EQ(first_rows(screen_rows(), known_page.size()), known_page);
    EXPECT_EQ(drill.list_rows, 2.0f);
}

class drill_exercises_test : public ::testing::Test {
  protected:
    void SetUp() override { start_drill(); }
    void TearDown() override { stop_drill(); }
};

TEST_F(drill_exercises_test, SecondLongExerciseListsAllItsItems) {
    // 50 wrong readings count 12 rows; 40 more would bring the count to 20 at item 32 of
    // the second exercise, if the count went on over exercises.
    type_keys("x"
              "verdi\r"
              "s"
              "-S"); // 50 readings
    for (int i = 0; i < 50; i += 3)
        type_ahead(i + 3 <= 50 ? "-CSx-CSx-CSx" : "-CSx-CSx");
    ASSERT_EQ(screen_row(1), stats_header);
    type_keys("N"
              "x"
              "verdi\r"
              "s"
              "--S"); // 40 readings
    for (int i = 0; i < 40; i += 3)
        type_ahead(i + 3 <= 40 ? "-CSx-CSx-CSx" : "-CSx");
    std::vector<std::string> rows = screen_rows();
    EXPECT_EQ(rows[0], stats_header);
    EXPECT_EQ(rows[2], "NUMERO LETTURE: 40     NUMERO ERRORI: 40");
    EXPECT_EQ(rows[6], right_header);
    EXPECT_EQ(rows[8], wrong_header);
    const int question = row_of(rows, print_question);
    ASSERT_GT(question, 9);
    int items = 0;
    for (int row = 10; row < question; row++)
        items +=
            int(std::count(rows[size_t(row - 1)].begin(), rows[size_t(row - 1)].end(), '\xAF'));
    EXPECT_EQ(items, 40);
    EXPECT_EQ(drill.list_rows, 10.0f);
}

TEST_F(drill_statistics_test, ListWithoutItemsShowsOnlyItsHeader) {
    play_exercise(10, 0);
    std::vector<std::string> rows = screen_rows();
    int wrong_row = row_of(rows, wrong_header);
    ASSERT_GT(wrong_row, 0);
    EXPECT_EQ(rows[size_t(wrong_row)], "");
    EXPECT_EQ(rows[size_t(wrong_row + 1)], "");
    EXPECT_EQ(rows[size_t(wrong_row + 2)], print_question);
    EXPECT_EQ(screen_row(3), "NUMERO LETTURE: 10     NUMERO ERRORI: 0");
}

TEST_F(drill_statistics_test, ReportIsComposedOnThePrinterPageAndCountersAreZeroed) {
    play_exercise(3, 7);
    type_keys("S");
    std::vector<std::string> rows = printer_rows();
    ASSERT_GE(rows.size(), 60u);
    EXPECT_EQ(rows[0], stats_header);
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "NUMERO LETTURE: 10     NUMERO ERRORI: 7");
    EXPECT_EQ(rows[3], "                          NOME:VERDI");
    EXPECT_EQ(rows[5], right_header);
    int wrong_row = row_of(rows, wrong_header);
    ASSERT_GT(wrong_row, 6);
    int glyphs_14 = 0, item_rows = 0;
    for (size_t r = size_t(wrong_row); r < rows.size(); r++) {
        glyphs_14 += int(std::count(rows[r].begin(), rows[r].end(), '\x0E'));
        if (!rows[r].empty()) item_rows++;
    }
    EXPECT_EQ(glyphs_14, 7); // every wrong item starts with glyph 14
    EXPECT_GE(item_rows, 2); // an empty line comes before item 4
    EXPECT_EQ(drill.right_count, 0.0f);
    EXPECT_EQ(drill.wrong_count, 0);
    EXPECT_EQ(screen_row(6), "              PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");
}

TEST_F(drill_statistics_test, ExitQuestionAtThePrintQuestionReturnsToIt) {
    play_exercise(0, 10);
    const std::vector<std::string> statistics = screen_rows();
    press_special(platform_key::f1);
    EXPECT_EQ(screen_row(4), exit_question);
    EXPECT_EQ(screen_row(1), "");
    type_keys("n");
    EXPECT_EQ(screen_rows(), statistics); // the statistics and the question are back
    type_keys("N");                       // answers the waiting print question
    EXPECT_EQ(screen_row(6), "              PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");
}

TEST_F(drill_statistics_test, EveryFurtherF1ShowsTheQuestionOnceMore) {
    play_exercise(0, 10);
    press_special(platform_key::f1);
    press_special(platform_key::f1);
    press_special(platform_key::f1);
    type_keys("N");
    EXPECT_EQ(screen_row(4), exit_question);
    type_keys("N");
    EXPECT_EQ(screen_row(4), exit_question);
    type_keys("N"); // the third answer returns to the print question
    EXPECT_EQ(row_of(screen_rows(), print_question), 13); // the statistics are back
    type_keys("N");
    EXPECT_EQ(screen_row(6), "              PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");
}

TEST_F(drill_statistics_test, ListRowsAtTwentyWaitForAKeyPerItem) {
    for (int i = 0; i < 9; i++)
        play_reading(false);
    drill.list_rows = 19; // as lists longer than any exercise would leave it
    play_reading(false);
    EXPECT_EQ(row_of(screen_rows(), print_question), -1); // item 4 waits for a key
    type_keys("x");
    std::string fourth = text_of(string_element(drill.wrong_answers, 4));
    EXPECT_EQ(screen_row(7).substr(0, fourth.size()), fourth);
    type_keys("xxx"); // items 5, 6 and 7 wait too; from item 8 on the count is past 20
    // Items 4..7 each restarted at row 7; the question lands over the old list headers.
    std::vector<std::string> rows = screen_rows();
    EXPECT_EQ(rows[8].substr(0, print_question.size()), print_question);
    EXPECT_EQ(drill.list_rows, 21.0f);
}

class drill_exit_test : public ::testing::Test {
  protected:
    void SetUp() override { start_drill(); }
    void TearDown() override { stop_drill(); }
};

TEST_F(drill_exit_test, YesEndsTheProgramAfterTheEndPromptAndOneKey) {
    press_special(platform_key::f1);
    EXPECT_EQ(screen_row(4), exit_question);
    type_keys("s");
    EXPECT_EQ(screen_row(43), "Press any key to continue");
    EXPECT_EQ(process.exit_requested.load(), 0);
    type_keys("x");
    for (int i = 0; i < 100 && process.exit_requested.load() == 0; i++)
        settle();
    EXPECT_EQ(process.exit_requested.load(), 1);
}

} // namespace
