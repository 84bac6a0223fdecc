// The built-in fonts' glyph and metric tables and the default palettes, unpacked from the
// program's packed tables at start-up and only read after it.
#pragma once

#include <cstdint>

constexpr int FONT_TABLE_SIZE = 32;

struct screen_tables_record {
    // One byte per pixel, non-zero = foreground.
    uint8_t font_8x8[256 * 64] = {};
    uint8_t font_8x16[256 * 128] = {};
    int32_t font_width[FONT_TABLE_SIZE] = {};
    int32_t font_height[FONT_TABLE_SIZE] = {};
    int32_t font_flags[FONT_TABLE_SIZE] = {};
    uint32_t vga_palette[256] = {}; // alpha 0xFF after start-up
    uint32_t ega_palette[64] = {};
    uint32_t mono_blink_colours[18] = {};
};
extern screen_tables_record screen_tables;

// Every table empty (start-up fills them: init_font_metrics, init_glyph_tables,
// init_palettes).
void reset_screen_tables();
