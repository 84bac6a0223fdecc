#include "tests/drill/drill_harness.h"

#include "drill/drill.h"
#include "drill/drill_state.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/display/keyboard.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/printer.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"
#include "runtime/process/statement_hook.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_statements.h"
#include "tests/support/glyph_reader.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_keys.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool drill_running = false;

// Answers the program's request to change the page's size or kind (frame_pause 1 -> 2),
// as the frame builder does; true while the page may be read.
bool page_readable() {
    int32_t requested = 1;
    frame_handshake.frame_pause.compare_exchange_strong(requested, 2);
    return frame_handshake.frame_pause.load(std::memory_order_acquire) == 0;
}

// A copy of the display page, taken the way the frame builder takes one: never while the
// program changes the page's geometry, but while it may be drawing (the copy is then
// compared with the next one; tests/tsan.supp names this reader).
std::vector<uint8_t> page_snapshot() {
    std::vector<uint8_t> copy;
    if (page_readable()) {
        const image_record* page = display_page.load(std::memory_order_acquire);
        if (page && page->pixels) {
            size_t bytes = size_t(page->width) * page->height * page->bytes_per_pixel;
            copy.assign(page->pixels, page->pixels + bytes);
        }
    }
    page_readable();
    return copy;
}

// Lets the program body pass a statement hook (waiting for a key it passes one every
// 10 ms): what it did before that hook is then seen by this thread, and what this thread
// did before the call comes before its next statement. False when it passed none in time
// (parked, or in a long statement).
bool sync_with_program(int limit_ms = 1000) {
    process.event_pending = 1;
    for (int i = 0; i < limit_ms && process.event_pending.load() != 0; i++)
        std::this_thread::sleep_for(1ms);
    return process.event_pending.load() == 0;
}

void reset_runtime_for_drill() {
    ensure_runtime_state();
    clear_runtime_errors();
    process.stop_requested = 0;
    process.exit_requested = 0;
    process.threads_finished = 0;
    keyboard.program_paused = 0;
    for (auto& record : key_event_table) {
        record.handler = nullptr;
        record.state = 0;
        record.pending = 0;
    }
    uint8_t character = 0, scan = 0;
    while (key_buffer_take(character, scan)) {
    }
    set_screen_mode(0, 0, 0, 0, 0, 1);
    screen_untouched = 1;
}

} // namespace

void start_drill() {
    if (drill_running) stop_drill();
    reset_runtime_for_drill();
    launch.program_body = [] { run_drill(); };
    // The harness stands in for the display thread: the program's screen statements
    // wait for it before they change the page's geometry (see page_snapshot).
    frame_handshake.display_thread_running = 1;
    std::thread(program_thread_entry).detach();
    drill_running = true;
    settle();
}

void stop_drill() {
    if (!drill_running) return;
    process.stop_requested = 1;
    process.event_pending = 1;
    for (int i = 0; i < 500 && (process.threads_finished.load() & 1) == 0; i++)
        std::this_thread::sleep_for(10ms);
    frame_handshake.display_thread_running = 0;
    drill_running = false;
}

void settle() {
    for (int i = 0; i < 1000 && key_buffer_count() > 0; i++)
        std::this_thread::sleep_for(2ms);
    std::vector<uint8_t> before = page_snapshot();
    for (int stable = 0, i = 0; stable < 5 && i < 500; i++) {
        // The body's next statements come after the copy just taken, not beside it.
        const auto next_copy = std::chrono::steady_clock::now() + 10ms;
        sync_with_program(50);
        std::this_thread::sleep_until(next_copy);
        std::vector<uint8_t> now = page_snapshot();
        stable = now == before ? stable + 1 : 0;
        before = std::move(now);
    }
    // The body waits for a key now: what it wrote may be read (screen, variables).
    sync_with_program();
}

void type_keys(const std::string& keys) {
    for (char c : keys) {
        if (c == '\r' || c == '\n')
            tap_key(platform_key::enter);
        else if (c == '\b')
            tap_key(platform_key::backspace);
        else
            tap_character(uint8_t(c));
        settle();
    }
}

void press_special(platform_key key) {
    tap_key(key);
    settle();
}

std::vector<std::string> screen_rows() {
    const image_record* page = write_page;
    std::vector<uint8_t> lit(size_t(page->width) * page->height);
    for (size_t i = 0; i < lit.size(); i++)
        lit[i] = page->pixels[i] != 0;
    return read_text_rows(lit, page->width, page->height);
}

std::string screen_row(int row) {
    std::vector<std::string> rows = screen_rows();
    return row >= 1 && row <= int(rows.size()) ? rows[row - 1] : std::string();
}

std::vector<std::string> printer_rows() {
    if (printer.printer_page == 0) return {};
    const image_record* page = &image_table[uint32_t(-printer.printer_page)];
    std::vector<uint8_t> lit(size_t(page->width) * page->height);
    for (size_t i = 0; i < lit.size(); i++)
        lit[i] = page->pixels[i] != 15; // black on white
    return read_text_rows(lit, page->width, page->height, 16);
}

void play_reading(bool right, char next_key) {
    if (right) {
        int h = drill.target_hundredths;
        type_keys(std::string(size_t(h / 10), '*') + std::string(size_t(h % 10), '+'));
    } else {
        type_keys("-");
    }
    type_keys("CS");
    type_keys(std::string(1, next_key));
}

void start_exercise_of_ten(const std::string& name) {
    type_keys("x" + name + "\r" + "s" + "S");
}
