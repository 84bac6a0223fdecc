// The printer page (640x960, 80x60 cells of the 8x16 font, black on white) and sending
// it to the default printer: when full, on a form feed, 10 s after the last line, at exit.
#pragma once

#include "runtime/core/rt_string.h"

#include <atomic>
#include <cstdint>

extern int32_t printer_page; // image handle, 0 until the first printer output
extern std::atomic<int32_t> printer_busy;
extern std::atomic<int32_t> printer_page_pending;
extern std::atomic<int32_t> printer_flush_active;
extern std::atomic<double> last_printer_output;
extern int32_t printer_column;
extern int32_t printer_width;
extern int32_t printer_list_active;

void printer_print_string(rt_string* s, int32_t end_line);
void printer_next_zone();
void send_printer_page(int32_t handle);
void printer_idle_flush();

// Seconds of printer silence after which the idle flush sends the page.
constexpr double PRINTER_IDLE_SECONDS = 10.0;

// ---- Printer rules inside print_string and print_newline ----
// They apply while a printer print statement writes on the printer page; text output
// calls these at the points named.

// True while a printer print statement writes on the printer page.
bool printer_rules_apply();
// After each glyph drawn: counts the printer column. When the printer line is full the
// line has been ended here and the result is true: the caller skips the glyph's cursor
// step and treats it like a wrap.
bool printer_glyph_drawn();
// Cursor codes 28 (right), 29 (left) and 11 (home) move the printer column alongside.
void printer_cursor_code(uint8_t code);
// Every line end on the printer page (codes 10 and 13, wraps, end of line): column 1.
void printer_line_ended();
// Form feed (12) on the printer page, in place of clearing: sends the page, clears it
// with its background colour, column 1.
void printer_form_feed();
// A line end past the last row of the printer page, in place of scrolling: sends the
// page and clears it, cursor on row 1, column 1.
void printer_page_full();

// The printer page's handle for a print list's tab computation; makes the page first
// when there is none (by printing an empty string to the printer).
int32_t printer_page_for_list();
