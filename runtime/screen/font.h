// Built-in code-page-437 fonts: 8x8 and 8x16 glyph tables (one byte per pixel after
// start-up), the font metric tables, and glyph drawing at the text cursor.
#pragma once

#include "runtime/core/rt_string.h"

#include <cstdint>

// Packed tables as stored in the program (one byte per glyph row, MSB leftmost).
extern const uint8_t font_8x8_packed[2048];
extern const uint8_t font_8x16_packed[4096];
extern const uint8_t vga_palette_rgb[768];

void init_font_metrics(); // start-up step 4
void init_glyph_tables(); // start-up step 15

void set_font(int32_t font, int32_t handle, uint32_t mask);
void draw_glyph(uint8_t c);
int32_t string_pixel_width(rt_string* s, int32_t handle, uint32_t mask);
