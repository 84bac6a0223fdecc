// Capture of image blocks from the read page into program arrays, and their placement on
// the write page with one of the put actions.
#include "runtime/graphics/blocks.h"

#include "runtime/errors/errors.h"
#include "runtime/graphics/block_layout.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_pixels.h"
#include "runtime/screen/screen_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Copies a rectangle of pixels between a page and a program array that starts with a width word
// and a height word. Both directions pass one row at a time through a shared buffer of 32-bit
// values, so the packed layout is handled only by the row encoder and decoder. Capture checks
// everything before its first write to the array; placement reads the sizes back from the array,
// checks them against page and array length, then combines each row with the pixels already there.
// The mask bits below choose relative coordinates, off-page handling and the transparent colour.
constexpr uint32_t GET_FIRST_RELATIVE = 1;
constexpr uint32_t GET_SECOND_RELATIVE = 2;
constexpr uint32_t GET_OFF_PAGE_COLOUR = 4;

constexpr uint32_t PUT_RELATIVE = 1;
constexpr uint32_t PUT_CLIP = 2;
constexpr uint32_t PUT_KEY_COLOUR = 4;

// Largest value that fits in one of the two-byte header words.
constexpr int64_t MAX_BLOCK_WORD = 0xFFFF;

// Dereferences the view, so callers test it for null first. A negative length counts as zero
// bytes.
int64_t view_bytes(const array_view_record* view) {
    return view->byte_length > 0 ? view->byte_length : 0;
}

uint32_t page_pixel(const image_record& page, int64_t x, int64_t y) {
    // Rows follow each other without padding: on a page 320 wide, pixel (5, 2) has index 645.
    // There is no range check here; the caller must pass a point on the page.
    const size_t index = size_t(y) * page.width + size_t(x);
    if (page.bytes_per_pixel == 1) return page.pixels[index] & page.colour_mask;
    return reinterpret_cast<const uint32_t*>(page.pixels)[index];
}

// One row of pixel values, reused between calls (blocks are handled on the program thread).
uint32_t* row_values(int64_t w) {
    std::vector<uint32_t>& values = screen.block_row_values;
    // The buffer only grows and keeps old values, so callers fill all w entries before reading
    // them. Growth can move it, which makes earlier pointers stale.
    if (values.size() < size_t(w)) values.resize(size_t(w));
    return values.data();
}

// Combines `count` values with the destination pixels that follow `dest`.
template <typename Pixel, typename Combine>
void place_row(Pixel* dest, const uint32_t* values, int64_t count, bool keyed, uint32_t key,
               Combine combine) {
    for (int64_t c = 0; c < count; ++c) {
        const uint32_t v = values[c];
        // The key is compared with the stored value before the action is applied; a match leaves
        // the page pixel as it was.
        if (keyed && v == key) continue;
        dest[c] = Pixel(combine(uint32_t(dest[c]), v));
    }
}

template <typename Pixel>
void place_row_with_action(Pixel* dest, const uint32_t* values, int64_t count, bool keyed,
                           uint32_t key, int32_t action, uint32_t colour_mask) {
    switch (action) {
    case PUT_PSET:
        place_row(dest, values, count, keyed, key, [](uint32_t, uint32_t v) { return v; });
        break;
    case PUT_PRESET:
        // Inversion sets the high bits too, so the mask cuts them off: value 5 with mask 15
        // becomes 10.
        place_row(dest, values, count, keyed, key,
                  [colour_mask](uint32_t, uint32_t v) { return ~v & colour_mask; });
        break;
    case PUT_AND:
        place_row(dest, values, count, keyed, key,
                  [colour_mask](uint32_t d, uint32_t v) { return d & v & colour_mask; });
        break;
    case PUT_OR:
        place_row(dest, values, count, keyed, key,
                  [colour_mask](uint32_t d, uint32_t v) { return (d | v) & colour_mask; });
        break;
    default: // XOR, also when no action is given
        // Placing the same block twice restores the page: 12 ^ 10 gives 6, and 6 ^ 10 gives 12
        // again.
        place_row(dest, values, count, keyed, key,
                  [colour_mask](uint32_t d, uint32_t v) { return (d ^ v) & colour_mask; });
        break;
    }
}

} // namespace

void get_block(float x1, float y1, float x2, float y2, array_view_record* view,
               uint32_t off_page_colour, uint32_t mask) {
    if (error_is_pending()) return;
    image_record* page = screen.read_page;
    if (page == nullptr || page->is_text || page->pixels == nullptr) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (mask & GET_FIRST_RELATIVE) {
        x1 += page->gfx_x;
        y1 += page->gfx_y;
    }
    // The first point becomes the graphics position even if a later check fails, and a relative
    // second point is measured from it.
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
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    const uint32_t bits = page->bits_per_pixel;
    // Both corners belong to the block, so equal corners give a block of one pixel.
    const int64_t w = px2 - px1 + 1, h = py2 - py1 + 1;
    const int64_t width_word = block_width_word(bits, w);
    if (!block_layout_known(bits) || width_word > MAX_BLOCK_WORD || h > MAX_BLOCK_WORD ||
        view == nullptr || view->data == nullptr || view_bytes(view) < block_bytes(bits, w, h)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }

    const uint32_t outside = off_page_colour & page->colour_mask;
    const int64_t row_bytes = block_row_bytes(bits, w);
    write_block_word(view->data, uint32_t(width_word));
    write_block_word(view->data + 2, uint32_t(h));
    uint8_t* rows = view->data + BLOCK_HEADER_BYTES;
    uint32_t* values = row_values(w);
    for (int64_t r = 0; r < h; ++r) {
        const int64_t y = py1 + r;
        // page_pixel must not see a point off the page, so such points take the outside colour
        // instead.
        const bool row_on_page = y >= 0 && y < page->height;
        for (int64_t c = 0; c < w; ++c) {
            const int64_t x = px1 + c;
            values[c] =
                row_on_page && x >= 0 && x < page->width ? page_pixel(*page, x, y) : outside;
        }
        encode_block_row(values, bits, w, rows + r * row_bytes);
    }
}

void put_block(float x, float y, array_view_record* view, int32_t action, uint32_t key_colour,
               uint32_t mask) {
    if (error_is_pending()) return;
    image_record* page = screen.write_page;
    // The header takes four bytes, so a shorter array is refused before its words are read.
    if (page == nullptr || page->is_text || page->pixels == nullptr || view == nullptr ||
        view->data == nullptr || view_bytes(view) <= 3 || action < PUT_DEFAULT_XOR ||
        action > PUT_XOR) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    // Only a relative placement moves the graphics position; an absolute one leaves it alone.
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
    // The division below would drop a remainder, so a width word of 81 is refused at 2 bits per
    // pixel.
    if (!block_layout_known(bits) || (bits == 2 && width_word % 2 != 0) ||
        (bits == 8 && width_word % 8 != 0)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    // A width word of 80 means 40 pixels at 2 bits, 10 at 8 bits and 80 at other depths.
    const int64_t w = bits == 2 ? width_word / 2 : bits == 8 ? width_word / 8 : width_word;
    const bool clip = mask & PUT_CLIP;
    if (!clip && (px < 0 || py < 0 || px + w - 1 >= page->width || py + h - 1 >= page->height)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    // The whole block must be present even when clipped, because rows are decoded at full width.
    if (view_bytes(view) < block_bytes(bits, w, h)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }

    const bool keyed = mask & PUT_KEY_COLOUR;
    const uint32_t key = key_colour & page->colour_mask;
    const int64_t row_bytes = block_row_bytes(bits, w);
    // Only the columns and rows that land on the page (all of them without the clip bit).
    const int64_t first_c = std::max<int64_t>(0, -px);
    // With px = -3, w = 10 and a page 320 wide, columns 3 to 9 are placed, starting at page column
    // 0.
    const int64_t last_c = std::min<int64_t>(w, int64_t(page->width) - px);
    const int64_t first_r = std::max<int64_t>(0, -py);
    const int64_t last_r = std::min<int64_t>(h, int64_t(page->height) - py);
    // No visible column ends the work here; with no visible row the loop simply does not run.
    if (first_c >= last_c) return;
    const uint8_t* rows = view->data + BLOCK_HEADER_BYTES;
    uint32_t* values = row_values(w);
    for (int64_t r = first_r; r < last_r; ++r) {
        decode_block_row(rows + r * row_bytes, bits, w, values);
        const size_t first_pixel = size_t(py + r) * page->width + size_t(px + first_c);
        if (page->bytes_per_pixel == 1)
            place_row_with_action(page->pixels + first_pixel, values + first_c, last_c - first_c,
                                  keyed, key, action, page->colour_mask);
        else
            place_row_with_action(reinterpret_cast<uint32_t*>(page->pixels) + first_pixel,
                                  values + first_c, last_c - first_c, keyed, key, action,
                                  page->colour_mask);
    }
}
