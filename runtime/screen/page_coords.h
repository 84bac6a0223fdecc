// The coordinate system of a graphics page: the view rectangle and the logical window
// mapped onto it.
#pragma once

#include <cstdint>

void set_window_coords(float x1, float y1, float x2, float y2, uint32_t mask);
void set_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
              uint32_t mask);
// The pixel of the write page that a point in the page's current units lands on (the
// pixel the graphics statements would draw there); (0, 0) without a graphics page.
void page_pixel_of_point(float x, float y, int32_t& pixel_x, int32_t& pixel_y);
