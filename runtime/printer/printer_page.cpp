#include "runtime/printer/printer.h"

int32_t printer_page = 0;
std::atomic<int32_t> printer_busy{0};
std::atomic<int32_t> printer_page_pending{0};
std::atomic<int32_t> printer_flush_active{0};
std::atomic<double> last_printer_output{0.0};
int32_t printer_column = 1;
int32_t printer_width = 80;
int32_t printer_list_active = 0;

void printer_print_string(rt_string* s, int32_t end_line) {
    (void)s;
    (void)end_line;
}

void printer_next_zone() {}

void send_printer_page(int32_t handle) {
    (void)handle;
}

void printer_idle_flush() {}
