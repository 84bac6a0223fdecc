// Built-in fonts: metrics, unpacked glyph tables, the font statement and glyph drawing.
#include "runtime/core/rt_string.h"
#include "runtime/display/frame_builder.h"
#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"
#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A private graphics image as the write page for one test.
class glyph_test : public screen_test {
  protected:
    // The font is set through the handle before the image becomes the write page. Setting it also
    // homes the cursor, so each test starts drawing at column 1, row 1 unless it moves the cursor.
    void use_image(int32_t width, int32_t height, int32_t mode, uint32_t font) {
        handle = create_image(width, height, mode, 1);
        // Image handles lie below -1, so any other value means that no image was created.
        ASSERT_LT(handle, -1);
        set_font(int32_t(font), handle, 1);
        set_write_page(handle);
        ASSERT_EQ(error(), 0u);
    }
    void TearDown() override {
        // A test may end with an error still raised, as the pending-error test does; it is cleared
        // before the image is freed and the base class cleans up.
        clear_runtime_errors();
        if (handle != 0) free_image(handle, 1); // also returns the write page
        screen_test::TearDown();
    }
    static void fill(uint8_t colour) {
        // Counts one byte per pixel, so it covers the whole page only in the palette modes; a
        // 32-bit page would be filled for a quarter.
        std::memset(screen.write_page->pixels, colour,
                    size_t(screen.write_page->width) * screen.write_page->height);
    }
    static uint8_t at(int x, int y) { return pixel(screen.write_page, x, y); }
    // Stays 0 until use_image runs, which tells TearDown that there is nothing to free.
    int32_t handle = 0;
};

// Bit masks of glyph 65 "A" in the 8x16 set, left pixel in the top bit.
const uint8_t letter_a_16[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};

} // namespace

TEST_F(screen_test, metrics_of_the_six_builtin_fonts) {
    // Each row holds the font number, width, height and flags. Fonts 9, 15 and 17 are 8, 14 and 16
    // at double width.
    const int32_t expected[][4] = {{8, 8, 8, 16},    {9, 16, 8, 16},  {14, 8, 14, 16},
                                   {15, 16, 14, 16}, {16, 8, 16, 16}, {17, 16, 16, 16}};
    for (const auto& row : expected) {
        EXPECT_EQ(screen_tables.font_width[row[0]], row[1]) << row[0];
        EXPECT_EQ(screen_tables.font_height[row[0]], row[2]) << row[0];
        EXPECT_EQ(screen_tables.font_flags[row[0]], row[3]) << row[0];
    }
    // Height 0 marks a number without a font; set_font refuses 12 for an image with error 258.
    EXPECT_EQ(screen_tables.font_height[12], 0);
}

TEST_F(screen_test, glyph_tables_hold_one_byte_per_pixel) {
    // A glyph takes 16 rows of 8 bytes, so "A" starts at 128 * 65 = 8320. Its row 2 is 0x10, which
    // lights only pixel 3, the byte at 8339.
    for (int row = 0; row < 16; ++row)
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(screen_tables.font_8x16[128 * 65 + row * 8 + n],
                      (letter_a_16[row] & (0x80 >> n)) ? 0xFF : 0)
                << "row " << row << " pixel " << n;
    // Pixel i comes from byte i / 8, counting bits from the top: pixel 10 is tested with 0x20 in
    // byte 1. The assertion stops at the first mismatch instead of reporting up to 16384 of them.
    for (int i = 0; i < 256 * 64; ++i) {
        bool lit = font_8x8_packed[i / 8] & (0x80 >> (i % 8));
        ASSERT_EQ(screen_tables.font_8x8[i], lit ? 0xFF : 0x00) << i;
    }
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(screen_tables.font_8x8[64 * 219 + i], 0xFF); // full block
}

TEST_F(glyph_test, font_14_uses_rows_1_to_14_of_the_16_row_glyph) {
    use_image(640, 350, 9, 14);
    screen.write_page->cursor_x = 3;
    screen.write_page->cursor_y = 2;
    draw_glyph('A');
    // Column 3, row 2 puts the cell's corner at (2 * 8, 1 * 14) = (16, 14). The glyph's first and
    // last rows are left out, so pixel row 15 shows glyph row 2.
    for (int row = 0; row < 14; ++row)
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(at(16 + n, 14 + row), (letter_a_16[row + 1] & (0x80 >> n)) ? 15 : 0)
                << "row " << row;
}

TEST_F(glyph_test, print_modes_choose_which_pixels_are_written) {
    use_image(64, 32, 9, 16);
    screen.write_page->fore_colour = 12;
    screen.write_page->back_colour = 1;
    struct mode_case {
        uint8_t print_mode;
        uint8_t lit, unlit; // expected colours of the glyph's set and clear pixels
    };
    // The fill colour 5 stands for pixels left alone: mode 1 writes just the lit ones, mode 2 just
    // the clear ones, mode 3 both.
    const mode_case cases[] = {{1, 12, 5}, {2, 5, 1}, {3, 12, 1}};
    for (const mode_case& c : cases) {
        SCOPED_TRACE(int(c.print_mode));
        fill(5);
        screen.write_page->print_mode = c.print_mode;
        // Drawing leaves the cursor where it is, so each pass covers the same cell without setting
        // it again.
        draw_glyph('A');
        for (int row = 0; row < 16; ++row)
            for (int n = 0; n < 8; ++n)
                ASSERT_EQ(at(n, row), (letter_a_16[row] & (0x80 >> n)) ? c.lit : c.unlit);
        EXPECT_EQ(at(8, 0), 5); // next cell untouched
    }
    // A space has no lit pixels, so in mode 1 the whole cell must keep the fill colour.
    fill(5);
    screen.write_page->print_mode = 1;
    draw_glyph(' ');
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(at(x, y), 5);
}

TEST_F(glyph_test, full_block_fills_its_8x8_cell_in_mode_9) {
    use_image(640, 350, 9, 8);
    fill(2);
    screen.write_page->fore_colour = 15;
    // The last cell of the page: 350 / 8 gives 43 whole rows, and the cell covers x 632 to 639 and
    // y 336 to 343.
    screen.write_page->cursor_x = 80;
    screen.write_page->cursor_y = 43;
    draw_glyph(219);
    for (int y = 336; y < 344; ++y)
        for (int x = 632; x < 640; ++x)
            ASSERT_EQ(at(x, y), 15);
    // One pixel to the left, above and below catches a glyph that spills over; on the right the
    // image itself ends.
    EXPECT_EQ(at(631, 336), 2);
    EXPECT_EQ(at(639, 335), 2);
    EXPECT_EQ(at(639, 344), 2); // the 6 pixel rows below row 43 belong to no text row
}

TEST_F(glyph_test, colours_are_masked_and_double_width_doubles_each_pixel) {
    use_image(64, 16, 2, 9);
    screen.write_page->fore_colour = 3; // one bit per pixel: written as 1
    screen.write_page->back_colour = 0;
    draw_glyph(219);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(at(x, 7), 1) << x;
    EXPECT_EQ(at(16, 0), 0);
    clear_runtime_errors();
    fill(0);
    screen.write_page->cursor_x = 1;
    // 0x7E has one clear bit at each end, so doubling gives two zeros, twelve ones and two zeros.
    draw_glyph(1); // smiling face: row 0 is 0x7E, doubled across
    const uint8_t doubled[16] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(at(x, 0), doubled[x]) << x;
}

TEST_F(glyph_test, glyphs_on_32_bit_pages_replace_or_skip_by_alpha) {
    use_image(16, 16, 32, 8);
    auto word = [](int x, int y) {
        return reinterpret_cast<uint32_t*>(
            screen.write_page->pixels)[y * screen.write_page->width + x];
    };
    screen.write_page->fore_colour = 0xFFFF0000u;
    screen.write_page->back_colour = 0x00000000u; // alpha 0: the background writes nothing
    // An opaque green pixel placed under the glyph, so that the red read back proves a
    // replacement.
    reinterpret_cast<uint32_t*>(screen.write_page->pixels)[0] = 0xFF00FF00u;
    draw_glyph(219);
    EXPECT_EQ(word(0, 0), 0xFFFF0000u);
    // Alpha 0 in the foreground too: the lit pixels are now skipped and the red from the first
    // glyph must remain.
    screen.write_page->fore_colour = 0x00123456u;
    screen.write_page->cursor_x = 1;
    draw_glyph(219);
    EXPECT_EQ(word(0, 0), 0xFFFF0000u);
}

TEST_F(glyph_test, nothing_is_drawn_while_an_error_is_pending) {
    use_image(64, 16, 9, 8);
    raise_error(5);
    draw_glyph(219);
    // Zero is the new image's own content, so the full block, which would light this pixel, was
    // not drawn.
    EXPECT_EQ(at(0, 0), 0);
}

TEST_F(glyph_test, set_font_on_an_image_homes_the_cursor) {
    use_image(640, 350, 9, 8);
    // Moved away from the home values first; otherwise the checks for 1 below would prove nothing.
    screen.write_page->cursor_x = 10;
    screen.write_page->cursor_y = 7;
    screen.write_page->top_row = 3;
    set_font(16, handle, 1);
    EXPECT_EQ(screen.write_page->font, 16u);
    EXPECT_EQ(screen.write_page->cursor_x, 1);
    EXPECT_EQ(screen.write_page->cursor_y, 1);
    EXPECT_EQ(screen.write_page->top_row, 1);
    // bottom_row is one less than the number of whole rows: 21 rows give 20 here, and font 14 with
    // 350 / 14 = 25 rows gives 24.
    EXPECT_EQ(screen.write_page->bottom_row, 20); // 350 / 16 = 21 rows
    set_font(12, handle, 1);
    EXPECT_EQ(error(), 258u);
    EXPECT_EQ(screen.write_page->font, 16u);
    clear_runtime_errors();
    // The last argument says whether a handle was given. With 0 the handle value is ignored,
    // whereas handle 0 with a 1 names page 0.
    set_font(14, 0, 0); // no handle: the write page
    EXPECT_EQ(screen.write_page->font, 14u);
    EXPECT_EQ(screen.write_page->bottom_row, 24);
}

TEST_F(screen_test, set_font_on_the_text_screen_sets_every_page) {
    image_record* first = page(0);
    first->cursor_x = 5;
    first->cursor_y = 9;
    // Set to 1 beforehand, so the 0 read at the end shows that the font change itself invalidated
    // the previous frame.
    frame_handshake.previous_frame_valid = 1;
    set_font(14, 0, 1);
    EXPECT_EQ(error(), 0u);
    for (size_t i = 0; i < screen.page_table.size(); ++i)
        EXPECT_EQ(page(int32_t(i))->font, 14u) << i;
    EXPECT_EQ(first->cursor_x, 5); // cursors and viewports stay
    EXPECT_EQ(first->cursor_y, 9);
    EXPECT_EQ(first->bottom_row, 24);
    EXPECT_EQ(frame_handshake.previous_frame_valid.load(), 0);
}

TEST_F(glyph_test, string_pixel_width_by_font) {
    // The bytes carry no terminator: the length field alone decides that five characters are
    // measured.
    uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e'};
    rt_string string_value;
    string_value.data = bytes;
    string_value.length = 5;
    rt_string* text = &string_value;
    use_image(64, 64, 12, 8);
    // On a graphics image the width is characters times font width: 5 * 8 = 40, then 5 * 16 = 80
    // with font 9. On the text screen it is the character count.
    EXPECT_EQ(string_pixel_width(text, 0, 0), 40);
    set_font(9, handle, 1);
    EXPECT_EQ(string_pixel_width(text, handle, 1), 80);
    EXPECT_EQ(string_pixel_width(text, 0, 1), 5); // page 0 is the text screen
}
