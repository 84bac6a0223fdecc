// The spacing of print lists: wrap check, 14-column zones and tab_string.
#include "runtime/errors/errors.h"
#include "runtime/printer/printer.h"

#include "runtime/screen/text_output.h"
#include "tests/screen/text_output_support.h"

namespace {

using print_list_test = text_page_test;

// Takes the length from the string itself, so blanks and carriage returns are kept for an exact
// comparison.
std::string as_text(rt_string* s) {
    return std::string(reinterpret_cast<char*>(s->data), s->length);
}

// One item of a print list, as the program body prints it.
void print_item(rt_string* s) {
    // The check has to come before the printing, because it compares the item's length with the
    // columns left at the present cursor.
    print_wrap_check(s);
    print_string(s, 0);
}

struct wrap_case {
    int column;
    int length;
    int new_line; // 1 when the check ends the line
};

class wrap_check_test : public text_page_test, public ::testing::WithParamInterface<wrap_case> {};

// Each case runs on a text page and on a graphics page. The cursor starts in row 3, so a new line
// shows as column 1 of row 4.
TEST_P(wrap_check_test, StartsANewLineWhenTheItemDoesNotFit) {
    const wrap_case& c = GetParam();
    for (bool graphics : {false, true}) {
        SCOPED_TRACE(graphics ? "graphics page" : "text page");
        if (graphics)
            use_graphics_page();
        else
            use_text_page();
        locate_cursor(3, c.column, 0, 0, 0, 3);
        print_wrap_check(str(std::string(size_t(c.length), 'x')));
        expect_cursor(c.new_line ? 1 : c.column, c.new_line ? 4 : 3);
        // The page is taken down inside the loop so that the second pass starts afresh. The test
        // framework calls TearDown once more after the body, and handle is 0 by then.
        TearDown();
        handle = 0;
    }
}

// An item fits when column + length - 1 is at most 80: from column 75, 6 characters end in column
// 80, while 7 would need column 81. In column 1 even 200 characters start no new line, since the
// line is already empty, and an empty item fits anywhere.
INSTANTIATE_TEST_SUITE_P(items, wrap_check_test,
                         ::testing::Values(wrap_case{75, 6, 0}, wrap_case{75, 7, 1},
                                           wrap_case{80, 1, 0}, wrap_case{80, 2, 1},
                                           wrap_case{2, 79, 0}, wrap_case{2, 80, 1},
                                           wrap_case{1, 200, 0}, wrap_case{40, 0, 0}));

// Filling all 80 columns leaves the cursor held in column 80 instead of moving it to row 2. The
// check must not end the line then, though the item is far too long for what is left.
TEST_F(print_list_test, WrapCheckDoesNothingWhileTheCursorIsHeld) {
    use_text_page();
    print(std::string(80, 'A'));
    print_wrap_check(str("LONG ITEM"));
    expect_cursor(80, 1, 1);
}

// After "12345" the cursor is in column 6 and 100 characters don't fit, so the item starts in row
// 2. It fills the 80 columns there and puts 20 characters in row 3, which leaves the cursor in
// column 21.
TEST_F(print_list_test, LongItemsAreNotSplitButWrapWhilePrinting) {
    use_text_page();
    print("12345");
    print_item(str(std::string(100, 'x')));
    EXPECT_EQ(row_text(1), "12345" + std::string(75, ' '));
    expect_cursor(21, 3);
}

struct zone_case {
    int column;
    int new_column;
    int hold;
};

class zone_test : public text_page_test, public ::testing::WithParamInterface<zone_case> {};

TEST_P(zone_test, CommaMovesToTheNextZone) {
    use_text_page();
    // The row is filled with dots first, so that a comma that moved the cursor without writing
    // blanks would leave dots behind.
    print(std::string(80, '.'), 1);
    locate_cursor(1, GetParam().column, 0, 0, 0, 3);
    print_next_zone();
    expect_cursor(GetParam().new_column, 1, GetParam().hold);
    // The zone is reached by blanks.
    for (int column = GetParam().column; column < GetParam().new_column; ++column)
        ASSERT_EQ(char_at(column, 1), ' ') << "column " << column;
}

// Zones start in columns 1, 15, 29, 43 and 57. One starting in column 71 would have 10 columns
// instead of 14, so a comma from column 57 or later goes to column 80. From column 80 itself the
// cursor stays there but becomes held.
INSTANTIATE_TEST_SUITE_P(columns, zone_test,
                         ::testing::Values(zone_case{1, 15, 0}, zone_case{2, 15, 0},
                                           zone_case{14, 15, 0}, zone_case{15, 29, 0},
                                           zone_case{30, 43, 0}, zone_case{43, 57, 0},
                                           zone_case{56, 57, 0}, zone_case{57, 80, 0},
                                           zone_case{60, 80, 0}, zone_case{79, 80, 0},
                                           zone_case{80, 80, 1}));

// A held cursor has already used up its row, so the comma moves to column 1 of the next row and
// doesn't go on to column 15.
TEST_F(print_list_test, CommaAfterAHeldCursorEndsTheLine) {
    use_text_page();
    print(std::string(80, 'A'));
    print_next_zone();
    expect_cursor(1, 2, 0);
    EXPECT_EQ(row_text(2), std::string(80, ' '));
}

TEST_F(print_list_test, ItemAfterTheLastZoneFillsTheLastColumn) {
    use_text_page();
    locate_cursor(1, 60, 0, 0, 0, 3);
    print_next_zone();
    print_item(str("X"));
    EXPECT_EQ(char_at(80, 1), 'X');
    expect_cursor(80, 1, 1);
    // The cursor is held after "X", so the wrap check does nothing, and it is the printing of "Y"
    // that moves to row 2.
    print_item(str("Y"));
    EXPECT_EQ(char_at(1, 2), 'Y');
}

// Column 25 is already behind the cursor in column 30, so the string holds a carriage return and
// 24 blanks. Its 25 characters fit in the rest of row 4, so the wrap check adds no line of its own
// and the cursor ends in row 5.
TEST_F(print_list_test, TabStringWithAPassedColumnEndsTheLine) {
    use_text_page();
    locate_cursor(4, 30, 0, 0, 0, 3);
    rt_string* tab = tab_string(25);
    EXPECT_EQ(as_text(tab), "\r" + std::string(24, ' '));
    print_item(tab);
    expect_cursor(25, 5);
}

struct tab_string_case {
    int32_t n;
    int cursor_column;
    int blanks;          // blanks after the carriage return, or before column n
    int carriage_return; // 1 when the blanks follow a carriage return
};

class tab_string_test : public text_page_test,
                        public ::testing::WithParamInterface<tab_string_case> {};

TEST_P(tab_string_test, GivesTheBlanksToColumnN) {
    const tab_string_case& c = GetParam();
    use_text_page();
    locate_cursor(1, c.cursor_column, 0, 0, 0, 3);
    const std::string expected = (c.carriage_return ? std::string("\r") : std::string()) +
                                 std::string(size_t(c.blanks), ' ');
    EXPECT_EQ(as_text(tab_string(c.n)), expected);
    EXPECT_EQ(error_state.pending_error.load(), 0u);
}

// From column 30, n = 40 takes 10 blanks, while n = 25 from the same column takes a carriage
// return and 24 blanks. Large values are reduced by the line width: 32767 mod 80 is 47, which
// gives 46 blanks from column 1. Zero and negative values count as column 1, so -5 with the cursor
// in column 3 gives a lone carriage return.
INSTANTIATE_TEST_SUITE_P(
    columns, tab_string_test,
    ::testing::Values(tab_string_case{40, 30, 10, 0}, tab_string_case{30, 30, 0, 0},
                      tab_string_case{80, 1, 79, 0}, tab_string_case{25, 30, 24, 1},
                      tab_string_case{85, 1, 4, 0},   // beyond the line: 85 mod 80
                      tab_string_case{160, 10, 0, 1}, // 160 mod 80 = 0, then 1
                      tab_string_case{0, 1, 0, 0}, tab_string_case{-5, 3, 0, 1},
                      tab_string_case{32767, 1, 46, 0}, tab_string_case{-32768, 1, 0, 0}));

// The limits are those of a signed 16-bit number; 32767 and -32768 themselves are accepted in the
// table above. The result is an empty string with error 6 pending, and errors are cleared each
// time so that one value can't pass on the error of another.
TEST_F(print_list_test, TabStringOutOfRangeIsOverflow) {
    use_text_page();
    for (int32_t n : {32768, -32769, 100000}) {
        clear_runtime_errors();
        EXPECT_EQ(tab_string(n)->length, 0);
        EXPECT_EQ(error_state.pending_error.load(), 6u) << n;
    }
}

TEST_F(print_list_test, TabStringOnAPageNarrowerThanACellGoesToColumnOne) {
    noted_write_page = get_write_page();
    handle = create_image(4, 16, 256, 1); // 4 pixels: no whole 8-pixel column
    ASSERT_LT(handle, -1);
    set_write_page(handle);
    ASSERT_EQ(text_columns(page()), 0);
    // With 0 columns there is no line width to reduce n by, so each n must give an empty string
    // and raise no error.
    for (int32_t n : {1, 5, 80})
        EXPECT_EQ(tab_string(n)->length, 0) << n;
    EXPECT_EQ(error_state.pending_error.load(), 0u);
}

TEST_F(print_list_test, TabStringAfterAHeldCursorLandsOnColumnNOfTheNextRow) {
    use_text_page();
    print(std::string(80, 'A'));
    rt_string* tab = tab_string(10);
    print_item(tab);
    print_item(str("X"));
    EXPECT_EQ(char_at(10, 2), 'X');
    // The held cursor and the tab may together cause just one line change. An extra one would put
    // "X" in row 3.
    EXPECT_EQ(row_text(3), std::string(80, ' '));
}

// While a printer list is active, tab_string counts from the printer's cursor. "ABCDE" leaves that
// in column 6, so column 10 is 4 blanks away; counted from screen column 50 the result would be a
// carriage return and 9 blanks. The write page and its cursor must come through unchanged.
TEST_F(print_list_test, TabStringInAPrinterListCountsOnThePrinterPage) {
    use_text_page();
    locate_cursor(1, 50, 0, 0, 0, 3);
    printer.printer_list_active = 1;
    printer_print_string(str("ABCDE"), 0);
    rt_string* tab = tab_string(10);
    printer.printer_list_active = 0;
    EXPECT_EQ(as_text(tab), std::string(4, ' '));
    EXPECT_EQ(get_write_page(), handle);
    EXPECT_EQ(page()->cursor_x, 50);
    printer_print_string(str(""), 1);
}

} // namespace
