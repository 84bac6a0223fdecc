/*
 * Fits a page into the part of the sheet that is both printable and clear of the margin. The free
 * area is cut first, then one scale in millimetres per page pixel is applied to both axes, so the
 * proportions hold on printers whose resolution differs across and down.
 */
#include "platform/page_placement.h"

#include <algorithm>
#include <cmath>

sheet_rectangle place_page_on_sheet(const printer_sheet& sheet, int32_t page_width,
                                    int32_t page_height) {
    sheet_rectangle placed;
    if (page_width <= 0 || page_height <= 0 || sheet.dots_per_mm_x <= 0.0 ||
        sheet.dots_per_mm_y <= 0.0)
        return placed;
    // Rounded up so the margin is never short: at 300 dots per inch, 5 mm is 59.06 dots and
    // becomes 60.
    const auto margin_x = int32_t(std::ceil(PAGE_MARGIN_MM * sheet.dots_per_mm_x));
    const auto margin_y = int32_t(std::ceil(PAGE_MARGIN_MM * sheet.dots_per_mm_y));
    const int32_t left = std::max(sheet.printable_left, margin_x);
    const int32_t top = std::max(sheet.printable_top, margin_y);
    const int32_t right =
        std::min(sheet.printable_left + sheet.printable_width, sheet.width - margin_x);
    const int32_t bottom =
        std::min(sheet.printable_top + sheet.printable_height, sheet.height - margin_y);
    if (right <= left || bottom <= top) return placed;
    // Millimetres per page pixel: the smaller of what the free width and height allow.
    const double free_width_mm = double(right - left) / sheet.dots_per_mm_x;
    const double free_height_mm = double(bottom - top) / sheet.dots_per_mm_y;
    const double mm_per_pixel =
        std::min(free_width_mm / double(page_width), free_height_mm / double(page_height));
    // A hair added before cutting to whole pixels: 1938 computed as 1937.9999 is 1938.
    constexpr double HAIR = 1e-6;
    // The cap keeps HAIR from pushing the page past the free area.
    placed.width = std::min(
        right - left, int32_t(double(page_width) * mm_per_pixel * sheet.dots_per_mm_x + HAIR));
    placed.height = std::min(
        bottom - top, int32_t(double(page_height) * mm_per_pixel * sheet.dots_per_mm_y + HAIR));
    if (placed.width <= 0 || placed.height <= 0) return sheet_rectangle{};
    // An odd spare pixel goes to the right.
    placed.left = left + (right - left - placed.width) / 2;
    placed.top = top;
    return placed;
}
