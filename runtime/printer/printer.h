// The printer page (640x960, 80x60 cells of the 8x16 font, black on white) and sending
// it to the default printer: when full, on a form feed, 10 s after the last line, at exit.
#pragma once

#include "runtime/core/rt_string.h"

#include <atomic>
#include <cstdint>

extern int32_t printer_page;  // image handle, 0 until the first printer output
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
