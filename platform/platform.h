// The operating-system services the runtime needs beyond the C++ standard library:
// modal message boxes, the keyboard's lock and modifier states, and the printing service.
// Two implementations exist: the desktop one (Xlib, Xkb, CUPS) used by the program, and a
// headless one used by the tests, which answers from plain variables the tests can set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum message_box_buttons : int {
    MESSAGE_BOX_OK = 0,
    MESSAGE_BOX_YES_NO = 1,
};

enum message_box_answer : int {
    MESSAGE_BOX_ANSWER_OK = 1,
    MESSAGE_BOX_ANSWER_YES = 6,
    MESSAGE_BOX_ANSWER_NO = 7,
};

// Lock toggles and physically held modifier keys, as the system sees them now.
struct keyboard_snapshot {
    bool caps_lock_on = false;
    bool num_lock_on = false;
    bool scroll_lock_on = false;
    bool left_shift_held = false;
    bool right_shift_held = false;
    bool left_ctrl_held = false;
    bool right_ctrl_held = false;
    bool left_alt_held = false;
    bool right_alt_held = false;
    bool scroll_lock_key_held = false;
};

// One page handed to the printing service: 32-bit 0xAARRGGBB pixels, rows from the top.
struct print_page_request {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct platform_services {
    // Modal box with a caption, a multi-line text and OK or Yes/No buttons; callable from
    // any thread; returns the answer. Without a display it must not hang: it takes the
    // safe answer (OK / No).
    message_box_answer (*message_box)(const char* caption, const char* text,
                                      message_box_buttons buttons) = nullptr;
    // Current lock toggles and held modifiers.
    keyboard_snapshot (*read_keyboard)() = nullptr;
    // Sends one page to the system's default printer; returns false when there is no
    // default printer (or no printing service), in which case nothing is printed.
    bool (*print_page)(const print_page_request& page) = nullptr;
};

// The services in force; the headless set until use_desktop_platform() is called.
extern platform_services platform;

void use_headless_platform();
void use_desktop_platform();

// Headless platform: what the tests can set and read back.
struct headless_platform_record {
    struct box {
        std::string caption;
        std::string text;
        message_box_buttons buttons = MESSAGE_BOX_OK;
    };
    std::vector<box> boxes;                                     // every box shown, in order
    message_box_answer yes_no_answer = MESSAGE_BOX_ANSWER_YES;  // answer of Yes/No boxes
    keyboard_snapshot keyboard;                                 // what read_keyboard returns
    bool printer_available = true;
    std::vector<std::vector<uint32_t>> printed_pages;  // copies of the pages sent
    int printed_width = 0;
    int printed_height = 0;
};
extern headless_platform_record headless;
