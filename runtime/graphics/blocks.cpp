// Capture of image blocks from the read page into program arrays, and their placement on
// the write page with one of the put actions.
#include "runtime/graphics/blocks.h"

#include "runtime/errors/errors.h"
#include "runtime/graphics/block_layout.h"
#include "runtime/graphics/pixel_mapping.h"
#include "runtime/screen/image.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t GET_FIRST_RELATIVE = 1;
constexpr uint32_t GET_SECOND_RELATIVE = 2;
constexpr uint32_t GET_OFF_PAGE_COLOUR = 4;

constexpr uint32_t PUT_RELATIVE = 1;
constexpr uint32_t PUT_CLIP = 2;
constexpr uint32_t PUT_KEY_COLOUR = 4;

constexpr int64_t MAX_BLOCK_WORD = 0xFFFF;

int64_t view_bytes(const array_view_record* view) {
    return view->byte_length > 0 ? view->byte_length : 0;
}

uint32_t page_pixel(const image_record& page, int64_t x, int64_t y) {
    const size_t index = size_t(y) * page.width + size_t(x);
    if (page.bytes_per_pixel == 1) return page.pixels[index] & page.colour_mask;
    return reinterpret_cast<const uint32_t*>(page.pixels)[index];
}

uint32_t combine(int32_t action, uint32_t dest, uint32_t value, uint32_t colour_mask) {
    switch (action) {
    case PUT_PSET:
        return value;
    case PUT_PRESET:
        return ~value & colour_mask;
    case PUT_AND:
        return dest & value;
    case PUT_OR:
        return dest | value;
    default:
        return dest ^ value; // XOR, also when no action is given
    }
}

} // namespace

void get_block(float x1, float y1, float x2, float y2, array_view_record* view,
               uint32_t off_page_colour, uint32_t mask) {
    if (error_is_pending()) return;
    image_record* page = read_page;
    if (page == nullptr || page->is_text || page->pixels == nullptr) {
        raise_error(5);
        return;
    }
    if (mask & GET_FIRST_RELATIVE) {
        x1 += page->gfx_x;
        y1 += page->gfx_y;
    }
    page->gfx_x = x1;
    page->gfx_y = y1;
    if (mask & GET_SECOND_RELATIVE) {
        x2 += x1;
        y2 += y1;
    }
    page->gfx_x = x2;
    page->gfx_y = y2;

    int64_t px1 = map_x(*page, x1), py1 = map_y(*page, y1);
    int64_t px2 = map_x(*page, x2), py2 = map_y(*page, y2);
    if (px1 > px2) std::swap(px1, px2);
    if (py1 > py2) std::swap(py1, py2);
    const bool off_page_allowed = mask & GET_OFF_PAGE_COLOUR;
    if (!off_page_allowed && (px1 < 0 || py1 < 0 || px2 >= page->width || py2 >= page->height)) {
        raise_error(5);
        return;
    }
    const uint32_t bits = page->bits_per_pixel;
    const int64_t w = px2 - px1 + 1, h = py2 - py1 + 1;
    const int64_t width_word = block_width_word(bits, w);
    if (!block_layout_known(bits) || width_word > MAX_BLOCK_WORD || h > MAX_BLOCK_WORD ||
        view == nullptr || view->data == nullptr || view_bytes(view) < block_bytes(bits, w, h)) {
        raise_error(5);
        return;
    }

    const uint32_t outside = off_page_colour & page->colour_mask;
    const int64_t row_bytes = block_row_bytes(bits, w);
    const int64_t plane_bytes = (w + 7) / 8;
    write_block_word(view->data, uint32_t(width_word));
    write_block_word(view->data + 2, uint32_t(h));
    uint8_t* rows = view->data + BLOCK_HEADER_BYTES;
    std::memset(rows, 0, size_t(h * row_bytes)); // padding bits stay 0
    for (int64_t r = 0; r < h; ++r) {
        uint8_t* row = rows + r * row_bytes;
        const int64_t y = py1 + r;
        for (int64_t c = 0; c < w; ++c) {
            const int64_t x = px1 + c;
            const bool on_page = x >= 0 && y >= 0 && x < page->width && y < page->height;
            store_block_pixel(row, bits, plane_bytes, c,
                              on_page ? page_pixel(*page, x, y) : outside);
        }
    }
}

void put_block(float x, float y, array_view_record* view, int32_t action, uint32_t key_colour,
               uint32_t mask) {
    if (error_is_pending()) return;
    image_record* page = write_page;
    if (page == nullptr || page->is_text || page->pixels == nullptr || view == nullptr ||
        view->data == nullptr || view_bytes(view) <= 3 || action < PUT_DEFAULT_XOR ||
        action > PUT_XOR) {
        raise_error(5);
        return;
    }
    if (mask & PUT_RELATIVE) {
        x += page->gfx_x;
        y += page->gfx_y;
        page->gfx_x = x;
        page->gfx_y = y;
    }
    const int64_t px = map_x(*page, x), py = map_y(*page, y);

    const uint32_t bits = page->bits_per_pixel;
    const int64_t width_word = read_block_word(view->data);
    const int64_t h = read_block_word(view->data + 2);
    if (!block_layout_known(bits) || (bits == 2 && width_word % 2 != 0) ||
        (bits == 8 && width_word % 8 != 0)) {
        raise_error(5);
        return;
    }
    const int64_t w = bits == 2 ? width_word / 2 : bits == 8 ? width_word / 8 : width_word;
    const bool clip = mask & PUT_CLIP;
    if (!clip && (px < 0 || py < 0 || px + w - 1 >= page->width || py + h - 1 >= page->height)) {
        raise_error(5);
        return;
    }
    if (view_bytes(view) < block_bytes(bits, w, h)) {
        raise_error(5);
        return;
    }

    const bool keyed = mask & PUT_KEY_COLOUR;
    const uint32_t key = key_colour & page->colour_mask;
    const int64_t row_bytes = block_row_bytes(bits, w);
    const int64_t plane_bytes = (w + 7) / 8;
    // Only the columns and rows that land on the page (all of them without the clip bit).
    const int64_t first_c = std::max<int64_t>(0, -px);
    const int64_t last_c = std::min<int64_t>(w, int64_t(page->width) - px);
    const int64_t first_r = std::max<int64_t>(0, -py);
    const int64_t last_r = std::min<int64_t>(h, int64_t(page->height) - py);
    const uint8_t* rows = view->data + BLOCK_HEADER_BYTES;
    for (int64_t r = first_r; r < last_r; ++r) {
        const uint8_t* row = rows + r * row_bytes;
        const size_t line = size_t(py + r) * page->width;
        for (int64_t c = first_c; c < last_c; ++c) {
            const uint32_t v = read_block_pixel(row, bits, plane_bytes, c);
            if (keyed && v == key) continue;
            const size_t index = line + size_t(px + c);
            if (page->bytes_per_pixel == 1) {
                uint8_t& d = page->pixels[index];
                d = uint8_t(combine(action, d, v, page->colour_mask) & page->colour_mask);
            } else {
                uint32_t& d = reinterpret_cast<uint32_t*>(page->pixels)[index];
                d = combine(action, d, v, page->colour_mask);
            }
        }
    }
}
