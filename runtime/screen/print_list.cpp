// The spacing of a print list: the wrap check before an item, the comma's 14-column
// zones and the tab function's blanks.
#include "runtime/errors/errors.h"
#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_output.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/text_output.h"

namespace {

constexpr int32_t ZONE_WIDTH = 14;

} // namespace

void print_wrap_check(rt_string* s) {
    if (error_is_pending() || screen.write_page == nullptr) return;
    image_record* page = screen.write_page;
    if (page->is_console || page->hold_cursor || page->cursor_x == 1) return;
    const int32_t length = s != nullptr ? s->length : 0;
    // Items longer than a line are not split here; they wrap while printing.
    bool fits = true;
    if (page->is_text)
        fits = page->cursor_x + length - 1 <= text_columns(page);
    else
        fits = int64_t(page->cursor_x - 1) * text_cell_width(page) +
                   int64_t(length) * text_cell_width(page) <=
               page->width;
    if (!fits) print_newline();
}

void print_next_zone() {
    if (error_is_pending() || screen.write_page == nullptr) return;
    if (screen.write_page->hold_cursor) {
        // The held line ends here; column 1 starts a zone.
        print_newline();
        screen.write_page->hold_cursor = 0;
        return;
    }
    const int32_t columns = text_columns(screen.write_page);
    do {
        print_string(strings.space_string, 0);
        if (error_is_pending()) return;
        const int32_t x = screen.write_page->cursor_x;
        if (x == 1) return;
        if ((x - 1) % ZONE_WIDTH == 0 && x < columns - 12) return;
    } while (screen.write_page->cursor_x < columns);
}

namespace {

rt_string* blanks_to_column(int32_t n) {
    const image_record* page = screen.write_page;
    // A page narrower than one cell has no whole column: every tab goes to column 1.
    const int32_t columns = text_columns(page);
    if (n > columns) n = columns > 0 ? n % columns : 1;
    if (n < 1) n = 1;
    int32_t length = n - page->cursor_x;
    bool carriage_return = false;
    if (n < page->cursor_x) {
        // Column n is passed: a new line, then n - 1 blanks. A held cursor already owes
        // that line end to the next print, so it gets the blanks alone.
        length = n - 1;
        carriage_return = page->hold_cursor == 0;
    }
    rt_string* result = str_new(length + (carriage_return ? 1 : 0), true);
    if (result == nullptr) return strings.empty_string;
    int32_t i = 0;
    if (carriage_return) result->data[i++] = 13;
    for (; i < result->length; ++i)
        result->data[i] = ' ';
    return result;
}

} // namespace

rt_string* tab_string(int32_t n) {
    if (error_is_pending()) return strings.empty_string;
    if (n < -32768 || n > 32767) {
        raise_error(ERROR_OVERFLOW);
        return strings.empty_string;
    }
    if (screen.write_page == nullptr) return strings.empty_string;
    if (screen.printer_output.list_active == nullptr || !screen.printer_output.list_active())
        return blanks_to_column(n);
    // The printer's print list counts from the printer page's cursor.
    const int32_t printer = screen.printer_output.page_for_list();
    if (error_is_pending()) return strings.empty_string;
    const int32_t noted = get_write_page();
    set_write_page(printer);
    rt_string* result = error_is_pending() ? strings.empty_string : blanks_to_column(n);
    set_write_page(noted);
    return result;
}
