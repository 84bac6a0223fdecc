// Lines, styles, boxes and the graphics cursor.
#include "graphics_fixture.h"

#include "runtime/graphics/lines.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t ABSOLUTE_WITH_COLOUR = 9; // first point given, colour given
constexpr uint32_t RELATIVE_WITH_COLOUR = 15;
constexpr uint32_t STYLE_GIVEN = 16;
constexpr int32_t LINE = 0, OUTLINE = 1, FILLED = 2;

using line_test = graphics_page_test;
using point = std::pair<int32_t, int32_t>;

std::vector<point> lit_points(image_record& page) {
    std::vector<point> points;
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if (page.pixels[size_t(y) * page.width + x] != 0) points.emplace_back(x, y);
    return points;
}

TEST_F(line_test, SteppingFollowsTheLongerAxis) {
    struct stepping_case {
        float x1, y1, x2, y2;
        std::vector<point> pixels; // sorted by row, then column
    };
    const stepping_case cases[] = {
        // x-major: one pixel per column
        {0, 0, 5, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}}},
        // y-major: one pixel per row
        {0, 0, 4, 5, {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}, {4, 5}}},
        // equal dx and dy: stepped along y, exactly the diagonal
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        // a single point
        {7, 7, 7, 7, {{7, 7}}},
        // halves of the minor coordinate round away from zero, both ways
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    };
    for (const auto& c : cases) {
        std::fill_n(page().pixels, 640 * 350, 0);
        draw_line(c.x1, c.y1, c.x2, c.y2, 9, LINE, 0, ABSOLUTE_WITH_COLOUR);
        EXPECT_EQ(lit_points(page()), c.pixels)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST_F(line_test, MinorCoordinateIsARunningSingleSum) {
    // 3 / 20 added ten times is 1.4999999 in single precision: pixel 10 is on row 1, where
    // 10 x 0.15 would round to row 2.
    draw_line(0, 0, 20, 3, 9, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(pixel(10, 1), 9);
    EXPECT_EQ(pixel(10, 2), 0);
    EXPECT_EQ(lit_pixels(), 21);

    std::fill_n(page().pixels, 640 * 350, 0);
    draw_line(0, 100, 3, 120, 9, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(pixel(1, 110), 9);
    EXPECT_EQ(pixel(2, 110), 0);
}

TEST_F(line_test, LongLinesEndOnTheirEndPoint) {
    // Over 2069 columns the running sum of 49 / 2069 from row 4500 drifts past 4549 by more
    // than half a pixel: the last pixel would land on row 4550.
    use_page(2070, 4551, 256);
    set_view(0, 0, 2069, 4549, 0, 0, 3); // row 4550 lies below the view
    draw_line(0, 4500, 2069, 4549, 9, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(pixel(2069, 4549), 9);
    EXPECT_EQ(pixel(2069, 4550), 0);
    EXPECT_EQ(lit_in(0, 4500, 2069, 4549), 2070);
    // The same line on a page that ends at row 4549 stays inside its pixels.
    use_page(2070, 4550, 256);
    draw_line(0, 4500, 2069, 4549, 9, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(pixel(2069, 4549), 9);
}

TEST_F(line_test, ColourDefaultsToTheForegroundAndIsMasked) {
    draw_line(0, 0, 3, 0, 0x1C, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(pixel(0, 0), 0x0C);
    EXPECT_EQ(page().draw_colour, 0x1Cu);
    draw_line(0, 1, 3, 1, 2, LINE, 0, 1);
    EXPECT_EQ(pixel(3, 1), page().fore_colour);
    EXPECT_EQ(page().draw_colour, page().fore_colour);
}

TEST_F(line_test, StyleBitFifteenGovernsTheFirstPixel) {
    draw_line(0, 0, 31, 0, 1, LINE, 0xA000, ABSOLUTE_WITH_COLOUR | STYLE_GIVEN);
    const std::vector<point> expected = {{0, 0}, {2, 0}, {16, 0}, {18, 0}};
    EXPECT_EQ(lit_points(page()), expected);
}

// A styled line cut by the view or the page keeps the phase of the unclipped line: pixel k
// counted from the unclipped first point is drawn when style bit 15 - (k mod 16) is set.
struct phase_case {
    int32_t view_left; // -1: the whole page
    float x1, y1, x2, y2;
};

class style_phase_test : public graphics_page_test,
                         public ::testing::WithParamInterface<phase_case> {};

TEST_P(style_phase_test, ClippedLineKeepsThePatternPhase) {
    const phase_case c = GetParam();
    const uint32_t style = 0xF0C3;
    if (c.view_left >= 0) set_view(c.view_left, 0, 639, 349, 0, 0, 1 | 2);
    draw_line(c.x1, c.y1, c.x2, c.y2, 4, LINE, style, ABSOLUTE_WITH_COLOUR | STYLE_GIVEN);
    const int32_t left = c.view_left >= 0 ? c.view_left : 0;
    const bool horizontal = c.y1 == c.y2;
    const int32_t steps =
        horizontal ? int32_t(std::abs(c.x2 - c.x1)) : int32_t(std::abs(c.y2 - c.y1));
    int32_t expected_lit = 0;
    for (int32_t k = 0; k <= steps; ++k) {
        const int32_t x = horizontal ? int32_t(c.x1) + (c.x2 > c.x1 ? k : -k) : int32_t(c.x1);
        const int32_t y = horizontal ? int32_t(c.y1) : int32_t(c.y1) + (c.y2 > c.y1 ? k : -k);
        if (x < left || x > 639 || y < 0 || y > 349) continue;
        const bool on = (style >> (15 - k % 16)) & 1;
        expected_lit += on;
        ASSERT_EQ(pixel(x, y) != 0, on) << "pixel " << k;
    }
    EXPECT_EQ(lit_pixels(), expected_lit);
}

INSTANTIATE_TEST_SUITE_P(Cases, style_phase_test,
                         ::testing::Values(phase_case{-1, -5, 10, 40, 10},   // page's left edge
                                           phase_case{5, 0, 10, 40, 10},     // view's left edge
                                           phase_case{-1, 20, -21, 20, 30},  // top edge
                                           phase_case{-1, 660, 3, 600, 3},   // right, leftwards
                                           phase_case{-1, 8, 370, 8, 300})); // bottom, upwards

TEST_F(line_test, FilledBoxIsClampedToTheViewOrSkipped) {
    draw_line(-10, -10, 5, 5, 6, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(lit_in(0, 0, 5, 5), 36);
    EXPECT_EQ(lit_pixels(), 36);

    draw_line(-10, -10, -1, 400, 6, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(lit_pixels(), 36);

    set_view(100, 100, 200, 200, 0, 0, 1 | 2);
    draw_line(150, 150, 50, 50, 6, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(lit_in(100, 100, 150, 150), 51 * 51);
    EXPECT_EQ(lit_pixels(), 36 + 51 * 51);
}

TEST_F(line_test, BoxOutlineDrawsFourSidesEachWithTheStyleAfresh) {
    draw_line(10, 10, 14, 13, 2, OUTLINE, 0xFFFF, ABSOLUTE_WITH_COLOUR | STYLE_GIVEN);
    EXPECT_EQ(lit_in(10, 10, 14, 13), 14);
    EXPECT_EQ(lit_in(11, 11, 13, 12), 0);

    std::fill_n(page().pixels, 640 * 350, 0);
    // Only the first pixel of each side: the four corners, each side starting afresh.
    draw_line(10, 10, 14, 13, 2, OUTLINE, 0x8000, ABSOLUTE_WITH_COLOUR | STYLE_GIVEN);
    const std::vector<point> corners = {{10, 10}, {14, 10}, {10, 13}, {14, 13}};
    EXPECT_EQ(lit_points(page()), corners);
}

TEST_F(line_test, RelativeLinesStartAtTheGraphicsCursor) {
    draw_line(100, 100, 110, 100, 1, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(page().gfx_x, 110.0f);
    draw_line(0, 0, 5, 3, 2, FILLED, 0, RELATIVE_WITH_COLOUR);
    EXPECT_EQ(lit_in(110, 100, 115, 103), 24);
    EXPECT_EQ(pixel(110, 100), 2);
    EXPECT_EQ(page().gfx_x, 115.0f);
    EXPECT_EQ(page().gfx_y, 103.0f);
    // Without a first point the line starts at the cursor.
    draw_line(0, 0, 115, 110, 3, LINE, 0, 8);
    EXPECT_EQ(lit_in(115, 104, 115, 110), 7);
    EXPECT_EQ(page().gfx_y, 110.0f);
}

TEST_F(line_test, RelativeBoxesUnderTheDrillWindow) {
    set_window_coords(0, 110, 640, -240, 3);
    draw_line(0, 0, 100, 0, 1, LINE, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(0, 0, 10, -20, 5, FILLED, 0, RELATIVE_WITH_COLOUR);
    EXPECT_EQ(page().gfx_x, 110.0f);
    EXPECT_EQ(page().gfx_y, -20.0f);
    // Corners (100, 0) and (110, -20) map to pixels (100, 239) and (110, 219).
    EXPECT_EQ(lit_in(100, 219, 110, 239), 11 * 21);
    EXPECT_EQ(pixel(100, 219), 5);
    EXPECT_EQ(pixel(111, 230), 0);
    EXPECT_EQ(pixel(99, 230), 0);
}

TEST_F(line_test, ErrorsComeFirstAndChangeNothing) {
    draw_line(1, 1, 5, 5, 1, 3, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    EXPECT_EQ(page().gfx_x, 320.0f);

    clear_runtime_errors();
    raise_error(6);
    draw_line(1, 1, 5, 5, 1, LINE, 0, ABSOLUTE_WITH_COLOUR);
    fill_box(0, 0, 9, 9, 1);
    draw_segment(0, 0, 9, 9, 1, 0xFFFF);
    EXPECT_EQ(lit_pixels(), 0);
    EXPECT_EQ(page().gfx_x, 320.0f);
    EXPECT_EQ(error_state.pending_error.load(), 6u);

    clear_runtime_errors();
    use_page(80, 25, 0);
    draw_line(1, 1, 5, 5, 1, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
}

TEST_F(line_test, PixelBoxFillsTheRectangleInPageCoordinates) {
    set_window_coords(0, 110, 640, -240, 3);
    fill_pixel_box(630, 340, 700, 400, 0x13);
    EXPECT_EQ(lit_in(630, 340, 639, 349), 100);
    EXPECT_EQ(pixel(635, 345), 3);
    EXPECT_EQ(lit_pixels(), 100);
}

TEST_F(line_test, WordPagesBlendByAlpha) {
    use_page(8, 8, 32);
    std::fill_n(reinterpret_cast<uint32_t*>(page().pixels), 64, 0xFF000000u);
    draw_line(0, 0, 7, 0, 0xFF102030, LINE, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(0, 1, 7, 1, 0x00FFFFFF, LINE, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(0, 2, 7, 2, 0x80FF0000, LINE, 0, ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(word(3, 0), 0xFF102030u);
    EXPECT_EQ(word(3, 1), 0xFF000000u);
    EXPECT_EQ(word(3, 2), 0xFF800000u);
}

} // namespace
