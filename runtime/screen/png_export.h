// Writing pages and colour buffers as PNG files, for tests and tools that need to look at
// what a page holds.
#pragma once

#include <cstdint>

struct image_record;

// Palette pages through their palette, text pages drawn with the built-in fonts, 32-bit
// pages as they are. False when the page is unusable or the file cannot be written.
bool write_page_png(const image_record* page, const char* path);
// w x h colour words 0xAARRGGBB, rows from the top.
bool write_rgba_png(const uint32_t* pixels, int w, int h, const char* path);
