// Printing at the cursor: wrapping, the held cursor, line ends, scrolling and the
// control codes, on text pages and on graphics pages.
#include "runtime/errors/errors.h"

#include "runtime/screen/screen_state.h"
#include "runtime/screen/text_output.h"
#include "tests/screen/text_output_support.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using print_test = text_page_test;

// Filling column 80 doesn't move to row 2 yet: the cursor stays on column 80 with hold_cursor 1,
// and the row change waits for the next output.
TEST_F(print_test, EightyCharactersHoldTheCursorOnTheLastColumn) {
    use_text_page();
    print(std::string(80, 'A'));
    expect_cursor(80, 1, 1);
    EXPECT_EQ(row_text(1), std::string(80, 'A'));
    // An empty print with a line end only settles the held line: no blank line.
    print("", 1);
    expect_cursor(1, 2, 0);
    print("B");
    EXPECT_EQ(char_at(1, 2), 'B');
}

// The held row change happens before B is drawn, so B lands in column 1 of row 2 and the cursor
// then advances to column 2.
TEST_F(print_test, HeldCursorStartsTheNextNonEmptyPrintOnANewRow) {
    use_text_page();
    print(std::string(80, 'A'));
    print("B");
    EXPECT_EQ(char_at(80, 1), 'A');
    EXPECT_EQ(char_at(1, 2), 'B');
    expect_cursor(2, 2, 0);
}

TEST_F(print_test, EightyFirstCharacterWrapsToTheNextRow) {
    use_text_page();
    print(std::string(80, 'A') + "Z");
    EXPECT_EQ(char_at(80, 1), 'A');
    EXPECT_EQ(char_at(1, 2), 'Z');
    expect_cursor(2, 2, 0);
}

// The line end uses up the held row change, giving row 2 and not row 3. Nothing is held at the
// second, empty print, so that one does move down a row.
TEST_F(print_test, FullLineWithLineEndGivesOneLineEnd) {
    use_text_page();
    print(std::string(80, 'A'), 1);
    expect_cursor(1, 2, 0);
    print("", 1);
    expect_cursor(1, 3, 0);
}

// Clearing moves the cursor home but leaves hold_cursor at 1, so X first takes the pending row
// change and row 1 stays blank.
TEST_F(print_test, HeldCursorSurvivesClearing) {
    use_text_page();
    print(std::string(80, 'A'));
    clear_screen(0, 0, 0);
    expect_cursor(1, 1, 1);
    print("X");
    EXPECT_EQ(char_at(1, 1), ' ');
    EXPECT_EQ(char_at(1, 2), 'X');
}

TEST_F(print_test, CellsTakeTheColoursOfThePage) {
    use_text_page();
    page()->fore_colour = 30; // yellow, blinking
    page()->back_colour = 1;
    print("A");
    // Colour 30 is 16 + 14: the 16 becomes attribute bit 0x80, 14 stays in the low four bits, and
    // background 1 moves up to 0x10, giving 0x9E.
    EXPECT_EQ(attribute_at(1, 1), 0x80 | 0x10 | 14);
}

// Fills each row r of a text page with the letter 'a' + r - 1.
void fill_rows_with_letters(image_record* page) {
    // Only the character bytes are written; the attributes keep their values. On 25 rows the
    // letters run from 'a' to 'y'.
    for (int row = 1; row <= page->height; ++row)
        for (int column = 1; column <= page->width; ++column)
            page->pixels[((row - 1) * page->width + column - 1) * 2] = uint8_t('a' + row - 1);
}

TEST_F(print_test, LineEndOnTheBottomRowScrollsTheViewportAndLeavesTheLastRow) {
    use_text_page();
    fill_rows_with_letters(page());
    page()->back_colour = 2;
    // locate_cursor takes the row first, while expect_cursor takes the column first.
    locate_cursor(24, 1, 0, 0, 0, 3);
    print("", 1);
    // Row r held 'a' + r - 1, so one scroll leaves 'a' + r there. Row 24 comes in blank with the
    // current background, 2, in the high half of 0x27; row 25 lies outside the viewport and keeps
    // its 'y'.
    for (int row = 1; row <= 23; ++row)
        EXPECT_EQ(char_at(1, row), 'a' + row) << "row " << row;
    EXPECT_EQ(row_text(24), std::string(80, ' '));
    EXPECT_EQ(attribute_at(40, 24), 0x27);
    EXPECT_EQ(char_at(1, 25), 'y');
    expect_cursor(1, 24);
}

TEST_F(print_test, ScrollingStaysInsideASetViewport) {
    use_text_page();
    fill_rows_with_letters(page());
    set_text_viewport(5, 10, 1);
    locate_cursor(10, 1, 0, 0, 0, 3);
    print("", 1);
    // One character per page row: the 'e' of row 5 is scrolled out, f to j move up to rows 5-9,
    // row 10 is blank, and rows 1-4 and 11-25 stay.
    const std::string expected = "abcdfghij klmnopqrstuvwxy";
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(char_at(1, row), expected[row - 1]) << "row " << row;
    expect_cursor(1, 10);
}

TEST_F(print_test, LineEndOnTheLastRowComesBackToTheBottomOfTheViewport) {
    use_text_page();
    fill_rows_with_letters(page());
    // Row 25 is below the viewport, so Q is drawn there and stays, while the line end scrolls rows
    // 1-24 and puts the cursor back on row 24.
    locate_cursor(25, 1, 0, 0, 0, 3);
    print("Q", 1);
    expect_cursor(1, 24);
    EXPECT_EQ(char_at(1, 25), 'Q');
    EXPECT_EQ(char_at(1, 23), 'x'); // the viewport scrolled once
}

TEST_F(print_test, GraphicsPageDrawsGlyphsInTheFontGrid) {
    use_graphics_page();
    page()->fore_colour = 14;
    page()->back_colour = 1;
    locate_cursor(2, 3, 0, 0, 0, 3);
    print("\xDB"); // full block
    // Row 2, column 3 of the 8x8 grid covers pixels x 16-23 and y 8-15. The pixel at x 15 belongs
    // to the neighbouring cell and must keep its 0.
    for (int y = 8; y < 16; ++y)
        for (int x = 16; x < 24; ++x)
            ASSERT_EQ(pixel_at(x, y), 14);
    EXPECT_EQ(pixel_at(15, 8), 0);
    print(" ");
    EXPECT_EQ(pixel_at(24, 8), 1);
    expect_cursor(5, 2);
}

TEST_F(print_test, GraphicsScrollMovesFontRowsAndLeavesTheLastRow) {
    use_graphics_page();
    image_record* p = page();
    // Pixel row y holds y mod 16, so every text row looks different.
    for (int y = 0; y < 350; ++y)
        std::memset(p->pixels + y * 640, y % 16, 640);
    // A copy taken before the scroll, as the page's own pixels are overwritten by it.
    std::vector<uint8_t> before(p->pixels, p->pixels + 640 * 350);
    p->back_colour = 5;
    locate_cursor(42, 1, 0, 0, 0, 3);
    print_newline();
    // Text rows 2-42 move up by eight pixel rows, which fills pixel rows 0-327. Rows eight apart
    // differ in the y mod 16 pattern, so a missing or wrong shift shows.
    for (int y = 0; y < 41 * 8; ++y)
        ASSERT_EQ(std::memcmp(p->pixels + y * 640, before.data() + (y + 8) * 640, 640), 0)
            << "pixel row " << y;
    for (int y = 41 * 8; y < 42 * 8; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pixel_at(x, y), 5);
    // Text row 43 and the six pixel rows below the grid never move.
    EXPECT_EQ(std::memcmp(p->pixels + 42 * 8 * 640, before.data() + 42 * 8 * 640, 14 * 640), 0);
    expect_cursor(1, 42);
}

TEST_F(print_test, GraphicsPageWrapsAndHoldsLikeATextPage) {
    use_graphics_page();
    print(std::string(80, 'A'));
    expect_cursor(80, 1, 1);
    print("B");
    expect_cursor(2, 2);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores, as GoogleTest requires.
struct cursor_code_case {
    const char* name;
    int column, row; // cursor before
    int code;        // the control code printed
    int new_column, new_row;
};

void PrintTo(const cursor_code_case& c, std::ostream* os) {
    *os << c.name;
}

class cursor_code_test : public text_page_test,
                         public ::testing::WithParamInterface<cursor_code_case> {};

// The cases cover the viewport's edges and row 25 outside it. Right from column 80 of row 5 goes
// to column 1 of row 6, but in the bottom corner (80, 20) it stays; left and up don't leave the
// top row, 3, nor climb from row 25 back into the viewport.
TEST_P(cursor_code_test, MovesTheCursorWithoutDrawing) {
    const cursor_code_case& c = GetParam();
    use_text_page();
    set_text_viewport(3, 20, 1);
    locate_cursor(c.row, c.column, 0, 0, 0, 3);
    print(std::string(1, char(c.code)));
    EXPECT_EQ(page()->cursor_x, c.new_column);
    EXPECT_EQ(page()->cursor_y, c.new_row);
    for (int row = 1; row <= 25; ++row)
        ASSERT_EQ(row_text(row), std::string(80, ' '));
}

// Viewport rows 3-20 on an 80x25 page.
INSTANTIATE_TEST_SUITE_P(
    codes, cursor_code_test,
    ::testing::Values(cursor_code_case{"right", 5, 5, 28, 6, 5},
                      cursor_code_case{"right_wraps_to_next_row", 80, 5, 28, 1, 6},
                      cursor_code_case{"right_stops_at_bottom_corner", 80, 20, 28, 80, 20},
                      cursor_code_case{"right_on_last_row", 5, 25, 28, 6, 25},
                      cursor_code_case{"left", 5, 5, 29, 4, 5},
                      cursor_code_case{"left_wraps_to_row_above", 1, 5, 29, 80, 4},
                      cursor_code_case{"left_stops_on_top_row", 1, 3, 29, 1, 3},
                      cursor_code_case{"left_stops_below_viewport", 1, 25, 29, 1, 25},
                      cursor_code_case{"up", 5, 5, 30, 5, 4},
                      cursor_code_case{"up_stops_on_top_row", 5, 3, 30, 5, 3},
                      cursor_code_case{"up_not_from_last_row", 5, 25, 30, 5, 25},
                      cursor_code_case{"down", 5, 5, 31, 5, 6},
                      cursor_code_case{"down_stops_on_bottom_row", 5, 20, 31, 5, 20},
                      cursor_code_case{"home", 40, 10, 11, 1, 3},
                      cursor_code_case{"line_feed", 40, 10, 10, 1, 11},
                      cursor_code_case{"carriage_return", 40, 10, 13, 1, 11}),
    [](const ::testing::TestParamInfo<cursor_code_case>& info) { return info.param.name; });

// The carriage return itself moves to row 2, and the line end of the print then moves to row 3.
TEST_F(print_test, CarriageReturnThenLineEndGivesTwoLineEnds) {
    use_text_page();
    print("A\r", 1);
    expect_cursor(1, 3);
}

TEST_F(print_test, FormFeedClearsThePage) {
    use_text_page();
    print("HELLO");
    locate_cursor(7, 9, 0, 0, 0, 3);
    // The literal is split because A and B are hex digits and would otherwise be read as part of
    // the \x escape.
    print("\x0C"
          "AB");
    EXPECT_EQ(row_text(1), "AB" + std::string(78, ' '));
    expect_cursor(3, 1);
}

struct tab_case {
    int column;      // where the tab is printed
    int next_column; // where the following character lands
};

class tab_code_test : public text_page_test, public ::testing::WithParamInterface<tab_case> {};

TEST_P(tab_code_test, BlanksUpToTheNextMultipleOfEight) {
    use_text_page();
    // The dots make the blanked cells visible. A tab at column 7 blanks 7 and 8 and X lands in 9;
    // the dot after X shows that nothing further was touched.
    print(std::string(80, '.'), 1);
    locate_cursor(1, GetParam().column, 0, 0, 0, 3);
    print("\tX");
    const int next = GetParam().next_column;
    EXPECT_EQ(char_at(next, 1), 'X');
    for (int column = GetParam().column; column < next; ++column)
        EXPECT_EQ(char_at(column, 1), ' ') << "column " << column;
    EXPECT_EQ(char_at(next + 1, 1), '.');
}

INSTANTIATE_TEST_SUITE_P(columns, tab_code_test,
                         ::testing::Values(tab_case{1, 9}, tab_case{7, 9}, tab_case{8, 9},
                                           tab_case{9, 17}, tab_case{16, 17}, tab_case{70, 73}));

// The tab blanks columns 75-80, and filling column 80 holds the cursor just as a printed character
// does.
TEST_F(print_test, TabToTheLastColumnHoldsTheCursor) {
    use_text_page();
    locate_cursor(1, 75, 0, 0, 0, 3);
    print("\t");
    expect_cursor(80, 1, 1);
}

// From column 17 the next multiple of eight is 24, past the width of 20, so the tab stops at the
// row's end and X starts row 2.
TEST_F(print_test, TabOnAPageWidthThatIsNoMultipleOfEightEndsAtTheLineEnd) {
    use_text_page(20, 10);
    locate_cursor(1, 17, 0, 0, 0, 3);
    print("\tX");
    EXPECT_EQ(char_at(17, 1), ' ');
    EXPECT_EQ(char_at(1, 2), 'X');
}

TEST_F(print_test, BellPausesAndDrawsNothing) {
    use_text_page();
    const auto start = std::chrono::steady_clock::now();
    print("\x07");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Only a lower bound is checked, so a slow machine can't fail the test.
    EXPECT_GE(elapsed, std::chrono::milliseconds(240));
    expect_cursor(1, 1);
    EXPECT_EQ(char_at(1, 1), ' ');
}

TEST_F(print_test, OtherLowCodesAreDrawnAsGlyphs) {
    use_text_page();
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    const std::string codes = std::string("\x00\x01\x06\x08\x0E\x1B", 6);
    print(codes);
    EXPECT_EQ(row_text(1).substr(0, 6), codes);
    expect_cursor(7, 1);
}

TEST_F(print_test, ControlCodesAreDrawnWhileTheSwitchIsOn) {
    use_text_page();
    // TearDown sets the switch back to 0. With it on, the ten codes take one cell each and leave
    // the cursor in column 11.
    screen.control_codes_drawn = 1;
    const std::string codes = "\x07\x09\x0A\x0B\x0C\x0D\x1C\x1D\x1E\x1F";
    print(codes);
    EXPECT_EQ(row_text(1).substr(0, codes.size()), codes);
    expect_cursor(int(codes.size()) + 1, 1);
}

TEST_F(print_test, NothingHappensWhileAnErrorIsPending) {
    use_text_page();
    print("AB");
    // Teardown clears this error. Until then each call below must leave the page as "AB" left it,
    // with the cursor at column 3.
    raise_error(5);
    print("CD", 1);
    print_newline();
    print_next_zone();
    clear_screen(0, 0, 0);
    locate_cursor(5, 5, 1, 0, 0, 7);
    set_text_viewport(2, 3, 1);
    print_wrap_check(str(std::string(90, 'x')));
    // While the error is pending the result is still a string that can be read, with length 0.
    EXPECT_EQ(tab_string(40)->length, 0);
    EXPECT_EQ(row_text(1).substr(0, 4), "AB  ");
    expect_cursor(3, 1);
    EXPECT_EQ(page()->top_row, 1);
    EXPECT_EQ(page()->cursor_visible, 0);
}

} // namespace
