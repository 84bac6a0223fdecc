// The image table: slots, creation with the mode defaults, reset and release.
#include "runtime/errors/errors.h"
#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/mode_table.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t TABLE_STEP = 4096;

// Grows the table; the frame builder must not read the display page while it moves.
bool grow_image_table() {
    // Pause and resume bracket the whole resize and also run after a failed allocation, so the two
    // calls stay paired.
    pause_frame_builder();
    bool grown = true;
    try {
        // The resize may move the whole vector, so image_record pointers taken earlier go stale
        // while slot numbers stay valid. The first growth goes from 4096 to 8192 slots.
        screen.image_table.resize(screen.image_table.size() + TABLE_STEP);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    refresh_page_selectors();
    resume_frame_builder();
    return grown;
}

// A text image stores its height in rows already. A pixel image divides by the glyph height, so
// 200 pixels with 8-pixel glyphs give 25 rows; a font without a known height falls back to the
// pixel height.
int32_t text_rows(const image_record& image) {
    if (image.is_text) return image.height;
    int32_t glyph_height = image.font < FONT_TABLE_SIZE ? screen_tables.font_height[image.font] : 0;
    return glyph_height > 0 ? image.height / glyph_height : image.height;
}

// Four bits give 15 and eight give 255. The 32-bit case is separate because shifting a 32-bit
// value by 32 is undefined in C++.
uint32_t colour_mask_for(uint8_t bits) {
    return bits >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1;
}

} // namespace

void init_image_table() {
    screen.image_table.assign(TABLE_STEP, image_record{});
    screen.image_free_list.clear();
    screen.image_free_list.reserve(TABLE_STEP);
    // Page 0 starts with slot 0, which stands for no image, and the three selectors below start
    // there too.
    screen.page_table.assign(1, 0);
    // Slots 0 and 1 never hold an image: handle 0 is page 0 and -1 means failure.
    screen.image_slots_used = 2;
    screen.write_page_slot = screen.read_page_slot = screen.display_page_slot = 0;
    // The assign above may have moved the table, so the selector references are derived last, from
    // the new storage.
    refresh_page_selectors();
}

// Returns a wiped slot marked valid, or 0 on failure. The slot released last is reused first;
// otherwise the used range grows by one. As this can move the table, callers must fetch their
// record pointers again afterwards.
uint32_t claim_image_slot() {
    uint32_t slot = 0;
    if (!screen.image_free_list.empty()) {
        slot = screen.image_free_list.back();
        screen.image_free_list.pop_back();
    } else {
        // Growth is tried just when the used range has reached the table size, for example when
        // slot 4096 is needed and the table still holds 4096 records.
        if (screen.image_slots_used >= screen.image_table.size() && !grow_image_table()) {
            raise_error(ERROR_IMAGE_TABLE_FULL);
            return 0;
        }
        slot = screen.image_slots_used++;
    }
    screen.image_table[slot] = image_record{};
    screen.image_table[slot].valid = 1;
    return slot;
}

// Returns 0 for a reserved slot, one never handed out or one already released, so a double release
// cannot list a slot twice. It frees no pixels or palette; the caller must do that first, because
// wiping the record loses the pointers.
int release_image_slot(uint32_t slot) {
    if (slot < 2 || slot >= screen.image_slots_used || !screen.image_table[slot].valid) return 0;
    // No memory-block subsystem exists here, so mem_id only needs forgetting.
    screen.image_table[slot] = image_record{};
    try {
        // If the list cannot grow, the slot is already cleared and is simply not offered again;
        // the call still returns 1.
        screen.image_free_list.push_back(slot);
    } catch (const std::bad_alloc&) {
        raise_error(ERROR_IMAGE_FREE_LIST_FULL);
    }
    return 1;
}

// Records the font number and sets the text area that follows from it. Width, height and is_text
// must be set beforehand, as text_rows reads the record.
void apply_font(uint32_t font, image_record* image) {
    image->font = font;
    image->cursor_x = image->cursor_y = image->top_row = 1;
    int32_t rows = text_rows(*image);
    // The default viewport leaves out the last row, so 25 rows give bottom_row 24. An image with
    // one row or none still gets 1.
    image->bottom_row = static_cast<int16_t>(rows - 1 >= 1 ? rows - 1 : 1);
}

// Mode defaults shared by wrap_image and reset_image.
static void apply_mode_defaults(image_record* image, const mode_defaults& defaults) {
    image->bytes_per_pixel = 1;
    image->font = 16;
    image->fore_colour = 15;
    image->back_colour = 0;
    image->print_mode = 3;
    image->turn_angle = 0;
    image->draw_scale = 1.0;
    // From here the table entry replaces the general values set above for depth, font and
    // foreground, while print_mode and draw_scale keep theirs.
    image->bits_per_pixel = defaults.bits_per_pixel;
    image->bytes_per_pixel = defaults.bytes_per_pixel;
    image->font = defaults.font;
    image->fore_colour = defaults.fore_colour;
    if (defaults.mode == 32) image->back_colour = 0xFF000000u;
    if (defaults.mode == 0) {
        // Must be set before apply_font below, which otherwise would count rows by dividing the
        // height by the glyph height.
        image->is_text = 1;
        image->cursor_visible = 0;
        image->cursor_start = 4;
        image->cursor_stop = 4;
    }
    image->draw_colour = image->fore_colour;
    // Mode 32 has no palette. For the other modes wrap_image has attached one before this point,
    // so reset_palette has storage to fill.
    if (defaults.mode != 32) {
        reset_palette(image);
        image->transparent_colour = -1;
    }
    image->colour_mask = colour_mask_for(image->bits_per_pixel);
    apply_font(image->font, image);
    // These values come from the pixel size: a 320x200 image gets its graphics position at (160,
    // 100) and its view ending at (319, 199). Text images skip them.
    if (!image->is_text) {
        image->gfx_x = image->width / 2.0f;
        image->gfx_y = image->height / 2.0f;
        image->view_x2 = image->width - 1;
        image->view_y2 = image->height - 1;
        image->scale_x = image->scale_y = 1;
        image->window_x2 = static_cast<float>(image->view_x2);
        image->window_y2 = static_cast<float>(image->view_y2);
    }
}

// Blanks the storage in place. A text cell is two bytes, a space followed by the value 7, so 80x25
// cells take 4000 bytes; pixel images are zeroed. A record with no storage is left alone.
static void clear_storage(image_record* image) {
    if (image->pixels == nullptr) return;
    size_t count = size_t{image->width} * image->height;
    if (image->is_text) {
        for (size_t i = 0; i < count; ++i) {
            image->pixels[2 * i] = ' ';
            image->pixels[2 * i + 1] = 7;
        }
    } else {
        std::memset(image->pixels, 0, count * image->bytes_per_pixel);
    }
}

// Builds a record around storage the caller supplies and returns its slot, or 0 on failure. The
// storage is not flagged as owned, so discard_image leaves it to the caller; the palette made here
// is owned by the image.
uint32_t wrap_image(uint8_t* storage, int32_t width, int32_t height, int32_t mode) {
    const mode_defaults* defaults = find_mode_defaults(mode);
    // The record keeps both sizes in 16 bits, so anything above 65535 would be cut off.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || defaults == nullptr)
        return 0;
    uint32_t* palette = nullptr;
    if (mode != 32) {
        palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
        if (palette == nullptr) return 0;
    }
    // The palette is allocated before the slot is claimed, so a failure on either side has no
    // half-built record to undo.
    uint32_t slot = claim_image_slot();
    if (slot == 0) {
        std::free(palette);
        return 0;
    }
    // Taken after the claim, which may have moved the table.
    image_record* image = &screen.image_table[slot];
    image->width = static_cast<uint16_t>(width);
    image->height = static_cast<uint16_t>(height);
    image->mode = static_cast<uint16_t>(mode);
    image->pixels = storage;
    image->palette = palette;
    if (palette != nullptr) image->flags |= IMAGE_OWNS_PALETTE;
    // Has to follow the assignments above: the defaults use the size for rows and view, and the
    // palette pointer for reset_palette.
    apply_mode_defaults(image, *defaults);
    return slot;
}

// Wraps a null pointer first, because the bytes per pixel needed for the allocation come from the
// mode defaults.
uint32_t new_image(int32_t width, int32_t height, int32_t mode) {
    uint32_t slot = wrap_image(nullptr, width, height, mode);
    if (slot == 0) return 0;
    image_record* image = &screen.image_table[slot];
    // Both factors are widened before multiplying, since a large image in a four-byte mode can
    // exceed 32 bits.
    size_t bytes = size_t(width) * size_t(height) * image->bytes_per_pixel;
    image->pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (image->pixels == nullptr) {
        // Releasing the slot frees no memory, so the palette has to go before the record is wiped.
        std::free(image->palette);
        release_image_slot(slot);
        return 0;
    }
    image->flags |= IMAGE_OWNS_PIXELS;
    // The zeroed allocation already suits pixel images; text cells still need their spaces and
    // attribute.
    if (image->is_text) clear_storage(image);
    return slot;
}

// Keeps the size, mode, storage and ownership flags, and puts the mode defaults and blank contents
// back. An unusable slot is ignored without an error.
void reset_image(uint32_t slot) {
    if (slot < 2 || slot >= screen.image_slots_used || !screen.image_table[slot].valid) return;
    image_record* image = &screen.image_table[slot];
    const mode_defaults* defaults = find_mode_defaults(image->mode);
    if (defaults == nullptr) return;
    apply_mode_defaults(image, *defaults);
    clear_storage(image);
}

// Frees what the image owns, then its slot.
void discard_image(uint32_t slot) {
    image_record* image = &screen.image_table[slot];
    // Ownership flags decide what is freed, so storage passed to wrap_image survives. The slot is
    // not checked before this, so the caller must pass one in use.
    if (image->flags & IMAGE_OWNS_PIXELS) std::free(image->pixels);
    if (image->flags & IMAGE_OWNS_PALETTE) std::free(image->palette);
    image->pixels = nullptr;
    image->palette = nullptr;
    release_image_slot(slot);
}

// Returns the handle, which is the negated slot: slot 5 becomes -5. Bad arguments raise an error
// and give 0, while a failed allocation gives -1, which no image can have because slot 1 is
// reserved.
int32_t create_image(int32_t width, int32_t height, int32_t mode, uint32_t mask) {
    if (error_is_pending()) return 0;
    bool mode_given = (mask & 1) != 0;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        (mode_given && find_mode_defaults(mode) == nullptr)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return 0;
    }
    // With no mode given, the new image takes the write page's mode and, further down, its
    // palette, font and colours.
    if (!mode_given) mode = screen.write_page->mode;
    uint32_t slot = new_image(width, height, mode);
    if (slot == 0) return -1;
    if (!mode_given) {
        // new_image may have moved the table: re-read both records.
        image_record* source = screen.write_page;
        image_record* image = &screen.image_table[slot];
        if (source->palette != nullptr && image->palette != nullptr)
            std::memcpy(image->palette, source->palette, 256 * sizeof(uint32_t));
        // The font goes through set_font with the new image's own handle, so the write page
        // selection need not change.
        set_font(static_cast<int32_t>(source->font), -static_cast<int32_t>(slot), 1);
        image->fore_colour = source->fore_colour;
        image->back_colour = source->back_colour;
        image->transparent_colour = source->transparent_colour;
        image->no_blend = source->no_blend;
        image->print_mode = source->print_mode;
    }
    return -static_cast<int32_t>(slot);
}

int32_t copy_image(int32_t handle, int32_t mode, uint32_t mask) {
    if (error_is_pending()) return -1;
    image_record* source = image_from_handle(handle);
    if (source == nullptr) return -1;
    if ((mask & 1) && mode != source->mode) {
        // Converting between pixel formats is not offered.
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return -1;
    }
    // The slot number is kept because new_image may move the table and leave the source pointer
    // stale; the pointer is rebuilt from it below.
    uint32_t source_slot = static_cast<uint32_t>(source - screen.image_table.data());
    uint32_t slot = new_image(source->width, source->height, source->mode);
    if (slot == 0) return -1;
    source = &screen.image_table[source_slot];
    image_record* image = &screen.image_table[slot];
    // Size and mode match the source, so both buffers have the same length.
    std::memcpy(image->pixels, source->pixels,
                size_t{source->width} * source->height * source->bytes_per_pixel);
    if (source->palette != nullptr && image->palette != nullptr)
        std::memcpy(image->palette, source->palette, 256 * sizeof(uint32_t));
    // Font and text rows are copied directly, since apply_font would put the default viewport
    // back. Cursor position, view and window are not copied and keep the new image's defaults.
    image->font = source->font;
    image->top_row = source->top_row;
    image->bottom_row = source->bottom_row;
    image->fore_colour = source->fore_colour;
    image->back_colour = source->back_colour;
    image->transparent_colour = source->transparent_colour;
    image->no_blend = source->no_blend;
    image->print_mode = source->print_mode;
    return -static_cast<int32_t>(slot);
}

// With bit 1 of the mask the handle names the image and must be negative, as zero and above are
// page numbers. Without it the current write page is the target. Screen pages are refused either
// way.
void free_image(int32_t handle, uint32_t mask) {
    if (error_is_pending()) return;
    image_record* image = nullptr;
    if (mask & 1) {
        if (handle >= 0) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return;
        }
        image = image_from_handle(handle);
        if (image == nullptr) return;
    } else {
        image = screen.write_page;
    }
    if (image->flags & IMAGE_SCREEN_PAGE) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    uint32_t slot = static_cast<uint32_t>(image - screen.image_table.data());
    // A selector that points at the image is moved to the display page, and the references are
    // refreshed, before the record is wiped, so neither is left on a released slot.
    if (screen.write_page_slot == slot) screen.write_page_slot = screen.display_page_slot;
    if (screen.read_page_slot == slot) screen.read_page_slot = screen.display_page_slot;
    refresh_page_selectors();
    discard_image(slot);
}
