// Cursor positioning, the text viewport and clearing.
#include "runtime/errors/errors.h"

#include "runtime/screen/page_coords.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/text_output.h"
#include "tests/screen/text_output_support.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using locate_test = text_page_test;
using viewport_test = text_page_test;
using clear_test = text_page_test;

// Eighty characters fill the row and leave the cursor held on column 80. The last argument of
// locate_cursor is a bit mask of the arguments given: 1 row, 2 column, 4 visible, 8 start, 16
// stop. A row alone keeps the column, a column alone keeps the row, and both end the hold.
TEST_F(locate_test, MovesTheCursorAndReleasesAHold) {
    use_text_page();
    print(std::string(80, 'A'));
    locate_cursor(10, 0, 0, 0, 0, 1);
    expect_cursor(80, 10, 0);
    locate_cursor(0, 33, 0, 0, 0, 2);
    expect_cursor(33, 10, 0);
}

TEST_F(locate_test, NeitherRowNorColumnMarksAHeldCursor) {
    use_text_page();
    print(std::string(80, 'A'));
    // Mask 4 gives just the visibility, so the cursor stays at column 80 of row 1 and the hold
    // goes to state 2 instead of being released. A call with mask 0 leaves that state alone.
    locate_cursor(0, 0, 1, 0, 0, 4);
    expect_cursor(80, 1, 2);
    EXPECT_EQ(page()->cursor_visible, 1);
    locate_cursor(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(page()->hold_cursor, 2);
}

TEST_F(locate_test, TheLastRowIsValidOutsideTheViewport) {
    use_graphics_page();
    // The page has 43 text rows and its default viewport ends one row higher. Row 43 is accepted
    // all the same, while 44 is off the page and leaves the cursor where it was.
    locate_cursor(43, 80, 0, 0, 0, 3);
    expect_cursor(80, 43);
    locate_cursor(44, 1, 0, 0, 0, 3);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    expect_cursor(80, 43);
}

// Gathers what locate_cursor can alter into one comparable value. Width and height belong to it
// because a row below the screen can make the screen grow.
std::vector<int> cursor_state(const image_record* p) {
    return {p->cursor_x,    p->cursor_y, p->hold_cursor, p->cursor_visible, p->cursor_start,
            p->cursor_stop, p->top_row,  p->bottom_row,  int(p->width),     int(p->height)};
}

struct locate_error_case {
    const char* name;
    int32_t row, column, visible, start, stop;
    uint32_t mask;
};

// GoogleTest finds this overload by argument type and prints the name of the case instead of its
// raw bytes.
void PrintTo(const locate_error_case& c, std::ostream* os) {
    *os << c.name;
}

class locate_error_test : public text_page_test,
                          public ::testing::WithParamInterface<locate_error_case> {};

TEST_P(locate_error_test, IsIllegalFunctionCallAndChangesNothing) {
    const locate_error_case& c = GetParam();
    use_text_page();
    // The viewport comes first because setting it homes the cursor. The locate then gives the
    // cursor and its shape values of their own, so a reset would show.
    set_text_viewport(3, 20, 1);
    locate_cursor(7, 9, 1, 6, 7, 31);
    // From column 9, 72 characters end exactly on column 80, so the snapshot also contains a held
    // cursor that a failed call must not release.
    print(std::string(72, 'A')); // held on column 80
    const std::vector<int> before = cursor_state(page());
    // In good_row_bad_stop the row is valid and the stop line is not, so the arguments must all be
    // checked before the first is stored.
    locate_cursor(c.row, c.column, c.visible, c.start, c.stop, c.mask);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    EXPECT_EQ(cursor_state(page()), before);
}

// Viewport rows 3-20 of 25; every other argument of each case is valid.
INSTANTIATE_TEST_SUITE_P(
    arguments, locate_error_test,
    ::testing::Values(locate_error_case{"row_0", 0, 1, 0, 0, 0, 3},
                      locate_error_case{"row_above_viewport", 2, 1, 0, 0, 0, 3},
                      locate_error_case{"row_below_viewport", 21, 1, 0, 0, 0, 3},
                      locate_error_case{"row_below_page", 26, 1, 0, 0, 0, 1},
                      locate_error_case{"column_0", 5, 0, 0, 0, 0, 3},
                      locate_error_case{"column_81", 5, 81, 0, 0, 0, 3},
                      locate_error_case{"visible_2", 5, 1, 2, 0, 0, 7},
                      locate_error_case{"visible_negative", 5, 1, -1, 0, 0, 7},
                      locate_error_case{"start_32", 5, 1, 1, 32, 0, 15},
                      locate_error_case{"stop_negative", 5, 1, 1, 0, -1, 31},
                      locate_error_case{"good_row_bad_stop", 5, 1, 1, 0, 32, 17}),
    [](const ::testing::TestParamInfo<locate_error_case>& info) { return info.param.name; });

// The start-up screen: 80x25 text in mode 0, as nobody has touched it.
class start_screen_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        set_screen_mode(0, 0, 0, 0, 0, 1);
        set_text_size(0, 80, 25, 0, 0, 3);
        ASSERT_EQ(error_state.pending_error.load(), 0u);
        clear_screen(0, 0, 1);
        // Set last, so nothing done by the calls above can leave the flag off. With it on, a
        // locate below row 25 may grow the screen.
        screen.screen_untouched = 1;
    }
    void TearDown() override {
        clear_runtime_errors();
        // The flag is global; left on, it would let a locate in a later test grow its page.
        screen.screen_untouched = 0;
    }
};

TEST_F(start_screen_test, LocateBelowRow25GrowsTheScreenTo80By50) {
    screen.write_page->fore_colour = 14;
    screen.write_page->back_colour = 1;
    print_string(str_from_cstr("KEPT"), 0);
    // Cells are two bytes, so row 25, column 80 starts at (24 * 80 + 79) * 2 = 3998. Finding the Z
    // there afterwards shows that the old screen was copied to its end.
    screen.write_page->pixels[(24 * 80 + 79) * 2] = 'Z'; // last cell of the old screen
    locate_cursor(40, 10, 0, 0, 0, 3);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    // Fetched after the locate, so the checks look at the page as it is once the screen has grown.
    image_record* page = screen.write_page;
    EXPECT_EQ(page->width, 80);
    EXPECT_EQ(page->height, 50);
    EXPECT_EQ(page->font, 8u);
    EXPECT_EQ(page->cursor_x, 10);
    EXPECT_EQ(page->cursor_y, 40);
    // The attribute is background 1 and foreground 14, 0x1E. The literals are split because a hex
    // escape takes in every hex digit that follows, so \x1E and an E in one literal would be read
    // as a single number.
    EXPECT_EQ(std::memcmp(page->pixels,
                          "K\x1E"
                          "E\x1E"
                          "P\x1E"
                          "T\x1E",
                          8),
              0);
    EXPECT_EQ(page->pixels[(24 * 80 + 79) * 2], 'Z');
    // The first cell of row 26, the first that the old screen did not have, must be blank.
    EXPECT_EQ(page->pixels[25 * 80 * 2], ' ');
    EXPECT_EQ(page->fore_colour, 14u);
    EXPECT_EQ(page->back_colour, 1u);
    EXPECT_EQ(screen.screen_untouched, 0);
}

TEST_F(start_screen_test, LocateBelowRow50IsAnErrorAndKeepsTheScreen) {
    // The grown screen has 50 rows, so row 51 fails without growing it. The untouched flag stays
    // on as well.
    locate_cursor(51, 1, 0, 0, 0, 3);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    EXPECT_EQ(screen.write_page->height, 25);
    EXPECT_EQ(screen.screen_untouched, 1);
}

TEST_F(start_screen_test, LocateWithABadColumnDoesNotGrowTheScreen) {
    // Row 30 alone would make the screen grow, so the column has to be checked before that
    // happens.
    locate_cursor(30, 81, 0, 0, 0, 3);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    EXPECT_EQ(screen.write_page->height, 25);
}

TEST_F(start_screen_test, OnATouchedScreenRowsBelowTheViewportAreErrors) {
    screen.screen_untouched = 0;
    locate_cursor(30, 1, 0, 0, 0, 1);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    EXPECT_EQ(screen.write_page->height, 25);
}

TEST_F(start_screen_test, CursorShapeGoesToEveryScreenPage) {
    // Mask 28 is 4 + 8 + 16: visibility, start and stop without a position. The shape must reach
    // the existing pages of the screen, not just the write page; entries of 0 have no page to
    // check.
    locate_cursor(0, 0, 1, 2, 9, 28);
    for (uint32_t slot : screen.page_table) {
        if (slot == 0) continue;
        EXPECT_EQ(screen.image_table[slot].cursor_visible, 1);
        EXPECT_EQ(screen.image_table[slot].cursor_start, 2);
        EXPECT_EQ(screen.image_table[slot].cursor_stop, 9);
    }
    // Puts back a hidden cursor with start and stop 4, the shape that a mode 0 page starts with.
    locate_cursor(0, 0, 0, 4, 4, 28);
}

TEST_F(viewport_test, GivenRowsSetTheViewportAndHomeTheCursor) {
    use_text_page();
    // 85 characters run on to row 2, so the cursor is away from both home positions tested below.
    print(std::string(85, 'A'));
    set_text_viewport(5, 12, 1);
    EXPECT_EQ(page()->top_row, 5);
    EXPECT_EQ(page()->bottom_row, 12);
    expect_cursor(1, 5);
    // A viewport of one row is valid, and it may be the last row of the page.
    set_text_viewport(25, 25, 1);
    expect_cursor(1, 25);
}

TEST_F(viewport_test, NoRowsGiveTheWholePageWithTheLastRow) {
    use_graphics_page();
    print(std::string(80, 'A'));
    // With the last argument 0 the two rows are not used as limits. The result is rows 1 to 43,
    // one more than the default viewport, which leaves the last row out.
    set_text_viewport(0, 0, 0);
    EXPECT_EQ(page()->top_row, 1);
    EXPECT_EQ(page()->bottom_row, 43);
    expect_cursor(1, 1, 0);
}

TEST_F(viewport_test, BadRowsAreErrorsAndChangeNothing) {
    use_text_page();
    set_text_viewport(3, 20, 1);
    locate_cursor(6, 6, 0, 0, 0, 3);
    struct rows {
        int32_t top, bottom;
    };
    // The pairs cover a top of 0, a bottom above the top, a bottom past row 25, a negative top and
    // both rows off the page. The old viewport and cursor must survive each of them.
    for (rows r : {rows{0, 10}, rows{5, 4}, rows{1, 26}, rows{-1, 5}, rows{26, 26}}) {
        clear_runtime_errors();
        set_text_viewport(r.top, r.bottom, 1);
        EXPECT_EQ(error_state.pending_error.load(), 5u) << r.top << "-" << r.bottom;
        EXPECT_EQ(page()->top_row, 3);
        EXPECT_EQ(page()->bottom_row, 20);
        expect_cursor(6, 6);
    }
}

// Fills every cell of a text page with 'x' and attribute 0x4E.
void fill_text_page(image_record* page) {
    for (int i = 0; i < page->width * page->height; ++i) {
        page->pixels[2 * i] = 'x';
        page->pixels[2 * i + 1] = 0x4E;
    }
}

struct text_clear_case {
    const char* name;
    int32_t method;
    uint32_t mask;
    const char* cleared_rows; // one letter per row: c cleared, k kept
};

void PrintTo(const text_clear_case& c, std::ostream* os) {
    *os << c.name;
}

class text_clear_test : public text_page_test,
                        public ::testing::WithParamInterface<text_clear_case> {};

TEST_P(text_clear_test, BlanksTheRowsOfTheMethod) {
    const text_clear_case& c = GetParam();
    // Ten rows match the ten letters of cleared_rows, and the viewport of rows 3-6 lies inside
    // them.
    use_text_page(80, 10);
    fill_text_page(page());
    set_text_viewport(3, 6, 1);
    locate_cursor(5, 5, 0, 0, 0, 3);
    page()->fore_colour = 18; // blinking green
    page()->turn_angle = 90;
    // In the mask of clear_screen bit 1 means that the method is given and bit 2 the colour.
    clear_screen(c.method, 3, c.mask);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    for (int row = 1; row <= 10; ++row) {
        const bool cleared = c.cleared_rows[row - 1] == 'c';
        EXPECT_EQ(char_at(7, row), cleared ? ' ' : 'x') << "row " << row;
        // Colour 3 goes to the background as 0x30. Foreground 18 is 16 + 2, giving blink bit 0x80
        // and colour 2, so a cleared cell has attribute 0xB2.
        EXPECT_EQ(attribute_at(7, row), cleared ? 0x80 | 0x30 | 2 : 0x4E) << "row " << row;
    }
    // The cursor goes home and the turn angle to 0 for each method, even graphics_only, which
    // clears no text.
    expect_cursor(1, 3);
    EXPECT_EQ(page()->turn_angle, 0);
}

// Without a method the viewport and the last row are cleared, which is why row 10 is a c in the
// first case. Method 2 clears the viewport and leaves the last row.
INSTANTIATE_TEST_SUITE_P(methods, text_clear_test,
                         ::testing::Values(text_clear_case{"no_method", 0, 2, "kkcccckkkc"},
                                           text_clear_case{"whole_page", 0, 3, "cccccccccc"},
                                           text_clear_case{"graphics_only", 1, 3, "kkkkkkkkkk"},
                                           text_clear_case{"text_viewport", 2, 3, "kkcccckkkk"}),
                         [](const ::testing::TestParamInfo<text_clear_case>& info) {
                             return info.param.name;
                         });

TEST_F(clear_test, WithoutAColourTheBackgroundColourIsUsed) {
    use_text_page();
    page()->back_colour = 6;
    clear_screen(0, 0, 0);
    // Background 6 and the page's foreground 7 make 6 * 16 + 7 = 0x67.
    EXPECT_EQ(attribute_at(1, 1), 0x67);
}

// Pixel-row bands of a 640x350 page: which were filled with colour 9.
std::vector<bool> filled_rows(const image_record* page) {
    // Looks at one pixel in column 320 of each row, so it tells full-width bands apart but not
    // fills that miss that column. It needs a 640 pixel wide page with one byte per pixel.
    std::vector<bool> rows;
    for (int y = 0; y < page->height; ++y)
        rows.push_back(page->pixels[y * 640 + 320] == 9);
    return rows;
}

TEST_F(clear_test, GraphicsPageWithoutAViewIsFilledWhole) {
    use_graphics_page();
    std::memset(page()->pixels, 4, 640 * 350);
    page()->gfx_x = 3;
    clear_screen(0, 9, 2);
    for (int i = 0; i < 640 * 350; ++i)
        ASSERT_EQ(page()->pixels[i], 9) << i;
    EXPECT_EQ(page()->gfx_x, 320);
    EXPECT_EQ(page()->gfx_y, 175);
}

TEST_F(clear_test, GraphicsPageWithAViewFillsOnlyTheView) {
    use_graphics_page();
    std::memset(page()->pixels, 4, 640 * 350);
    image_record* p = page();
    p->coord_mode = 1;
    p->view_x1 = 10;
    p->view_y1 = 20;
    p->view_x2 = 109;
    p->view_y2 = 69;
    // Method -1 goes with mask 2, which marks the method as not given, so the -1 is not an error.
    // Both rounds must fill just the view.
    for (int32_t method : {-1, 1}) {
        std::memset(p->pixels, 4, 640 * 350);
        clear_screen(method, 9, method < 0 ? 2 : 3);
        EXPECT_EQ(pixel_at(10, 20), 9);
        EXPECT_EQ(pixel_at(109, 69), 9);
        EXPECT_EQ(pixel_at(9, 20), 4);
        EXPECT_EQ(pixel_at(110, 69), 4);
        EXPECT_EQ(pixel_at(10, 70), 4);
        // The cursor is relative to the view. Columns 10-109 and rows 20-69, both ends included,
        // make 100 x 50 pixels with the middle at 50, 25.
        EXPECT_EQ(p->gfx_x, 50);
        EXPECT_EQ(p->gfx_y, 25);
    }
    // Method 0 given explicitly fills the whole page in spite of the view.
    clear_screen(0, 9, 3);
    EXPECT_EQ(pixel_at(0, 0), 9);
}

TEST_F(clear_test, GraphicsCursorUnderAWindowGoesToTheWindowsMiddle) {
    use_graphics_page();
    image_record* p = page();
    p->coord_mode = 2;
    p->view_x2 = 639;
    p->view_y2 = 349;
    p->scale_x = 64;  // 10 units across
    p->scale_y = -35; // 10 units up
    p->offset_x = -5;
    p->offset_y = 5;
    clear_screen(0, 0, 0);
    // The scale is pixels per unit, so 640 / 64 = 10 units and the middle is -5 + 5 = 0. The
    // negative y scale makes y grow upwards: 5 - 10 / 2 is 0 as well.
    EXPECT_FLOAT_EQ(p->gfx_x, -5 + 640.0f / 64 / 2);
    EXPECT_FLOAT_EQ(p->gfx_y, 5 + 350.0f / -35 / 2);
}

TEST_F(clear_test, WindowOnAViewOnePixelWideKeepsTheCursorInTheWindow) {
    use_graphics_page();
    set_window_coords(0, 0, 100, 50, 1);
    set_view(10, 10, 10, 60, 0, 0, 1); // one pixel wide: the window's x scale is 0
    ASSERT_EQ(page()->scale_x, 0.0f);
    // A clear and a printed form feed both move the graphics cursor to the middle, so both must
    // cope with a scale of 0, where the usual division by the scale fails.
    for (const char* statement : {"clear", "form feed"}) {
        SCOPED_TRACE(statement);
        // Floating-point exception flags stay set until cleared, so one raised earlier would
        // otherwise be counted against this statement.
        std::feclearexcept(FE_ALL_EXCEPT);
        if (statement[0] == 'c')
            clear_screen(0, 0, 0);
        else
            print("\x0C");
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0); // would be fatal on the program thread
        EXPECT_EQ(error_state.pending_error.load(), 0u);
        EXPECT_FLOAT_EQ(page()->gfx_x, 50); // the window's middle: it all maps to one column
        EXPECT_TRUE(std::isfinite(page()->gfx_y));
    }
}

TEST_F(clear_test, TextViewportMethodOnAGraphicsPageFillsItsPixelRows) {
    use_graphics_page();
    std::memset(page()->pixels, 4, 640 * 350);
    set_text_viewport(3, 5, 1);
    page()->gfx_x = 3;
    clear_screen(2, 9, 3);
    const std::vector<bool> rows = filled_rows(page());
    // Text rows are 8 pixels high, so rows 3-5 cover pixel rows (3 - 1) * 8 = 16 up to, but not
    // including, 5 * 8 = 40.
    for (int y = 0; y < 350; ++y)
        EXPECT_EQ(rows[size_t(y)], y >= 16 && y < 40) << "row " << y;
    EXPECT_EQ(page()->gfx_x, 3); // not reset
    expect_cursor(1, 3);
}

TEST_F(clear_test, BadArgumentsAreErrorsAndChangeNothing) {
    use_graphics_page();
    locate_cursor(6, 6, 0, 0, 0, 3);
    struct arguments {
        int32_t method;
        uint32_t colour;
        uint32_t mask;
    };
    // Colour 16 is one above the highest of this 16-colour page, and 0xFFFFFFFF is far beyond it.
    // Method -1 fails here because mask 1 marks it as given.
    for (arguments a : {arguments{0, 16, 2}, arguments{3, 0, 1}, arguments{-1, 0, 1},
                        arguments{0, 0xFFFFFFFF, 3}}) {
        clear_runtime_errors();
        std::memset(page()->pixels, 4, 640 * 350);
        clear_screen(a.method, a.colour, a.mask);
        EXPECT_EQ(error_state.pending_error.load(), 5u) << a.method << " " << a.colour;
        EXPECT_EQ(pixel_at(320, 175), 4);
        expect_cursor(6, 6);
    }
}

} // namespace
