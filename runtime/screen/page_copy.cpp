/*
 * Takes a snapshot of the write page and later writes it back over the same image. copy_write_page
 * fills the caller's page_state_copy with pixel bytes, cursor, colours and drawing state, along
 * with the slot and shape they came from. put_back_write_page compares that slot and shape with
 * the current write page and changes nothing if they differ. Both leave the page alone while an
 * error is pending.
 */
#include "runtime/screen/page_copy.h"

#include "runtime/core/error_record.h"
#include "runtime/screen/image.h"

#include <algorithm>
#include <cstddef>

namespace {

// Widened before multiplying: 640 by 480 at 4 bytes gives 1228800.
size_t page_bytes(const image_record& page) {
    return size_t(page.width) * size_t(page.height) * page.bytes_per_pixel;
}

} // namespace

void copy_write_page(page_state_copy& copy) {
    // Reset before the checks, so an early return leaves slot 0, not an older snapshot.
    copy = page_state_copy{};
    if (error_is_pending() || write_page == nullptr || write_page->pixels == nullptr) return;
    const image_record& page = *write_page;
    copy.slot = write_page_slot;
    copy.width = page.width;
    copy.height = page.height;
    copy.bytes_per_pixel = page.bytes_per_pixel;
    copy.pixels.assign(page.pixels, page.pixels + page_bytes(page));
    copy.cursor_x = page.cursor_x;
    copy.cursor_y = page.cursor_y;
    copy.hold_cursor = page.hold_cursor;
    copy.fore_colour = page.fore_colour;
    copy.back_colour = page.back_colour;
    copy.draw_colour = page.draw_colour;
    copy.gfx_x = page.gfx_x;
    copy.gfx_y = page.gfx_y;
    copy.turn_angle = page.turn_angle;
    copy.draw_scale = page.draw_scale;
}

void put_back_write_page(const page_state_copy& copy) {
    if (error_is_pending() || write_page == nullptr || write_page->pixels == nullptr) return;
    image_record& page = *write_page;
    // Matching shape and byte count keep the copy below inside the page's buffer.
    if (copy.slot == 0 || copy.slot != write_page_slot || copy.width != page.width ||
        copy.height != page.height || copy.bytes_per_pixel != page.bytes_per_pixel ||
        copy.pixels.size() != page_bytes(page))
        return;
    std::copy(copy.pixels.begin(), copy.pixels.end(), page.pixels);
    page.cursor_x = copy.cursor_x;
    page.cursor_y = copy.cursor_y;
    page.hold_cursor = copy.hold_cursor;
    page.fore_colour = copy.fore_colour;
    page.back_colour = copy.back_colour;
    page.draw_colour = copy.draw_colour;
    page.gfx_x = copy.gfx_x;
    page.gfx_y = copy.gfx_y;
    page.turn_angle = copy.turn_angle;
    page.draw_scale = copy.draw_scale;
}
