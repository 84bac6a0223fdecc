// Text bound for the printer passes through the screen's text output; the printer layer
// fills this table in at start-up so that its column and page rules apply while a printer
// print statement writes. The screen layer never calls the printer otherwise.
#pragma once

#include <cstdint>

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
extern printer_output_table printer_output;

// True while the printer's rules apply to the text being printed.
inline bool printer_rules_apply() {
    return printer_output.rules_apply != nullptr && printer_output.rules_apply();
}
