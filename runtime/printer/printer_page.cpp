// The printer page and the printer print statement: text is composed on a 640x960 image
// with the ordinary text operations and the page is sent whole.
#include "runtime/printer/printer.h"

#include "runtime/core/random_time.h"
#include "runtime/errors/errors.h"
#include "runtime/printer/printer_internal.h"
#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_output.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"
#include "runtime/screen/text_output.h"

#include <chrono>
#include <thread>

printer_record printer;

namespace {

constexpr int32_t PAGE_WIDTH = 640;
constexpr int32_t PAGE_HEIGHT = 960;
constexpr int32_t PAGE_ROWS = 60;
constexpr int32_t PAGE_MODE = 13; // 8 bits per pixel, the 256-colour palette
constexpr int32_t PAGE_FONT = 16;
constexpr uint32_t INK = 0;
constexpr uint32_t PAPER = 15;

// Waits out an idle flush, then claims the page. Setting our flag and then looking at the
// other one (the display thread does the same in the opposite order) means the two can
// never both go ahead, even when they start at the same moment.
void claim_printer() {
    for (;;) {
        while (printer.printer_flush_active.load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(64));
        printer.printer_busy.store(1);
        if (printer.printer_flush_active.load() == 0) return;
        printer.printer_busy.store(0);
    }
}

// Selects a page again even while an error is pending, which would otherwise make the
// page statement return at once and leave the printer page as the write page.
void restore_write_page(int32_t handle) {
    uint32_t error = error_state.pending_error.exchange(0);
    set_write_page(handle);
    if (error != 0) error_state.pending_error.store(error);
}

void make_printer_page() {
    printer.printer_page = create_image(PAGE_WIDTH, PAGE_HEIGHT, PAGE_MODE, 1);
    set_write_page(printer.printer_page);
    if (error_is_pending()) return;
    clear_screen(0, PAPER, 2);
    set_font(PAGE_FONT, 0, 0);
    set_colour(INK, PAPER, 0, 3);
    set_text_viewport(1, PAGE_ROWS, 1);
}

// Makes the printer page the write page (creating it on first use). False when it cannot
// be selected (the error is then pending and nothing was changed).
bool select_printer_page() {
    if (printer.printer_page == 0)
        make_printer_page();
    else
        set_write_page(printer.printer_page);
    return !error_is_pending();
}

// Starts one piece of printer output: page claimed and selected, marked pending.
// Returns the write page to restore, or false when the page could not be selected.
bool begin_printer_output(int32_t& saved_page) {
    claim_printer();
    saved_page = get_write_page();
    if (!select_printer_page()) {
        restore_write_page(saved_page);
        printer.printer_busy.store(0);
        return false;
    }
    printer.printer_page_pending.store(1);
    printer.last_printer_output.store(timer_seconds(0.001, true));
    return true;
}

void end_printer_output(int32_t saved_page) {
    // A page sent in the middle of this output has its remaining text on the fresh page:
    // that text still has to go out.
    image_record* page = printer_page_record();
    if (page != nullptr && (page->cursor_x != 1 || page->cursor_y != page->top_row))
        printer.printer_page_pending.store(1);
    restore_write_page(saved_page);
    printer.printer_busy.store(0);
}

int32_t page_columns(const image_record& page) {
    int32_t width = screen_tables.font_width[page.font % FONT_TABLE_SIZE];
    return width > 0 ? page.width / width : 80;
}

} // namespace

image_record* printer_page_record() {
    if (printer.printer_page >= 0) return nullptr;
    uint32_t slot = uint32_t(-printer.printer_page);
    if (slot >= screen.image_table.size() || screen.image_table[slot].valid == 0) return nullptr;
    return &screen.image_table[slot];
}

void printer_print_string(rt_string* s, int32_t end_line) {
    if (error_is_pending()) return;
    int32_t saved_page = 0;
    if (!begin_printer_output(saved_page)) return;
    print_string(s, end_line);
    end_printer_output(saved_page);
}

// The comma of a printer print statement: blanks printed to the printer up to the next
// 14-column zone of the printer page; the screen is not touched.
void printer_next_zone() {
    if (error_is_pending()) return;
    int32_t saved_page = 0;
    if (!begin_printer_output(saved_page)) return;
    image_record* page = printer_page_record();
    bool held = page != nullptr && page->hold_cursor != 0;
    if (held) {
        print_newline();
        page->hold_cursor = 0;
    }
    end_printer_output(saved_page);
    if (held) return;
    // At most one line of blanks, even if a blank failed to move the cursor.
    for (int32_t step = 0; page != nullptr && step <= page_columns(*page); ++step) {
        printer_print_string(strings.space_string, 0);
        page = printer_page_record();
        if (page == nullptr || error_is_pending()) return;
        int32_t columns = page_columns(*page);
        int32_t x = page->cursor_x;
        if (x == 1) return;
        if ((x - 1) % 14 == 0 && x < columns - 12) return;
        if (x >= columns) return;
    }
}

int32_t printer_page_for_list() {
    if (printer.printer_page == 0) printer_print_string(strings.empty_string, 0);
    return printer.printer_page;
}

namespace {

// The printer's rules inside the screen's text output (see page_output.h).
bool printer_page_is_written() {
    if (printer.printer_busy.load(std::memory_order_relaxed) == 0) return false;
    image_record* page = printer_page_record();
    return page != nullptr && page == screen.write_page;
}

bool printer_glyph_drawn() {
    ++printer.printer_column;
    if (printer.printer_column <= printer.printer_width) return false;
    print_newline();
    printer.printer_column = 1;
    return true;
}

void printer_cursor_moved(uint8_t code) {
    if (code == 28 && printer.printer_column < printer.printer_width) ++printer.printer_column;
    if (code == 29 && printer.printer_column > 1) --printer.printer_column;
    if (code == 11) printer.printer_column = 1;
}

void printer_line_ended() {
    printer.printer_column = 1;
}

void printer_form_feed() {
    send_printer_page(printer.printer_page);
    printer.printer_page_pending.store(0);
    clear_screen(0, 0, 0);
    printer.printer_column = 1;
}

void printer_page_full() {
    send_printer_page(printer.printer_page);
    clear_screen(0, PAPER, 2);
    printer.printer_page_pending.store(0);
    printer.printer_column = 1;
}

bool printer_list_is_active() {
    return printer.printer_list_active != 0;
}

void set_printer_width(int32_t columns) {
    printer.printer_width = columns;
}

} // namespace

void reset_printer() {
    printer.printer_page = 0;
    printer.printer_busy = 0;
    printer.printer_page_pending = 0;
    printer.printer_flush_active = 0;
    printer.last_printer_output = 0.0;
    printer.send_requested = 0;
    printer.printer_column = 1;
    printer.printer_width = 80;
    printer.printer_list_active = 0;
    set_printer_job_title("Document");
    set_printer_job_owner("");
}

void install_printer_output() {
    screen.printer_output.rules_apply = printer_page_is_written;
    screen.printer_output.glyph_drawn = printer_glyph_drawn;
    screen.printer_output.cursor_code = printer_cursor_moved;
    screen.printer_output.line_ended = printer_line_ended;
    screen.printer_output.form_feed = printer_form_feed;
    screen.printer_output.page_full = printer_page_full;
    screen.printer_output.list_active = printer_list_is_active;
    screen.printer_output.page_for_list = printer_page_for_list;
    screen.printer_output.set_width = set_printer_width;
}
