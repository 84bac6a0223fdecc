/*
 * Holds the table of service pointers that callers go through and the record the headless versions
 * read and fill. Either function below swaps all three pointers at once, so the two sets are not
 * mixed.
 */
#include "platform/platform.h"

#include "platform/desktop_services.h"

#include <cstdio>

platform_services platform;
headless_platform_record headless;

namespace {

message_box_answer headless_message_box(const char* caption, const char* text,
                                        message_box_buttons buttons) {
    headless.boxes.push_back({caption ? caption : "", text ? text : "", buttons});
    return buttons == MESSAGE_BOX_YES_NO ? headless.yes_no_answer : MESSAGE_BOX_ANSWER_OK;
}

keyboard_snapshot headless_read_keyboard() { return headless.keyboard; }

// The pixels are copied, so the record outlives the caller's buffer; without a printer nothing is
// recorded.
bool headless_print_page(const print_page_request& page) {
    if (!headless.printer_available) return false;
    headless.printed_pages.emplace_back(page.pixels,
                                        page.pixels + size_t(page.width) * size_t(page.height));
    headless.printed_width = page.width;
    headless.printed_height = page.height;
    return true;
}

// Its constructor runs during static initialisation, after `platform` and `headless` because they
// are defined above it in this file.
struct headless_installer {
    headless_installer() { use_headless_platform(); }
} install_headless_by_default;

} // namespace

void use_headless_platform() {
    platform.message_box = headless_message_box;
    platform.read_keyboard = headless_read_keyboard;
    platform.print_page = headless_print_page;
}

void use_desktop_platform() {
    platform.message_box = x11_message_box;
    platform.read_keyboard = x11_read_keyboard;
    platform.print_page = cups_print_page;
}
