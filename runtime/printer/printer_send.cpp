// Sending the printer page: the 8-bit page turned into 32-bit colour words through its
// palette and queued for the printing thread, and the display thread's check for ten
// seconds of printer silence.
#include "runtime/printer/printer.h"

#include "platform/platform.h"
#include "runtime/core/random_time.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/errors.h"
#include "runtime/printer/print_queue.h"
#include "runtime/printer/printer_internal.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr uint8_t PAPER = 15;

// A negative handle must be a live image; a page number selects that screen page.
// Does not look at a pending error: the exit flush must still send while one is shown.
image_record* image_for_sending(int32_t handle) {
    uint32_t slot = 0;
    if (handle < 0)
        slot = uint32_t(-int64_t(handle));
    else if (size_t(handle) < screen.page_table.size())
        slot = screen.page_table[size_t(handle)];
    if (slot < 2 || slot >= screen.image_table.size() || screen.image_table[slot].valid == 0)
        return nullptr;
    return &screen.image_table[slot];
}

// The page as rows of 0xAARRGGBB words; false for a page that holds text cells, which
// has no pixels to send.
bool page_colour_words(const image_record& page, std::vector<uint32_t>& words) {
    size_t count = size_t(page.width) * size_t(page.height);
    if (page.is_text != 0 || page.pixels == nullptr || count == 0) return false;
    words.resize(count);
    if (page.bytes_per_pixel == 4) {
        std::memcpy(words.data(), page.pixels, count * 4);
        return true;
    }
    if (page.bytes_per_pixel != 1) return false;
    const uint32_t* palette = page.palette != nullptr ? page.palette : screen_tables.vga_palette;
    for (size_t i = 0; i < count; ++i)
        words[i] = palette[page.pixels[i]];
    return true;
}

// The idle flush clears the page itself rather than through the text statements, which
// act on the program thread's write page.
void clear_printer_page(image_record& page) {
    if (page.pixels != nullptr && page.bytes_per_pixel == 1)
        std::memset(page.pixels, PAPER, size_t(page.width) * size_t(page.height));
    page.cursor_x = 1;
    page.cursor_y = page.top_row > 0 ? page.top_row : 1;
    printer.printer_column = 1;
}

} // namespace

void set_printer_job_title(const std::string& title) {
    std::lock_guard<std::mutex> guard(printer.job_title_lock);
    printer.job_title = title;
}

std::string printer_job_title() {
    std::lock_guard<std::mutex> guard(printer.job_title_lock);
    return printer.job_title;
}

void set_printer_job_owner(const std::string& owner) {
    std::lock_guard<std::mutex> guard(printer.job_title_lock);
    printer.job_owner = owner;
}

std::string printer_job_owner() {
    std::lock_guard<std::mutex> guard(printer.job_title_lock);
    return printer.job_owner;
}

bool flush_printer_at_exit(int limit_ms) {
    if (printer.printer_page_pending != 0) send_printer_page(printer.printer_page);
    return wait_for_printing(limit_ms);
}

void send_printer_page(int32_t handle) {
    image_record* page = image_for_sending(handle);
    if (page == nullptr) {
        raise_error(ERROR_INVALID_HANDLE);
        return;
    }
    try {
        queued_page copy;
        if (!page_colour_words(*page, copy.words)) return;
        copy.width = page->width;
        copy.height = page->height;
        copy.title = printer_job_title();
        copy.owner = printer_job_owner();
        queue_page_for_printing(std::move(copy));
    } catch (const std::bad_alloc&) {
        // No storage for the copy: nothing is printed.
    }
}

void request_printer_page_now() {
    printer.send_requested.store(1);
}

void printer_idle_flush() {
    if (printer.printer_busy.load() != 0) return;
    printer.printer_flush_active.store(1);
    // Looked at again after our flag is up: a print statement that claimed the page in
    // between keeps it, and this pass leaves it alone (and a request to send waits too).
    if (printer.printer_busy.load() == 0) {
        const bool asked = printer.send_requested.exchange(0) != 0;
        if (printer.printer_page_pending.load() != 0) {
            // Read the clock directly: timer_seconds answers 0 while the program thread has
            // an error pending, which would send a page early while the error dialog is open.
            uint32_t day_ms = time_of_day_ms(ms_clock(), clocks.time_base.clock_at_start,
                                             clocks.time_base.day_ms_at_start);
            double silence = std::fabs(timer_seconds_at(day_ms, 0.001, true) -
                                       printer.last_printer_output.load());
            image_record* page = printer_page_record();
            if ((asked || silence >= PRINTER_IDLE_SECONDS) && page != nullptr) {
                send_printer_page(printer.printer_page);
                printer.printer_page_pending.store(0);
                clear_printer_page(*page);
            }
        }
    }
    printer.printer_flush_active.store(0);
}
