// A copy of the write page as it stands: its pixels (or text cells), its text cursor, its
// colours and its graphics cursor. A routine that shows something over the whole screen
// for a moment (a question) puts the page back exactly as it found it, whatever screen it
// interrupted.
#pragma once

#include <cstdint>
#include <vector>

struct page_state_copy {
    uint32_t slot = 0; // the image copied; 0 = nothing copied
    uint16_t width = 0, height = 0;
    uint8_t bytes_per_pixel = 0;
    std::vector<uint8_t> pixels;
    int16_t cursor_x = 0, cursor_y = 0;
    uint8_t hold_cursor = 0;
    uint32_t fore_colour = 0, back_colour = 0, draw_colour = 0;
    float gfx_x = 0, gfx_y = 0;
    double turn_angle = 0, draw_scale = 0;
};

// Copies the write page; with an error pending (or no page) nothing is copied.
void copy_write_page(page_state_copy& copy);
// Puts the copy back onto the write page, if the write page is still the image that was
// copied, of the same size.
void put_back_write_page(const page_state_copy& copy);
