// Printing at the write page's cursor: glyphs and cells, control codes, wrapping, the
// held cursor, line ends and scrolling of the text viewport. While a printer print
// statement writes on the printer page, the printer's column and page rules apply.
#include "runtime/errors/errors.h"
#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_fill.h"
#include "runtime/screen/page_output.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/text_cells.h"
#include "runtime/screen/text_output.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The console image stands for the terminal: bytes go to standard output as they are.
void console_print(rt_string* s, int32_t end_line) {
    if (s != nullptr && s->length > 0) std::fwrite(s->data, 1, size_t(s->length), stdout);
    if (end_line) std::fputc('\n', stdout);
    std::fflush(stdout);
}

void scroll_text_page(image_record* page) {
    const int32_t top = page->top_row;
    const int32_t bottom = std::min<int32_t>(page->bottom_row, page->height);
    const size_t row_bytes = size_t(page->width) * 2;
    if (page->pixels != nullptr && bottom > top && top >= 1)
        std::memmove(page->pixels + size_t(top - 1) * row_bytes,
                     page->pixels + size_t(top) * row_bytes, size_t(bottom - top) * row_bytes);
    fill_text_rows(page, bottom, bottom, text_cell(' ', print_attribute(page)));
}

// Whole page width, font_height pixel rows per text row; the graphics view is ignored.
void scroll_graphics_page(image_record* page) {
    const int32_t cell = text_cell_height(page);
    const int32_t top = page->top_row;
    const int32_t bottom = std::min(int32_t(page->bottom_row), text_rows(page));
    const size_t row_bytes = size_t(page->width) * page->bytes_per_pixel;
    if (page->pixels != nullptr && bottom > top && top >= 1)
        std::memmove(page->pixels + size_t(top - 1) * cell * row_bytes,
                     page->pixels + size_t(top) * cell * row_bytes,
                     size_t(bottom - top) * cell * row_bytes);
    fill_pixel_box(0, (bottom - 1) * cell, page->width - 1, bottom * cell - 1, page->back_colour);
}

void draw_character(image_record* page, uint8_t c) {
    if (!page->is_text) {
        draw_glyph(c);
        return;
    }
    // A cursor left outside the page by a change of its size writes nowhere.
    if (page->pixels == nullptr || page->cursor_x < 1 || page->cursor_x > page->width ||
        page->cursor_y < 1 || page->cursor_y > page->height)
        return;
    uint8_t* cell =
        page->pixels + (size_t(page->cursor_y - 1) * page->width + (page->cursor_x - 1)) * 2;
    cell[0] = c;
    cell[1] = print_attribute(page);
}

enum class glyph_end { moved, wrapped, held };

// Draws c and steps the cursor. may_hold: c ends the string and no line end follows, so
// a cursor that passes the last column is held there instead of wrapping.
glyph_end print_glyph(uint8_t c, bool may_hold) {
    image_record* page = screen.write_page;
    draw_character(page, c);
    // A full printer line has been ended in place of this glyph's cursor step.
    if (printer_rules_apply() && screen.printer_output.glyph_drawn()) return glyph_end::wrapped;
    // The frame builder reads the cursor meanwhile: it only ever sees a cell of the page.
    const int32_t columns = text_columns(page);
    if (page->cursor_x + 1 <= columns) {
        page->cursor_x = int16_t(page->cursor_x + 1);
        return glyph_end::moved;
    }
    if (!may_hold) {
        print_newline();
        return glyph_end::wrapped;
    }
    page->cursor_x = int16_t(columns);
    page->hold_cursor = 1;
    return glyph_end::held;
}

// A tab is blanks up to and including the next column that is a multiple of 8. It stops
// early when the line ends or the cursor is held, which only happens on a page whose
// width is not a multiple of 8.
glyph_end print_tab(bool may_hold) {
    glyph_end end = glyph_end::moved;
    for (;;) {
        const int32_t column = screen.write_page->cursor_x;
        end = print_glyph(' ', may_hold);
        if (end != glyph_end::moved || column % 8 == 0) return end;
    }
}

void form_feed() {
    if (printer_rules_apply())
        screen.printer_output.form_feed();
    else
        clear_screen(0, 0, 0);
}

// Acts on a control code; false when c is not one and must be drawn.
bool act_on_control_code(uint8_t c) {
    image_record* page = screen.write_page;
    const int32_t columns = text_columns(page);
    switch (c) {
    case 28: // cursor right
        if (page->cursor_y < page->bottom_row || page->cursor_x < columns) {
            if (page->cursor_x < columns) {
                page->cursor_x = int16_t(page->cursor_x + 1);
            } else {
                page->cursor_x = 1;
                page->cursor_y = int16_t(page->cursor_y + 1);
            }
        }
        if (printer_rules_apply()) screen.printer_output.cursor_code(c);
        return true;
    case 29: // cursor left
        if (!(page->cursor_x == 1 &&
              (page->cursor_y == page->top_row || page->cursor_y > page->bottom_row)) &&
            !(page->cursor_x == 1 && page->cursor_y <= 1)) {
            if (page->cursor_x > 1) {
                page->cursor_x = int16_t(page->cursor_x - 1);
            } else {
                page->cursor_y = int16_t(page->cursor_y - 1);
                page->cursor_x = int16_t(columns);
            }
        }
        if (printer_rules_apply()) screen.printer_output.cursor_code(c);
        return true;
    case 30: // cursor up
        if (page->top_row < page->cursor_y && page->cursor_y <= page->bottom_row) page->cursor_y--;
        return true;
    case 31: // cursor down
        if (page->top_row <= page->cursor_y && page->cursor_y < page->bottom_row) page->cursor_y++;
        return true;
    case 12:
        form_feed();
        return true;
    case 11: // home
        page->cursor_x = 1;
        page->cursor_y = page->top_row;
        if (printer_rules_apply()) screen.printer_output.cursor_code(c);
        return true;
    case 7: // bell: a pause, nothing drawn
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return true;
    case 10:
    case 13:
        print_newline();
        return true;
    default:
        return false;
    }
}

} // namespace

void print_string(rt_string* s, int32_t end_line) {
    if (error_is_pending() || screen.write_page == nullptr) return;
    if (screen.write_page->is_console) {
        console_print(s, end_line);
        return;
    }
    const int32_t length = s != nullptr ? s->length : 0;
    if (screen.write_page->hold_cursor) {
        // The held cursor owes a line end to the next non-empty print.
        if (length > 0) {
            screen.write_page->hold_cursor = 0;
            print_newline();
        } else if (end_line) {
            screen.write_page->hold_cursor = 0;
        }
    }
    bool ended_by_wrap = false;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = s->data[i];
        const bool may_hold = i == length - 1 && !end_line;
        glyph_end end = glyph_end::moved;
        if (!screen.control_codes_drawn && c == 9)
            end = print_tab(may_hold);
        else if (screen.control_codes_drawn || !act_on_control_code(c))
            end = print_glyph(c, may_hold);
        ended_by_wrap = end == glyph_end::wrapped;
    }
    // A string that exactly fills the line and ends it gives one line end, not two.
    if (end_line && !ended_by_wrap) print_newline();
}

void print_newline() {
    if (error_is_pending() || screen.write_page == nullptr) return;
    image_record* page = screen.write_page;
    if (page->is_console) {
        console_print(nullptr, 1);
        return;
    }
    const bool printer = printer_rules_apply();
    if (printer) screen.printer_output.line_ended();
    page->cursor_x = 1;
    if (page->cursor_y + 1 <= page->bottom_row) {
        page->cursor_y = int16_t(page->cursor_y + 1);
        return;
    }
    if (printer) {
        // A full printer page goes to the printer and starts afresh instead of scrolling.
        screen.printer_output.page_full();
        return;
    }
    if (page->is_text)
        scroll_text_page(page);
    else
        scroll_graphics_page(page);
    page->cursor_y = page->bottom_row;
}
