// The coordinate system of a graphics page: the view rectangle and the logical window
// mapped onto it.
#pragma once

#include <cstdint>

void set_window_coords(float x1, float y1, float x2, float y2, uint32_t mask);
void set_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
              uint32_t mask);
