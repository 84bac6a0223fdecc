// The logical window, the view and the mapping of statement units onto pixels.
#include "graphics_fixture.h"

#include "runtime/graphics/lines.h"
#include "runtime/screen/page_pixels.h"

#include <cmath>

namespace {

// Checks how set_window_coords and set_view build the mapping from logical coordinates to pixels,
// and how lines drawn through it land on the page. The page record holds the result: coord_mode is
// 0 for plain pixels, 1 for a view alone and 2 with a window, beside the scales, offsets and view
// edges that map_x and map_y work from. A window is scaled to the current view, so changing the
// view changes the mapping too. Rejected calls raise error 5 and must leave the record as it was.
constexpr uint32_t CORNERS = 1, SCREEN_ORIENTATION = 2;
constexpr uint32_t LINE_ABSOLUTE_WITH_COLOUR = 9;

using window_test = graphics_page_test;

TEST_F(window_test, DrillWindowInModeNineMapsTheCornersOntoThePageEdges) {
    set_window_coords(0, 110, 640, -240, CORNERS | SCREEN_ORIENTATION);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(page().coord_mode, 2);
    // Last pixel index over logical span, so 640 maps to 639 and stays on the page.
    EXPECT_EQ(page().scale_x, 639.0f / 640.0f);
    EXPECT_EQ(page().scale_y, 349.0f / 350.0f);
    EXPECT_EQ(page().offset_x, 0.0f);
    // The top edge -240 has to land on row 0, so the offset is 240 x 349/350 = 239.314, which is
    // also where y 0 falls before rounding to 239.
    EXPECT_NEAR(page().offset_y, 239.314f, 0.001f);
    EXPECT_EQ(map_x(page(), 0), 0);
    EXPECT_EQ(map_x(page(), 640), 639);
    EXPECT_EQ(map_y(page(), -240), 0);
    EXPECT_EQ(map_y(page(), 110), 349);
    EXPECT_EQ(map_y(page(), 0), 239);
}

TEST_F(window_test, DrillWindowLineAlongTheAxisCoversRow239) {
    set_window_coords(0, 110, 640, -240, CORNERS | SCREEN_ORIENTATION);
    draw_line(0, 0, 640, 0, 14, 0, 0, LINE_ABSOLUTE_WITH_COLOUR);
    for (int32_t x = 0; x < 640; ++x)
        ASSERT_EQ(pixel(x, 239), 14) << x;
    // The 641 logical columns from 0 to 640 squeeze into 640 pixels, with nothing lit outside the
    // row.
    EXPECT_EQ(lit_pixels(), 640);
}

TEST_F(window_test, ModeTwelveWindowScalesRowsByTheirCount) {
    use_page(640, 480, 12);
    set_window_coords(0, 150, 640, -330, CORNERS | SCREEN_ORIENTATION);
    EXPECT_EQ(page().scale_y, 479.0f / 480.0f);
    // 330 x 479/480 = 329.3125.
    EXPECT_NEAR(page().offset_y, 329.3125f, 0.0001f);
    EXPECT_EQ(map_y(page(), -330), 0);
    EXPECT_EQ(map_y(page(), 150), 479);
}

// Without the orientation flag y grows upwards, so the vertical scale runs from the bottom row: 25
// x 3.49 = 87.25 above row 349.
TEST_F(window_test, WithoutScreenOrientationTheLargerYIsTheTop) {
    set_window_coords(0, 0, 100, 100, CORNERS);
    EXPECT_EQ(page().coord_mode, 2);
    EXPECT_EQ(map_y(page(), 100), 0);
    EXPECT_EQ(map_y(page(), 0), 349);
    EXPECT_EQ(map_y(page(), 25), 262); // 349 - 87.25
    EXPECT_EQ(map_x(page(), 100), 639);
}

TEST_F(window_test, IdentityWindowAndRemovalLeavePlainPixels) {
    // Logical and pixel coordinates coincide here, so no mapping is kept and the mode stays 0.
    set_window_coords(0, 0, 639, 349, CORNERS | SCREEN_ORIENTATION);
    EXPECT_EQ(page().coord_mode, 0);

    set_window_coords(0, 110, 640, -240, CORNERS | SCREEN_ORIENTATION);
    ASSERT_EQ(page().coord_mode, 2);
    // A mask of 0 removes the window and resets its corners to the page edges, along with scale
    // and offset.
    set_window_coords(0, 0, 0, 0, 0);
    EXPECT_EQ(page().coord_mode, 0);
    EXPECT_EQ(page().scale_x, 1.0f);
    EXPECT_EQ(page().offset_y, 0.0f);
    EXPECT_EQ(page().window_x2, 639.0f);
    EXPECT_EQ(page().window_y2, 349.0f);
}

// The cursor is stored in logical units, so a window change has to convert it for the pixel to
// stay put. Row 175 becomes 175 x 350/349 - 240, about -64.5, and removal converts it back, within
// float rounding.
TEST_F(window_test, GraphicsCursorKeepsItsPixelAcrossWindowChanges) {
    EXPECT_EQ(page().gfx_x, 320.0f);
    EXPECT_EQ(page().gfx_y, 175.0f);
    set_window_coords(0, 110, 640, -240, CORNERS | SCREEN_ORIENTATION);
    EXPECT_EQ(map_x(page(), page().gfx_x), 320);
    EXPECT_EQ(map_y(page(), page().gfx_y), 175);
    EXPECT_NEAR(page().gfx_y, 175.0f / (349.0f / 350.0f) - 240.0f, 0.001f);
    set_window_coords(0, 0, 0, 0, 0);
    EXPECT_NEAR(page().gfx_x, 320.0f, 0.001f);
    EXPECT_NEAR(page().gfx_y, 175.0f, 0.001f);
}

struct bad_window_case {
    float x1, y1, x2, y2;
    uint32_t mask;
};

class bad_window_test : public graphics_page_test,
                        public ::testing::WithParamInterface<bad_window_case> {};

TEST_P(bad_window_test, IsErrorFiveAndChangesNothing) {
    // A valid window comes first, so that a rejected call which reset the fields to their defaults
    // would be noticed.
    set_window_coords(0, 110, 640, -240, CORNERS | SCREEN_ORIENTATION);
    // Copied by value, so it keeps the old fields whatever the next call does to the page.
    const image_record before = page();
    const bad_window_case c = GetParam();
    set_window_coords(c.x1, c.y1, c.x2, c.y2, c.mask);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    EXPECT_EQ(page().coord_mode, before.coord_mode);
    EXPECT_EQ(page().scale_x, before.scale_x);
    EXPECT_EQ(page().offset_y, before.offset_y);
    EXPECT_EQ(page().gfx_x, before.gfx_x);
}

// Zero width, zero height, orientation without the corners flag, and a corner that is not a
// number.
INSTANTIATE_TEST_SUITE_P(Cases, bad_window_test,
                         ::testing::Values(bad_window_case{5, 0, 5, 10, CORNERS},
                                           bad_window_case{0, 3, 10, 3, CORNERS},
                                           bad_window_case{0, 0, 0, 0, SCREEN_ORIENTATION},
                                           bad_window_case{0, 0, NAN, 10, CORNERS}));

TEST_F(window_test, TextPageIsErrorFive) {
    use_page(80, 25, 0);
    set_window_coords(0, 0, 10, 10, CORNERS);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
}

TEST_F(window_test, PendingErrorLeavesTheWindowAlone) {
    // The earlier error 9 must survive; the call neither replaces it nor sets the window.
    raise_error(9);
    set_window_coords(0, 110, 640, -240, CORNERS | SCREEN_ORIENTATION);
    EXPECT_EQ(page().coord_mode, 0);
    EXPECT_EQ(error_state.pending_error.load(), 9u);
}

TEST(pixel_rounding, HalvesGoToTheEvenNeighbour) {
    // Out-of-range values are held to 1000000000 and NaN goes to -1000000000, so the result stays
    // a usable int32_t.
    const std::pair<float, int32_t> cases[] = {
        {0.5f, 0},   {1.5f, 2},  {2.5f, 2},  {3.5f, 4},           {-0.5f, 0},
        {-1.5f, -2}, {2.49f, 2}, {2.51f, 3}, {1e20f, 1000000000}, {NAN, -1000000000}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(round_to_pixel(value), expected) << value;
}

TEST_F(window_test, HalfPixelPointsLandOnTheEvenPixel) {
    // Equal end points draw a single pixel. 2.5 and 10.5 round down to 2 and 10, while 3.5 and
    // 11.5 round up to 4 and 12.
    draw_line(2.5f, 10.5f, 2.5f, 10.5f, 3, 0, 0, LINE_ABSOLUTE_WITH_COLOUR);
    draw_line(3.5f, 11.5f, 3.5f, 11.5f, 3, 0, 0, LINE_ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(pixel(2, 10), 3);
    EXPECT_EQ(pixel(4, 12), 3);
    EXPECT_EQ(lit_pixels(), 2);
}

using view_test = graphics_page_test;

TEST_F(view_test, ViewShiftsTheOriginAndClipsLines) {
    set_view(100, 50, 199, 149, 0, 0, CORNERS);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(page().coord_mode, 1);
    EXPECT_EQ(page().view_offset_x, 100);
    // Relative to the view's corner, y 10 is row 60 and x runs from 50 to 600, cut to the 100
    // columns 100 to 199.
    draw_line(-50, 10, 500, 10, 7, 0, 0, LINE_ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(lit_in(100, 60, 199, 60), 100);
    EXPECT_EQ(lit_pixels(), 100);
}

TEST_F(view_test, ScreenFormKeepsPageCoordinatesAndRemovalRestoresPlainPixels) {
    // Flag 2 keeps coordinates relative to the page, so the view only clips and its offset stays
    // 0. The corners are given in reverse and stored in ascending order.
    set_view(199, 149, 100, 50, 0, 0, CORNERS | 2);
    EXPECT_EQ(page().view_x1, 100);
    EXPECT_EQ(page().view_y2, 149);
    EXPECT_EQ(page().view_offset_x, 0);
    draw_line(0, 60, 639, 60, 7, 0, 0, LINE_ABSOLUTE_WITH_COLOUR);
    EXPECT_EQ(lit_in(100, 60, 199, 60), 100);
    EXPECT_EQ(lit_pixels(), 100);
    set_view(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(page().coord_mode, 0);
    EXPECT_EQ(page().view_x2, 639);
}

TEST_F(view_test, WindowFollowsTheNewView) {
    set_window_coords(0, 0, 100, 100, CORNERS | SCREEN_ORIENTATION);
    // The window is rescaled to the 100 x 100 view without being set again: logical 0 to 100 now
    // spans columns 100 to 199.
    set_view(100, 50, 199, 149, 0, 0, CORNERS);
    EXPECT_EQ(page().coord_mode, 2);
    EXPECT_EQ(map_x(page(), 0), 100);
    EXPECT_EQ(map_x(page(), 100), 199);
    EXPECT_EQ(map_y(page(), 100), 149);
}

TEST_F(view_test, FillAndBorderPaintTheViewAndTheFrameAroundIt) {
    set_view(1, 1, 3, 2, 5, 6, CORNERS | 4 | 8);
    EXPECT_EQ(lit_in(1, 1, 3, 2), 6);
    EXPECT_EQ(pixel(2, 2), 5);
    EXPECT_EQ(pixel(0, 0), 6);
    EXPECT_EQ(pixel(4, 3), 6);
    EXPECT_EQ(pixel(0, 2), 6);
    // The 3 x 2 view holds 6 pixels in colour 5. The frame one pixel outside it covers 5 x 4 = 20
    // less those 6, so 14 in colour 6.
    EXPECT_EQ(lit_pixels(), 6 + 14);
}

TEST_F(view_test, InvalidViewsAreErrorFive) {
    // The first case has the corners flag but ends at column 640, one past the page; the others
    // pass flags 2, 4 or 8 without it.
    const uint32_t masks[] = {CORNERS, 2, 4, 8};
    const int32_t right[] = {640, 10, 10, 10};
    for (int i = 0; i < 4; ++i) {
        clear_runtime_errors();
        set_view(0, 0, right[i], 10, 1, 1, masks[i]);
        EXPECT_EQ(error_state.pending_error.load(), 5u) << i;
        EXPECT_EQ(page().coord_mode, 0);
        EXPECT_EQ(page().view_x2, 639);
        EXPECT_EQ(lit_pixels(), 0);
    }
}

} // namespace
