// Where a printed page lands on the sheet, the same for every printing backend: inside the
// printer's printable area and at least PAGE_MARGIN_MM from every edge of the sheet (a
// printer's own unprintable border varies, and may be wider than it says), as large as
// fits with the page's proportions kept (its pixels square), centred across the sheet and
// at the top of what is free.
#pragma once

#include <cstdint>

constexpr double PAGE_MARGIN_MM = 5.0;

// A sheet in device pixels, origin at its top-left corner.
struct printer_sheet {
    int32_t width = 0;
    int32_t height = 0;
    int32_t printable_left = 0; // the printable area the printer gives
    int32_t printable_top = 0;
    int32_t printable_width = 0;
    int32_t printable_height = 0;
    double dots_per_mm_x = 300.0 / 25.4;
    double dots_per_mm_y = 300.0 / 25.4;
};

// Device pixels of the sheet; empty (width 0) when nothing of the sheet is left to print on.
struct sheet_rectangle {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

sheet_rectangle place_page_on_sheet(const printer_sheet& sheet, int32_t page_width,
                                    int32_t page_height);
