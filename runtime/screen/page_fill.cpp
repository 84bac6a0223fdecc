// Filled rectangles in page pixels: the clearing and scrolling of the text statements and
// the filled boxes of the graphics statements.
#include "runtime/screen/page_fill.h"

#include "runtime/screen/page_pixels.h"
#include "runtime/screen/screen_state.h"

#include <algorithm>
#include <cstring>

bool usable_graphics_page(const image_record* page) {
    return page != nullptr && !page->is_text && page->pixels != nullptr;
}

void fill_rectangle(const image_record& page, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint32_t colour) {
    const size_t count = size_t(x2 - x1 + 1);
    if (page.bytes_per_pixel == 1) {
        const uint8_t value = uint8_t(colour & page.colour_mask);
        for (int32_t y = y1; y <= y2; ++y)
            std::memset(page.pixels + size_t(y) * page.width + size_t(x1), value, count);
        return;
    }
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            write_pixel(page, x, y, colour);
}

void fill_pixel_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    image_record* page = screen.write_page;
    if (!usable_graphics_page(page)) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Callers pass rectangles on the page; keep a stray one from writing outside it.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, int32_t(page->width) - 1);
    y2 = std::min(y2, int32_t(page->height) - 1);
    if (x1 > x2 || y1 > y2) return;
    if (page->bytes_per_pixel == 1) {
        fill_rectangle(*page, x1, y1, x2, y2, colour);
        return;
    }
    // Clearing replaces 32-bit pixels outright, whatever the colour's alpha.
    for (int32_t y = y1; y <= y2; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(page->pixels) + size_t(y) * page->width;
        std::fill(row + x1, row + x2 + 1, colour);
    }
}
