// Images, pages, handles, selectors and the default palettes.
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/display/frame_builder.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"

#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"
#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Bitwise CRC-32 in its reflected form: the register starts as all ones, takes in the low bit
// first and is complemented at the end. An empty input gives 0.
uint32_t crc32_of(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in just for the bits that are shifted out as 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// An image handle is the negated slot number, so handle -5 is slot 5. Nothing is checked here:
// pass a handle that create_image returned, not 0 or a page number.
image_record* image_of(int32_t handle) {
    return &screen.image_table[-handle];
}

} // namespace

// One checksum covers a whole table, so a single changed byte fails the test. sizeof gives the
// table's length because the names are arrays; with pointers it would give the pointer's size.
TEST(builtin_tables, crc32_of_each_table) {
    EXPECT_EQ(crc32_of(font_8x8_packed, sizeof font_8x8_packed), 0x91B60651u);
    EXPECT_EQ(crc32_of(font_8x16_packed, sizeof font_8x16_packed), 0x818760CFu);
    EXPECT_EQ(crc32_of(vga_palette_rgb, sizeof vga_palette_rgb), 0x11CB2A99u);
}

TEST_F(screen_test, palettes_are_opaque_and_widened) {
    const uint32_t standard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // The expected values are written without alpha, which is added here: 0x0000AA is compared as
    // 0xFF0000AA.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(screen_tables.vga_palette[i], 0xFF000000u | standard[i]) << i;
    const std::pair<int, uint32_t> samples[] = {{17, 0x141414}, {32, 0x0000FF},  {40, 0xFF0000},
                                                {56, 0x7D7DFF}, {104, 0x000071}, {247, 0x2D3141},
                                                {255, 0x000000}};
    for (auto [index, colour] : samples)
        EXPECT_EQ(screen_tables.vga_palette[index], 0xFF000000u | colour);
    // The EGA index has two bits per channel: bits 0-2 add 0xAA to blue, green and red, bits 3-5
    // add 0x55. Index 20 is 16 + 4, so green 0x55 and red 0xAA, which makes 0xAA5500.
    const std::pair<int, uint32_t> ega[] = {{0, 0x000000},  {1, 0x0000AA},  {7, 0xAAAAAA},
                                            {20, 0xAA5500}, {56, 0x555555}, {63, 0xFFFFFF}};
    for (auto [index, colour] : ega)
        EXPECT_EQ(screen_tables.ega_palette[index], 0xFF000000u | colour);
    const uint32_t mono[18] = {0,        0,        0,        0x808080, 0x808080, 0x808080,
                               0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0,        0x808080, 0xFFFFFF,
                               0,        0x808080, 0xFFFFFF, 0,        0x808080, 0xFFFFFF};
    // Unlike the two palettes above, these entries are compared without an alpha byte.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(screen_tables.mono_blink_colours[i], mono[i]) << i;
    EXPECT_EQ(screen.blink_enabled.load(), 1);
}

// One row of the table of defaults. For text mode 0 the width and height count character cells,
// for the other modes pixels.
struct mode_case {
    int32_t mode;
    int32_t width, height;
    uint8_t bits, bytes;
    uint32_t font, fore, back, mask;
    int16_t bottom_row;
    std::vector<uint32_t> palette_head; // expected first entries; the rest are 0
};

TEST_F(screen_test, every_mode_gets_its_defaults) {
    // Builds the expected palette from entries of the VGA table, so these cases check which entry
    // a mode picks, while the values themselves are checked by the palette test above.
    auto v = [](std::initializer_list<int> entries) {
        std::vector<uint32_t> colours;
        for (int i : entries)
            colours.push_back(screen_tables.vga_palette[i]);
        return colours;
    };
    auto e = [](std::initializer_list<int> entries) {
        std::vector<uint32_t> colours;
        for (int i : entries)
            colours.push_back(screen_tables.ega_palette[i]);
        return colours;
    };
    const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    std::vector<uint32_t> first16 = v({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    std::vector<uint32_t> all256(screen_tables.vga_palette, screen_tables.vga_palette + 256);
    // In the graphics rows bottom_row is height / font - 1, rounded down before the subtraction:
    // 350 / 14 - 1 = 24, 480 / 16 - 1 = 29 and 200 / 16 - 1 = 11. Text mode has 25 rows and so 24.
    // The mask has one bit set per bit of the pixel, and mode 32 holds full colours with alpha
    // where the others hold palette indexes.
    const mode_case cases[] = {
        {0, 80, 25, 16, 2, 16, 7, 0, 0xFFFF, 24, first16},
        {1, 320, 200, 2, 1, 8, 3, 0, 3, 24, v({0, 3, 5, 7})},
        {2, 640, 200, 1, 1, 8, 1, 0, 1, 24, {black, white}},
        {7, 320, 200, 4, 1, 8, 15, 0, 15, 24, first16},
        {8, 640, 200, 4, 1, 8, 15, 0, 15, 24, first16},
        {9, 640, 350, 4, 1, 14, 15, 0, 15, 24,
         e({0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63})},
        {10, 640, 350, 2, 1, 14, 3, 0, 3, 24, {0, 0, 0, 0, 0, 4, 6, 8}},
        {11, 640, 480, 1, 1, 16, 1, 0, 1, 29, {black, white}},
        {12, 640, 480, 4, 1, 16, 15, 0, 15, 29, first16},
        {13, 640, 960, 8, 1, 8, 15, 0, 255, 119, all256},
        {256, 320, 200, 8, 1, 16, 15, 0, 255, 11, all256},
        {32, 320, 200, 32, 4, 16, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 11, {}},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.mode);
        int32_t handle = create_image(c.width, c.height, c.mode, 1);
        // A failed creation returns 0 and -1 is not a usable handle, so a good one is below -1.
        // The assertion has to come before image_of, which would index the table with whatever it
        // is given.
        ASSERT_LT(handle, -1);
        const image_record* image = image_of(handle);
        EXPECT_EQ(image->mode, c.mode);
        EXPECT_EQ(image->is_text, c.mode == 0);
        EXPECT_EQ(image->bits_per_pixel, c.bits);
        EXPECT_EQ(image->bytes_per_pixel, c.bytes);
        EXPECT_EQ(image->colour_mask, c.mask);
        EXPECT_EQ(image->font, c.font);
        EXPECT_EQ(image->fore_colour, c.fore);
        EXPECT_EQ(image->draw_colour, c.fore);
        EXPECT_EQ(image->back_colour, c.back);
        EXPECT_EQ(image->print_mode, 3);
        EXPECT_EQ(image->draw_scale, 1.0);
        EXPECT_EQ(image->top_row, 1);
        EXPECT_EQ(image->bottom_row, c.bottom_row);
        EXPECT_EQ(image->cursor_x, 1);
        EXPECT_EQ(image->cursor_y, 1);
        // The flags are compared as a whole, so a stray bit such as IMAGE_SCREEN_PAGE fails too.
        // The bool factor drops the palette bit for mode 32, which has no palette to own.
        EXPECT_EQ(image->flags, IMAGE_OWNS_PALETTE * (c.mode != 32) + IMAGE_OWNS_PIXELS);
        if (c.mode == 32) {
            EXPECT_EQ(image->palette, nullptr);
        } else {
            EXPECT_EQ(image->transparent_colour, -1);
            // All 256 entries are looked at even for a two-colour mode, so leftovers after the
            // expected head are caught.
            for (int i = 0; i < 256; ++i) {
                uint32_t expected = size_t(i) < c.palette_head.size() ? c.palette_head[i] : 0;
                ASSERT_EQ(image->palette[i], expected) << "entry " << i;
            }
        }
        if (c.mode == 0) {
            EXPECT_EQ(image->cursor_start, 4);
            EXPECT_EQ(image->cursor_stop, 4);
            // A text cell is two bytes, the character and then its attribute. The page takes 2 *
            // 80 * 25 = 4000 bytes, so index 3999 is the attribute of the last cell.
            EXPECT_EQ(image->pixels[0], ' ');
            EXPECT_EQ(image->pixels[1], 7);
            EXPECT_EQ(image->pixels[2 * 80 * 25 - 1], 7);
        } else {
            // The graphics cursor starts in the middle and the view spans the whole image with
            // inclusive corners: 320x200 gives a cursor of 160, 100 and a far corner of 319, 199.
            EXPECT_EQ(image->gfx_x, c.width / 2.0f);
            EXPECT_EQ(image->gfx_y, c.height / 2.0f);
            EXPECT_EQ(image->view_x2, c.width - 1);
            EXPECT_EQ(image->view_y2, c.height - 1);
            EXPECT_EQ(image->window_x2, float(c.width - 1));
            EXPECT_EQ(image->window_y2, float(c.height - 1));
            EXPECT_EQ(image->scale_x, 1.0f);
            // Reads the very last byte of the image, index 255999 for 320 * 200 * 4 in mode 32, so
            // the buffer must be cleared to its end.
            EXPECT_EQ(image->pixels[size_t(c.width) * c.height * c.bytes - 1], 0);
        }
        free_image(handle, 1);
        EXPECT_EQ(error(), 0u);
    }
}

TEST_F(screen_test, create_image_rejects_bad_sizes_and_modes) {
    // A refused call must not use up a slot, whether a new one or one from the free list, so both
    // counts are compared after each attempt.
    const uint32_t slots_before = screen.image_slots_used;
    const size_t free_before = screen.image_free_list.size();
    // The fourth value tells whether the mode argument counts. {0, 50, 0, 0} therefore has a bad
    // width with the mode left out, while the first five have good sizes and an unknown mode.
    const int32_t bad[][4] = {{100, 50, 3, 1},  {100, 50, 14, 1}, {100, 50, 4, 1},
                              {100, 50, -1, 1}, {100, 50, 33, 1}, {0, 50, 9, 1},
                              {100, -1, 9, 1},  {0, 50, 0, 0},    {70000, 1, 13, 1}};
    for (const auto& args : bad) {
        // Without this the error of the case before could satisfy the check for this one.
        clear_runtime_errors();
        EXPECT_EQ(create_image(args[0], args[1], args[2], uint32_t(args[3])), 0);
        EXPECT_EQ(error(), 5u) << args[0] << "x" << args[1] << " mode " << args[2];
        EXPECT_EQ(screen.image_slots_used, slots_before);
        EXPECT_EQ(screen.image_free_list.size(), free_before);
    }
}

TEST_F(screen_test, printer_sized_page_in_mode_13) {
    int32_t handle = create_image(640, 960, 13, 1);
    const image_record* image = image_of(handle);
    EXPECT_EQ(image->bits_per_pixel, 8);
    EXPECT_EQ(image->font, 8u);
    EXPECT_EQ(image->fore_colour, 15u);
    EXPECT_EQ(image->bottom_row, 119);
    // Entry 40 lies beyond the 16 standard colours, so this fails if the mode gets a short
    // palette.
    EXPECT_EQ(image->palette[40], screen_tables.vga_palette[40]);
    free_image(handle, 1);
}

TEST_F(screen_test, image_without_mode_copies_the_write_page) {
    set_screen_mode(9, 0, 0, 0, 0, 1);
    // These values differ from the defaults of mode 9 (foreground 15, background 0, print mode 3,
    // no transparent colour), so a new image that took the defaults instead of the page's settings
    // would fail.
    screen.write_page->palette[3] = 0xFF123456u;
    screen.write_page->fore_colour = 4;
    screen.write_page->back_colour = 2;
    screen.write_page->print_mode = 1;
    screen.write_page->transparent_colour = 6;
    // Font 8 replaces the default 14 of mode 9. It also moves the expected bottom row, since 50 /
    // 14 - 1 would be 2.
    set_font(8, 0, 1);
    // The last argument 0 marks the mode as not given, so the 0 before it does not ask for text
    // mode.
    int32_t handle = create_image(100, 50, 0, 0);
    ASSERT_LT(handle, -1);
    const image_record* image = image_of(handle);
    EXPECT_EQ(image->mode, 9);
    EXPECT_EQ(image->width, 100);
    EXPECT_EQ(image->palette[3], 0xFF123456u);
    EXPECT_NE(image->palette, screen.write_page->palette); // a copy, not shared
    EXPECT_EQ(image->font, 8u);
    EXPECT_EQ(image->bottom_row, 5); // 50 / 8 - 1
    EXPECT_EQ(image->fore_colour, 4u);
    EXPECT_EQ(image->back_colour, 2u);
    EXPECT_EQ(image->print_mode, 1);
    EXPECT_EQ(image->transparent_colour, 6);
    free_image(handle, 1);
    EXPECT_EQ(error(), 0u);
}

TEST_F(screen_test, invalid_and_freed_handles_are_error_258) {
    int32_t handle = create_image(10, 10, 13, 1);
    free_image(handle, 1);
    // Shows that the first free succeeded, so the errors below come from using the handle again.
    ASSERT_EQ(error(), 0u);
    // Besides -1 and the freed handle, this tries the slot number equal to the used count and the
    // smallest int32_t. That last value has no positive counterpart, so code that negates a handle
    // to find its slot must deal with it first. It is written as a subtraction because 2147483648
    // does not fit an int.
    const int32_t invalid[] = {-1, handle, -int32_t(screen.image_slots_used), -2147483647 - 1};
    for (int32_t bad : invalid) {
        SCOPED_TRACE(bad);
        // A refused set_write_page must leave the page that was selected before.
        uint32_t write_slot = screen.write_page_slot;
        clear_runtime_errors();
        set_write_page(bad);
        EXPECT_EQ(error(), 258u);
        EXPECT_EQ(screen.write_page_slot, write_slot);
        clear_runtime_errors();
        set_read_page(bad);
        EXPECT_EQ(error(), 258u);
        clear_runtime_errors();
        free_image(bad, 1);
        EXPECT_EQ(error(), 258u);
        clear_runtime_errors();
        set_font(8, bad, 1);
        EXPECT_EQ(error(), 258u);
        clear_runtime_errors();
        EXPECT_EQ(image_from_handle(bad), nullptr);
        EXPECT_EQ(error(), 258u);
    }
    clear_runtime_errors();
    EXPECT_EQ(image_from_handle(0), page(0)); // handle 0 names page 0
    EXPECT_EQ(error(), 0u);
}

// A freed slot is handed out again even for another size and mode. An old copy of a handle can
// therefore name a new, unrelated image instead of raising error 258.
TEST_F(screen_test, freed_handle_is_reused) {
    int32_t first = create_image(16, 16, 13, 1);
    free_image(first, 1);
    EXPECT_EQ(create_image(32, 8, 12, 1), first);
    free_image(first, 1);
    EXPECT_EQ(error(), 0u);
}

TEST_F(screen_test, freeing_rules) {
    free_image(3, 1); // a page number is not an image handle
    EXPECT_EQ(error(), 5u);
    clear_runtime_errors();
    free_image(get_display_page(), 1); // a screen page
    EXPECT_EQ(error(), 5u);
    clear_runtime_errors();
    free_image(0, 0); // the write page is page 0
    EXPECT_EQ(error(), 5u);
    EXPECT_TRUE(page(0)->valid);
    clear_runtime_errors();

    // The image is both the write and the read page when it is freed, so both selectors have to
    // fall back to the display page and not keep pointing at a dead slot.
    int32_t handle = create_image(64, 64, 13, 1);
    set_write_page(handle);
    set_read_page(handle);
    EXPECT_EQ(get_write_page(), handle);
    free_image(0, 0); // no handle: the write page's image
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(get_write_page(), get_display_page());
    EXPECT_EQ(get_read_page(), get_display_page());
    // The page number and the cached pointer are separate state and must move together.
    EXPECT_EQ(screen.write_page, screen.display_page.load());
    EXPECT_FALSE(screen.image_table[-handle].valid);
}

// Slots 0 and 1 hold no valid image here. Releasing them, or a number past the used count, returns
// 0 and does nothing else to be seen.
TEST_F(screen_test, release_slot_ignores_unused_slots) {
    EXPECT_EQ(release_image_slot(0), 0);
    EXPECT_EQ(release_image_slot(1), 0);
    EXPECT_EQ(release_image_slot(screen.image_slots_used + 5), 0);
    EXPECT_FALSE(screen.image_table[0].valid);
    EXPECT_FALSE(screen.image_table[1].valid);
}

TEST_F(screen_test, page_3_shares_page_0_palette) {
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_write_page(3);
    ASSERT_EQ(error(), 0u);
    // Selecting page 3 stretches the table to pages 0-3. An entry of 0 means that the page has no
    // image slot yet.
    ASSERT_EQ(screen.page_table.size(), 4u);
    EXPECT_EQ(screen.page_table[1], 0u); // pages between are made only when used
    image_record* third = page(3);
    EXPECT_EQ(screen.write_page, third);
    EXPECT_EQ(third->width, 640);
    EXPECT_EQ(third->height, 350);
    EXPECT_EQ(third->mode, 9);
    EXPECT_EQ(third->font, page(0)->font);
    EXPECT_TRUE(third->flags & IMAGE_SCREEN_PAGE);
    // Page 3 borrows the palette pointer of page 0. Were it flagged as the owner, freeing both
    // pages would free the same memory twice.
    EXPECT_FALSE(third->flags & IMAGE_OWNS_PALETTE);
    EXPECT_EQ(third->palette, page(0)->palette);
    set_write_page(0);
    // Colour 0 becomes EGA colour 63, which is white. The change is made with page 0 selected and
    // is read through page 3 to show that the palette is shared.
    set_colour(0, 63, 0, 2);
    EXPECT_EQ(third->palette[0], 0xFFFFFFFFu);
    EXPECT_EQ(error(), 0u);
}

TEST_F(screen_test, reset_image_clears_and_keeps_view_origin) {
    int32_t handle = create_image(40, 30, 12, 1);
    image_record* image = image_of(handle);
    image->pixels[7] = 9;
    image->palette[2] = 1;
    image->view_x1 = 5;
    image->font = 8;
    image->fore_colour = 3;
    // reset_image takes the slot number, so the handle is negated. View origin 5 survives, while
    // pixels, palette, font and foreground go back to the defaults of mode 12.
    reset_image(uint32_t(-handle));
    EXPECT_EQ(image->pixels[7], 0);
    EXPECT_EQ(image->palette[2], screen_tables.vga_palette[2]);
    EXPECT_EQ(image->view_x1, 5);
    EXPECT_EQ(image->font, 16u);
    EXPECT_EQ(image->fore_colour, 15u);
    free_image(handle, 1);
}

TEST_F(screen_test, table_growth_keeps_selectors) {
    std::vector<int32_t> handles;
    const size_t capacity = screen.image_table.size();
    // Creates tiny images until the table grows, so the test does not depend on how many slots are
    // in use beforehand.
    while (screen.image_table.size() == capacity) {
        int32_t handle = create_image(1, 1, 13, 1);
        ASSERT_LT(handle, -1);
        handles.push_back(handle);
    }
    EXPECT_EQ(screen.image_table.size(), capacity + 4096);
    // The slot numbers stay right when the table grows, but the cached pointers have to match the
    // table's present storage. A pointer left at the old place would fail here.
    EXPECT_EQ(screen.write_page, &screen.image_table[screen.write_page_slot]);
    EXPECT_EQ(screen.read_page, &screen.image_table[screen.read_page_slot]);
    EXPECT_EQ(screen.display_page.load(), &screen.image_table[screen.display_page_slot]);
    for (int32_t handle : handles)
        free_image(handle, 1);
    EXPECT_EQ(error(), 0u);
}

TEST_F(screen_test, mode_change_pauses_the_running_frame_builder) {
    const int32_t old_auto = frame_handshake.auto_display.load(),
                  old_running = frame_handshake.display_thread_running.load();
    frame_handshake.auto_display = 1;
    frame_handshake.display_thread_running = 1;
    std::atomic<int> pauses{0};
    std::atomic<bool> done{false};
    // Plays the frame builder. frame_pause is 1 when a pause is asked for and 2 once it is
    // granted; the builder then waits until the mode change moves it off 2.
    std::thread builder([&] {
        while (!done) {
            // Set again on each round, because a failed compare_exchange_strong overwrites it with
            // the value it found.
            int32_t asked = 1;
            if (frame_handshake.frame_pause.compare_exchange_strong(asked, 2)) {
                pauses++;
                while (frame_handshake.frame_pause == 2)
                    std::this_thread::yield();
            }
            std::this_thread::yield();
        }
    });
    set_screen_mode(9, 0, 0, 0, 0, 1);
    // The builder must keep running until the mode change returns, since that call waits for its
    // answer. Joining before the count is read makes the count final.
    done = true;
    builder.join();
    EXPECT_EQ(pauses.load(), 1);
    EXPECT_EQ(frame_handshake.frame_pause.load(), 0);
    frame_handshake.auto_display = 0;
    set_screen_mode(12, 0, 0, 0, 0, 1); // no frame builder running: no handshake
    EXPECT_EQ(frame_handshake.frame_pause.load(), 0);
    // The handshake flags are global, so the old values go back for the tests that follow.
    frame_handshake.auto_display = old_auto;
    frame_handshake.display_thread_running = old_running;
}

TEST_F(screen_test, no_wait_for_a_frame_builder_that_is_ending_the_process) {
    const int32_t old_auto = frame_handshake.auto_display.load(),
                  old_running = frame_handshake.display_thread_running.load();
    frame_handshake.auto_display = 1;
    frame_handshake.display_thread_running = 1;
    process.stop_requested = 1; // nobody answers the pause request
    // If the wait ignored stop_requested, this call would never return. The mode still changes,
    // and the unanswered request is taken back to 0.
    set_screen_mode(9, 0, 0, 0, 0, 1);
    EXPECT_EQ(page(0)->mode, 9);
    EXPECT_EQ(frame_handshake.frame_pause.load(), 0);
    process.stop_requested = 0;
    frame_handshake.auto_display = old_auto;
    frame_handshake.display_thread_running = old_running;
}
