// The help levels and the exercises a teacher chooses: the explanation screen after a
// wrong verdict (texts, the micrometer with its parts picked out, T switching the
// picture), the guided readings, reading items and the mixed exercise.
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "runtime/process/launch_record.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/drill/drill_harness.h"
#include "tests/drill/reference_micrometer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Text rows are 8 pixels high, so the caption on row 17 (pixels 128 to 135) lies above this line
// and stays out of the picture comparison, while the labels on rows 27, 30 and 37 fall inside it.
constexpr int MICROMETER_TOP = 140; // pixel row where the drawing begins
// The tests expect 11 only when the measurement holds a half millimetre (hundredths of 50 or
// more); 14 and 13 are expected in every picked-out picture of a measurement.
const std::set<uint8_t> PICK_OUT_COLOURS = {14, 11, 13};

// The length is passed on because the text is taken by its count, not up to a terminating zero. A
// null string becomes a visible "<null>", so a failed expectation can print it.
std::string text_of(rt_string* s) {
    return s ? std::string(reinterpret_cast<char*>(s->data), s->length) : std::string("<null>");
}

struct picture_check {
    int differing_elsewhere = 0;       // pixels that differ and are not a picked-out colour
    std::map<uint8_t, int> picked_out; // pixels of each picked-out colour
};

// The page from the micrometer's top down against the reading screen's drawing of the
// setting mm.hundredths.
picture_check compare_with_reading_screen(int mm, int hundredths) {
    // Draws the expected page afresh for each call. The indexing below relies on the write page
    // having the reference page's width and height, with one byte per pixel.
    const reference_picture reference = render_reference_micrometer(float(mm), float(hundredths));
    picture_check check;
    const uint8_t* page = screen.write_page->pixels;
    for (int y = MICROMETER_TOP; y < reference_page_height; ++y)
        for (int x = 0; x < reference_page_width; ++x) {
            const size_t i = size_t(y) * reference_page_width + size_t(x);
            // A picked-out pixel is counted but never held against the reference, since
            // highlighting is meant to differ there. Any other mismatch, such as a label drawn in
            // another colour, raises differing_elsewhere.
            if (PICK_OUT_COLOURS.count(page[i])) ++check.picked_out[page[i]];
            if (page[i] != reference.pixels[i] && !PICK_OUT_COLOURS.count(page[i]))
                ++check.differing_elsewhere;
        }
    return check;
}

// Whether the row holds `text` (other drawings on the row read as other characters).
bool row_shows(int row, const std::string& text) {
    return screen_row(row).find(text) != std::string::npos;
}

class drill_help_levels_test : public ::testing::Test {
  protected:
    // The options go in before start_drill because the body starts running on its own thread
    // there. On return the first of ten readings is on the screen.
    void start(const std::map<std::string, std::string>& options) {
        launch.option_values = options;
        start_drill();
        start_exercise_of_ten();
    }
    void TearDown() override {
        // The body is stopped before the map is cleared, so that it is not running while its
        // options change. Clearing keeps them from reaching a later test that starts the drill
        // without setting any.
        stop_drill();
        launch.option_values.clear();
    }
};

// The keys count from mm,00, where set_measurement puts the setting: "*" and "/" move it ten
// hundredths up and down, "+" and "-" one. So "-//////-----" from 12,00 gives 11,99, then 11,39,
// then 11,34. An empty list of differences marks a right answer, after which no explanation is
// expected.
struct explanation_case {
    int mm, hundredths; // the measurement
    const char* keys;   // from its whole millimetres to the wrong setting
    int set_mm, set_hundredths;
    const char* right_sum;
    const char* answer_sum;
    std::vector<std::string> differences;
};

TEST_F(drill_help_levels_test, ExplanationAfterEveryWrongReadingAndTSwitchesThePicture) {
    start({{"--aiuto", "spiegazioni"}});
    const std::vector<explanation_case> cases = {
        {12,
         84,
         "",
         12,
         0,
         "12 mm + 0,50 mm + 0,34 mm = 12,84 mm",
         "12 mm + 0,00 mm + 0,00 mm = 12,00 mm",
         {"MEZZO MILLIMETRO DIMENTICATO (TACCA SOPRA LA LINEA DI FEDE)",
          "TAMBURO: HAI IMPOSTATO 0 INVECE DI 34 CENTESIMI"}},
        {12,
         34,
         "-//////-----",
         11,
         34,
         "12 mm + 0,00 mm + 0,34 mm = 12,34 mm",
         "11 mm + 0,00 mm + 0,34 mm = 11,34 mm",
         {"MILLIMETRI: HAI IMPOSTATO 11 INVECE DI 12 (TACCHE SOTTO LA LINEA DI FEDE)"}},
        {0,
         50,
         "",
         0,
         0,
         "0 mm + 0,50 mm + 0,00 mm = 0,50 mm",
         "0 mm + 0,00 mm + 0,00 mm = 0,00 mm",
         {"MEZZO MILLIMETRO DIMENTICATO (TACCA SOPRA LA LINEA DI FEDE)"}},
        {24,
         99,
         "*****+",
         24,
         51,
         "24 mm + 0,50 mm + 0,49 mm = 24,99 mm",
         "24 mm + 0,50 mm + 0,01 mm = 24,51 mm",
         {"TAMBURO: HAI IMPOSTATO 1 INVECE DI 49 CENTESIMI"}},
        {7, 31, "***+", 7, 31 + 0, "", "", {}}, // right: no explanation
    };
    int reading = 1;
    for (const explanation_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mm) + "," + std::to_string(c.hundredths));
        set_measurement(c.mm, c.hundredths);
        // "C" confirms the setting and "S" answers the question that follows, which brings up the
        // verdict.
        type_ahead(std::string(c.keys) + "CS");
        type_keys("x"); // leaves the verdict
        // Raised before the checks because row 1 is next read when the following reading is on the
        // screen. The blank after the number in the expected text keeps 2 from matching 20.
        ++reading;
        if (c.differences.empty()) {
            EXPECT_TRUE(row_shows(1, "MISURA N\xF8: " + std::to_string(reading) + " "));
            continue;
        }
        EXPECT_EQ(screen_row(2), std::string("LA MISURA GIUSTA:  ") + c.right_sum);
        EXPECT_EQ(screen_row(4), std::string("LA TUA RISPOSTA:   ") + c.answer_sum);
        // The differences stand on rows 7, 9 and 11 without gaps. Slots beyond the list must be
        // blank, which also catches a line left over from the case before.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(screen_row(7 + 2 * int(i)),
                      i < c.differences.size() ? c.differences[i] : std::string());
        EXPECT_EQ(screen_row(15),
                  "PREMI > T < PER VEDERE LA TUA IMPOSTAZIONE, UN ALTRO TASTO PER CONTINUARE");
        EXPECT_EQ(screen_row(17), "MICROMETRO: MISURA GIUSTA");
        picture_check right = compare_with_reading_screen(c.mm, c.hundredths);
        EXPECT_EQ(right.differing_elsewhere, 0);
        EXPECT_GT(right.picked_out[14], 0);
        // The half millimetre is picked out exactly when the measurement contains it: yes for 0,50
        // and 12,84, no for 12,34.
        EXPECT_EQ(right.picked_out[11] > 0, c.hundredths >= 50);
        EXPECT_GT(right.picked_out[13], 0);
        char thimble[8];
        // The thimble covers half a millimetre, so its label is the remainder after 50: 84 gives
        // "0,34" and 99 gives "0,49".
        std::snprintf(thimble, sizeof thimble, "0,%02d", c.hundredths % 50);
        EXPECT_TRUE(row_shows(30, thimble)) << screen_row(30);
        EXPECT_TRUE(row_shows(37, std::to_string(c.mm) + " mm")) << screen_row(37);
        EXPECT_EQ(row_shows(27, "0,50"), c.hundredths >= 50) << screen_row(27);

        // Each press flips the picture, so "t" must bring the student's answer and "T" the right
        // measurement again. The loop therefore ends on the picture it began with.
        for (const char* t : {"t", "T"}) { // both ways, lower and upper case
            type_keys(t);
            const bool answer_shown = std::string(t) == "t";
            EXPECT_EQ(screen_row(17), answer_shown ? "MICROMETRO: LA TUA IMPOSTAZIONE"
                                                   : "MICROMETRO: MISURA GIUSTA");
            EXPECT_EQ(screen_row(2), std::string("LA MISURA GIUSTA:  ") + c.right_sum);
            picture_check shown = answer_shown
                                      ? compare_with_reading_screen(c.set_mm, c.set_hundredths)
                                      : compare_with_reading_screen(c.mm, c.hundredths);
            EXPECT_EQ(shown.differing_elsewhere, 0) << t;
            // Only colour 13 is required here, because the student's setting may lack the half
            // millimetre, as 12,00 does. It is expected even when the thimble stands at 0.
            EXPECT_GT(shown.picked_out[13], 0) << t;
        }
        type_keys("x"); // any other key goes on
        EXPECT_TRUE(row_shows(1, "MISURA N\xF8: " + std::to_string(reading) + " "))
            << screen_row(1);
    }
    // Five cases were played and the last one, 7,31, was right.
    EXPECT_EQ(drill.wrong_count, 4);
}

TEST_F(drill_help_levels_test, NoHelpLevelGoesStraightOn) {
    start({});
    set_measurement(12, 84);
    type_ahead("CSx");
    EXPECT_TRUE(row_shows(1, "MISURA N\xF8: 2 "));
    // The next reading's measurement is not known here, so only the absence of picked-out colours
    // is checked; differing_elsewhere would mean nothing against 12,00.
    EXPECT_EQ(compare_with_reading_screen(12, 0).picked_out.size(), 0u);
}

TEST_F(drill_help_levels_test, GuidedReadingsFade) {
    start({{"--aiuto", "guidato"}});
    // Help fades in two steps: readings 1 to 3 have the colours and the written sum, 4 to 6 the
    // colours alone, and 7 neither.
    for (int reading = 1; reading <= 7; ++reading) {
        SCOPED_TRACE("reading " + std::to_string(reading));
        // 12,52 has a part of each kind (12 mm, 0,50 mm and 0,02 mm), so all three colours must
        // appear. The keys below also redraw the screen, which set_measurement leaves as it was.
        set_measurement(12, 52);
        type_ahead("*****++"); // 12,52
        picture_check check = compare_with_reading_screen(12, 52);
        EXPECT_EQ(check.differing_elsewhere, 0);
        if (reading <= 6) {
            // at() throws when a colour is missing, which fails the test, whereas operator[] would
            // quietly add a zero entry.
            EXPECT_GT(check.picked_out.at(14), 0);
            EXPECT_GT(check.picked_out.at(11), 0);
            EXPECT_GT(check.picked_out.at(13), 0);
            EXPECT_TRUE(row_shows(30, "0,02")) << screen_row(30);
        } else {
            EXPECT_TRUE(check.picked_out.empty()) << "the plain reading screen from reading 7";
        }
        EXPECT_EQ(screen_row(13), reading <= 3 ? std::string(17, ' ') +
                                                     "LA TUA IMPOSTAZIONE: 12 mm + 0,50 mm + "
                                                     "0,02 mm = 12,52 mm"
                                               : std::string());
        type_ahead("CSx");
    }
}

TEST_F(drill_help_levels_test, ReadingItemTypedConfirmedAndExplained) {
    start({{"--compito", "leggere"}, {"--aiuto", "spiegazioni"}});
    set_measurement(12, 84);
    type_keys("x"); // a key a reading item ignores: the screen is drawn again
    EXPECT_EQ(screen_row(4), "                      PREMI >> INVIO << PER CONFERMARE");
    EXPECT_EQ(screen_row(7), " LEGGI LA MISURA SUL MICROMETRO E SCRIVILA (ESEMPIO: 12,34)");
    EXPECT_EQ(screen_row(10), std::string(17, ' ') + "LA TUA LETTURA: _");
    // The micrometer is the reading screen's picture of the measurement, nothing picked out.
    picture_check plain = compare_with_reading_screen(12, 84);
    EXPECT_EQ(plain.differing_elsewhere, 0);
    EXPECT_TRUE(plain.picked_out.empty());

    type_keys("\r"); // nothing typed
    EXPECT_EQ(screen_row(12), std::string(17, ' ') + "SCRIVI UNA MISURA DA 0,00 A 24,99");
    // The sum is zero only if neither counter moved: a refused entry must not count as an answer.
    EXPECT_EQ(drill.wrong_count + drill.right_count, 0);
    type_ahead("25\r"); // above the scale
    EXPECT_EQ(screen_row(12), std::string(17, ' ') + "SCRIVI UNA MISURA DA 0,00 A 24,99");
    // The two backspaces remove the refused "25". Of "12,345" the final 5 is dropped, and the
    // message on row 12 goes once typing resumes.
    type_ahead("\b\b12,345"); // the third decimal is refused
    EXPECT_EQ(screen_row(10), std::string(17, ' ') + "LA TUA LETTURA: 12,34_");
    EXPECT_EQ(screen_row(12), "");
    type_keys("\r");
    EXPECT_EQ(screen_row(11), std::string(19, ' ') + " CONFERMI ? [S/N]");
    type_keys("n"); // back to typing, what was typed kept
    EXPECT_EQ(screen_row(10), std::string(17, ' ') + "LA TUA LETTURA: 12,34_");
    type_ahead("\rS");
    EXPECT_EQ(screen_row(14),
              std::string(9, ' ') +
                  "*** RISPOSTA ERRATA *** : LA MISURA E' 12.84 LA RISPOSTA: 12.34");
    // The answer is kept with a leading blank and a decimal point, although it was typed with a
    // comma.
    EXPECT_EQ(text_of(string_element(drill.wrong_answers, 1)), " 12.34");
    type_keys("x");
    // 12,84 splits into 12 + 0,50 + 0,34 and 12,34 into 12 + 0,00 + 0,34, so the half millimetre
    // is the only difference and the second slot stays blank.
    EXPECT_EQ(screen_row(9), "");
    EXPECT_EQ(screen_row(7), "MEZZO MILLIMETRO DIMENTICATO (TACCA SOPRA LA LINEA DI FEDE)");
    EXPECT_EQ(screen_row(15),
              "PREMI > T < PER VEDERE LA TUA LETTURA, UN ALTRO TASTO PER CONTINUARE");
    type_keys("t");
    EXPECT_EQ(screen_row(17), "MICROMETRO: LA TUA LETTURA");
    EXPECT_EQ(compare_with_reading_screen(12, 34).differing_elsewhere, 0);
    type_keys("x");

    // A right reading with the keypad's separator as a dot, and a whole number.
    set_measurement(7, 0);
    // A separator with no decimals after it is accepted, and "7." counts as 7,00.
    type_ahead("7.\rS");
    EXPECT_EQ(screen_row(14), std::string(19, ' ') + "***  RISPOSTA ESATTA !! ***");
    EXPECT_EQ(text_of(string_element(drill.right_answers, 1)), " 7");
    type_keys("x");
    EXPECT_TRUE(row_shows(1, "MISURA N\xF8: 3 "));
}

TEST_F(drill_help_levels_test, GuidedReadingItemShowsTheSumOfWhatWasTyped) {
    start({{"--compito", "leggere"}, {"--aiuto", "guidato"}});
    set_measurement(3, 61);
    type_keys("x");
    picture_check check = compare_with_reading_screen(3, 61);
    EXPECT_EQ(check.differing_elsewhere, 0);
    EXPECT_GT(check.picked_out[11], 0);
    EXPECT_EQ(screen_row(13), "");
    type_ahead("3,6");
    // A single decimal counts as tenths: "3,6" is 3,60, which splits into 3 + 0,50 + 0,10.
    EXPECT_EQ(screen_row(13),
              std::string(17, ' ') + "LA TUA LETTURA: 3 mm + 0,50 mm + 0,10 mm = 3,60 mm");
}

TEST_F(drill_help_levels_test, MixedNeverFourOfAKindInARow) {
    start({{"--compito", "misto"}});
    std::vector<bool> kinds;
    for (int exercise = 0; exercise < 3; ++exercise) {
        for (int reading = 0; reading < 10; ++reading) {
            // The flag belongs to the body's thread. It can be read here because each typing call
            // returns only after the screen has settled and the body waits for a key.
            kinds.push_back(drill.reading_item);
            EXPECT_EQ(screen_row(4), drill.reading_item
                                         ? "                      PREMI >> INVIO << PER CONFERMARE"
                                         : "                      PREMI >> C << PER CONFERMARE");
            // Each kind needs its own keys: a reading item takes a typed number and Enter, a
            // setting takes "C". With no help option, the "x" after the verdict leads straight to
            // the next reading.
            type_ahead(drill.reading_item ? "1\rSx" : "CSx");
        }
        EXPECT_EQ(screen_row(3).substr(0, 18), "NUMERO LETTURE: 10");
        type_ahead("Nx");
        start_exercise_of_ten();
    }
    int run = 0, readings = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The kinds of all three exercises form one sequence, so the limit of three is also
        // checked where one exercise ends and the next begins. Setting, setting, setting, reading
        // gives runs of 1, 2, 3, 1.
        run = i > 0 && kinds[i] == kinds[i - 1] ? run + 1 : 1;
        EXPECT_LE(run, 3) << "item " << i;
        readings += kinds[i];
    }
    EXPECT_GT(readings, 0);
    EXPECT_LT(readings, int(kinds.size()));
}

} // namespace

namespace {

// In a mixed exercise each explanation shows its own item's parts, whatever came before.
TEST_F(drill_help_levels_test, MixedExerciseExplainsBothKinds) {
    start({{"--compito", "misto"}, {"--aiuto", "spiegazioni"}});
    int settings = 0;
    // Stops at the second setting item. With at most three of a kind in a row, one comes by
    // reading 4 and another by reading 8, so ten readings are enough.
    for (int reading = 1; reading <= 10 && settings < 2; ++reading) {
        SCOPED_TRACE("reading " + std::to_string(reading));
        set_measurement(1, 50);
        if (drill.reading_item) {
            // The two kinds get different wrong answers, 1,25 here and 1,00 below, so row 4 would
            // show it if an explanation used the other kind's value.
            type_ahead("1,25\rS");
            type_keys("x");
            EXPECT_EQ(screen_row(2), "LA MISURA GIUSTA:  1 mm + 0,50 mm + 0,00 mm = 1,50 mm");
            EXPECT_EQ(screen_row(4), "LA TUA RISPOSTA:   1 mm + 0,00 mm + 0,25 mm = 1,25 mm");
        } else {
            ++settings;
            type_ahead("CS");
            type_keys("x");
            EXPECT_EQ(screen_row(2), "LA MISURA GIUSTA:  1 mm + 0,50 mm + 0,00 mm = 1,50 mm");
            EXPECT_EQ(screen_row(4), "LA TUA RISPOSTA:   1 mm + 0,00 mm + 0,00 mm = 1,00 mm");
        }
        // Enter is not "T", so it leaves the explanation for the next reading.
        type_keys("\r");
    }
}

} // namespace

namespace {

struct whole_screen {
    std::vector<uint8_t> pixels;
    int cursor_row = 0, cursor_column = 0;
    uint32_t fore_colour = 0;
    bool operator==(const whole_screen&) const = default;
};

// The pixels are copied because the program goes on drawing into the same page; a kept pointer
// would compare the page with itself.
whole_screen screen_now() {
    const image_record& page = *screen.write_page;
    return {std::vector<uint8_t>(page.pixels, page.pixels + size_t(page.width) * page.height),
            page.cursor_y, page.cursor_x, page.fore_colour};
}

// F1 then "N" gives the new screens back as they were, and their waits go on.
TEST_F(drill_help_levels_test, ExitQuestionAnsweredNoGivesTheNewScreensBack) {
    start({{"--compito", "leggere"}, {"--aiuto", "guidato"}});
    set_measurement(12, 84);
    type_keys("12,3");
    // The names also steer the test: after the check, each of the first two passes types the keys
    // that lead to the next pass's screen.
    for (const char* where : {"reading item", "explanation", "student's picture"}) {
        SCOPED_TRACE(where);
        const whole_screen before = screen_now();
        press_special(platform_key::f1);
        // An assertion that ends the test, since without the question on the screen the "n" would
        // go to the interrupted screen as an ordinary key.
        ASSERT_EQ(screen_row(4), "                       Vuoi VERAMENTE uscire? ([S/N]");
        type_keys("n");
        EXPECT_TRUE(screen_now() == before);
        if (std::string(where) == "reading item") {
            type_keys("4"); // the typing goes on where it was
            EXPECT_EQ(screen_row(10), std::string(17, ' ') + "LA TUA LETTURA: 12,34_");
            // 12,34 is wrong for 12,84, so leaving the verdict opens the explanation: the guided
            // level gives explanations too.
            type_ahead("\rS");
            type_keys("x");
            EXPECT_EQ(screen_row(17), "MICROMETRO: MISURA GIUSTA");
        } else if (std::string(where) == "explanation") {
            type_keys("t");
            EXPECT_EQ(screen_row(17), "MICROMETRO: LA TUA LETTURA");
        }
    }
    type_keys("x");
    EXPECT_TRUE(row_shows(1, "MISURA N\xF8: 2 "));
}

} // namespace
