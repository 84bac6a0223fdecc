// Lines, box outlines and filled boxes on the write page.
#include "runtime/graphics/lines.h"

#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"

#include <algorithm>
#include <cstring>

void draw_line(float, float, float, float, uint32_t, int32_t, uint32_t, uint32_t) {}

void draw_segment(float, float, float, float, uint32_t, uint32_t) {}

void fill_box(float, float, float, float, uint32_t) {}

void fill_pixel_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    image_record* page = write_page;
    if (page == nullptr || page->is_text || page->pixels == nullptr) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Callers pass page rectangles; keep a stray one from writing outside the storage.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, int32_t(page->width) - 1);
    y2 = std::min(y2, int32_t(page->height) - 1);
    if (x1 > x2 || y1 > y2) return;
    const size_t count = size_t(x2 - x1 + 1);
    if (page->bytes_per_pixel == 1) {
        const uint8_t value = uint8_t(colour & page->colour_mask);
        for (int32_t y = y1; y <= y2; ++y)
            std::memset(page->pixels + size_t(y) * page->width + size_t(x1), value, count);
        return;
    }
    for (int32_t y = y1; y <= y2; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(page->pixels) + size_t(y) * page->width;
        std::fill(row + x1, row + x2 + 1, colour);
    }
}
