// The screen-mode, text-size and colour statements.
#include "runtime/core/legacy_memory.h"
#include "runtime/display/frame_builder.h"
#include "runtime/printer/printer.h"
#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"
#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The last argument is a mask of the values that are given: 1 for the mode, 4 for the active page
// and 8 for the visual page. With mask 1 the zeros for the pages are not requests for page 0.
void screen_mode(int32_t mode) {
    set_screen_mode(mode, 0, 0, 0, 0, 1);
}
// Kind 0 sets the size of the screen or write page. Mask bit 1 stands for the columns and bit 2
// for the rows, so 3 gives both.
void text_size(int32_t columns, int32_t rows) {
    set_text_size(0, columns, rows, 0, 0, 3);
}

// What a failing statement must leave as it was.
struct screen_snapshot {
    // Holds the image table slot of each screen page, so a page that was rebuilt in another slot
    // shows up as a change.
    std::vector<uint32_t> pages;
    uint32_t write_slot = 0, read_slot = 0, display_slot = 0;
    uint16_t mode = 0, width = 0, height = 0;
    uint32_t font = 0, fore = 0, back = 0, palette_0 = 0, palette_1 = 0;
    int16_t cursor_x = 0, cursor_y = 0, bottom_row = 0;
    uint32_t slots_used = 0;
    int32_t pending_columns = 0, pending_rows = 0, pending_font = 0, printer_columns = 0;
    uint8_t first_pixel = 0;

    // Copies values instead of keeping pointers, since the page record may be changed in place by
    // the statement under test. The palette may be null, and both entries then count as 0.
    static screen_snapshot take() {
        screen_snapshot s;
        s.pages = screen.page_table;
        s.write_slot = screen.write_page_slot;
        s.read_slot = screen.read_page_slot;
        s.display_slot = screen.display_page_slot;
        const image_record* page = screen.write_page;
        s.mode = page->mode;
        s.width = page->width;
        s.height = page->height;
        s.font = page->font;
        s.fore = page->fore_colour;
        s.back = page->back_colour;
        s.palette_0 = page->palette ? page->palette[0] : 0;
        s.palette_1 = page->palette ? page->palette[1] : 0;
        s.cursor_x = page->cursor_x;
        s.cursor_y = page->cursor_y;
        s.bottom_row = page->bottom_row;
        s.slots_used = screen.image_slots_used;
        s.pending_columns = screen.text_size_pending.columns;
        s.pending_rows = screen.text_size_pending.rows;
        s.pending_font = screen.text_size_pending.font;
        s.printer_columns = printer.printer_width;
        s.first_pixel = page->pixels[0];
        return s;
    }
    // Compares member by member. A field added to the struct must also be filled in take(), or
    // both snapshots hold its default and a change goes unnoticed.
    bool operator==(const screen_snapshot&) const = default;
};

} // namespace

TEST_F(screen_test, startup_screen_is_80x25_text_in_legacy_memory) {
    const image_record* first = page(0);
    EXPECT_EQ(first->mode, 0);
    EXPECT_TRUE(first->is_text);
    EXPECT_EQ(first->width, 80);
    EXPECT_EQ(first->height, 25);
    EXPECT_EQ(first->font, 16u);
    EXPECT_EQ(first->bottom_row, 24);
    EXPECT_EQ(first->fore_colour, 7u);
    EXPECT_EQ(screen.write_page, first);
    EXPECT_EQ(screen.read_page, first);
    EXPECT_EQ(screen.display_page.load(), first);
    ASSERT_EQ(screen.page_table.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // A page takes 80 * 25 * 2 = 4000 bytes, but the pages start 4096 bytes apart.
        EXPECT_EQ(page(i)->pixels, memory.legacy_memory + 0xB8000 + 4096 * i) << i;
        EXPECT_TRUE(page(i)->flags & IMAGE_SCREEN_PAGE);
        EXPECT_FALSE(page(i)->flags & IMAGE_OWNS_PIXELS);
    }
    // The whole 64 KB is checked in steps of one cell, a character byte and a colour byte, so the
    // gaps between the pages must hold blanks in colour 7 as well.
    for (uint32_t offset = 0; offset < 65536; offset += 2) {
        ASSERT_EQ(memory.legacy_memory[0xB8000 + offset], 32) << offset;
        ASSERT_EQ(memory.legacy_memory[0xB8000 + offset + 1], 7) << offset;
    }
}

TEST_F(screen_test, selecting_mode_9_twice_changes_nothing) {
    screen_mode(9);
    ASSERT_EQ(error(), 0u);
    const uint32_t slot = screen.page_table[0];
    EXPECT_EQ(page(0)->width, 640);
    EXPECT_EQ(page(0)->height, 350);
    EXPECT_EQ(page(0)->font, 14u);
    EXPECT_EQ(screen.page_table.size(), 1u);
    // The pixel, the cursor row and the frame flag are marks that a rebuilt page would lose.
    // Selecting the mode already in force must leave them alone.
    page(0)->pixels[1000] = 9;
    page(0)->cursor_y = 7;
    frame_handshake.previous_frame_valid = 1;
    screen_mode(9);
    EXPECT_EQ(screen.page_table[0], slot);
    EXPECT_EQ(page(0)->pixels[1000], 9);
    EXPECT_EQ(page(0)->cursor_y, 7);
    EXPECT_EQ(frame_handshake.previous_frame_valid.load(), 1);
}

TEST_F(screen_test, mode_9_with_80x43_text_uses_font_8) {
    screen_mode(9);
    // Points palette entry 0 at background 63, so that the check on the reloaded palette below has
    // a difference to find.
    set_colour(7, 63, 0, 3);
    image_record* first = page(0);
    first->pixels[5] = 3;
    first->cursor_x = 20;
    first->coord_mode = 2;
    // 350 lines hold 43 whole rows of 8, which is why 80x43 means font 8 here. The page is reset
    // in its own record, so the pointer taken before the call is still the write page.
    text_size(80, 43);
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(first, screen.write_page);
    EXPECT_EQ(first->font, 8u);
    EXPECT_EQ(first->top_row, 1);
    EXPECT_EQ(first->bottom_row, 42);
    EXPECT_EQ(first->cursor_x, 1);
    EXPECT_EQ(first->cursor_y, 1);
    EXPECT_EQ(first->pixels[5], 0);                             // cleared
    EXPECT_EQ(first->palette[0], screen_tables.ega_palette[0]); // palette reloaded
    EXPECT_EQ(first->fore_colour, 7u);                          // colours kept
    EXPECT_EQ(first->coord_mode, 0);                            // no window mapping in force
    first->pixels[5] = 3;
    text_size(80, 43); // font 8 already: nothing happens
    EXPECT_EQ(first->pixels[5], 3);
}

// The 480 lines give 30 rows of 16 or 60 rows of 8. The first size matches the font in force and
// keeps the pixel, while the second changes the font and clears the page.
TEST_F(screen_test, mode_12_text_sizes) {
    screen_mode(12);
    page(0)->pixels[0] = 4;
    text_size(80, 30); // font 16 is already in force
    EXPECT_EQ(page(0)->pixels[0], 4);
    EXPECT_EQ(page(0)->font, 16u);
    text_size(80, 60);
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(page(0)->font, 8u);
    EXPECT_EQ(page(0)->bottom_row, 59);
    EXPECT_EQ(page(0)->pixels[0], 0);
}

// The 43 rows chosen in mode 9 carry over into text mode with font 8, and back again. Asking for
// 80x43 directly on the text screen gives font 14 instead.
TEST_F(screen_test, text_mode_keeps_43_rows_and_back) {
    screen_mode(9);
    text_size(80, 43);
    screen_mode(0);
    ASSERT_EQ(error(), 0u);
    EXPECT_TRUE(page(0)->is_text);
    EXPECT_EQ(page(0)->width, 80);
    EXPECT_EQ(page(0)->height, 43);
    EXPECT_EQ(page(0)->font, 8u);
    EXPECT_EQ(page(0)->bottom_row, 42);
    screen_mode(9);
    EXPECT_EQ(page(0)->font, 8u);
    EXPECT_EQ(page(0)->bottom_row, 42);
}

TEST_F(screen_test, text_mode_after_80x60_graphics_is_80x25) {
    screen_mode(12);
    text_size(80, 60);
    screen_mode(0); // 80x60 is no text size of its own: 80x25
    EXPECT_EQ(page(0)->height, 25);
    EXPECT_EQ(page(0)->font, 16u);
    screen_mode(12);
    EXPECT_EQ(page(0)->font, 16u);
}

TEST_F(screen_test, text_size_on_the_text_screen) {
    text_size(80, 43);
    ASSERT_EQ(error(), 0u);
    EXPECT_EQ(page(0)->font, 14u);
    EXPECT_EQ(page(0)->height, 43);
    ASSERT_EQ(screen.page_table.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // The page spacing follows the size: 80 * 43 * 2 = 6880 bytes, and eight such pages take
        // 55040 of the 65536 bytes.
        EXPECT_EQ(page(i)->pixels, memory.legacy_memory + 0xB8000 + 6880 * i) << i;
        EXPECT_EQ(page(i)->font, 14u);
    }
    const uint32_t slot = screen.page_table[0];
    text_size(80, 43); // unchanged: nothing happens
    EXPECT_EQ(screen.page_table[0], slot);

    set_text_size(0, 40, 0, 0, 0, 1); // columns only: rows stay 43
    EXPECT_EQ(page(0)->width, 40);
    EXPECT_EQ(page(0)->height, 43);
    // With 40 columns the fonts are 15 for 43 rows and 17 for 25 rows, where 80 columns have 14
    // and 16.
    EXPECT_EQ(page(0)->font, 15u);
    set_text_size(0, 0, 25, 0, 0, 2);
    EXPECT_EQ(page(0)->font, 17u);
    // 40 * 25 * 2 = 2000 bytes per page, with the pages placed 2048 bytes apart.
    EXPECT_EQ(page(1)->pixels, memory.legacy_memory + 0xB8000 + 2048);

    text_size(80, 60); // a big text screen: pages beyond the text area own storage
    EXPECT_EQ(page(0)->font, 8u);
    EXPECT_EQ(page(5)->pixels, memory.legacy_memory + 0xB8000 + 9600 * 5); // 65536 / 9600 = 6
    // Page 6 would end at 7 * 9600 = 67200, past the 65536 bytes of the text area, so it gets its
    // own storage. That storage must be filled too: byte 1 is the colour of the first cell.
    EXPECT_TRUE(page(6)->flags & IMAGE_OWNS_PIXELS);
    EXPECT_EQ(page(6)->pixels[1], 7);
    EXPECT_EQ(error(), 0u);
}

// These sizes match neither 80x30 nor 80x60, the two that mode 12 can show, so the statement
// leaves for mode 0. A value missing from the mask is filled in: columns 40 alone gives 40x25, and
// rows 43 alone gives 80x43.
TEST_F(screen_test, graphics_size_the_page_cannot_show_switches_to_text) {
    struct switch_case {
        int32_t columns, rows;
        uint32_t mask;
        int32_t width, height;
        uint32_t font;
    };
    const switch_case cases[] = {
        {80, 50, 3, 80, 50, 8}, {40, 25, 3, 40, 25, 17}, {40, 0, 1, 40, 25, 17},
        {0, 43, 2, 80, 43, 14}, {80, 25, 3, 80, 25, 16},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        screen_mode(12);
        set_text_size(0, c.columns, c.rows, 0, 0, c.mask);
        EXPECT_EQ(error(), 0u);
        EXPECT_EQ(page(0)->mode, 0);
        EXPECT_EQ(page(0)->width, c.width);
        EXPECT_EQ(page(0)->height, c.height);
        EXPECT_EQ(page(0)->font, c.font);
        // The size handed to the mode switch must not stay pending, or it would affect a later
        // mode statement.
        EXPECT_EQ(screen.text_size_pending.columns, -1);
        clear_runtime_errors();
    }
}

TEST_F(screen_test, eight_pixel_modes_take_font_8) {
    screen_mode(13);
    EXPECT_EQ(page(0)->pixels, memory.legacy_memory + 0xA0000);
    EXPECT_EQ(page(0)->width, 320);
    // Font 16 is set first so that the text size has something to change: 200 lines make 25 rows
    // of 8, but just 12 whole rows of 16.
    set_font(16, 0, 1);
    text_size(40, 25);
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(page(0)->mode, 13);
    EXPECT_EQ(page(0)->font, 8u);
    EXPECT_EQ(page(0)->bottom_row, 24);
}

TEST_F(screen_test, mode_13_page_is_zeroed_legacy_memory) {
    // Offset 63999 is the last byte of a 320 * 200 page. It is dirtied before the switch to show
    // that the page is zeroed to its end.
    memory.legacy_memory[0xA0000 + 63999] = 7;
    screen_mode(13);
    EXPECT_EQ(memory.legacy_memory[0xA0000 + 63999], 0);
    EXPECT_EQ(page(0)->palette[200], screen_tables.vga_palette[200]);
    EXPECT_FALSE(page(0)->flags & IMAGE_OWNS_PIXELS);
}

// Here the font stays and the image changes its size: 40 columns of 8 by 10 rows of 16 make
// 320x160. With columns alone the height is kept, so 20 columns give 160x160.
TEST_F(screen_test, text_size_resizes_256_colour_images) {
    int32_t handle = create_image(320, 200, 256, 1);
    set_write_page(handle);
    image_record* image = &screen.image_table[-handle];
    image->fore_colour = 9;
    text_size(40, 10);
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 160);
    EXPECT_EQ(image->font, 16u);
    EXPECT_EQ(image->fore_colour, 9u);
    EXPECT_EQ(image->bottom_row, 9);
    set_text_size(0, 20, 0, 0, 0, 1);
    EXPECT_EQ(image->width, 160);
    EXPECT_EQ(image->height, 160);
    free_image(handle, 1);
}

TEST_F(screen_test, screen_untouched_is_cleared_by_other_statements) {
    screen_mode(0);
    EXPECT_EQ(screen.screen_untouched, 1);
    // The second argument is 0, but mask bit 2 says that it was given, and that is enough to clear
    // the mark.
    set_screen_mode(0, 0, 0, 0, 0, 1 | 2);
    EXPECT_EQ(screen.screen_untouched, 0);
    screen.screen_untouched = 1;
    screen_mode(9);
    EXPECT_EQ(screen.screen_untouched, 0);
    screen.screen_untouched = 1;
    text_size(80, 43);
    EXPECT_EQ(screen.screen_untouched, 0);
}

TEST_F(screen_test, screen_untouched_is_cleared_also_by_a_failing_mode_statement) {
    struct failing_call {
        int32_t mode, active, visual;
        uint32_t mask;
        uint32_t error;
    };
    const failing_call calls[] = {
        {3, 0, 0, 1, 5},      // no such mode
        {-1, 0, 0, 1, 258},   // no such image
        {0, -1, 0, 1 | 4, 5}, // negative active page
    };
    screen_mode(0);
    for (const failing_call& c : calls) {
        screen.screen_untouched = 1;
        // The mark is cleared even though the statement fails, so it can't depend on the error
        // check. Errors are cleared after each call because a pending one would stop the next.
        set_screen_mode(c.mode, 0, c.active, c.visual, 0, c.mask);
        EXPECT_EQ(error_state.pending_error.load(), c.error) << c.mode;
        EXPECT_EQ(screen.screen_untouched, 0) << c.mode;
        clear_runtime_errors();
    }
    screen.screen_untouched = 1;
    screen_mode(0); // the plain text-mode call keeps it
    EXPECT_EQ(screen.screen_untouched, 1);
}

TEST_F(screen_test, active_and_visual_pages) {
    screen_mode(9);
    image_record* first = page(0);
    first->coord_mode = 2;
    first->scale_x = 0.5f;
    first->fore_colour = 3;
    // Set by hand so that the change of the shown page can be seen to mark the previous frame as
    // no longer valid.
    frame_handshake.previous_frame_valid = 1;
    set_screen_mode(0, 0, 1, 0, 0, 4); // active page 1; the visual page follows
    ASSERT_EQ(error(), 0u);
    image_record* second = page(1);
    EXPECT_EQ(screen.write_page, second);
    EXPECT_EQ(screen.read_page, second);
    EXPECT_EQ(screen.display_page.load(), second);
    EXPECT_EQ(second->coord_mode, 2); // graphics state copied from page 0
    EXPECT_EQ(second->scale_x, 0.5f);
    // The window mapping is copied to the new page, but the colour isn't: page 0 has 3, and page 1
    // starts with 15.
    EXPECT_EQ(second->fore_colour, 15u);
    EXPECT_EQ(frame_handshake.previous_frame_valid.load(), 0);

    set_screen_mode(0, 0, 1, 0, 0, 4 | 8); // show page 0, draw on page 1
    EXPECT_EQ(screen.write_page, second);
    EXPECT_EQ(screen.display_page.load(), page(0));

    frame_handshake.previous_frame_valid = 1;
    // Mode 9, active page 1 and visual page 0 are all in force already. The frame mark must
    // survive even when each of them is named again.
    set_screen_mode(9, 0, 1, 0, 0, 1 | 4 | 8); // nothing changes at all
    EXPECT_EQ(frame_handshake.previous_frame_valid.load(), 1);

    screen_mode(12); // a mode change leaves only page 0
    EXPECT_EQ(screen.page_table.size(), 1u);
    EXPECT_EQ(screen.write_page, page(0));
    EXPECT_EQ(screen.display_page.load(), page(0));
}

// An image handle given as the mode makes that image page 0 itself, not a copy: the table holds
// its slot, which is the negated handle. Leaving for mode 9 removes the page mark but keeps the
// image, so the test still has to free it.
TEST_F(screen_test, adopted_image_as_screen) {
    int32_t handle = create_image(200, 100, 13, 1);
    screen_mode(handle);
    ASSERT_EQ(error(), 0u);
    EXPECT_EQ(screen.page_table[0], uint32_t(-handle));
    EXPECT_TRUE(screen.image_table[-handle].flags & IMAGE_SCREEN_PAGE);
    screen_mode(9);
    EXPECT_TRUE(screen.image_table[-handle].valid); // only loses its page mark
    EXPECT_FALSE(screen.image_table[-handle].flags & IMAGE_SCREEN_PAGE);
    free_image(handle, 1);
    EXPECT_EQ(error(), 0u);
}

TEST_F(screen_test, another_screen_page_cannot_become_the_screen) {
    screen_mode(9);
    // Selecting page 2 as the write page makes the pages up to it exist, so the table has 3
    // entries. The handle is built from the slot of page 2 and names a valid image, but one that
    // already belongs to the screen.
    set_write_page(2);
    const int32_t handle = -int32_t(screen.page_table[2]);
    set_write_page(0);
    screen_mode(handle);
    EXPECT_EQ(error(), 5u);
    EXPECT_EQ(page(0)->mode, 9);
    EXPECT_EQ(screen.page_table.size(), 3u);
}

// One set_colour call with what it must leave behind. On an error the last three values are those
// from before the call.
struct colour_case {
    int32_t mode;
    uint32_t fore, back, mask;
    uint32_t error;
    uint32_t fore_after, back_after, palette_0_after;
};

// Shows where each mode puts its arguments. Text masks the background, so 15 is stored as 7 and 8
// as 0. Modes 2, 7, 8 and 9 treat the background as a choice for palette entry 0 and leave
// back_colour at 0. In mode 1 the foreground argument selects entry 0 and fore_colour stays 3.
// Modes 11, 12 and 13 store both. The border bit, 4, is accepted in text and is error 5 in modes 9
// and 12.
TEST_F(screen_test, colour_ranges_per_mode) {
    const uint32_t minus_one = 0xFFFFFFFFu;
    const colour_case cases[] = {
        // text: 16-31 blink; background stored AND 7; the border is ignored
        {0, 16, 8, 3, 0, 16, 0, screen_tables.vga_palette[0]},
        {0, 31, 15, 7, 0, 31, 7, screen_tables.vga_palette[0]},
        {0, 32, 0, 1, 5, 7, 0, screen_tables.vga_palette[0]},
        {0, 0, 16, 2, 5, 7, 0, screen_tables.vga_palette[0]},
        {0, minus_one, 0, 1, 5, 7, 0, screen_tables.vga_palette[0]},
        // mode 9: background re-points entry 0 into the 64 colours
        {9, 15, 63, 3, 0, 15, 0, 0xFFFFFFFFu},
        {9, 7, 0, 1, 0, 7, 0, screen_tables.ega_palette[0]},
        {9, 16, 0, 1, 5, 15, 0, screen_tables.ega_palette[0]},
        {9, 1, 64, 3, 5, 15, 0, screen_tables.ega_palette[0]},
        {9, 1, 1, 7, 5, 15, 0, screen_tables.ega_palette[0]},
        // mode 12: both stored
        {12, 15, 15, 3, 0, 15, 15, screen_tables.vga_palette[0]},
        {12, 16, 0, 1, 5, 15, 0, screen_tables.vga_palette[0]},
        {12, 1, 2, 4, 5, 15, 0, screen_tables.vga_palette[0]},
        {7, 15, 9, 3, 0, 15, 0, screen_tables.vga_palette[9]},
        {8, 3, 16, 3, 5, 15, 0, screen_tables.vga_palette[0]},
        {2, 1, 4, 3, 0, 1, 0, screen_tables.vga_palette[4]},
        {2, 2, 4, 3, 5, 1, 0, 0xFF000000u},
        {1, 14, 0, 1, 0, 3, 0, screen_tables.vga_palette[14]},
        {1, 16, 0, 1, 5, 3, 0, screen_tables.vga_palette[0]},
        {10, 3, 8, 3, 0, 3, 0, 0},
        {10, 4, 0, 1, 5, 3, 0, 0},
        {11, 1, 1, 3, 0, 1, 1, 0xFF000000u},
        {11, 0, 2, 3, 5, 1, 0, 0xFF000000u},
        {13, 255, 255, 3, 0, 255, 255, screen_tables.vga_palette[0]},
        {13, 256, 0, 1, 5, 15, 0, screen_tables.vga_palette[0]},
    };
    for (const colour_case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " colour " + std::to_string(c.fore) + "," +
                     std::to_string(c.back) + " mask " + std::to_string(c.mask));
        restore_startup_screen();
        if (c.mode != 0) screen_mode(9);
        int32_t handle = 0;
        if (c.mode != 0 && c.mode != 9) {
            // Modes other than 0 and 9 are tested on a small image of that mode, made the write
            // page, instead of switching the whole screen.
            handle = create_image(64, 64, c.mode, 1);
            set_write_page(handle);
        }
        set_colour(c.fore, c.back, 1, c.mask);
        EXPECT_EQ(error(), c.error);
        EXPECT_EQ(screen.write_page->fore_colour, c.fore_after);
        EXPECT_EQ(screen.write_page->back_colour, c.back_after);
        EXPECT_EQ(screen.write_page->palette[0], c.palette_0_after);
        if (c.mode == 10) {
            // Mode 10 keeps the background in palette entry 4, which stays 0 when the call fails.
            EXPECT_EQ(screen.write_page->palette[4], c.error ? 0u : c.back);
        }
        clear_runtime_errors();
        if (handle != 0) free_image(handle, 1);
    }
}

// In mode 1 the background picks the colours of entries 1 to 3: 1 gives colours 3, 5 and 7, while
// 2 puts colours 2 and 6 in entries 1 and 3. The mask is 2, so the foreground argument of 0 isn't
// applied.
TEST_F(screen_test, colour_sets_of_mode_1) {
    int32_t handle = create_image(32, 32, 1, 1);
    set_write_page(handle);
    set_colour(0, 2, 0, 2);
    EXPECT_EQ(screen.write_page->palette[1], screen_tables.vga_palette[2]);
    EXPECT_EQ(screen.write_page->palette[3], screen_tables.vga_palette[6]);
    set_colour(0, 1, 0, 2);
    EXPECT_EQ(screen.write_page->palette[1], screen_tables.vga_palette[3]);
    EXPECT_EQ(screen.write_page->palette[2], screen_tables.vga_palette[5]);
    EXPECT_EQ(screen.write_page->palette[3], screen_tables.vga_palette[7]);
    free_image(handle, 1);
}

TEST_F(screen_test, printer_width_through_text_size_kind_2) {
    // The width belongs to the printer and not to the screen that the fixture rebuilds, so the
    // test puts it back itself.
    const int32_t old_width = printer.printer_width;
    set_text_size(2, 132, 0, 0, 0, 1);
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(printer.printer_width, 132);
    printer.printer_width = old_width;
}

TEST_F(screen_test, every_argument_error_raises_before_anything_changes) {
    // Kept after it is freed, so that one case can pass a handle whose slot no longer holds a
    // valid image. That is error 258, as for -1, while a mode number that doesn't exist is error
    // 5.
    int32_t freed = create_image(8, 8, 13, 1);
    free_image(freed, 1);
    struct error_case {
        const char* name;
        int32_t start_mode; // screen before the call: 0 text, 9 with 80x43
        std::function<void()> call;
        uint32_t error;
    };
    // Several calls mix a valid argument with a bad one: mode 12 with active page -1, or
    // foreground 1 with background 64. The valid part must not be applied before the bad one is
    // found.
    const error_case cases[] = {
        {"mode 3", 9, [] { screen_mode(3); }, 5},
        {"mode 14", 9, [] { screen_mode(14); }, 5},
        {"mode 4 in text", 0, [] { screen_mode(4); }, 5},
        {"mode -1", 9, [] { screen_mode(-1); }, 258},
        {"freed image as mode", 9, [freed] { screen_mode(freed); }, 258},
        {"negative active page", 9, [] { set_screen_mode(12, 0, -1, 0, 0, 5); }, 5},
        {"negative visual page", 0, [] { set_screen_mode(9, 0, 0, -2, 0, 9); }, 5},
        {"text size without values", 9, [] { set_text_size(0, 80, 43, 0, 0, 0); }, 5},
        {"text size 0 columns", 9, [] { text_size(0, 25); }, 5},
        {"text size -1 rows", 0, [] { set_text_size(0, 0, -1, 0, 0, 2); }, 5},
        {"text switch 100 columns", 9, [] { text_size(100, 25); }, 5},
        {"text switch 30 rows", 9, [] { set_text_size(0, 0, 30, 0, 0, 2); }, 5},
        {"text switch 80x60 in mode 9", 9, [] { text_size(80, 60); }, 5},
        {"huge text screen", 0, [] { text_size(80, 1000); }, 5},
        {"printer width 0", 9, [] { set_text_size(2, 0, 0, 0, 0, 1); }, 5},
        {"printer width 256", 0, [] { set_text_size(2, 256, 0, 0, 0, 1); }, 5},
        {"unknown kind", 0, [] { set_text_size(7, 80, 25, 0, 0, 3); }, 5},
        {"border in mode 9", 9, [] { set_colour(1, 2, 3, 7); }, 5},
        {"foreground 16 in mode 9", 9, [] { set_colour(16, 1, 0, 3); }, 5},
        {"background 64 in mode 9", 9, [] { set_colour(1, 64, 0, 3); }, 5},
        {"background 16 in text", 0, [] { set_colour(1, 16, 0, 3); }, 5},
        {"font 12", 9, [] { set_font(12, 0, 0); }, 258},
        {"create mode 3", 9, [] { create_image(10, 10, 3, 1); }, 5},
        {"free page number", 0, [] { free_image(2, 1); }, 5},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        restore_startup_screen();
        // The starting state differs from the defaults in font, colours, palette, first pixel and
        // cursor, so a call that reset the page before failing would be caught.
        if (c.start_mode == 9) {
            screen_mode(9);
            text_size(80, 43);
            set_colour(7, 1, 0, 3);
            page(0)->pixels[0] = 6;
            page(0)->cursor_x = 4;
        } else {
            page(0)->pixels[0] = 'x';
            page(0)->cursor_y = 3;
        }
        clear_runtime_errors();
        // The snapshot leaves this mark out, because a failing mode statement is allowed to clear
        // it.
        screen.screen_untouched = 1;
        const screen_snapshot before = screen_snapshot::take();
        c.call();
        EXPECT_EQ(error(), c.error);
        EXPECT_TRUE(screen_snapshot::take() == before);
        // While an error is pending, statements that would succeed do nothing either.
        screen_mode(12);
        text_size(80, 50);
        set_colour(1, 1, 0, 3);
        EXPECT_TRUE(screen_snapshot::take() == before);
    }
}
