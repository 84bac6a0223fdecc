// Screen pages, image handles, the three page selectors and the pause handshake with
// the frame builder.
#include "runtime/core/process_flags.h"
#include "runtime/errors/errors.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

// The index is the pointer's distance from the table's start, so the image must be an element of
// image_table.
uint32_t slot_of(const image_record* image) {
    return static_cast<uint32_t>(image - screen.image_table.data());
}

} // namespace

// Slots stay valid when image_table moves, but pointers into it do not, so all three pointers are
// worked out again from their slots. Must follow any change of a slot.
void refresh_page_selectors() {
    if (screen.image_table.empty()) return;
    screen.write_page = &screen.image_table[screen.write_page_slot];
    screen.read_page = &screen.image_table[screen.read_page_slot];
    screen.display_page.store(&screen.image_table[screen.display_page_slot],
                              std::memory_order_release);
}

void pause_frame_builder() {
    // Only the outermost pause does the handshake; nested ones just raise the depth.
    if (frame_handshake.pause_depth++ > 0) return;
    // Remembered so that the matching resume releases frame_pause only if this pause asked for it,
    // even if the display flags change in between.
    frame_handshake.pause_taken = frame_handshake.auto_display.load() != 0 &&
                                  frame_handshake.display_thread_running.load() != 0;
    if (!frame_handshake.pause_taken) return;
    int32_t running = 0;
    // 0 becomes 1 as the request; the loop below then waits for 2, the display thread's answer.
    frame_handshake.frame_pause.compare_exchange_strong(running, 1);
    // A display thread that is ending the process builds no more frames and never answers.
    while (frame_handshake.frame_pause.load(std::memory_order_acquire) != 2 &&
           process.stop_requested.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(0));
}

void resume_frame_builder() {
    // A resume without a pause is ignored, and inner resumes only lower the depth.
    if (frame_handshake.pause_depth == 0 || --frame_handshake.pause_depth > 0) return;
    if (frame_handshake.pause_taken)
        frame_handshake.frame_pause.store(0, std::memory_order_release);
    frame_handshake.pause_taken = false;
}

void ensure_page(int32_t page) {
    // Page 0 is the model for every page made here, so without it nothing can be created.
    if (page < 0 || screen.page_table.empty() || screen.page_table[0] == 0) return;
    if (static_cast<size_t>(page) >= screen.page_table.size()) {
        try {
            screen.page_table.resize(static_cast<size_t>(page) + 1, 0);
        } catch (const std::bad_alloc&) {
            raise_error(ERROR_IMAGE_TABLE_FULL);
            return;
        }
    }
    if (screen.page_table[page] != 0) return;
    const image_record& first = screen.image_table[screen.page_table[0]];
    // A new page takes page 0's size and mode.
    uint32_t slot = new_image(first.width, first.height, first.mode);
    if (slot == 0) {
        raise_error(ERROR_IMAGE_TABLE_FULL);
        return;
    }
    // new_image may have moved the table.
    image_record* page_zero = &screen.image_table[screen.page_table[0]];
    image_record* image = &screen.image_table[slot];
    apply_font(page_zero->font, image);
    // The new page gives up its own palette and shares page 0's. Clearing the ownership flag marks
    // the shared table as not its own to free.
    if (image->flags & IMAGE_OWNS_PALETTE) std::free(image->palette);
    image->palette = page_zero->palette;
    image->flags &= ~IMAGE_OWNS_PALETTE;
    image->flags |= IMAGE_SCREEN_PAGE;
    screen.page_table[page] = slot;
}

image_record* image_from_handle(int32_t handle) {
    if (handle < 0) {
        // A negative handle is a negated slot: -5 means slot 5. The 64-bit type lets even the
        // lowest int32_t be negated.
        int64_t slot = -int64_t{handle};
        if (slot >= screen.image_slots_used || !screen.image_table[slot].valid) {
            raise_error(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return &screen.image_table[slot];
    }
    ensure_page(handle);
    // The entry is still 0 when there is no page 0 or creation failed; only the latter has raised
    // an error.
    if (static_cast<size_t>(handle) >= screen.page_table.size() || screen.page_table[handle] == 0)
        return nullptr;
    return &screen.image_table[screen.page_table[handle]];
}

// On a bad handle the previous write page stays selected.
void set_write_page(int32_t handle) {
    if (error_is_pending()) return;
    image_record* image = image_from_handle(handle);
    if (image == nullptr) return;
    screen.write_page_slot = slot_of(image);
    refresh_page_selectors();
}

void set_read_page(int32_t handle) {
    if (error_is_pending()) return;
    image_record* image = image_from_handle(handle);
    if (image == nullptr) return;
    screen.read_page_slot = slot_of(image);
    refresh_page_selectors();
}

int32_t get_write_page() {
    // Returned in handle form, so slot 5 gives -5, which set_write_page accepts to select the same
    // image again.
    return -static_cast<int32_t>(screen.write_page_slot);
}
int32_t get_read_page() {
    return -static_cast<int32_t>(screen.read_page_slot);
}
int32_t get_display_page() {
    return -static_cast<int32_t>(screen.display_page_slot);
}
