// The frame builder: turns the display page into a 32-bit frame in one of three slots,
// only when something visible changed. Text pages are redrawn cell by cell on top of a
// copy of the last frame; palette pages are looked up through their palette.
#include "runtime/display/frame_builder.h"

#include "platform/platform.h"
#include "runtime/core/time_base.h"
#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

frame_builder_record frames;

namespace {

void alert(const char* text) {
    platform_message_box("Alert", text, platform_message_box_buttons::ok);
}

// Steps 1 and 9: answer a pause request of the program thread. True while paused.
bool answer_pause_request() {
    // frame_pause goes from 1 (requested) to 2 (granted). The exchange acts only on a 1, so a
    // pause that is lifted at the same moment is not overwritten with 2.
    int32_t requested = 1;
    if (frame_handshake.frame_pause.compare_exchange_strong(requested, 2))
        std::this_thread::yield();
    return frame_handshake.frame_pause.load(std::memory_order_acquire) != 0;
}

// The oldest unshown frame, unless a free slot exists (then the free one with the highest
// index). Null when every slot is taken, which the hand-over rules make impossible.
frame_slot* acquire_slot() {
    std::lock_guard<std::mutex> guard(frames.frame_slot_lock);
    frame_slot* chosen = nullptr;
    for (frame_slot& slot : frames.frame_slots)
        if (slot.state == FRAME_READY && (chosen == nullptr || slot.number < chosen->number))
            chosen = &slot;
    // A free slot replaces the choice made above. Only without one is the oldest ready frame given
    // up, which drops a picture that was not shown yet.
    for (frame_slot& slot : frames.frame_slots)
        if (slot.state == FRAME_FREE) chosen = &slot;
    if (chosen == nullptr) return nullptr;
    // Marked under the lock, because the pixels are then written without it: neither
    // take_newest_frame nor latest_finished_slot considers a slot in this state.
    chosen->state = FRAME_BUILDING;
    chosen->number = frames.next_frame_number++;
    return chosen;
}

// The most recent finished frame (ready or shown), or null.
const frame_slot* latest_finished_slot() {
    // The lock covers the search only. The slot being filled is in state FRAME_BUILDING, so a
    // builder cannot get its own slot back as the previous frame.
    std::lock_guard<std::mutex> guard(frames.frame_slot_lock);
    const frame_slot* latest = nullptr;
    for (const frame_slot& slot : frames.frame_slots)
        if ((slot.state == FRAME_READY || slot.state == FRAME_SHOWN) &&
            (latest == nullptr || slot.number > latest->number))
            latest = &slot;
    return latest;
}

// The slot's buffer only grows; a smaller frame reuses it.
void prepare_buffer(frame_slot& slot, int32_t width, int32_t height) {
    const int64_t bytes = int64_t(width) * height * 4;
    // capacity is in bytes: 640 x 400 needs 1,024,000. Growing drops the old pixels without
    // copying them, so the caller must fill the whole frame afterwards.
    if (slot.capacity < bytes) {
        delete[] slot.pixels;
        slot.pixels = new uint32_t[size_t(width) * size_t(height)];
        slot.capacity = int32_t(bytes);
    }
    slot.width = width;
    slot.height = height;
}

// Called when the pixels are complete. Setting FRAME_READY under the lock is the hand-over: from
// then on take_newest_frame may pass the slot to the viewer, and the builder must not write to it.
void finish_slot(frame_slot& slot) {
    frames.force_frame_rebuild = 0;
    frame_handshake.previous_frame_valid = 1;
    {
        std::lock_guard<std::mutex> guard(frames.frame_slot_lock);
        slot.state = FRAME_READY;
        frames.last_finished_frame = slot.number;
    }
    // Runs after the lock is released, since a hook that calls take_newest_frame would otherwise
    // block on the same mutex.
    if (auto hook = frames.frame_ready_hook.load()) hook();
}

// Gives a slot back when there is nothing new to show. Its number still counts as finished, so
// last_finished_frame also advances for an unchanged page.
void discard_slot(frame_slot& slot) {
    std::lock_guard<std::mutex> guard(frames.frame_slot_lock);
    if (slot.state != FRAME_BUILDING) return;
    frames.last_finished_frame = slot.number;
    slot.state = FRAME_FREE;
}

// ---- Reading the page ----
// The page is read without a lock while the program thread may be drawing into it: a
// frame can show a page in the middle of an update, and the next pass corrects it (the
// page's geometry is kept still by frame_pause). Every read of the page's pixels, palette
// and cursor goes through the three functions below, which tests/tsan.supp names for the
// thread checker; nothing else here is exempt.

[[gnu::noinline]] bool page_memory_differs(const void* copy, const void* page, size_t bytes) {
    return std::memcmp(copy, page, bytes) != 0;
}

// Has to stay out of line: once inlined, its name would no longer appear in the stacks that the
// thread checker's exemptions are matched against.
[[gnu::noinline]] void copy_page_memory(void* copy, const void* page, size_t bytes) {
    std::memcpy(copy, page, bytes);
}

// A copy of the page's cursor, with x and y counted from 1. Working from one copy keeps the
// "moved" test and the drawing in agreement even if the program moves the cursor meanwhile.
struct page_cursor {
    int32_t x = 1;
    int32_t y = 1;
    int32_t visible = 0;
    int32_t start = 0;
    int32_t stop = 0;
    int32_t hold = 0;
};

[[gnu::noinline]] page_cursor read_page_cursor(const image_record& page) {
    return {page.cursor_x,     page.cursor_y,    page.cursor_visible,
            page.cursor_start, page.cursor_stop, page.hold_cursor};
}

// Keeps the font number a valid index into the font_width and font_height tables; anything outside
// becomes 16.
uint32_t clamp_font(uint32_t font) {
    return font < uint32_t(FONT_TABLE_SIZE) ? font : 16;
}

// ---- Text pages ----

struct glyph_source {
    // Glyphs are stored as one byte per pixel, eight to a row, and a non-zero byte means
    // foreground. So 64 bytes make 8 rows and 128 make 16.
    const uint8_t* table = nullptr;
    int32_t bytes_per_char = 0;
    int32_t first_row = 0;
    int32_t rows = 0;
    int32_t pixel_width = 1; // frame pixels per glyph pixel
};

// Fonts 14 and 15 have no table of their own: they use rows 1 to 14 of the 16-row glyphs. Fonts 9,
// 15 and 17 show each glyph pixel two frame pixels wide.
glyph_source glyphs_of(uint32_t font) {
    switch (font) {
    case 8:
        return {screen_tables.font_8x8, 64, 0, 8, 1};
    case 9:
        return {screen_tables.font_8x8, 64, 0, 8, 2};
    case 14:
        return {screen_tables.font_8x16, 128, 1, 14, 1};
    case 15:
        return {screen_tables.font_8x16, 128, 1, 14, 2};
    case 17:
        return {screen_tables.font_8x16, 128, 0, 16, 2};
    default:
        return {screen_tables.font_8x16, 128, 0, 16, 1};
    }
}

struct text_frame {
    uint32_t* pixels = nullptr;
    int32_t frame_width = 0;
    int32_t glyph_width = 0;
    int32_t glyph_height = 0;
    glyph_source glyphs;
    bool blink = true;
    int32_t text_phase = 0;
};

void draw_cell(const text_frame& f, int32_t column, int32_t row, uint8_t character,
               uint8_t attribute) {
    int32_t foreground = attribute & 0x0F;
    // With blinking on, bit 7 is the blink flag and three bits are left for the background. 0x9E
    // then means foreground 14 on background 1, blinking; with blinking off it is 14 on 9.
    int32_t background = f.blink ? (attribute >> 4) & 0x07 : attribute >> 4;
    // A blinking character vanishes in phase 1 by taking the background's colour.
    if (f.blink && (attribute & 0x80) != 0 && f.text_phase == 1) foreground = background;
    const uint32_t colours[2] = {frames.palette_copy[background], frames.palette_copy[foreground]};
    // Character 65 in font 14 starts at 65 * 128 + 1 * 8 = 8328.
    const uint8_t* glyph =
        f.glyphs.table + size_t(character) * f.glyphs.bytes_per_char + f.glyphs.first_row * 8;
    uint32_t* top_left =
        f.pixels + size_t(row) * f.glyph_height * f.frame_width + size_t(column) * f.glyph_width;
    for (int32_t y = 0; y < f.glyph_height; ++y) {
        uint32_t* out = top_left + size_t(y) * f.frame_width;
        // A cell taller than its glyph repeats the glyph's last row.
        const uint8_t* bits = glyph + (y < f.glyphs.rows ? y : f.glyphs.rows - 1) * 8;
        // With pixel_width 2, columns 0 and 1 both read glyph pixel 0, columns 2 and 3 read pixel
        // 1, and so on.
        for (int32_t x = 0; x < f.glyph_width; ++x)
            out[x] = colours[bits[x / f.glyphs.pixel_width] != 0];
    }
}

void draw_cursor(const text_frame& f, int32_t column, int32_t row, uint8_t attribute,
                 const cursor_rows& rows) {
    // The cursor takes the foreground colour of the cell it stands on and covers the cell's full
    // width. Nothing is drawn when rows.last is less than rows.first.
    const uint32_t colour = frames.palette_copy[attribute & 0x0F];
    uint32_t* top_left =
        f.pixels + size_t(row) * f.glyph_height * f.frame_width + size_t(column) * f.glyph_width;
    for (int32_t y = rows.first; y <= rows.last; ++y)
        std::fill_n(top_left + size_t(y) * f.frame_width, f.glyph_width, colour);
}

void build_text_frame(frame_slot& slot, const image_record& page, int32_t width, int32_t height) {
    const int32_t columns = page.width;
    const int32_t rows = page.height;
    const size_t cell_bytes = size_t(columns) * size_t(rows) * 2;
    // compare means that the stored cells, palette and last frame can still be relied on. Once it
    // turns false, the loop below redraws the whole page.
    bool compare = frame_handshake.previous_frame_valid != 0;
    if (frames.text_cell_copy.size() != cell_bytes) {
        frames.text_cell_copy.assign(cell_bytes, 0);
        compare = false;
    }
    static const uint32_t no_palette[256] = {};
    const uint32_t* palette = page.palette != nullptr ? page.palette : no_palette;
    // Any cell may use a changed colour, so a new palette gives up the cell comparison altogether.
    if (!compare || page_memory_differs(frames.palette_copy, palette, sizeof frames.palette_copy)) {
        copy_page_memory(frames.palette_copy, palette, sizeof frames.palette_copy);
        compare = false;
    }
    // The cells are walked in a copy, so that every cell is read from the page once.
    frames.page_cells.resize(cell_bytes);
    copy_page_memory(frames.page_cells.data(), page.pixels, cell_bytes);
    const uint8_t* cells = frames.page_cells.data();
    bool changed = !compare || std::memcmp(cells, frames.text_cell_copy.data(), cell_bytes) != 0;
    const page_cursor cursor = read_page_cursor(page);

    // Bit 3 of the build count flips every 8 counts: 0 to 7 give phase 0, 8 to 15 phase 1.
    // Blinking text and cursor share it.
    const int32_t phase = (frames.build_count.load() & 8) != 0 ? 1 : 0;
    const int32_t text_phase = phase;
    const int32_t cursor_phase = phase;
    int32_t cursor_column = cursor.x - 1;
    int32_t cursor_row = cursor.y - 1;
    // With hold 2 the cursor is shown at the start of the following row. On the last row there is
    // none, so it stays where it is.
    if (cursor.hold == 2 && cursor_row < rows - 1) {
        cursor_column = 0;
        cursor_row += 1;
    }
    const bool cursor_moved =
        cursor_column != frames.last_cursor_column || cursor_row != frames.last_cursor_row;
    // A new phase or a moved cursor needs a frame even when no cell changed. With compare false,
    // changed is already true.
    if (compare && (text_phase != frames.last_text_phase ||
                    cursor_phase != frames.last_cursor_phase || cursor_moved))
        changed = true;
    // Here the phases and the cursor position equal the stored ones, so leaving early loses no
    // state.
    if (!changed) {
        discard_slot(slot);
        return;
    }

    // Comes before the copy from the previous frame, since growing the buffer discards its
    // contents.
    prepare_buffer(slot, width, height);
    if (compare) {
        const frame_slot* previous = latest_finished_slot();
        if (previous == nullptr) {
            alert("Text Screen Update: Failed to locate previous frame's data for comparison");
            compare = false;
        } else if (previous->width != width || previous->height != height) {
            compare = false; // a frame of another size cannot be patched
        } else {
            // With the last picture as the base, the loop may skip cells that still look the same.
            std::memcpy(slot.pixels, previous->pixels, size_t(width) * size_t(height) * 4);
        }
    }

    const uint32_t font = clamp_font(page.font);
    text_frame f;
    f.pixels = slot.pixels;
    f.frame_width = width;
    f.glyph_width = screen_tables.font_width[font];
    f.glyph_height = screen_tables.font_height[font];
    f.glyphs = glyphs_of(font);
    f.blink = screen.blink_enabled.load() != 0;
    f.text_phase = text_phase;
    const cursor_rows shape = cursor_shape_rows(cursor.start, cursor.stop, f.glyph_height);
    // These two must be worked out before the last_ values are overwritten at the end.
    const bool phase_same = text_phase == frames.last_text_phase;
    const bool cursor_same = cursor_phase == frames.last_cursor_phase && !cursor_moved;

    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const size_t at = (size_t(row) * columns + column) * 2;
            const uint8_t character = cells[at];
            const uint8_t attribute = cells[at + 1];
            const bool is_cursor = column == cursor_column && row == cursor_row;
            const bool was_cursor =
                column == frames.last_cursor_column && row == frames.last_cursor_row;
            // A cell is skipped only if nothing about its look can differ: same character and
            // attribute, no blink change, no cursor change. When the cursor goes from column 4 to
            // 5, both cells are redrawn, the first to erase it and the second to show it.
            if (compare && character == frames.text_cell_copy[at] &&
                attribute == frames.text_cell_copy[at + 1] &&
                ((attribute & 0x80) == 0 || phase_same) && (!is_cursor || cursor_same) &&
                (!was_cursor || !cursor_moved))
                continue;
            draw_cell(f, column, row, character, attribute);
            // Skipped cells already match the copy, so updating the redrawn ones keeps the whole
            // copy in step with the frame.
            frames.text_cell_copy[at] = character;
            frames.text_cell_copy[at + 1] = attribute;
            // Drawn over the finished cell. In phase 0 the plain redraw above is what removes the
            // cursor.
            if (is_cursor && cursor.visible != 0 && cursor_phase == 1)
                draw_cursor(f, column, row, attribute, shape);
        }
    }
    // Stored after the loop, which still needed the old position to find the cell the cursor left.
    frames.last_text_phase = text_phase;
    frames.last_cursor_phase = cursor_phase;
    frames.last_cursor_column = cursor_column;
    frames.last_cursor_row = cursor_row;
    finish_slot(slot);
}

// ---- 32-bit and palette pages ----

void build_colour_frame(frame_slot& slot, const image_record& page, int32_t width, int32_t height) {
    const size_t words = size_t(width) * size_t(height);
    const auto* source = reinterpret_cast<const uint32_t*>(page.pixels);
    // The last finished frame serves as the comparison copy, because a 32-bit page has the same
    // pixel format as a frame.
    const frame_slot* previous = latest_finished_slot();
    // The order matters: previous must exist and have the same size before its pixels are
    // compared, or the comparison would read outside its buffer.
    const bool build = frames.force_frame_rebuild != 0 || previous == nullptr ||
                       frame_handshake.previous_frame_valid == 0 || previous->width != width ||
                       previous->height != height ||
                       page_memory_differs(previous->pixels, source, words * 4);
    if (!build) {
        discard_slot(slot);
        return;
    }
    prepare_buffer(slot, width, height);
    // The page may have changed since the comparison. The next pass compares with what was copied
    // here and so picks up later drawing.
    copy_page_memory(slot.pixels, source, words * 4);
    finish_slot(slot);
}

// Mode 10 blinks through a two-phase colour table chosen by palette entries 4-7.
void apply_mono_blink(const image_record& page) {
    if (page.palette == nullptr) return;
    // Flips every 512 ms: at 600 ms the phase is 1, at 1300 ms it is 0 again.
    const int phase = (ms_clock() >> 9) & 1;
    for (int i = 0; i < 4; ++i) {
        const uint32_t index = page.palette[4 + i];
        // The table holds nine colours per phase, so index 3 in phase 1 reads entry 12. An index
        // of 9 or more leaves the palette entry alone.
        if (index < 9) page.palette[i] = screen_tables.mono_blink_colours[phase * 9 + index];
    }
}

void build_palette_frame(frame_slot& slot, const image_record& page, int32_t width,
                         int32_t height) {
    // Comes before the comparisons: it rewrites the page's own palette, and that difference is
    // what gets a new frame built at each blink.
    if (page.mode == 10) apply_mono_blink(page);
    const size_t n = size_t(width) * size_t(height);
    const int bits = std::min<int>(page.bits_per_pixel, 8);
    // The number of palette entries in use: 4 bits per pixel give 16, and 8 or more give 256.
    const size_t entries = size_t(1) << bits;
    static const uint32_t no_palette[256] = {};
    const uint32_t* palette = page.palette != nullptr ? page.palette : no_palette;
    bool build = frames.force_frame_rebuild != 0 || frame_handshake.previous_frame_valid == 0;
    // A page with another pixel count cannot be compared with the old copy, so the copy is resized
    // first and the frame is built regardless.
    if (frames.pixel_copy.size() != n) {
        frames.pixel_copy.assign(n, 0);
        build = true;
    }
    build = build || page_memory_differs(frames.pixel_copy.data(), page.pixels, n) ||
            page_memory_differs(frames.palette_copy, palette, entries * 4);
    if (!build) {
        discard_slot(slot);
        return;
    }
    prepare_buffer(slot, width, height);
    // The frame is made from these copies, not from the page, so they record exactly what was
    // converted and a change during the conversion is found by the next pass.
    copy_page_memory(frames.pixel_copy.data(), page.pixels, n);
    copy_page_memory(frames.palette_copy, palette, entries * 4);
    const uint8_t* in = frames.pixel_copy.data();
    uint32_t* out = slot.pixels;
    for (size_t i = 0; i < n; ++i)
        out[i] = frames.palette_copy[in[i]];
    finish_slot(slot);
}

} // namespace

// Turns a cursor's start and stop lines into the rows to fill in a cell of the given height. The
// cases run in order, and later ones rely on the earlier ones having returned. Start 6 and stop 7
// give two lines at the bottom: rows 13 and 14 in a 16-row cell, 6 and 7 in an 8-row cell.
cursor_rows cursor_shape_rows(int32_t start, int32_t stop, int32_t height) {
    const int32_t s = start;
    const int32_t e = stop;
    const int32_t bottom = height == 16 ? 14 : height - 1; // a 16-row cell keeps row 15 clear
    const auto at_bottom = [&](int32_t lines) { return cursor_rows{bottom - lines + 1, bottom}; };
    // Rows counted from the top are clipped to the cell; a first row beyond it gives a default
    // cursor_rows.
    const auto from_top = [&](int32_t first, int32_t last) {
        if (first >= height) return cursor_rows{};
        return cursor_rows{first, std::min(last, height - 1)};
    };
    if (e == 0) return s == 0 ? from_top(0, 0) : cursor_rows{};
    // A stop above the start fills from stop down to the cell's end: start 5 and stop 2 give rows
    // 2 to 15 of 16.
    if (e < s) return from_top(e, height - 1);
    // A single line stays in place up to row 3 and otherwise moves to the bottom, so 7 and 7 give
    // row 14 of 16.
    if (s == e) return s <= 3 ? from_top(s, s) : at_bottom(1);
    if (s <= 1) return from_top(s, e <= 3 ? e : height - 1);
    if (s == 2) {
        if (e == 3) return from_top(2, 3);
        if (e == 4) return at_bottom(3);
        return from_top(2, height - 1);
    }
    if (e == s + 1) return at_bottom(2);
    if (e == s + 2) return at_bottom(3);
    // Wider shapes fill the lower half: rows 7 to 13 of 14, or 8 to 15 of 16.
    return cursor_rows{height - height / 2, height - 1};
}

// Gives the viewer the newest finished frame, or again the one already shown, with slot_changed
// false. The slot stays FRAME_SHOWN, which acquire_slot does not take, until a later call finds a
// newer frame. Null means that no frame has been finished yet.
frame_slot* take_newest_frame(bool& slot_changed) {
    std::lock_guard<std::mutex> guard(frames.frame_slot_lock);
    frame_slot* shown = nullptr;
    for (frame_slot& slot : frames.frame_slots)
        if (slot.state == FRAME_SHOWN) shown = &slot;
    // Frame numbers start at 1, so 0 lets any ready frame count as newer.
    const int64_t shown_number = shown != nullptr ? shown->number : 0;
    frame_slot* newest = nullptr;
    for (frame_slot& slot : frames.frame_slots)
        if (slot.state == FRAME_READY && slot.number > shown_number &&
            (newest == nullptr || slot.number > newest->number))
            newest = &slot;
    if (newest == nullptr) newest = shown;
    slot_changed = newest != shown;
    if (newest == nullptr || !slot_changed) return newest;
    // With 5 shown and 6 and 7 ready, 7 is taken while 5 and 6 become free. A slot still being
    // built is left alone.
    for (frame_slot& slot : frames.frame_slots)
        if ((slot.state == FRAME_READY || slot.state == FRAME_SHOWN) &&
            slot.number < newest->number)
            slot.state = FRAME_FREE;
    newest->state = FRAME_SHOWN;
    return newest;
}

// Frees the pixel buffers, so pointers from take_newest_frame are no longer valid afterwards. The
// lock does not cover the writing or showing of pixels; neither may be going on during this call.
void reset_frame_slots() {
    std::lock_guard<std::mutex> guard(frames.frame_slot_lock);
    for (frame_slot& slot : frames.frame_slots) {
        delete[] slot.pixels;
        slot = frame_slot{};
    }
}

void reset_frame_builder() {
    reset_frame_slots();
    frames.last_finished_frame = 0;
    frames.build_count = 0;
    frames.force_frame_rebuild = 0;
    frames.frame_pass_done = 0;
    frames.retrace_latch = 0;
    frames.retrace_active = 0;
    frames.external_command_running = 0;
    frames.frame_ready_hook = nullptr;
    frames.next_frame_number = 1;
    // An empty copy no longer matches a page's size, which makes the next text or palette frame a
    // full one.
    frames.text_cell_copy.clear();
    frames.page_cells.clear();
    std::fill(std::begin(frames.palette_copy), std::end(frames.palette_copy), 0);
    frames.pixel_copy.clear();
    frames.last_text_phase = 0;
    frames.last_cursor_phase = 0;
    // The cell loop starts at column 0, so -1 means there is no old cursor cell to redraw.
    frames.last_cursor_column = -1;
    frames.last_cursor_row = -1;
}

// One pass of the builder: it takes a slot, picks the routine for the page's format, and that
// routine either finishes or discards the slot. During a pause the page is not touched.
void build_frame() {
    if (!answer_pause_request()) {
        frame_slot* slot = acquire_slot();
        if (slot == nullptr) {
            alert("Software frame buffer: Failed to find available frame");
            return;
        }
        // Loaded once, so the whole pass works on one page even if display_page is switched
        // meanwhile.
        const image_record* page = screen.display_page.load(std::memory_order_acquire);
        if (page == nullptr || page->pixels == nullptr) {
            // Without this the slot would stay in FRAME_BUILDING and be lost to later passes.
            discard_slot(*slot);
        } else if (page->mode == 0) {
            const uint32_t font = clamp_font(page->font);
            // A text page is measured in characters: 80 x 25 with 8 x 16 cells makes a frame of
            // 640 x 400 pixels.
            build_text_frame(*slot, *page, page->width * screen_tables.font_width[font],
                             page->height * screen_tables.font_height[font]);
        } else if (page->bits_per_pixel == 32) {
            build_colour_frame(*slot, *page, page->width, page->height);
        } else {
            build_palette_frame(*slot, *page, page->width, page->height);
        }
    }
    // Asked again so that a request made during the build is granted now and not a pass later.
    answer_pause_request();
    int32_t once = -1;
    // A value of -1 asks for a single pass and drops to 0 here. The exchange leaves any other
    // value alone, including one set during the build.
    frame_handshake.auto_display.compare_exchange_strong(once, 0);
    frames.frame_pass_done = 1;
}
