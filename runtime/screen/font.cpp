// Built-in fonts: metric tables, the one-byte-per-pixel glyph tables, the font statement
// and drawing one glyph at the write page's text cursor.
#include "runtime/screen/font.h"

#include "runtime/errors/errors.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"

namespace {

// Flag bit that set_font requires of a font before it goes on a text page; init_font_metrics sets
// it for all six built-in numbers.
constexpr int32_t FIXED_WIDTH = 16;

// Numbers come in pairs: 8, 14 and 16 are 8 pixels wide, and each plus one is the same glyph at
// double width. init_font_metrics and glyph_rows must cover the same set.
bool is_builtin_font(int32_t font) {
    return font == 8 || font == 9 || font == 14 || font == 15 || font == 16 || font == 17;
}

// Expands one bit per pixel to one byte, the top bit being the leftmost pixel: 0x81 becomes 0xFF,
// six zeros, 0xFF. `out` needs 256 * rows * 8 bytes.
void unpack(const uint8_t* packed, int rows, uint8_t* out) {
    for (int i = 0; i < 256 * rows; ++i)
        for (int bit = 0; bit < 8; ++bit)
            out[i * 8 + bit] = (packed[i] & (0x80 >> bit)) ? 0xFF : 0x00;
}

// Blends a colour word onto a 32-bit pixel: alpha 0 leaves it, alpha 0xFF replaces it.
void write_colour_word(uint8_t* pixel, uint32_t colour, bool no_blend) {
    uint32_t* word = reinterpret_cast<uint32_t*>(pixel);
    uint32_t alpha = colour >> 24;
    if (no_blend || alpha == 0xFF) {
        *word = colour;
        return;
    }
    if (alpha == 0) return;
    uint32_t old = *word;
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t src = (colour >> shift) & 0xFF, dst = (old >> shift) & 0xFF;
        // Adding 127 rounds to nearest: source 200 over 100 at alpha 128 gives (25600 + 12700 +
        // 127) / 255 = 150. The quotient cannot exceed 255, so no channel spills into the next.
        result |= ((src * alpha + dst * (255 - alpha) + 127) / 255) << shift;
    }
    uint32_t old_alpha = old >> 24;
    // Coverage adds up without passing 255: alpha 128 over an old alpha of 128 gives 128 + 64 =
    // 192.
    uint32_t out_alpha = alpha + (old_alpha * (255 - alpha) + 127) / 255;
    *word = result | (out_alpha << 24);
}

// Rows of glyph c for a built-in font, and how many there are.
const uint8_t* glyph_rows(uint32_t font, uint8_t c, int* row_count) {
    switch (font) {
    case 8:
    case 9:
        *row_count = 8;
        return screen_tables.font_8x8 + 64 * c;
    case 14:
    case 15:
        *row_count = 14;
        return screen_tables.font_8x16 + 128 * c + 8; // rows 1-14 of the 8x16 glyph
    case 16:
    case 17:
        *row_count = 16;
        return screen_tables.font_8x16 + 128 * c;
    default:
        *row_count = 0;
        return nullptr;
    }
}

void store_text_cell(image_record* page, uint8_t c) {
    if (page->cursor_x < 1 || page->cursor_y < 1 || page->cursor_x > page->width ||
        page->cursor_y > page->height || page->pixels == nullptr)
        return;
    // On a text page width and height count cells, and each cell takes two bytes. With 80 columns,
    // row 2, column 3 is cell 82, bytes 164 and 165.
    size_t cell = size_t(page->cursor_y - 1) * page->width + size_t(page->cursor_x - 1);
    // Foreground bit 4 moves to bit 7 of the attribute and the background starts at bit 4:
    // foreground 31 on background 1 gives 15 + 128 + 16 = 159.
    uint32_t attribute =
        (page->fore_colour & 15) + ((page->fore_colour & 16) * 8) + (page->back_colour * 16);
    page->pixels[2 * cell] = c;
    page->pixels[2 * cell + 1] = static_cast<uint8_t>(attribute);
}

} // namespace

void init_font_metrics() {
    for (int font : {8, 14, 16}) {
        screen_tables.font_width[font] = 8;
        screen_tables.font_height[font] = font;
        screen_tables.font_flags[font] = FIXED_WIDTH;
        screen_tables.font_width[font + 1] = 16;
        screen_tables.font_height[font + 1] = font;
        screen_tables.font_flags[font + 1] = FIXED_WIDTH;
    }
}

// Must run before the first glyph is drawn on a graphics page, as glyph_rows points straight into
// these tables.
void init_glyph_tables() {
    unpack(font_8x8_packed, 8, screen_tables.font_8x8);
    unpack(font_8x16_packed, 16, screen_tables.font_8x16);
}

// Bit 0 of `mask` says that `handle` was given; without it the font goes to the write page.
void set_font(int32_t font, int32_t handle, uint32_t mask) {
    if (error_is_pending()) return;
    // No fonts are ever loaded here, so only the built-in numbers exist.
    if (!is_builtin_font(font)) {
        raise_error(ERROR_INVALID_HANDLE);
        return;
    }
    image_record* image = (mask & 1) ? image_from_handle(handle) : screen.write_page;
    if (image == nullptr) return;
    if (image->is_text && !(screen_tables.font_flags[font] & FIXED_WIDTH)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (image->is_text && (image->flags & IMAGE_SCREEN_PAGE)) {
        // All text pages share one geometry; cursors and viewports stay.
        pause_frame_builder();
        // Whichever screen page was named, every page in the table gets the font. The frame
        // builder is paused around the loop so that it does not meet pages with mixed fonts.
        for (uint32_t slot : screen.page_table)
            if (slot != 0) screen.image_table[slot].font = static_cast<uint32_t>(font);
        frame_handshake.previous_frame_valid = 0;
        resume_frame_builder();
        return;
    }
    apply_font(static_cast<uint32_t>(font), image);
}

// Draws at the cursor without moving it; advancing is left to the caller. Pixels outside the page
// are clipped one by one.
void draw_glyph(uint8_t c) {
    if (error_is_pending()) return;
    image_record* page = screen.write_page;
    if (page == nullptr) return;
    if (page->is_text) {
        store_text_cell(page, c);
        return;
    }
    int row_count = 0;
    const uint8_t* rows = glyph_rows(page->font, c, &row_count);
    // Getting past this test also proves the font number is a built-in one, so the metric look-ups
    // below have filled entries.
    if (rows == nullptr || page->pixels == nullptr) return;
    int32_t repeat = screen_tables.font_width[page->font] / 8; // 2 for the double-width fonts
    int32_t x0 = (page->cursor_x - 1) * screen_tables.font_width[page->font];
    int32_t y0 = (page->cursor_y - 1) * screen_tables.font_height[page->font];
    // Mode 1 keeps what lies behind the glyph, mode 2 paints only its surroundings, and other
    // values paint both.
    bool draw_fore = page->print_mode != 2;
    bool draw_back = page->print_mode != 1;
    int32_t bytes = page->bytes_per_pixel;
    for (int r = 0; r < row_count; ++r) {
        int32_t y = y0 + r;
        if (y < 0 || y >= page->height) continue;
        uint8_t* line = page->pixels + size_t(y) * page->width * bytes;
        for (int n = 0; n < 8 * repeat; ++n) {
            int32_t x = x0 + n;
            if (x < 0 || x >= page->width) continue;
            // Dividing by `repeat` shows each glyph column twice in a double-width font: n = 0 and
            // 1 both read column 0.
            bool fore = rows[r * 8 + n / repeat] != 0;
            if (fore ? !draw_fore : !draw_back) continue;
            uint32_t colour = fore ? page->fore_colour : page->back_colour;
            if (bytes == 4)
                write_colour_word(line + size_t(x) * 4, colour, page->no_blend != 0);
            else
                line[x] = static_cast<uint8_t>(colour & page->colour_mask);
        }
    }
}

// Counts columns on a text page, pixels elsewhere: five characters give 5 on a text page, 40 in
// font 8 and 80 in font 9.
int32_t string_pixel_width(rt_string* s, int32_t handle, uint32_t mask) {
    if (error_is_pending() || s == nullptr) return 0;
    image_record* image = (mask & 1) ? image_from_handle(handle) : screen.write_page;
    if (image == nullptr) return 0;
    if (image->is_text) return s->length;
    int32_t width = image->font < FONT_TABLE_SIZE ? screen_tables.font_width[image->font] : 0;
    return s->length * width;
}
