// PNG files of pages and colour buffers, so that a page can be looked at outside the
// program (tests keep them next to their expected images, tools write them on request).
#include "runtime/screen/png_export.h"

#include "runtime/screen/font.h"
#include "runtime/screen/image.h"

#include "platform/png_encoder.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"

#include <string>
#include <vector>

namespace {

struct glyph_source {
    const uint8_t* table = nullptr;
    int32_t bytes_per_glyph = 0;
    int32_t first_row = 0;
    int32_t rows = 0;
    int32_t scale_x = 1;
};

// Same glyph choice as the frame builder: 8x8 for fonts 8/9, rows 1-14 of the 8x16 set
// for 14/15, the 8x16 set otherwise; odd fonts twice as wide.
glyph_source glyphs_of_font(uint32_t font) {
    glyph_source source;
    source.scale_x = (font == 9 || font == 15 || font == 17) ? 2 : 1;
    if (font == 8 || font == 9) {
        source.table = screen_tables.font_8x8;
        source.bytes_per_glyph = 64;
        source.rows = 8;
    } else if (font == 14 || font == 15) {
        source.table = screen_tables.font_8x16;
        source.bytes_per_glyph = 128;
        source.first_row = 1;
        source.rows = 14;
    } else {
        source.table = screen_tables.font_8x16;
        source.bytes_per_glyph = 128;
        source.rows = 16;
    }
    return source;
}

// Cells drawn as the screen shows them in the visible blink phase, without the cursor.
std::vector<uint32_t> render_text_page(const image_record* page, int& w, int& h) {
    const glyph_source source = glyphs_of_font(page->font);
    const int cell_w = 8 * source.scale_x;
    const int cell_h = source.rows;
    w = page->width * cell_w;
    h = page->height * cell_h;
    std::vector<uint32_t> out(size_t(w) * h, 0xFF000000u);
    const bool blink = screen.blink_enabled.load(std::memory_order_relaxed) != 0;
    for (int row = 0; row < page->height; ++row) {
        for (int column = 0; column < page->width; ++column) {
            const uint8_t* cell = page->pixels + (size_t(row) * page->width + column) * 2;
            const uint8_t attribute = cell[1];
            const uint32_t fore = page->palette[attribute & 15];
            const uint32_t back = page->palette[blink ? (attribute >> 4) & 7 : attribute >> 4];
            const uint8_t* glyph = source.table + size_t(cell[0]) * source.bytes_per_glyph +
                                   size_t(source.first_row) * 8;
            for (int y = 0; y < cell_h; ++y) {
                uint32_t* line = out.data() + size_t(row * cell_h + y) * w + column * cell_w;
                for (int x = 0; x < cell_w; ++x)
                    line[x] = glyph[y * 8 + x / source.scale_x] ? fore : back;
            }
        }
    }
    return out;
}

std::vector<uint32_t> page_colours(const image_record* page, int& w, int& h) {
    if (page->is_text) return render_text_page(page, w, h);
    w = page->width;
    h = page->height;
    const size_t count = size_t(w) * h;
    std::vector<uint32_t> out(count);
    if (page->bytes_per_pixel == 4) {
        const auto* words = reinterpret_cast<const uint32_t*>(page->pixels);
        out.assign(words, words + count);
    } else {
        for (size_t i = 0; i < count; ++i)
            out[i] = page->palette[page->pixels[i]];
    }
    return out;
}

} // namespace

bool write_rgba_png(const uint32_t* pixels, int w, int h, const char* path) {
    if (pixels == nullptr || path == nullptr || w <= 0 || h <= 0) return false;
    const std::vector<uint8_t> png = encode_png(pixels, w, h);
    std::string failure;
    return !png.empty() && write_file_whole(path, png, failure);
}

bool write_page_png(const image_record* page, const char* path) {
    if (page == nullptr || !page->valid || page->pixels == nullptr || page->width == 0 ||
        page->height == 0)
        return false;
    if (page->bytes_per_pixel != 4 && page->palette == nullptr) return false;
    int w = 0;
    int h = 0;
    std::vector<uint32_t> colours = page_colours(page, w, h);
    // A page on the screen is opaque whatever alpha its palette or pixels carry.
    for (uint32_t& colour : colours)
        colour |= 0xFF000000u;
    return write_rgba_png(colours.data(), w, h, path);
}
