// The headless backend: every platform service in memory. The window is a copy of the last
// frame shown; its event loop draws at the frame period and types the keys of a script,
// one each time the picture has stayed still for a moment.
#include "platform/headless/headless.h"

#include "platform/png_encoder.h"
#include "platform/utf8.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Keeps everything the program asks of its platform in one global record, which tests read and set
// directly. platform_window_open stores the setup and handlers there, and platform_window_run then
// calls the draw handler again and again. A picture arrives through platform_window_show, which
// raises frames_shown; the loop compares that count with the last one it saw to choose between
// writing a PNG and typing the next script key. Message boxes, printed pages and the documents
// folder go through the record's lock.
headless_platform_record headless;

namespace {

// Set by platform_window_frame_ready and cleared by the wait in platform_window_run. Because it
// stays set until that wait takes it, a signal that comes while the loop is drawing still cuts the
// next wait short.
std::atomic<bool> frame_ready{false};

// A script token: one character, or the name of a key without one.
struct named_key {
    // Compared exactly, capitals included: "enter" matches no entry and is read as a character
    // token.
    const char* name;
    platform_key key;
};
constexpr named_key named_keys[] = {
    {"Enter", platform_key::enter},
    {"Tab", platform_key::tab},
    {"Backspace", platform_key::backspace},
    {"Escape", platform_key::escape},
    {"F1", platform_key::f1},
    {"F2", platform_key::f2},
    {"F3", platform_key::f3},
    {"F4", platform_key::f4},
    {"F5", platform_key::f5},
    {"F6", platform_key::f6},
    {"F7", platform_key::f7},
    {"F8", platform_key::f8},
    {"F9", platform_key::f9},
    {"F10", platform_key::f10},
    {"F11", platform_key::f11},
    {"F12", platform_key::f12},
    {"Up", platform_key::up},
    {"Down", platform_key::down},
    {"Left", platform_key::left},
    {"Right", platform_key::right},
    {"Pause", platform_key::pause},
};

// Splits at spaces, and runs of spaces count as one. "F1 a Space" gives three events: the key f1,
// the character a and the character space, with physical keys 1, 2 and 3. An empty script gives no
// events.
std::vector<platform_key_event> parse_script(const std::string& script) {
    std::vector<platform_key_event> keys;
    size_t at = 0;
    while (at < script.size()) {
        if (script[at] == ' ') {
            ++at;
            continue;
        }
        const size_t end = script.find(' ', at);
        // The last token has no space after it, so end is npos and substr takes the rest. In "F1
        // a" the first token has end 2 and length 2.
        const std::string token = script.substr(at, end == std::string::npos ? end : end - at);
        platform_key_event event;
        bool named = false;
        for (const named_key& entry : named_keys)
            if (token == entry.name) {
                event.key = entry.key;
                named = true;
            }
        // A plain space only separates tokens, so typing one needs a word. It is set as a
        // character, which is why it is not in the key table.
        if (token == "Space") {
            event.character = ' ';
            named = true;
        }
        // Decoded once, from the start of the token, so a longer unknown word still makes a single
        // event and its remaining characters are dropped.
        if (!named) {
            size_t in_token = 0;
            event.character = next_utf8_character(token, in_token);
        }
        // Numbered from 1 by place in the script, so the same character typed twice counts as two
        // different physical keys.
        event.physical_key = uint32_t(keys.size() + 1);
        keys.push_back(event);
        at = end == std::string::npos ? script.size() : end;
    }
    return keys;
}

void write_png(const std::string& path, const uint32_t* pixels, int32_t w, int32_t h) {
    const std::vector<uint8_t> png = encode_png(pixels, w, h);
    if (png.empty()) return; // no picture yet (no screen mode set)
    std::string failure;
    if (!write_file_whole(path, png, failure))
        std::fprintf(stderr, "headless: cannot write %s: %s\n", path.c_str(), failure.c_str());
}

// Unset and empty both come back as "", which the callers take as no PNG output.
std::string output_folder() {
    const char* folder = std::getenv("MICROMETRO_HEADLESS_OUTPUT");
    return folder != nullptr ? folder : "";
}

} // namespace

// Resets field by field because the mutex inside the record makes it impossible to assign a fresh
// one. A field added to the record needs its line here too, or its value carries over into the
// next test.
void reset_headless_platform() {
    std::lock_guard<std::mutex> guard(headless.lock);
    headless.boxes.clear();
    headless.yes_no_answer = platform_message_box_answer::yes;
    headless.echo_to_stderr = false;
    headless.keyboard = platform_keyboard_state{};
    headless.printer_available = true;
    headless.keep_printed_pages = true;
    headless.printed_pages.clear();
    headless.pages_printed = 0;
    headless.documents_folder.clear();
    headless.unsaved_work = false;
    headless.text_wanted = false;
    headless.handlers = platform_window_handlers{};
    headless.setup = platform_window_setup{};
    headless.window_open = false;
    headless.window_width = 0;
    headless.window_height = 0;
    headless.full_screen = false;
    headless.resize_requests = 0;
    headless.screen = platform_screen_scaling{};
    headless.frame.clear();
    headless.frame_width = 0;
    headless.frame_height = 0;
    headless.placement = platform_frame_placement{};
    headless.frames_shown = 0;
}

std::vector<headless_message_box> headless_boxes() {
    std::lock_guard<std::mutex> guard(headless.lock);
    return headless.boxes;
}

std::vector<headless_printed_page> headless_pages() {
    std::lock_guard<std::mutex> guard(headless.lock);
    return headless.printed_pages;
}

// Takes no lock: the handler may show a message box or print, and those lock the same
// non-recursive mutex.
void headless_send_key(const platform_key_event& event) {
    if (headless.handlers.key != nullptr) headless.handlers.key(event);
}

void headless_send_pointer(const platform_pointer_event& event) {
    if (headless.handlers.pointer != nullptr) headless.handlers.pointer(event);
}

std::string platform_documents_folder() {
    std::lock_guard<std::mutex> guard(headless.lock);
    return headless.documents_folder;
}

void platform_set_unsaved_work(bool unsaved) {
    std::lock_guard<std::mutex> guard(headless.lock);
    headless.unsaved_work = unsaved;
}

void platform_set_text_wanted(bool wanted) {
    std::lock_guard<std::mutex> guard(headless.lock);
    headless.text_wanted = wanted;
}

platform_keyboard_state platform_read_keyboard() {
    return headless.keyboard;
}

platform_window_status platform_window_open(const platform_window_setup& setup,
                                            const platform_window_handlers& handlers) {
    headless.setup = setup;
    headless.handlers = handlers;
    headless.window_open = true;
    headless.window_width = setup.width;
    headless.window_height = setup.height;
    return platform_window_status::opened;
}

// Each turn reports a resize, draws, then either saves a new picture or types a key, and waits.
// The loop has no way out, so the program's end has to come from elsewhere, such as a handler.
void platform_window_run() {
    using clock = std::chrono::steady_clock;
    const char* script = std::getenv("MICROMETRO_HEADLESS_KEYS");
    const std::vector<platform_key_event> keys = parse_script(script != nullptr ? script : "");
    const std::string folder = output_folder();
    const auto quiet_time = std::chrono::milliseconds(400);
    size_t next_key = 0;
    // No count equals -1, so the first turn always takes the new-picture branch and starts the
    // quiet time there.
    int32_t frames_seen = -1;
    clock::time_point still_since = clock::now();
    for (;;) {
        // A size asked for is granted and reported back, as a window system does.
        if (headless.resize_requests > 0 && headless.handlers.resized != nullptr) {
            // Cleared before the call, so a resize requested by the handler itself is kept for the
            // next turn. Several requests before a turn become one report with the last size.
            headless.resize_requests = 0;
            headless.handlers.resized(headless.window_width, headless.window_height);
        }
        if (headless.handlers.draw != nullptr) headless.handlers.draw();
        if (headless.frames_shown != frames_seen) {
            frames_seen = headless.frames_shown;
            still_since = clock::now();
            if (!folder.empty()) {
                char name[32];
                // The number is the count of frames shown, not of files: if one draw raises it
                // from 3 to 5, only frame-0005.png is written.
                std::snprintf(name, sizeof name, "/frame-%04d.png", int(frames_seen));
                write_png(folder + name, headless.frame.data(), headless.frame_width,
                          headless.frame_height);
            }
        } else if (next_key < keys.size() && clock::now() - still_since >= quiet_time) {
            platform_key_event event = keys[next_key++];
            headless_send_key(event);
            // The release is the same event with down cleared, so both halves carry the same
            // physical key.
            event.down = false;
            headless_send_key(event);
            // Restarts the quiet time, so the next key waits another 400 ms even if this one
            // changed nothing on the picture.
            still_since = clock::now();
        }
        // Sleeps in steps of 1 ms so that a ready frame ends the wait early; exchange tests and
        // clears the flag at once. With a period of 16 there are at most 16 sleeps, with 0 none,
        // and the flag is then left untouched.
        for (int waited = 0;
             waited < headless.setup.frame_period_ms && !frame_ready.exchange(false); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void platform_window_frame_ready() {
    frame_ready = true;
}

// Only records the request; the loop calls the resized handler on its next turn, not from inside
// this call.
void platform_window_resize(int32_t width, int32_t height) {
    headless.window_width = width;
    headless.window_height = height;
    headless.full_screen = false;
    ++headless.resize_requests;
}

void platform_window_enter_full_screen() {
    headless.full_screen = true;
}

platform_screen_scaling platform_window_screen_scaling() {
    return headless.screen;
}

// A frame without new pixels keeps the stored picture but still updates the placement and the
// count, so the loop saves the picture again and restarts the quiet time.
void platform_window_show(const platform_frame& frame, const platform_frame_placement& placement) {
    if (frame.new_pixels && frame.pixels != nullptr) {
        headless.frame.assign(frame.pixels,
                              frame.pixels + size_t(frame.width) * size_t(frame.height));
        headless.frame_width = frame.width;
        headless.frame_height = frame.height;
    }
    headless.placement = placement;
    ++headless.frames_shown;
}

platform_message_box_answer platform_message_box(const char* caption, const char* text,
                                                 platform_message_box_buttons buttons) {
    std::lock_guard<std::mutex> guard(headless.lock);
    headless.boxes.push_back(
        {caption != nullptr ? caption : "", text != nullptr ? text : "", buttons});
    // The box is already recorded at this point; yes_no_answer is not consulted on this path.
    if (headless.echo_to_stderr) {
        std::fprintf(stderr, "[%s|%s|%d]\n", headless.boxes.back().caption.c_str(),
                     headless.boxes.back().text.c_str(), int(buttons));
        return message_box_safe_answer(buttons);
    }
    return buttons == platform_message_box_buttons::yes_no ? headless.yes_no_answer : platform_message_box_answer::ok;
}

platform_print_result platform_print_page(const platform_page_image& page, const char* job_title) {
    platform_print_result result;
    std::lock_guard<std::mutex> guard(headless.lock);
    if (!headless.printer_available) {
        result.failure = "no printer";
        return result;
    }
    // Counted before the choice to keep the page, so pages_printed also covers pages that are not
    // stored. Those pages skip the echo and the PNG as well.
    ++headless.pages_printed;
    if (!headless.keep_printed_pages) {
        result.sent = true;
        return result;
    }
    headless_printed_page kept;
    kept.pixels.assign(page.pixels, page.pixels + size_t(page.width) * size_t(page.height));
    kept.width = page.width;
    kept.height = page.height;
    kept.title = job_title != nullptr ? job_title : "";
    headless.printed_pages.push_back(kept);
    if (headless.echo_to_stderr)
        std::fprintf(stderr, "[printed|%s|%dx%d]\n", kept.title.c_str(), int(kept.width),
                     int(kept.height));
    const std::string folder = output_folder();
    if (!folder.empty()) {
        char name[32];
        // Numbered by place in the kept list, from page-01.png, starting over after a reset. The
        // lock is still held, so pages printed from several threads get distinct numbers.
        std::snprintf(name, sizeof name, "/page-%02d.png", int(headless.printed_pages.size()));
        write_png(folder + name, page.pixels, page.width, page.height);
    }
    result.sent = true;
    return result;
}
