// Clearing the page, the graphics view or the text viewport.
#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_fill.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/text_cells.h"
#include "runtime/screen/text_output.h"

namespace {

constexpr int32_t CLEAR_VIEW = -1; // no method given
constexpr int32_t CLEAR_ALL = 0;
constexpr int32_t CLEAR_GRAPHICS = 1;
constexpr int32_t CLEAR_TEXT_VIEWPORT = 2;

// One axis of the cursor under a window. A view one pixel wide (or high) gives that axis a
// scale of 0: every window point then lies on the view's one pixel, and the window's
// middle stands for them all instead of a division by zero.
float window_cursor(float offset, float view_extent, float scale, float window_1, float window_2) {
    if (scale == 0) return (window_1 + window_2) / 2;
    return offset + view_extent / scale / 2;
}

// The graphics cursor goes to the middle of the view (in window units under a window).
void reset_graphics_cursor(image_record* page) {
    const float view_width = float(page->view_x2 - page->view_x1 + 1);
    const float view_height = float(page->view_y2 - page->view_y1 + 1);
    if (page->coord_mode == 2) {
        page->gfx_x = window_cursor(page->offset_x, view_width, page->scale_x, page->window_x1,
                                    page->window_x2);
        page->gfx_y = window_cursor(page->offset_y, view_height, page->scale_y, page->window_y1,
                                    page->window_y2);
    } else {
        page->gfx_x = view_width / 2;
        page->gfx_y = view_height / 2;
    }
}

void clear_text_page(image_record* page, int32_t method, uint32_t colour) {
    const uint8_t attribute =
        uint8_t(((colour & 7) * 16) + ((page->fore_colour & 16) * 8) + (page->fore_colour & 15));
    const uint16_t blank = text_cell(' ', attribute);
    const int32_t rows = text_rows(page);
    switch (method) {
    case CLEAR_VIEW:
        fill_text_rows(page, page->top_row, page->bottom_row, blank);
        fill_text_rows(page, rows, rows, blank);
        break;
    case CLEAR_ALL:
        fill_text_rows(page, 1, rows, blank);
        break;
    case CLEAR_TEXT_VIEWPORT:
        fill_text_rows(page, page->top_row, page->bottom_row, blank);
        break;
    default: // the graphics method leaves a text page alone
        break;
    }
}

void clear_graphics_page(image_record* page, int32_t method, uint32_t colour) {
    const int32_t last_x = page->width - 1;
    switch (method) {
    case CLEAR_VIEW:
    case CLEAR_GRAPHICS:
        if (page->coord_mode != 0)
            fill_pixel_box(page->view_x1, page->view_y1, page->view_x2, page->view_y2, colour);
        else
            fill_pixel_box(0, 0, last_x, page->height - 1, colour);
        reset_graphics_cursor(page);
        break;
    case CLEAR_ALL:
        fill_pixel_box(0, 0, last_x, page->height - 1, colour);
        reset_graphics_cursor(page);
        break;
    case CLEAR_TEXT_VIEWPORT: {
        const int32_t cell = text_cell_height(page);
        fill_pixel_box(0, (page->top_row - 1) * cell, last_x, page->bottom_row * cell - 1, colour);
        break;
    }
    default:
        break;
    }
}

} // namespace

void clear_screen(int32_t method, uint32_t colour, uint32_t mask) {
    if (error_is_pending() || screen.write_page == nullptr) return;
    image_record* page = screen.write_page;
    if (page->is_console) return;
    const bool colour_given = mask & 2;
    const bool method_given = mask & 1;
    if (colour_given && page->bits_per_pixel < 32 && colour > page->colour_mask) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (method_given && (method < 0 || method > 2)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (!colour_given) colour = page->back_colour;
    if (!method_given) method = CLEAR_VIEW;
    // The held cursor survives: the next print still starts with its line end.
    page->cursor_y = page->top_row;
    page->cursor_x = 1;
    page->turn_angle = 0;
    page->draw_scale = 1.0;
    if (page->is_text)
        clear_text_page(page, method, colour);
    else
        clear_graphics_page(page, method, colour);
}
