// The screen modes an image can behave as, with the defaults each starts with.
#pragma once

#include <cstdint>

struct mode_defaults {
    int32_t mode = 0;
    int32_t screen_width = 0; // size the screen-mode statement creates; 0 = any / text
    int32_t screen_height = 0;
    uint8_t bits_per_pixel = 0;
    uint8_t bytes_per_pixel = 0;
    uint32_t font = 0;
    uint32_t fore_colour = 0;
};

// Null for a mode outside the table (3-6, 14-31, 33-255, above 256, negative).
const mode_defaults* find_mode_defaults(int32_t mode);
