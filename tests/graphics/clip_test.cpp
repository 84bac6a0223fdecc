// Clipping of pixel segments against an inclusive view rectangle.
#include "runtime/graphics/lines.h"

#include <gtest/gtest.h>

namespace {

struct clip_case {
    int32_t x1, y1, x2, y2;
    clip_result expected;
};

TEST(clip_segment_test, EndPointsMoveOntoTheEdgesWhereTheLineEnters) {
    // View (10, 10)-(20, 20).
    const clip_case cases[] = {
        {12, 12, 18, 15, {true, 12, 12, 18, 15, 0}},  // inside
        {5, 15, 25, 15, {true, 10, 15, 20, 15, 5}},   // through left and right
        {25, 15, 5, 15, {true, 20, 15, 10, 15, 5}},   // the other way
        {15, 0, 15, 30, {true, 15, 10, 15, 20, 10}},  // through top and bottom
        {0, 0, 30, 30, {true, 10, 10, 20, 20, 10}},   // corner to corner
        {4, 12, 16, 18, {true, 10, 15, 16, 18, 6}},   // crossing at 12 + 6 x 0.5
        {16, 30, 13, 12, {true, 14, 20, 13, 12, 10}}, // bottom edge, upwards
        {5, 5, 5, 5, {}},                             // a single pixel outside
        {0, 12, 9, 30, {}},                           // both left of the view
        {0, 5, 30, 5, {}},                            // both above
        {5, 17, 13, 25, {}},                          // passes below the corner
    };
    for (const auto& c : cases) {
        const clip_result r = clip_segment(c.x1, c.y1, c.x2, c.y2, 10, 10, 20, 20);
        EXPECT_EQ(r.visible, c.expected.visible)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        if (!r.visible || !c.expected.visible) continue;
        EXPECT_EQ(r.x1, c.expected.x1) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.y1, c.expected.y1) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.x2, c.expected.x2) << c.x2 << "," << c.y2;
        EXPECT_EQ(r.y2, c.expected.y2) << c.x2 << "," << c.y2;
        EXPECT_EQ(r.cut_from_start, c.expected.cut_from_start) << c.x1 << "," << c.y1;
    }
}

TEST(clip_segment_test, CrossingsRoundHalfToEven) {
    // Slope 1/2 from x = 5: at the left edge (x 10) y is 12.5, rounded to 12.
    const clip_result r = clip_segment(5, 10, 25, 20, 10, 0, 30, 30);
    ASSERT_TRUE(r.visible);
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, 12);
    EXPECT_EQ(r.cut_from_start, 5);
    // From an odd row the crossing is 13.5: the crossing itself goes to the even row 14
    // (rounding only the distance moved, 2.5, would give 13).
    const clip_result odd = clip_segment(5, 11, 25, 21, 10, 0, 30, 30);
    ASSERT_TRUE(odd.visible);
    EXPECT_EQ(odd.x1, 10);
    EXPECT_EQ(odd.y1, 14);
    EXPECT_EQ(odd.cut_from_start, 5);
}

TEST(clip_segment_test, FarEndPointsDoNotOverflow) {
    const clip_result r = clip_segment(-1000000000, 5, 1000000000, 5, 0, 0, 639, 349);
    ASSERT_TRUE(r.visible);
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.x2, 639);
    EXPECT_EQ(r.cut_from_start, 1000000000);
}

} // namespace
