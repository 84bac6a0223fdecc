#include "tests/drill/drill_harness.h"

#include "drill/drill.h"
#include "drill/drill_state.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/number_text.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/display/key_buffer.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/printer.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/launch_record.h"
#include "runtime/process/program_thread.h"

#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "tests/support/glyph_reader.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_keys.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
        const image_record* page = screen.display_page.load(std::memory_order_acquire);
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
    notify_key_waiters(); // a key wait passes its hook at once
    for (int i = 0; i < limit_ms && process.event_pending.load() != 0; i++)
        std::this_thread::sleep_for(1ms);
    return process.event_pending.load() == 0;
}

// The task of run_on_program_thread and the trap handler that runs it.
constexpr int TASK_KEY_EVENT = 10; // F10
std::function<void()> program_task;
std::atomic<bool> program_task_done{false};

void run_program_task() {
    const uint32_t mark = temporaries_mark();
    program_task();
    free_temporaries_above(mark);
    program_task_done = true;
}

void reset_runtime_for_drill() {
    fresh_runtime_state();
    trapped_keys.key_event_table[TASK_KEY_EVENT].handler = run_program_task;
    trapped_keys.key_event_table[TASK_KEY_EVENT].state = 1;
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
    notify_key_waiters();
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

namespace {

// One character of a test's keys, as the keyboard types it: Enter and Backspace are keys of
// their own.
void type_one(char c) {
    if (c == '\r' || c == '\n')
        tap_key(platform_key::enter);
    else if (c == '\b')
        tap_key(platform_key::backspace);
    else
        tap_character(uint8_t(c));
}

} // namespace

void type_keys(const std::string& keys) {
    for (char c : keys) {
        type_one(c);
        settle();
    }
}

void type_ahead(const std::string& keys) {
    // The key buffer holds 15 keys: longer strings go in parts. Each part is typed from the
    // program thread's own trap handler, so the body, woken by the first key, cannot look
    // at the buffer before the part is all in it.
    constexpr size_t buffer_room = 15;
    for (size_t first = 0; first < keys.size(); first += buffer_room) {
        const std::string part = keys.substr(first, buffer_room);
        run_on_program_thread([&part] {
            for (char c : part)
                type_one(c);
        });
        settle();
    }
}

void run_on_program_thread(const std::function<void()>& task) {
    program_task = task;
    program_task_done = false;
    tap_key(platform_key::f10);
    for (int i = 0; i < 2000 && !program_task_done.load(); i++)
        std::this_thread::sleep_for(1ms);
    settle();
}

void set_measurement(int mm, int hundredths) {
    run_on_program_thread([mm, hundredths] {
        char measurement[16];
        std::snprintf(measurement, sizeof measurement, "%d.%02d", mm, hundredths);
        drill.target_hundredths = int16_t(hundredths);
        drill.target_value = std::strtof(measurement, nullptr);
        str_assign(drill.target_text, str_from_single(drill.target_value));
        drill.setting_mm = float(mm);
        drill.setting_hundredths = 0;
    });
}

void press_special(platform_key key) {
    tap_key(key);
    settle();
}

std::vector<std::string> screen_rows() {
    const image_record* page = screen.write_page;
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
    const image_record* page = &screen.image_table[uint32_t(-printer.printer_page)];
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
