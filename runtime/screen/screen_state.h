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
};
extern screen_record screen;

// No image, page or selector; every word back to its start value (start-up then makes the
// image table and the first screen).
void reset_screen();
