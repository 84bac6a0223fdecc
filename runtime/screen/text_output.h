// Text at the write page's cursor: printing, print lists (wrap check, zones, tabs),
// cursor positioning, clearing and the text viewport.
#pragma once

#include "runtime/core/rt_string.h"

#include <cstdint>

struct image_record;

void print_string(rt_string* s, int32_t end_line);
void print_wrap_check(rt_string* s);
void print_next_zone();
rt_string* tab_string(int32_t n);
void print_newline();
void locate_cursor(int32_t row, int32_t column, int32_t visible, int32_t start, int32_t stop,
                   uint32_t mask);
void clear_screen(int32_t method, uint32_t colour, uint32_t mask);
void set_text_viewport(int32_t top, int32_t bottom, int32_t given);
// Where the write page's text cursor stands (row and column from 1); 0 while an error is
// pending. A routine that draws over the screen for a moment can put the cursor back.
int32_t cursor_row();
int32_t cursor_column();

// Text grid of a page: cells of a text page, font cells of a graphics page.
int32_t text_columns(const image_record* page);
int32_t text_rows(const image_record* page);
// Pixel size of one text cell of a graphics page (built-in fonts; 8x16 otherwise).
int32_t text_cell_width(const image_record* page);
int32_t text_cell_height(const image_record* page);
