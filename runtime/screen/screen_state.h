// The screen's state: the image table, the pages and their selectors, and what the screen
// statements remember between calls. Written by the program thread; the frame builder
// reads display_page and blink_enabled.
#pragma once

#include "runtime/screen/image.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Columns, rows and font asked for the next text-mode rebuild; -1 = not asked.
struct text_size_request {
    int32_t columns = -1;
    int32_t rows = -1;
    int32_t font = -1;
};

// Text bound for the printer passes through the screen's text output; the printer layer
// fills this table in at start-up (page_output.h).
struct printer_output_table {
    // True while a printer print statement writes on the printer page.
    bool (*rules_apply)() = nullptr;
    // After each glyph drawn: counts the printer column. When the printer line is full the
    // line has been ended and the result is true: the caller skips the glyph's cursor step
    // and treats it like a wrap.
    bool (*glyph_drawn)() = nullptr;
    // Cursor codes 28 (right), 29 (left) and 11 (home) move the printer column alongside.
    void (*cursor_code)(uint8_t code) = nullptr;
    // Every line end on the printer page (codes 10 and 13, wraps, end of line): column 1.
    void (*line_ended)() = nullptr;
    // Form feed (12) on the printer page, in place of clearing: sends the page, clears it.
    void (*form_feed)() = nullptr;
    // A line end past the last row of the printer page, in place of scrolling: sends the
    // page and clears it, cursor on row 1, column 1.
    void (*page_full)() = nullptr;
    // True for the whole of one printer print statement (its tab items count from the
    // printer page's cursor).
    bool (*list_active)() = nullptr;
    // The printer page's handle for a print list's tab computation; makes the page first
    // when there is none.
    int32_t (*page_for_list)() = nullptr;
    // The printer's line width in columns (the printer form of the text-size statement).
    void (*set_width)(int32_t columns) = nullptr;
};

struct screen_record {
    // image_table: slots 0 and 1 are never images.
    std::vector<image_record> image_table;
    uint32_t image_slots_used = 0;
    std::vector<uint32_t> image_free_list;
    // page_table: slot number per page number, 0 = not created.
    std::vector<uint32_t> page_table;
    // Selectors: slot numbers and direct references (re-derived when the table moves).
    uint32_t write_page_slot = 0;
    uint32_t read_page_slot = 0;
    uint32_t display_page_slot = 0;
    image_record* write_page = nullptr;
    image_record* read_page = nullptr;
    std::atomic<image_record*> display_page{nullptr};
    // Blinking attribute bit 7 (1) or 16 background colours (0); read by the frame builder.
    std::atomic<int32_t> blink_enabled{1};
    // The start-up text screen has not been changed by the program yet (locate may grow it).
    int32_t screen_untouched = 0;
    text_size_request text_size_pending;
    // Page selected as active last (0 after a mode change).
    int32_t last_active_page = 0;
    // Page 0 is an image adopted by a negative mode rather than one the statement made.
    int32_t page_zero_adopted = 0;
    // The control-character switch: while non-zero, codes 7, 9-13 and 28-31 are drawn as
    // glyphs instead of being acted on. Off (0) unless a statement switches it on.
    int32_t control_codes_drawn = 0;
    printer_output_table printer_output;
    // One row of pixel values for the block operations, reused between calls.
    std::vector<uint32_t> block_row_values;
};
extern screen_record screen;

// No image, page or selector; every word back to its start value (start-up then makes the
// image table and the first screen).
void reset_screen();
