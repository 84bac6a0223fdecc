// A windowed frame on a scaled screen: the whole factor chosen for the screen's scaling
// and size, the window asked for at that multiple of the frame and kept there, and every
// frame pixel drawn as a sharp square of window pixels.
#include "display_test_support.h"

#include "platform/headless/headless.h"
#include "runtime/display/presentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(whole_window_scale, TheScalingRoundedUpFromAQuarterThatStillFitsTheScreen) {
    const struct {
        const char* what;
        float scale;
        int32_t largest_width;
        int32_t largest_height;
        int32_t expected;
    } cases[] = {
        {"96 DPI", 1.0f, 1920, 1080, 1},
        {"119 DPI", 119.0f / 96.0f, 1920, 1080, 1},
        {"120 DPI", 1.25f, 1920, 1080, 2},
        {"144 DPI", 1.5f, 1920, 1080, 2},
        {"168 DPI", 1.75f, 1920, 1080, 2},
        {"144 DPI on a screen too low for twice", 1.5f, 1366, 690, 1},
        {"191.9 DPI", 191.9f / 96.0f, 1920, 1080, 2},
        {"192 DPI", 2.0f, 1920, 1080, 2},
        {"215 DPI", 215.0f / 96.0f, 3840, 2160, 2},
        {"216 DPI on a large screen", 2.25f, 3840, 2160, 3},
        {"192 DPI, no size known", 2.0f, 0, 0, 2},
        {"288 DPI on a screen too small for three times", 3.0f, 1280, 1024, 2},
        {"288 DPI on a large screen", 3.0f, 3840, 2160, 3},
        {"192 DPI on a screen too low for twice", 2.0f, 1366, 680, 1},
        {"no scaling told", 0.0f, 1920, 1080, 1},
        {"below one", 0.5f, 1920, 1080, 1},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 1920, 1080, 1},
        {"absurd", 1e9f, 0, 0, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whole_window_scale(c.scale, 640, 350, c.largest_width, c.largest_height),
                  c.expected)
            << c.what;
}

class window_scale_test : public frame_builder_test {
  protected:
    void SetUp() override {
        frame_builder_test::SetUp();
        reset_headless_platform();
        reset_presentation();
        headless.handlers.draw = draw_window;
        headless.window_open = true;
    }
    void TearDown() override {
        reset_presentation();
        reset_headless_platform();
        frame_builder_test::TearDown();
    }
    // A mode-9 frame drawn; the window answers a size request as a window system would.
    void draw_and_grant() {
        build_frame();
        draw_window();
        if (headless.resize_requests > 0) {
            headless.resize_requests = 0;
            window_resized(headless.window_width, headless.window_height);
            draw_window();
        }
    }
};

TEST_F(window_scale_test, At192DpiTheWindowIsTwiceTheFrameAndItsPixelsSharpSquares) {
    set_screen_scaling({2.0f, 1920, 1050});
    show(test_page::indexed(640, 350, 9, 4));
    draw_and_grant();
    EXPECT_EQ(headless.window_width, 1280);
    EXPECT_EQ(headless.window_height, 700);
    const platform_frame_placement& placed = headless.placement;
    EXPECT_EQ(placed.x1, 0);
    EXPECT_EQ(placed.y1, 0);
    EXPECT_EQ(placed.x2, 1279);
    EXPECT_EQ(placed.y2, 699);
    EXPECT_FLOAT_EQ(placed.scale_x, 2.0f);
    EXPECT_FLOAT_EQ(placed.scale_y, 2.0f);
    EXPECT_FALSE(placed.smooth);
    EXPECT_EQ(placed.bar_sides, 0);

    // The user drags the window to another size: it snaps back to twice the frame.
    window_resized(900, 500);
    draw_window();
    EXPECT_EQ(headless.window_width, 1280);
    EXPECT_EQ(headless.window_height, 700);
}

TEST_F(window_scale_test, AnOrdinaryScreenKeepsTheFrameAtItsOwnSize) {
    set_screen_scaling({1.0f, 1920, 1050});
    show(test_page::indexed(640, 350, 9, 4));
    draw_and_grant();
    EXPECT_EQ(headless.window_width, 640);
    EXPECT_EQ(headless.window_height, 350);
    EXPECT_EQ(headless.placement.x2, 639);
    EXPECT_FLOAT_EQ(headless.placement.scale_x, 1.0f);
}

TEST_F(window_scale_test, ATallerFrameThatNoLongerFitsTwiceGoesBackToOnce) {
    set_screen_scaling({2.0f, 1366, 740});
    show(test_page::indexed(640, 350, 9, 4));
    draw_and_grant();
    EXPECT_EQ(headless.window_height, 700);
    show(test_page::indexed(640, 480, 12, 4)); // 960 rows would not fit
    draw_and_grant();
    EXPECT_EQ(headless.window_width, 640);
    EXPECT_EQ(headless.window_height, 480);
    EXPECT_FLOAT_EQ(headless.placement.scale_y, 1.0f);
}

TEST_F(window_scale_test, LeavingFullScreenComesBackToTwiceTheFrame) {
    set_screen_scaling({2.0f, 1920, 1050});
    show(test_page::indexed(640, 350, 9, 4));
    draw_and_grant();
    cycle_presentation(); // full screen, stretched
    draw_and_grant();
    EXPECT_TRUE(headless.full_screen);
    for (int step = 1; step < 5; ++step) // round the cycle back to the window
        cycle_presentation();
    draw_and_grant();
    EXPECT_FALSE(headless.full_screen);
    EXPECT_EQ(headless.window_width, 1280);
    EXPECT_EQ(headless.window_height, 700);
    EXPECT_FLOAT_EQ(headless.placement.scale_x, 2.0f);
}

// A window the system keeps at another size (maximised, refusing our size twice) shows
// the frame fitted and centred, not in a corner.
TEST_F(window_scale_test, AWindowKeptLargerShowsTheFrameFittedAndCentred) {
    set_screen_scaling({2.0f, 1920, 1050});
    show(test_page::indexed(640, 350, 9, 4));
    draw_and_grant();
    for (int refusal = 0; refusal < 3; ++refusal) {
        window_resized(2000, 1000);
        draw_window();
        headless.resize_requests = 0;
    }
    const platform_frame_placement& placed = headless.placement;
    EXPECT_EQ(placed.bar_sides, 1);
    EXPECT_GT(placed.x1, 0);
    EXPECT_EQ(placed.x1 + placed.x2, 1999) << "centred across";
    EXPECT_EQ(placed.y2, 999);
}

} // namespace
