// The worker threads and the ways the process ends. Each case runs in a child process,
// since stop_requested is never cleared and the exit path ends the process.
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/display/key_buffer.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/printer.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/exit_path.h"
#include "runtime/process/launch_record.h"
#include "runtime/process/program_thread.h"
#include "runtime/process/statement_hook.h"
#include "runtime/process/timer_thread.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/support/runtime_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using testing::ExitedWithCode;

// Polls `condition` every ms for up to `limit_ms`.
template <typename F> bool wait_until(F condition, int limit_ms = 2000) {
    for (int i = 0; i < limit_ms; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Puts one (character, scan code) pair into the BIOS keyboard buffer, as a key press does
// (through the ring's own producer side: the program thread reads it meanwhile).
void store_key(uint8_t character, uint8_t scan) {
    key_buffer_put(character, scan);
}

bool key_buffer_empty() {
    return key_buffer_count() == 0;
}

// The timer table belongs to the timer thread while it runs: another thread looks at a
// record only while the thread is paused (timer_pause 1, answered 2), as a program that
// changes the table does.
template <typename F> auto with_timer_paused(F look) {
    process.timer_pause = 1;
    while (process.timer_pause != 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto seen = look();
    process.timer_pause = 0;
    return seen;
}

std::string display_row_text(int row, int length) {
    image_record* page = screen.display_page.load();
    std::string text;
    for (int column = 0; column < length; ++column)
        text += static_cast<char>(page->pixels[((row - 1) * page->width + column) * 2]);
    return text;
}

class threads : public runtime_test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        launch.start_up_waits_for_second = false; // many short child processes
        runtime_test::SetUp();
    }
};

TEST_F(threads, timer_thread_makes_due_timers_pending_pauses_and_ends_on_stop) {
    EXPECT_EXIT(
        {
            timer_event_record& timer = events.timer_event_table[0];
            timer.handler = 1;
            timer.state = 1;
            timer.interval = 0.02;
            std::thread(timer_thread_entry).detach();
            // Looked at every 25 ms, so that the thread (sleeping up to 10 ms between its
            // polls) runs in between.
            auto pending = [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                return with_timer_paused([&] { return timer.pending == 1; });
            };
            if (!wait_until(pending, 200)) _exit(2);
            if (process.event_pending != 1) _exit(3);
            double started = with_timer_paused([&] {
                timer.pending = 0;
                return timer.last_time;
            });
            if (!wait_until(pending, 200)) _exit(4);
            double next = with_timer_paused([&] { return timer.last_time; });
            if (next < started + 0.02 - 1e-9) _exit(5); // one period later
            process.timer_pause = 1;
            if (!wait_until([] { return process.timer_pause == 2; })) _exit(6);
            process.timer_pause = 0;
            process.stop_requested = 1;
            if (!wait_until([] { return process.threads_finished == 2; })) _exit(7);
            _exit(0);
        },
        ExitedWithCode(0), "");
}

TEST_F(threads, exit_path_waits_for_both_threads_and_ends_with_status_zero) {
    EXPECT_EXIT(
        {
            // A program body running statements: its next hook call parks it.
            std::thread([] {
                for (uint32_t line = 1;; ++line) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    after_statement(line);
                }
            }).detach();
            std::thread(timer_thread_entry).detach();
            exit_path();
        },
        ExitedWithCode(0), "");
}

TEST_F(threads, exit_path_sends_a_pending_printer_page) {
    EXPECT_EXIT(
        {
            headless.echo_to_stderr = true;
            uint32_t mark = temporaries_mark();
            printer_print_string(str_from_cstr("last words"), 1);
            free_temporaries_above(mark);
            if (printer.printer_page_pending == 0) _exit(2);
            std::thread([] { park_program_thread(); }).detach();
            std::thread(timer_thread_entry).detach();
            exit_path();
        },
        ExitedWithCode(0), "\\[printed\\|");
}

TEST_F(threads, end_program_prompts_on_the_last_row_and_ends_after_one_key) {
    EXPECT_EXIT(
        {
            store_key('x', 0x2D); // typed before the prompt: discarded
            std::thread([] { end_program(); }).detach();
            if (!wait_until([] { return key_buffer_empty(); })) _exit(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (process.exit_requested != 0) _exit(3);
            if (display_row_text(25, 25) != "Press any key to continue") _exit(4);
            store_key('a', 0x1E);
            if (!wait_until(
                    [] { return process.exit_requested == 1 && (process.threads_finished & 1); }))
                _exit(5);
            _exit(0);
        },
        ExitedWithCode(0), "");
}

TEST_F(threads, a_stop_during_the_end_prompt_parks_without_a_key) {
    EXPECT_EXIT(
        {
            std::thread([] { end_program(); }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            process.stop_requested = 1;
            if (!wait_until([] { return (process.threads_finished & 1) != 0; })) _exit(2);
            if (process.exit_requested != 0) _exit(3);
            _exit(0);
        },
        ExitedWithCode(0), "");
}

TEST_F(threads, window_close_sets_bit_zero_of_the_close_requests) {
    int before = process.close_requests;
    process.close_requests = 2;
    window_close_hook();
    EXPECT_EQ(process.close_requests, 3);
    process.close_requests = before;
}

} // namespace
