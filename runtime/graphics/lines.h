// Lines, boxes and clipping, in single precision
// with round-half-to-even mapping onto pixels.
#pragma once

#include "runtime/screen/page_coords.h"
#include "runtime/screen/page_fill.h"

#include <cstdint>

void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind,
               uint32_t style, uint32_t mask);
// One line in statement units: mapping, clipping to the view, styled pixels.
void draw_segment(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style);
// One filled rectangle in statement units, clamped to the view.
void fill_box(float x1, float y1, float x2, float y2, uint32_t colour);

struct clip_result {
    bool visible = false;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t cut_from_start = 0; // pixels removed before the first visible one
};
clip_result clip_segment(int32_t px1, int32_t py1, int32_t px2, int32_t py2, int32_t vx1,
                         int32_t vy1, int32_t vx2, int32_t vy2);
