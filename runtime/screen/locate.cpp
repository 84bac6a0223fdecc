// Cursor positioning and the text viewport.
#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/text_output.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t GROWN_ROWS = 50;
constexpr int32_t GROWN_COLUMNS = 80;
// 80 columns by 25 rows at two bytes a cell, 4000 bytes; it caps what is carried over when the
// screen grows.
constexpr size_t START_SCREEN_BYTES = 80 * 25 * 2;

bool in_range(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// The untouched start-up screen grows to 80x50 when the program moves below its rows,
// keeping what is on it and its colours.
void grow_start_screen() {
    // The old contents, colours and column are saved first, because set_text_size may replace the
    // page; the write page is read again afterwards.
    image_record* old_page = screen.write_page;
    const size_t kept =
        std::min(START_SCREEN_BYTES, size_t(old_page->width) * old_page->height * 2);
    std::vector<uint8_t> contents(old_page->pixels, old_page->pixels + kept);
    const uint32_t fore = old_page->fore_colour;
    const uint32_t back = old_page->back_colour;
    const int16_t column = old_page->cursor_x;
    set_text_size(0, GROWN_COLUMNS, GROWN_ROWS, 0, 0, 3);
    // Cleared even if the resize failed, so growth is not tried a second time.
    screen.screen_untouched = 0;
    if (error_is_pending() || screen.write_page == nullptr || screen.write_page->pixels == nullptr)
        return;
    image_record* page = screen.write_page;
    // Both sizes have 80 columns, so the 4000 saved bytes land in the first 25 rows of the new
    // page without any shifting.
    std::memcpy(page->pixels, contents.data(),
                std::min(kept, size_t(page->width) * page->height * 2));
    page->fore_colour = fore;
    page->back_colour = back;
    // Just the column is restored here: growth is triggered by a given row, which locate_cursor
    // stores after this returns.
    page->cursor_x = std::min<int16_t>(column, int16_t(page->width));
}

// Cursor shape and visibility live on every screen page, so that a page flip keeps them.
void store_cursor_shape(image_record* page, int32_t visible, int32_t start, int32_t stop,
                        uint32_t mask) {
    // Mask bits 4, 8 and 16 say which of the three values were given; the others keep what the
    // page has.
    if (mask & 4) page->cursor_visible = uint8_t(visible);
    if (mask & 8) page->cursor_start = uint8_t(start);
    if (mask & 16) page->cursor_stop = uint8_t(stop);
}

} // namespace

// Mask bits 1 and 2 mark a given row and column, and 4, 8 and 16 the cursor shape. All arguments
// are checked before anything changes, so a rejected call leaves the page as it was. Console pages
// are ignored.
void locate_cursor(int32_t row, int32_t column, int32_t visible, int32_t start, int32_t stop,
                   uint32_t mask) {
    if (error_is_pending() || screen.write_page == nullptr) return;
    image_record* page = screen.write_page;
    if (page->is_console) return;
    const int32_t rows = text_rows(page);
    const int32_t columns = text_columns(page);
    bool grow = false;
    bool valid = true;
    if (mask & 1) {
        // A row must lie inside the viewport, except that the last row is also accepted. With a
        // viewport of 1 to 24 on 25 rows, row 25 passes, while row 26 is valid just when the
        // start-up screen may grow.
        if (row < page->top_row)
            valid = false;
        else if (row > page->bottom_row && row != rows) {
            grow = screen.screen_untouched && page->is_text && (page->flags & IMAGE_SCREEN_PAGE) &&
                   row <= GROWN_ROWS;
            valid = grow;
        }
    }
    // When the screen is about to grow, the column is checked against the future width, not the
    // present one.
    if ((mask & 2) && !in_range(column, 1, grow ? GROWN_COLUMNS : columns)) valid = false;
    if ((mask & 4) && !in_range(visible, 0, 1)) valid = false;
    if ((mask & 8) && !in_range(start, 0, 31)) valid = false;
    if ((mask & 16) && !in_range(stop, 0, 31)) valid = false;
    if (!valid) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (grow) {
        grow_start_screen();
        if (error_is_pending()) return;
        // The old pointer may be stale after the resize.
        page = screen.write_page;
    }
    if (mask & 1) {
        page->cursor_y = int16_t(row);
        page->hold_cursor = 0;
    }
    if (mask & 2) {
        page->cursor_x = int16_t(column);
        page->hold_cursor = 0;
    }
    // Giving a row or column ends a held cursor; a call with neither turns a nonzero hold into 2.
    if (!(mask & 3) && page->hold_cursor) page->hold_cursor = 2;
    // 28 is 4 + 8 + 16, so a call that gave no shape value ends here.
    if (!(mask & 28)) return;
    store_cursor_shape(page, visible, start, stop, mask);
    // An image that is not a screen page keeps the shape to itself. For a screen page it is copied
    // to each valid page, skipping table entries of 0, which have no image.
    if (!(page->flags & IMAGE_SCREEN_PAGE)) return;
    for (uint32_t slot : screen.page_table)
        if (slot != 0 && slot < screen.image_table.size() && screen.image_table[slot].valid)
            store_cursor_shape(&screen.image_table[slot], visible, start, stop, mask);
}

// Without given limits the viewport covers all rows, including the last one that apply_font leaves
// out. Top and bottom may be equal, giving a viewport of one row.
void set_text_viewport(int32_t top, int32_t bottom, int32_t given) {
    if (error_is_pending() || screen.write_page == nullptr) return;
    image_record* page = screen.write_page;
    const int32_t rows = text_rows(page);
    if (given) {
        if (top < 1 || bottom < top || bottom > rows) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return;
        }
    } else {
        top = 1;
        bottom = rows;
    }
    page->top_row = int16_t(top);
    page->bottom_row = int16_t(bottom);
    // The cursor moves to the start of the new viewport so that it cannot stay outside it.
    page->cursor_y = int16_t(top);
    page->cursor_x = 1;
    page->hold_cursor = 0;
}

// Returns 0 if an error is pending or there is no write page; positions themselves count from 1.
int32_t cursor_row() {
    if (error_is_pending() || screen.write_page == nullptr) return 0;
    return screen.write_page->cursor_y;
}

int32_t cursor_column() {
    if (error_is_pending() || screen.write_page == nullptr) return 0;
    return screen.write_page->cursor_x;
}
