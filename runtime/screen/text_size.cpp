// The text-size statement: on a graphics page it chooses the font (the number of text
// rows); a size the page cannot show switches to a text screen.
#include "runtime/errors/errors.h"
#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_coords.h"
#include "runtime/screen/page_output.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"

#include <cstdlib>

namespace {

// The two values of kind that set_text_size acts on; others raise an illegal function call.
constexpr int32_t KIND_SCREEN = 0;
constexpr int32_t KIND_PRINTER = 2;
// Text screens larger than this cannot be described by a page of cells.
constexpr int32_t MAX_TEXT_CELLS_ACROSS = 255;

// A number counts only when its flag is set; set_text_size has then checked that it is at least 1.
struct size_request {
    bool columns_given = false;
    bool rows_given = false;
    int32_t columns = 0;
    int32_t rows = 0;
};

// Works only for a pointer into the current image_table, as it subtracts the table's start.
uint32_t slot_of(const image_record* image) {
    return static_cast<uint32_t>(image - screen.image_table.data());
}

// The rows choose the font and 40 columns or fewer add 1: 80x43 gives 14, 40x50 gives 9, 40x25
// gives 17.
int32_t text_font_for(int32_t columns, int32_t rows) {
    int32_t font = rows >= 50 ? 8 : rows >= 43 ? 14 : 16;
    return columns <= 40 ? font + 1 : font;
}

// Pages other than page 0 go; selectors that named one return to page 0.
void discard_other_pages() {
    if (screen.page_table.empty() || screen.page_table[0] == 0) return;
    uint32_t first = screen.page_table[0];
    for (size_t page = 1; page < screen.page_table.size(); ++page) {
        uint32_t slot = screen.page_table[page];
        if (slot == 0) continue;
        // Selectors move to page 0 and the pointers are refreshed before the image is discarded,
        // so no selector is left naming a discarded slot.
        if (screen.write_page_slot == slot) screen.write_page_slot = first;
        if (screen.read_page_slot == slot) screen.read_page_slot = first;
        if (screen.display_page_slot == slot) screen.display_page_slot = first;
        refresh_page_selectors();
        discard_image(slot);
    }
    screen.page_table.assign(1, first);
    screen.last_active_page = 0;
}

// Clears and resets the write page to the mode's defaults with a new font, keeping its
// colours (and, with keep_window, the window corners in force as a mapping not in use).
void reset_write_page_with_font(uint32_t font, bool keep_window) {
    bool on_screen = (screen.write_page->flags & IMAGE_SCREEN_PAGE) != 0;
    if (on_screen) {
        pause_frame_builder();
        discard_other_pages();
    }
    // Read only now, because discard_other_pages may have redirected write_page to page 0.
    image_record* page = screen.write_page;
    uint32_t fore = page->fore_colour, back = page->back_colour;
    float x1 = page->window_x1, y1 = page->window_y1;
    float x2 = page->window_x2, y2 = page->window_y2;
    reset_image(slot_of(page));
    // Corners that coincide on an axis span nothing and are not carried over.
    if (keep_window && x1 != x2 && y1 != y2) set_window_coords(x1, y1, x2, y2, 3);
    page->coord_mode = 0;
    page->fore_colour = fore;
    page->back_colour = back;
    apply_font(font, page);
    if (on_screen) {
        frame_handshake.previous_frame_valid = 0;
        resume_frame_builder();
    }
}

// A size the page cannot show asks for a text screen of 40/80 columns, 25/43/50 rows.
void switch_to_text_screen(const size_request& request) {
    // Both checks come before text_size_pending is written, so a refused size leaves no request
    // behind for a later mode 0 call. Rows 43 alone becomes {-1, 43, -1}, and choose_text_layout
    // supplies columns and font.
    bool columns_ok = request.columns == 40 || request.columns == 80;
    bool rows_ok = request.rows == 25 || request.rows == 43 || request.rows == 50;
    if ((request.columns_given && !columns_ok) || (request.rows_given && !rows_ok)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    screen.text_size_pending = {};
    if (request.columns_given) screen.text_size_pending.columns = request.columns;
    if (request.rows_given) screen.text_size_pending.rows = request.rows;
    if (request.columns_given && request.rows_given)
        screen.text_size_pending.font = text_font_for(request.columns, request.rows);
    // Mask 1 passes the mode alone; the pending fields force the rebuild even when page 0 is
    // already a text page.
    set_screen_mode(0, 0, 0, 0, 0, 1);
}

// A dimension not given keeps the page's present one: rows 50 on an 80x25 page gives 80x50 in font
// 8. All three pending fields are then set, so the old screen's size plays no part in
// choose_text_layout.
void text_page_size(const size_request& request) {
    const image_record* page = screen.write_page;
    int32_t columns = request.columns_given ? request.columns : page->width;
    int32_t rows = request.rows_given ? request.rows : page->height;
    if (columns > MAX_TEXT_CELLS_ACROSS || rows > MAX_TEXT_CELLS_ACROSS) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    int32_t font = text_font_for(columns, rows);
    // An unchanged size returns here, as a rebuild would lose the text on the pages.
    if (uint32_t(font) == page->font && columns == page->width && rows == page->height) return;
    screen.text_size_pending = {columns, rows, font};
    set_screen_mode(0, 0, 0, 0, 0, 1);
}

// 640-pixel pages of modes 9-12: the font whose rows fill the page height.
int32_t graphics_font_for(const size_request& request) {
    // A result of 0 means no font fits and sends the caller to a text screen. Columns must match
    // the pixel width, 80 * 8 = 640, and given alone they keep the current font. Rows must fill
    // the height exactly: on 480 lines, 30 * 16 gives font 16 and 60 * 8 gives font 8.
    const image_record* page = screen.write_page;
    if (!request.rows_given) return request.columns * 8 == page->width ? int32_t(page->font) : 0;
    if (request.columns_given && request.columns * 8 != page->width) return 0;
    int32_t rows = request.rows;
    if (page->mode == 9 || page->mode == 10) {
        if (rows * 8 == page->height) return 8;
        if (rows * 14 == page->height) return 14;
        // 43 rows of 8 lines cover 344 of the 350 lines, so the exact tests above miss this size.
        if (rows == 43 && page->height == 350) return 8;
    } else {
        if (rows * 8 == page->height) return 8;
        if (rows * 16 == page->height) return 16;
    }
    return 0;
}

// If the font is already in use the page keeps its contents; a different one resets the page.
void ega_vga_page_size(const size_request& request) {
    int32_t font = graphics_font_for(request);
    if (font == 0) {
        switch_to_text_screen(request);
        return;
    }
    if (uint32_t(font) == screen.write_page->font) return;
    reset_write_page_with_font(uint32_t(font), true);
}

// Only one text grid fits such a page, that of 8x8 cells: 40x25 on 320x200. Another size goes to a
// text screen, and a matching one resets the page only if its font is not 8 yet.
void eight_pixel_page_size(const size_request& request) {
    const image_record* page = screen.write_page;
    bool columns_match = !request.columns_given || request.columns * 8 == page->width;
    bool rows_match = !request.rows_given || request.rows * 8 == page->height;
    if (!columns_match || !rows_match) {
        switch_to_text_screen(request);
        return;
    }
    if (page->font != 8) reset_write_page_with_font(8, false);
}

// 32-bit and 256-colour images take the size of the text asked for.
void resize_page(const size_request& request) {
    image_record* page = screen.write_page;
    uint32_t font = page->font;
    // A font number beyond the built-in table counts as 0x0 and is refused below, since no pixel
    // size can be worked out from it.
    int32_t glyph_width = font < FONT_TABLE_SIZE ? screen_tables.font_width[font] : 0;
    int32_t glyph_height = font < FONT_TABLE_SIZE ? screen_tables.font_height[font] : 0;
    if (glyph_width == 0 || glyph_height == 0) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    // With an 8x16 font, 100 columns and 40 rows ask for 800x640 pixels. The 64-bit products keep
    // a huge request from overflowing before the limit check; 65535 is the most the 16-bit width
    // and height can hold.
    int64_t width = request.columns_given ? int64_t{request.columns} * glyph_width : page->width;
    int64_t height = request.rows_given ? int64_t{request.rows} * glyph_height : page->height;
    // Storage the image does not own cannot be resized here.
    if (width > 65535 || height > 65535 || !(page->flags & IMAGE_OWNS_PIXELS)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (width == page->width && height == page->height) return;
    bool on_screen = (page->flags & IMAGE_SCREEN_PAGE) != 0;
    size_t bytes = size_t(width) * size_t(height) * page->bytes_per_pixel;
    // Allocated before anything is discarded, so running out of memory leaves the pages as they
    // were. calloc also zeroes the new pixels.
    auto* storage = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (storage == nullptr) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (on_screen) {
        pause_frame_builder();
        discard_other_pages();
    }
    page = screen.write_page;
    uint32_t fore = page->fore_colour, back = page->back_colour;
    // For a screen page the builder is paused by now, so it does not read the buffer being freed.
    // Storage, width and height are all replaced before reset_image runs on the page.
    std::free(page->pixels);
    page->pixels = storage;
    page->width = uint16_t(width);
    page->height = uint16_t(height);
    reset_image(slot_of(page));
    page->fore_colour = fore;
    page->back_colour = back;
    apply_font(font, page);
    if (on_screen) {
        frame_handshake.previous_frame_valid = 0;
        resume_frame_builder();
    }
}

// mask must be exactly 1, so a printer width comes without a row count. If no set_width hook is
// registered, a valid width is accepted without effect.
void set_printer_width(int32_t columns, uint32_t mask) {
    if (mask != 1 || columns < 1 || columns > 255) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (screen.printer_output.set_width != nullptr) screen.printer_output.set_width(columns);
}

} // namespace

// Hands the request to the printer or to the handler for the write page's mode. That page may be
// an image off the screen, and its mode, not that of page 0, makes the choice.
void set_text_size(int32_t kind, int32_t columns, int32_t rows, int32_t console_columns,
                   int32_t console_rows, uint32_t mask) {
    (void)console_columns;
    (void)console_rows;
    if (error_is_pending()) return;
    if (kind == KIND_PRINTER) {
        set_printer_width(columns, mask);
        return;
    }
    if (kind != KIND_SCREEN) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    // Cleared ahead of the argument checks, so even a refused size ends the untouched start-up
    // state.
    screen.screen_untouched = 0;
    // Mask 1 marks columns and 2 marks rows; at least one of them is required.
    size_request request{(mask & 1) != 0, (mask & 2) != 0, columns, rows};
    if ((!request.columns_given && !request.rows_given) || (request.columns_given && columns < 1) ||
        (request.rows_given && rows < 1)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    // A console window has its own buffer size; no console exists here.
    if (screen.write_page == nullptr || screen.write_page->is_console) return;
    switch (screen.write_page->mode) {
    case 0:
        text_page_size(request);
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        ega_vga_page_size(request);
        break;
    case 1:
    case 2:
    case 7:
    case 8:
    case 13:
        eight_pixel_page_size(request);
        break;
    case 32:
    case 256:
        resize_page(request);
        break;
    // Pages in other modes stay as they are, and no error is raised.
    default:
        break;
    }
}
