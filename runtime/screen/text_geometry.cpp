/*
 * Measures pages in text cells, packs print colours into an attribute byte and fills rows of a
 * text page. Text pages give their size in cells directly, while graphics pages are divided by the
 * cell size of their font.
 */
#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_tables.h"
#include "runtime/screen/text_cells.h"
#include "runtime/screen/text_output.h"

#include <cstring>

namespace {

// Loaded fonts have no entry in the built-in tables; they are measured as 8x16.
bool built_in_font(uint32_t font) {
    return font < FONT_TABLE_SIZE && screen_tables.font_width[font] > 0;
}

} // namespace

// Never 0, because built_in_font demands a positive width, so text_columns can divide by it.
int32_t text_cell_width(const image_record* page) {
    return built_in_font(page->font) ? screen_tables.font_width[page->font] : 8;
}

int32_t text_cell_height(const image_record* page) {
    return built_in_font(page->font) && screen_tables.font_height[page->font] > 0
               ? screen_tables.font_height[page->font]
               : 16;
}

int32_t text_columns(const image_record* page) {
    if (page->is_text) return page->width;
    return page->width / text_cell_width(page);
}

int32_t text_rows(const image_record* page) {
    if (page->is_text) return page->height;
    return page->height / text_cell_height(page);
}

// Foreground 20 on background 1 gives 4 + 16 * 8 + 16 = 148: colour 4, blink bit set, background
// 1.
uint8_t print_attribute(const image_record* page) {
    return uint8_t((page->fore_colour & 15) + ((page->fore_colour & 16) * 8) +
                   (page->back_colour * 16));
}

// An empty range after clamping, or a page without storage, writes nothing. The page must hold two
// bytes per cell, character first.
void fill_text_rows(image_record* page, int32_t first, int32_t last, uint16_t cell) {
    if (first < 1) first = 1;
    if (last > page->height) last = page->height;
    if (page->pixels == nullptr || first > last) return;
    uint8_t* cells = page->pixels + size_t(first - 1) * page->width * 2;
    const size_t count = size_t(last - first + 1) * page->width;
    for (size_t i = 0; i < count; ++i) {
        cells[2 * i] = uint8_t(cell & 0xFF);
        cells[2 * i + 1] = uint8_t(cell >> 8);
    }
}
