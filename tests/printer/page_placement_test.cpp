// Where the printed page lands on a sheet: inside the printable area, at least 5 mm from
// every edge, as large as fits with the page's proportions kept, across in the middle and
// at the top; the same rule for every printing backend.
#include "platform/page_placement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A4 at 300 dpi (2480 x 3507) with a printable area given in device pixels from each edge
// (59 pixels are 5 mm).
printer_sheet a4(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    printer_sheet sheet;
    sheet.width = 2480;
    sheet.height = 3507;
    sheet.printable_left = left;
    sheet.printable_top = top;
    sheet.printable_width = sheet.width - left - right;
    sheet.printable_height = sheet.height - top - bottom;
    return sheet;
}

TEST(page_placement, InsideThePrintableAreaFiveMillimetresFromTheEdgesProportionsKept) {
    const struct {
        const char* what;
        printer_sheet sheet;
        sheet_rectangle expected;
    } cases[] = {
        // The whole sheet printable: 5 mm margins, the height decides, across in the middle.
        {"no border", a4(0, 0, 0, 0), {111, 60, 2258, 3387}},
        // Borders wider than 5 mm are the printer's: the page stays inside them.
        {"half an inch and an inch", a4(150, 300, 150, 300), {271, 300, 1938, 2907}},
        // Borders narrower than 5 mm on some sides: 5 mm there.
        {"3 mm left, 7 mm top", a4(35, 83, 0, 0), {119, 83, 2242, 3364}},
        // A narrow area: the width decides, and the page stands at the top.
        {"40 mm left and right", a4(472, 0, 472, 0), {472, 60, 1536, 2304}},
    };
    for (const auto& c : cases) {
        const sheet_rectangle placed = place_page_on_sheet(c.sheet, 640, 960);
        EXPECT_EQ(placed.left, c.expected.left) << c.what;
        EXPECT_EQ(placed.top, c.expected.top) << c.what;
        EXPECT_EQ(placed.width, c.expected.width) << c.what;
        EXPECT_EQ(placed.height, c.expected.height) << c.what;
    }
}

// Whatever the sheet: never outside the printable area nor within 5 mm of an edge, the
// page's proportions kept to a pixel, and touching the free area on two opposite sides.
TEST(page_placement, RulesHoldOnManySheets) {
    const int32_t dpis[][2] = {{300, 300}, {600, 600}, {600, 300}, {72, 72}};
    for (const auto& dpi : dpis) {
        for (int border_mm = 0; border_mm <= 30; border_mm += 3) {
            for (const double paper_mm : {210.0, 216.0, 148.0}) {
                printer_sheet sheet;
                sheet.dots_per_mm_x = dpi[0] / 25.4;
                sheet.dots_per_mm_y = dpi[1] / 25.4;
                sheet.width = int32_t(paper_mm * sheet.dots_per_mm_x);
                sheet.height = int32_t(297.0 * sheet.dots_per_mm_y);
                sheet.printable_left = int32_t(border_mm * sheet.dots_per_mm_x);
                sheet.printable_top = int32_t(border_mm / 2 * sheet.dots_per_mm_y);
                sheet.printable_width = sheet.width - 2 * sheet.printable_left;
                sheet.printable_height = sheet.height - 3 * sheet.printable_top;
                const sheet_rectangle p = place_page_on_sheet(sheet, 640, 960);
                SCOPED_TRACE(testing::Message() << dpi[0] << "x" << dpi[1] << " dpi, border "
                                                << border_mm << " mm, paper " << paper_mm);
                ASSERT_GT(p.width, 0);
                const double margin_x = 5.0 * sheet.dots_per_mm_x;
                const double margin_y = 5.0 * sheet.dots_per_mm_y;
                EXPECT_GE(p.left, margin_x);
                EXPECT_GE(p.top, margin_y);
                EXPECT_LE(p.left + p.width, sheet.width - margin_x);
                EXPECT_LE(p.top + p.height, sheet.height - margin_y);
                EXPECT_GE(p.left, sheet.printable_left);
                EXPECT_GE(p.top, sheet.printable_top);
                EXPECT_LE(p.left + p.width, sheet.printable_left + sheet.printable_width);
                EXPECT_LE(p.top + p.height, sheet.printable_top + sheet.printable_height);
                // In millimetres the page is 2:3, to a device pixel.
                const double width_mm = p.width / sheet.dots_per_mm_x;
                const double height_mm = p.height / sheet.dots_per_mm_y;
                EXPECT_NEAR(width_mm * 3, height_mm * 2, 3 / sheet.dots_per_mm_y + 1e-9);
                // Centred across, to a pixel.
                const int32_t free_left =
                    std::max<int32_t>(sheet.printable_left, int32_t(std::ceil(margin_x)));
                const int32_t free_right =
                    std::min<int32_t>(sheet.printable_left + sheet.printable_width,
                                      sheet.width - int32_t(std::ceil(margin_x)));
                EXPECT_LE(std::abs((p.left - free_left) - (free_right - p.left - p.width)), 1);
            }
        }
    }
}

TEST(page_placement, NoRoomLeftGivesAnEmptyPlace) {
    printer_sheet sheet = a4(0, 0, 0, 0);
    sheet.printable_width = 50; // all within the 5 mm border
    EXPECT_EQ(place_page_on_sheet(sheet, 640, 960).width, 0);
    EXPECT_EQ(place_page_on_sheet(a4(0, 0, 0, 0), 0, 960).width, 0);
    sheet = a4(0, 0, 0, 0);
    sheet.dots_per_mm_x = 0;
    EXPECT_EQ(place_page_on_sheet(sheet, 640, 960).width, 0);
}

} // namespace
