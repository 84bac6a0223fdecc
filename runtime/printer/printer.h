// The printer page (640x960, 80x60 cells of the 8x16 font, black on white) and sending
// it to the default printer: when full, on a form feed, 10 s after the last line, at exit.
#pragma once

#include "runtime/core/rt_string.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct printer_record {
    int32_t printer_page = 0;                     // image handle, 0 until the first printer output
    std::atomic<int32_t> printer_busy{0};         // a printer print statement writes
    std::atomic<int32_t> printer_page_pending{0}; // the page holds output not yet sent
    std::atomic<int32_t> printer_flush_active{0}; // the display thread checks the idle flush
    std::atomic<double> last_printer_output{0.0}; // seconds since midnight
    std::atomic<int32_t> send_requested{0};       // the next idle check sends without waiting
    int32_t printer_column = 1;
    int32_t printer_width = 80;
    int32_t printer_list_active = 0; // a printer print statement is running
    // The jobs' title and owner, set by the program thread and read where pages are sent.
    std::mutex job_title_lock;
    std::string job_title = "Document";
    std::string job_owner;
};
extern printer_record printer;

// The title the printer's jobs carry ("Document" until the program sets one); any thread.
// Read when a page is sent, so it names the pages sent after it was set.
void set_printer_job_title(const std::string& title);
std::string printer_job_title();
// Whose pages the jobs hold (UTF-8; nobody's until the program says): a copy of each page
// is kept under this name. Set and read like the title.
void set_printer_job_owner(const std::string& owner);
std::string printer_job_owner();

// Start values; the page image itself is left to the image table.
void reset_printer();
// Connects the screen's text output to the printer's rules (start-up).
void install_printer_output();

void printer_print_string(rt_string* s, int32_t end_line);
void printer_next_zone();
// Copies the page for the printing thread and returns at once (see print_queue.h).
void send_printer_page(int32_t handle);
// The exit flush: sends a pending page and waits at most `limit_ms` for every page to be
// handed to the printing service. True when nothing was left unsent.
bool flush_printer_at_exit(int limit_ms);
void printer_idle_flush();
// Any thread: a pending page goes at the display thread's next idle check, without its ten
// seconds of silence (the user may be leaving); nothing happens when no page is pending.
void request_printer_page_now();

// Seconds of printer silence after which the idle flush sends the page.
constexpr double PRINTER_IDLE_SECONDS = 10.0;

// The printer page's handle for a print list's tab computation; makes the page first
// when there is none (by printing an empty string to the printer).
int32_t printer_page_for_list();
