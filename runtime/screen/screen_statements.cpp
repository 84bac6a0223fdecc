// The screen-mode statement: replaces the screen pages by those of a numbered mode, or
// selects the active (write/read) and visual (display) page.
#include "runtime/screen/screen_statements.h"

#include "runtime/core/legacy_memory.h"
#include "runtime/errors/errors.h"
#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/mode_table.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"

#include <cstring>

namespace {

// Offsets from memory.legacy_memory, where build_text_pages and build_screen place the pages that
// use that memory as their storage.
constexpr uint32_t TEXT_AREA = 0xB8000;
constexpr uint32_t TEXT_AREA_SIZE = 65536;
constexpr uint32_t MODE_13_AREA = 0xA0000;
constexpr int32_t TEXT_PAGE_COUNT = 8;

struct text_size {
    int32_t columns = 0;
    int32_t rows = 0;
};

// The pointer leads into image_table, so it holds only until that table moves; null when page 0
// has not been created.
image_record* page_zero() {
    if (screen.page_table.empty() || screen.page_table[0] == 0) return nullptr;
    return &screen.image_table[screen.page_table[0]];
}

// A text page already stores its size in cells; a graphics page is divided by its font's cell
// size, so 640x350 with an 8x14 font gives 80x25. A null page, or a font without built-in metrics,
// gives 0x0, which matches none of the sizes carried over to a new screen.
text_size text_size_of(const image_record* page) {
    if (page == nullptr) return {};
    if (page->is_text) return {page->width, page->height};
    uint32_t font = page->font;
    if (font >= FONT_TABLE_SIZE || screen_tables.font_width[font] == 0 ||
        screen_tables.font_height[font] == 0)
        return {};
    return {page->width / screen_tables.font_width[font],
            page->height / screen_tables.font_height[font]};
}

// Negative values do not come here: set_screen_mode takes them as image handles first.
bool selectable_mode(int32_t mode) {
    return (mode >= 0 && mode <= 2) || (mode >= 7 && mode <= 13);
}

// Columns, rows and font of a new text screen from the request and the old screen.
struct text_layout {
    int32_t columns = 80;
    int32_t rows = 25;
    int32_t font = 16;
};

// Thresholds rather than exact matches: 43 to 49 rows take font 14, 50 or more take font 8, fewer
// than 43 take font 16.
int32_t text_font_for_rows(int32_t rows) {
    return rows >= 50 ? 8 : rows >= 43 ? 14 : 16;
}

// Branches on which of columns, rows and font were asked for; the rest comes from the old screen
// if it had a known size, otherwise from 80x25 in font 16. Rows 50 alone after a 40-column screen
// gives {40, 50, 9}: font 8 for the rows, plus 1 for 40 columns.
text_layout choose_text_layout(text_size old) {
    text_layout layout;
    text_size_request& pending = screen.text_size_pending;
    bool columns_set = pending.columns != -1, rows_set = pending.rows != -1;
    if (columns_set && rows_set && pending.font != -1) {
        layout = {pending.columns, pending.rows, pending.font};
    } else if (columns_set && rows_set) {
        layout = {pending.columns, pending.rows, text_font_for_rows(pending.rows)};
        if (layout.columns <= 40) layout.font += 1;
    } else if (rows_set) {
        layout.rows = pending.rows;
        layout.font = pending.rows == 43 ? 14 : pending.rows == 50 ? 8 : 16;
        if (old.columns == 40) {
            layout.columns = 40;
            layout.font += 1;
        }
    } else if (columns_set) {
        layout.columns = pending.columns;
        if (old.rows == 43) layout = {layout.columns, 43, 14};
        if (old.rows == 50) layout = {layout.columns, 50, 8};
        if (layout.columns == 40) layout.font += 1;
    } else if (old.rows == 50 || old.rows == 43) {
        layout.rows = old.rows;
        layout.columns = old.columns == 40 ? 40 : 80;
        layout.font = old.columns == 40 ? 9 : 8;
        if (old.columns != 40 && old.columns != 80) layout = {};
    } else if (old.columns == 40 && old.rows == 25) {
        layout = {40, 25, 17};
    }
    // The request serves one rebuild. Left standing, it would make set_screen_mode rebuild the
    // screen on each later mode 0 call.
    pending = {};
    // These two sizes fix the font, even over one asked for explicitly.
    if (layout.columns == 40 && layout.rows == 25) layout.font = 17;
    if (layout.columns == 80 && layout.rows == 25) layout.font = 16;
    return layout;
}

// Eight text pages: as many as fit lie in the text area of legacy memory.
bool build_text_pages(text_layout layout) {
    uint32_t page_size = uint32_t(layout.columns) * uint32_t(layout.rows) * 2;
    // The two common sizes are rounded up to a power of two: 40x25 needs 2000 bytes and gets 2048,
    // 80x25 needs 4000 and gets 4096.
    if (layout.columns == 40 && layout.rows == 25) page_size = 2048;
    if (layout.columns == 80 && layout.rows == 25) page_size = 4096;
    // An 80x50 page takes 8000 bytes, so 65536 / 8000 = 8 pages fit. At 132x50 a page takes 13200
    // bytes, only 4 fit, and the remaining four get storage from new_image. A page larger than the
    // area gives 0.
    uint32_t in_memory = TEXT_AREA_SIZE / page_size;
    if (in_memory > TEXT_PAGE_COUNT) in_memory = TEXT_PAGE_COUNT;
    screen.page_table.assign(TEXT_PAGE_COUNT, 0);
    for (int32_t i = 0; i < TEXT_PAGE_COUNT; ++i) {
        uint32_t slot = uint32_t(i) < in_memory
                            ? wrap_image(memory.legacy_memory + TEXT_AREA + uint32_t(i) * page_size,
                                         layout.columns, layout.rows, 0)
                            : new_image(layout.columns, layout.rows, 0);
        // The table is cut to the pages already made, so the next free_screen_pages still finds
        // them; it keeps at least the entry for page 0.
        if (slot == 0) {
            screen.page_table.resize(i > 0 ? size_t(i) : 1);
            return false;
        }
        // Looked up only after the image is made, because the table can move when it grows.
        image_record* page = &screen.image_table[slot];
        apply_font(uint32_t(layout.font), page);
        page->flags |= IMAGE_SCREEN_PAGE;
        screen.page_table[i] = slot;
    }
    // Covers the whole area, gaps between pages included, so that the pages lying there start as
    // spaces in attribute 7.
    for (uint32_t offset = 0; offset < TEXT_AREA_SIZE; offset += 2) {
        memory.legacy_memory[TEXT_AREA + offset] = ' ';
        memory.legacy_memory[TEXT_AREA + offset + 1] = 7;
    }
    return true;
}

// Frees every screen page; an adopted page 0 only stops being a page.
void free_screen_pages() {
    for (size_t page = screen.page_table.size(); page-- > 0;) {
        uint32_t slot = screen.page_table[page];
        if (slot == 0) continue;
        if (page == 0 && screen.page_zero_adopted)
            screen.image_table[slot].flags &= ~IMAGE_SCREEN_PAGE;
        else
            discard_image(slot);
    }
    // One empty entry must remain, since build_screen writes page_table[0] directly for the modes
    // that make a single page.
    screen.page_table.assign(1, 0);
    screen.page_zero_adopted = 0;
}

// Makes page 0 for the mode and points all three selectors at it. It expects free_screen_pages to
// have run and the frame builder to be paused; old is the size of the previous page 0, from which
// a row count may be carried over.
bool build_screen(int32_t mode, text_size old) {
    uint32_t slot = 0;
    if (mode < 0) {
        slot = uint32_t(-int64_t{mode});
        // Has to be set after free_screen_pages, which reads this flag for the outgoing page 0 and
        // then clears it.
        screen.page_zero_adopted = 1;
    } else if (mode == 0) {
        if (!build_text_pages(choose_text_layout(old))) return false;
        slot = screen.page_table[0];
    } else if (mode == 13) {
        std::memset(memory.legacy_memory + MODE_13_AREA, 0, 320 * 200);
        slot = wrap_image(memory.legacy_memory + MODE_13_AREA, 320, 200, 13);
    } else {
        // Used without a null test: this relies on selectable_mode admitting only modes that have
        // an entry in the defaults table.
        const mode_defaults* defaults = find_mode_defaults(mode);
        slot = new_image(defaults->screen_width, defaults->screen_height, mode);
        if (slot != 0) {
            // An old 80-column screen of 43 or 60 rows keeps its rows through font 8: 43 * 8 = 344
            // fits the 350 lines of modes 9 and 10, and 60 * 8 = 480 fills the 480 lines of modes
            // 11 and 12.
            bool keeps_43 = (mode == 9 || mode == 10) && old.columns == 80 && old.rows == 43;
            bool keeps_60 = (mode == 11 || mode == 12) && old.columns == 80 && old.rows == 60;
            if (keeps_43 || keeps_60) apply_font(8, &screen.image_table[slot]);
        }
    }
    if (slot == 0) {
        // Selectors fall back to the never-valid slot 0: an empty image nothing draws on.
        screen.write_page_slot = screen.read_page_slot = screen.display_page_slot = 0;
        refresh_page_selectors();
        return false;
    }
    screen.page_table[0] = slot;
    screen.image_table[slot].flags |= IMAGE_SCREEN_PAGE;
    // The slots are what lasts; the page pointers are derived from them by the refresh, and
    // set_screen_mode uses write_page straight after this returns.
    screen.write_page_slot = screen.read_page_slot = screen.display_page_slot = slot;
    refresh_page_selectors();
    return true;
}

int32_t text_rows_of(const image_record* page) {
    return text_size_of(page).rows;
}

// Colours back to the mode's defaults and the text viewport to the whole page.
void reset_page_colours_and_viewport(image_record* page) {
    const mode_defaults* defaults = find_mode_defaults(page->mode);
    if (defaults != nullptr) {
        page->fore_colour = defaults->fore_colour;
        page->back_colour = page->mode == 32 ? 0xFF000000u : 0;
        page->draw_colour = page->fore_colour;
    }
    // With 25 rows bottom_row becomes 24, so the last row lies outside the viewport; a one-row
    // page gets 1. A font without built-in metrics gives 0 rows, which also ends as row 1 with the
    // cursor on it.
    int32_t rows = text_rows_of(page);
    page->top_row = 1;
    if (page->cursor_y > rows) page->cursor_y = 1;
    page->bottom_row = int16_t(rows - 1 >= 1 ? rows - 1 : 1);
}

// Carries over the view, graphics position, window mapping, turn angle and draw scale; colours,
// font and text cursor stay those of the target page.
void copy_graphics_state(const image_record& from, image_record* to) {
    to->view_x1 = from.view_x1;
    to->view_y1 = from.view_y1;
    to->view_x2 = from.view_x2;
    to->view_y2 = from.view_y2;
    to->view_offset_x = from.view_offset_x;
    to->view_offset_y = from.view_offset_y;
    to->gfx_x = from.gfx_x;
    to->gfx_y = from.gfx_y;
    to->coord_mode = from.coord_mode;
    to->scale_x = from.scale_x;
    to->scale_y = from.scale_y;
    to->offset_x = from.offset_x;
    to->offset_y = from.offset_y;
    to->window_x1 = from.window_x1;
    to->window_y1 = from.window_y1;
    to->window_x2 = from.window_x2;
    to->window_y2 = from.window_y2;
    to->turn_angle = from.turn_angle;
    to->draw_scale = from.draw_scale;
}

// Has ensure_page make the page if needed, which may move image_table, so image pointers taken
// earlier must be looked up again. Returns 0 when an error is pending or the table has no such
// entry. Negative numbers must be refused before the call, as set_screen_mode does.
uint32_t page_slot(int32_t page) {
    ensure_page(page);
    if (error_is_pending() || size_t(page) >= screen.page_table.size()) return 0;
    return screen.page_table[page];
}

// Moves the write and read selectors together. If both already name the page nothing happens, so
// its colours and text viewport survive a repeated selection.
void select_active_page(int32_t page) {
    uint32_t slot = page_slot(page);
    if (slot == 0) return;
    if (screen.write_page_slot != slot || screen.read_page_slot != slot) {
        screen.write_page_slot = screen.read_page_slot = slot;
        refresh_page_selectors();
        reset_page_colours_and_viewport(screen.write_page);
        // A graphics page inherits the view and drawing state of the page that was active before.
        // Both images are indexed by slot only after the second page_slot call, as that call may
        // move the table.
        if (page != screen.last_active_page && !screen.write_page->is_text) {
            uint32_t last_slot = page_slot(screen.last_active_page);
            if (last_slot != 0)
                copy_graphics_state(screen.image_table[last_slot], &screen.image_table[slot]);
        }
        screen.last_active_page = page;
    }
}

// Leaves the write and read selectors alone. For a page change without a mode change the frame
// builder is not paused, which is why display_page is atomic.
void select_visual_page(int32_t page) {
    uint32_t slot = page_slot(page);
    if (slot == 0 || screen.display_page_slot == slot) return;
    screen.display_page_slot = slot;
    refresh_page_selectors();
    reset_page_colours_and_viewport(screen.display_page.load());
}

} // namespace

// Works in stages: check the arguments, decide whether the mode or a page really changes, then
// rebuild and select. A call that changes nothing returns early. A rebuild runs with the frame
// builder paused, because the pages it reads are being freed. colour_switch and refresh have no
// effect.
void set_screen_mode(int32_t mode, int32_t colour_switch, int32_t active_page, int32_t visual_page,
                     int32_t refresh, uint32_t mask) {
    (void)colour_switch;
    (void)refresh;
    if (error_is_pending()) return;
    // In mask, 1 stands for the mode, 4 for the active page and 8 for the visual page; an argument
    // whose bit is clear is not used.
    bool mode_given = mask & 1, active_given = mask & 4, visual_given = mask & 8;
    // Any call but the plain text-mode one leaves the start-up screen, even one that fails.
    if (screen.screen_untouched && !(mode_given && mode == 0 && mask == 1))
        screen.screen_untouched = 0;
    // An active page named alone is shown as well: active page 2 acts like active 2, visual 2.
    if (active_given && !visual_given) {
        visual_page = active_page;
        visual_given = true;
    }
    // Every argument is checked before anything changes.
    image_record* first = page_zero();
    bool mode_changes = false;
    if (mode_given && mode < 0) {
        // A negative mode is an image handle, -5 meaning slot 5. Widening before the negation
        // matters for the lowest int32_t, which has no positive counterpart in 32 bits.
        int64_t slot = -int64_t{mode};
        if (slot >= screen.image_slots_used || !screen.image_table[slot].valid) {
            raise_error(ERROR_INVALID_HANDLE);
            return;
        }
        bool is_page_zero = first != nullptr && screen.page_table[0] == uint32_t(slot);
        // Another screen page would be freed by the change it is meant to survive.
        if (!is_page_zero && (screen.image_table[slot].flags & IMAGE_SCREEN_PAGE)) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return;
        }
        // Naming the image that already is page 0 is accepted but rebuilds nothing.
        mode_changes = !is_page_zero;
    } else if (mode_given) {
        if (!selectable_mode(mode)) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return;
        }
        // A pending text size counts as a change even if page 0 is already in mode 0. The
        // text-size statement depends on this: it stores its request and asks for mode 0 again.
        mode_changes = first == nullptr || first->mode != mode ||
                       screen.text_size_pending.columns != -1 ||
                       screen.text_size_pending.rows != -1 || screen.text_size_pending.font != -1;
    }
    if ((active_given && active_page < 0) || (visual_given && visual_page < 0)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    bool page_changes = false;
    // Pages are looked up here only if the present page table stays. page_slot also creates
    // missing pages, so a failure shows up before a selector has moved.
    if (!mode_changes) {
        if (active_given) {
            uint32_t slot = page_slot(active_page);
            if (slot == 0) return;
            page_changes |= slot != screen.write_page_slot || slot != screen.read_page_slot;
        }
        if (visual_given) {
            uint32_t slot = page_slot(visual_page);
            if (slot == 0) return;
            page_changes |= slot != screen.display_page_slot;
        }
    }
    if (!mode_changes && !page_changes) return;

    if (mode_changes) pause_frame_builder();
    frame_handshake.previous_frame_valid = 0;
    if (mode_changes) {
        // Measured before the pages are freed, since first points at one of them.
        text_size old = text_size_of(first);
        free_screen_pages();
        if (!build_screen(mode, old)) {
            raise_error(ERROR_IMAGE_TABLE_FULL);
            // The failure path must resume the builder too, or it would stay paused.
            resume_frame_builder();
            return;
        }
        screen.write_page->turn_angle = 0;
        screen.write_page->draw_scale = 1.0;
        screen.last_active_page = 0;
    }
    // Comes after the rebuild, so the page numbers refer to the new screen's table.
    if (active_given) select_active_page(active_page);
    if (visual_given) select_visual_page(visual_page);
    if (mode_changes) resume_frame_builder();
}
