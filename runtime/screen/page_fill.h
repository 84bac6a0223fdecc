// Filled rectangles in page pixels.
#pragma once

#include "runtime/screen/image.h"

#include <cstdint>

// A page that graphics can draw on: it has pixels, not text cells.
bool usable_graphics_page(const image_record* page);
// Fills the rectangle, already inside the page, on either pixel format.
void fill_rectangle(const image_record& page, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint32_t colour);
// A filled rectangle on the write page, inclusive, for clearing and scrolling: not clipped
// to the view, only kept on the page; 32-bit pixels are replaced, not blended. It does not
// look at a pending error: the statement that calls it has done so.
void fill_pixel_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
