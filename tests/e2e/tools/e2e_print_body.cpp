// A program body for the printing tests, run on the real runtime with the desktop
// platform (window, CUPS): prints numbered lines to the printer, then waits.
//
//   e2e_print_body LINES [--ruler] [--long] [--comma] [--exit-after SECONDS]
//
//   LINES          printer lines "RIGA nn" (after the extra lines below)
//   --ruler        first line: 80 full blocks, ink across the whole printed width
//   --frame        a whole page framed in full blocks (rows 1 and 60, columns 1 and 80):
//                  the ink's box is the page's place on the sheet; the page is full, so it
//                  goes out at once
//   --long         a line of 90 digits, which continues on the next row
//   --comma        "A", a comma, "B": B lands in the next 14-column zone (column 15)
//   --colour       "ROSSO" in red (colour 4) and "GRIGIO" in grey (colour 8)
//   --after-window prints only once the window exists (a test that closes the window
//                  right after printing then finds it at once)
//   --exit-after   ends the program that many seconds after the last line (as the
//                  close keys do); otherwise it waits until the window is closed
//
// On standard output: "printed EPOCH_MS" after the last line, and for every page handed
// to the printing service "page EPOCH_MS_START DURATION_MS sent|none".
#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/print_queue.h"
#include "runtime/printer/printer.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/program_thread.h"
#include "runtime/process/startup.h"
#include "runtime/process/statement_hook.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_statements.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int line_count = 0;
bool ruler = false;
bool frame = false;
bool long_line = false;
bool comma = false;
bool colour = false;
bool after_window = false;
double exit_after = -1;

int64_t epoch_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The program's own printing, timed: the print queue's service, which hands each page to
// the platform's own printing.
platform_print_result timed_print_page(const platform_page_image& page, const char* job_title) {
    int64_t start = epoch_ms();
    auto begin = std::chrono::steady_clock::now();
    const platform_print_result result = platform_print_page(page, job_title);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::printf("page %lld %.1f %s\n", static_cast<long long>(start), ms,
                result.sent ? "sent" : "none");
    std::fflush(stdout);
    return result;
}

// One printer print statement; `stay` leaves the line open (a trailing comma follows).
void lprint(const std::string& text, bool stay = false) {
    uint32_t mark = temporaries_mark();
    printer.printer_list_active = 1;
    printer_print_string(str_literal(text.data(), int32_t(text.size())), 0);
    if (!stay) printer_print_string(strings.empty_string, 1);
    printer.printer_list_active = 0;
    free_temporaries_above(mark);
    after_statement(1);
}

void print_body() {
    for (int i = 0; after_window && process.window_created.load() == 0 && i < 2000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The 80th block ends the printer line by itself.
    if (ruler) lprint(std::string(80, char(219)), true);
    if (frame) {
        const std::string blocks(80, char(219));
        const std::string sides = char(219) + std::string(78, ' ') + char(219);
        for (int row = 1; row <= 60; ++row)
            lprint(row == 1 || row == 60 ? blocks : sides, true);
    }
    if (long_line) {
        std::string digits;
        for (int i = 0; i < 90; ++i)
            digits += char('0' + i % 10);
        lprint(digits);
    }
    if (comma) {
        lprint("A", true);
        printer.printer_list_active = 1;
        printer_next_zone();
        printer.printer_list_active = 0;
        lprint("B");
    }
    if (colour) {
        lprint(""); // the page exists
        int32_t noted = get_write_page();
        set_write_page(printer.printer_page);
        set_colour(4, 15, 0, 3);
        set_write_page(noted);
        lprint("ROSSO");
        set_write_page(printer.printer_page);
        set_colour(8, 15, 0, 3);
        set_write_page(noted);
        lprint("GRIGIO");
        set_write_page(printer.printer_page);
        set_colour(0, 15, 0, 3);
        set_write_page(noted);
    }
    for (int n = 1; n <= line_count; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, "RIGA %02d", n);
        lprint(text);
    }
    std::printf("printed %lld\n", static_cast<long long>(epoch_ms()));
    std::fflush(stdout);
    auto printed = std::chrono::steady_clock::now();
    for (;;) {
        if (process.stop_requested.load() != 0) park_program_thread();
        double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - printed).count();
        if (exit_after >= 0 && waited >= exit_after) {
            process.exit_requested = 1;
            park_program_thread();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: %s LINES [--ruler] [--frame] [--long] [--comma] [--colour] [--after-window] "
            "[--exit-after S]\n",
            argv[0]);
        return 2;
    }
    line_count = std::atoi(argv[1]);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ruler") == 0) ruler = true;
        if (std::strcmp(argv[i], "--frame") == 0) frame = true;
        if (std::strcmp(argv[i], "--long") == 0) long_line = true;
        if (std::strcmp(argv[i], "--comma") == 0) comma = true;
        if (std::strcmp(argv[i], "--colour") == 0) colour = true;
        if (std::strcmp(argv[i], "--after-window") == 0) after_window = true;
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc)
            exit_after = std::atof(argv[++i]);
    }
    launch.program_body = print_body;
    set_page_print_service(timed_print_page);
    return runtime_main(1, argv);
}
