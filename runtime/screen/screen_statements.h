// Screen-mode, text-size and colour statements.
#pragma once

#include <cstdint>

// In mask, 1 marks mode as given, 4 active_page and 8 visual_page.
void set_screen_mode(int32_t mode, int32_t colour_switch, int32_t active_page, int32_t visual_page,
                     int32_t refresh, uint32_t mask);
// For the screen, mask 1 marks columns, 2 rows.
void set_text_size(int32_t kind, int32_t columns, int32_t rows, int32_t console_columns,
                   int32_t console_rows, uint32_t mask);
void set_colour(uint32_t fore, uint32_t back, uint32_t border, uint32_t mask);
