// The colour statement: foreground and background per screen mode, in some modes by
// re-pointing palette entries.
#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"

namespace {

// Largest accepted foreground and background per mode; values are taken as unsigned.
struct colour_limits {
    uint32_t fore = 0;
    uint32_t back = 0;
};

colour_limits limits_for(uint32_t mode) {
    switch (mode) {
    case 0:
        return {31, 15};
    case 1:
        return {15, 0xFFFFFFFFu};
    case 2:
        return {1, 15};
    case 7:
    case 8:
    case 12:
        return {15, 15};
    case 9:
        return {15, 63};
    case 10:
        return {3, 8};
    case 11:
        return {1, 1};
    case 13:
    case 256:
        return {255, 255};
    default:
        return {0xFFFFFFFFu, 0xFFFFFFFFu};
    }
}

void set_entry(image_record* page, int index, uint32_t colour) {
    if (page->palette != nullptr) page->palette[index] = colour;
}

} // namespace

void set_colour(uint32_t fore, uint32_t back, uint32_t border, uint32_t mask) {
    (void)border;
    if (error_is_pending()) return;
    image_record* page = screen.write_page;
    if (page == nullptr || page->is_console) return;
    bool fore_given = mask & 1, back_given = mask & 2, border_given = mask & 4;
    colour_limits limits = limits_for(page->mode);
    // The border exists on the text screen only, where it is not shown.
    if ((border_given && page->mode != 0) || (fore_given && fore > limits.fore) ||
        (back_given && back > limits.back)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    switch (page->mode) {
    case 0:
        if (fore_given) page->fore_colour = fore;
        if (back_given) page->back_colour = back & 7;
        break;
    case 1:
        // The foreground argument is the background colour; the background one the set.
        if (fore_given) set_entry(page, 0, screen_tables.vga_palette[fore]);
        if (back_given) {
            bool odd = (back & 1) != 0;
            set_entry(page, 1, screen_tables.vga_palette[odd ? 3 : 2]);
            set_entry(page, 2, screen_tables.vga_palette[odd ? 5 : 4]);
            set_entry(page, 3, screen_tables.vga_palette[odd ? 7 : 6]);
        }
        break;
    case 2:
    case 7:
    case 8:
        if (fore_given) page->fore_colour = fore;
        if (back_given) set_entry(page, 0, screen_tables.vga_palette[back]);
        break;
    case 9:
        if (fore_given) page->fore_colour = fore;
        if (back_given) set_entry(page, 0, screen_tables.ega_palette[back]);
        break;
    case 10:
        if (fore_given) page->fore_colour = fore;
        if (back_given) set_entry(page, 4, back);
        break;
    default:
        if (fore_given) page->fore_colour = fore;
        if (back_given) page->back_colour = back;
        break;
    }
}
