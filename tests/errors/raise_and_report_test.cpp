// Recording errors, the error texts and the error dialog.
#include "platform/platform.h"
#include "runtime/errors/errors.h"
#include "runtime/process/launch_record.h"
#include "runtime/process/statement_hook.h"
#include "tests/support/runtime_fixture.h"

#include "platform/headless/headless.h"
#include "runtime/display/keyboard.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

using testing::ExitedWithCode;
// Follows an error from raise_error, which records it or, for a fatal number, ends the process, to
// statement_hook, which reports a recorded one between statements. The headless platform stands in
// for the screen: it keeps the message boxes in headless.boxes and answers yes/no questions with
// yes_no_answer. Paths that end the process or park the program thread run in a child process
// through EXPECT_EXIT. The parent cannot see the child's variables, so those tests report through
// the exit status and, with echo_to_stderr, through the box text on standard error.
class errors : public runtime_test {
  protected:
    void SetUp() override {
        // In this style the child starts the test program afresh and runs the test up to its
        // EXPECT_EXIT, instead of going on from a bare fork, which would copy only the calling
        // thread. SetUp therefore runs again in each child.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        launch.start_up_waits_for_second = false; // many short child processes
        runtime_test::SetUp();
        headless.yes_no_answer = platform_message_box_answer::yes;
    }
};

// The hardware division, even in builds that check divisions themselves.
__attribute__((noinline, no_sanitize("undefined"))) int divide(int a, int b) {
    // On x86 a zero divisor makes this instruction trap, which Linux delivers as SIGFPE. Keeping
    // the function out of line stops the compiler from working on the division together with its
    // caller.
    return a / b;
}

// Sleeps a millisecond between looks, so limit_ms counts looks and the real wait can be longer.
// The condition is read once more at the end, so a change during the last sleep still counts.
template <typename F> bool wait_until(F condition, int limit_ms = 2000) {
    for (int i = 0; i < limit_ms && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

TEST_F(errors, the_first_error_of_a_statement_wins) {
    raise_error(7);
    raise_error(9);
    raise_error(5);
    EXPECT_EQ(error_state.pending_error, 7u);
    // Recording an error also raises this flag, which the hook clears once it has dealt with the
    // error.
    EXPECT_EQ(process.event_pending, 1);
    EXPECT_TRUE(error_is_pending());
}

TEST_F(errors, zero_and_negative_numbers_become_illegal_function_call) {
    // INT32_MIN is included because it has no positive counterpart, so code that negated the
    // number would overflow.
    for (int32_t n : {0, -1, -32768, INT32_MIN}) {
        // The first error wins, so without clearing only the first number of the list would really
        // be tested.
        clear_runtime_errors();
        raise_error(n);
        EXPECT_EQ(error_state.pending_error, 5u) << n;
    }
}

TEST_F(errors, error_texts) {
    // Several rows sit on the edges of the known numbers: 76 has a text and 77 has none, 315 has
    // one and 316 has none.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "No error"},
        {1, "NEXT without FOR"},
        {5, "Illegal function call"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Unprintable error"}, // fatal: never shown in the dialog
        {15, "Unprintable error"},
        {40, "Variable required"},
        {69, "Communication-buffer overflow"},
        {76, "Path not found"},
        {77, "Unprintable error"},
        {258, "Invalid handle"},
        {300, "Memory region out of range"},
        {313, "Source and destination memory have been freed"},
        {315, "_ASSERT failed (check console for description)"},
        {316, "Unprintable error"},
        {100000, "Unprintable error"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_STREQ(error_message_text(number), text);
}

TEST_F(errors, fatal_numbers_and_their_boxes) {
    struct fatal_case {
        int32_t n;
        bool fatal;
        const char* text;
        const char* caption;
    };
    // From 502 to 518 the caption carries the number less 500, so 510 gives "#10"; 257 has "#1".
    // The non-fatal rows include the neighbours 262, 501 and 519, and 300, which ends the program
    // only later, through the dialog. A non-fatal number gives empty texts.
    const fatal_case cases[] = {
        {11, true, "Division by zero", "Critical Error"},
        {256, true, "Out of stack space", "Critical Error"},
        {257, true, "Out of memory", "Critical Error #1"},
        {259, true, "Cannot find dynamic library file", "Critical Error"},
        {260, true, "Sub/Function does not exist in dynamic library", "Critical Error"},
        {261, true, "Sub/Function does not exist in dynamic library", "Critical Error"},
        {270, true, "_GL command called outside of SUB _GL's scope", "Critical Error"},
        {271, true, "END/SYSTEM called within SUB _GL's scope", "Critical Error"},
        {502, true, "Out of memory", "Critical Error #2"},
        {510, true, "Out of memory", "Critical Error #10"},
        {518, true, "Out of memory", "Critical Error #18"},
        {5, false, "", ""},
        {258, false, "", ""},
        {262, false, "", ""},
        {300, false, "", ""},
        {501, false, "", ""},
        {519, false, "", ""},
    };
    for (const fatal_case& c : cases) {
        fatal_error_box box = fatal_error_for(c.n);
        EXPECT_EQ(box.fatal, c.fatal) << c.n;
        EXPECT_EQ(box.text, c.text) << c.n;
        EXPECT_EQ(box.caption, c.caption) << c.n;
    }
}

TEST_F(errors, dialog_texts_for_ordinary_and_critical_errors) {
    error_dialog_texts ordinary = build_error_dialog(7, 66, 0, nullptr, "micrometro_test");
    EXPECT_FALSE(ordinary.critical);
    EXPECT_EQ(ordinary.text, "Line: 66 (in main module)\nOut of memory\nContinue?");
    EXPECT_EQ(ordinary.caption, "Unhandled Error #7 - micrometro_test");

    error_dialog_texts critical = build_error_dialog(300, 12, 0, nullptr, "/opt/drill/micro");
    EXPECT_TRUE(critical.critical);
    EXPECT_EQ(critical.text, "Line: 12 (in main module)\nMemory region out of range");
    EXPECT_EQ(critical.caption, "Critical Error #300 - micro");

    // An included line and file name take the place of the main module's line, so 4 is shown and
    // 66 is not. The caption also shows that a backslash separates path parts on Linux.
    error_dialog_texts included = build_error_dialog(5, 66, 4, "lib.inc", "C:\\x\\m.exe");
    EXPECT_EQ(included.text, "Line: 4 (in lib.inc)\nIllegal function call\nContinue?");
    EXPECT_EQ(included.caption, "Unhandled Error #5 - m.exe");

    // Numbers 299 and 316 lie just outside the critical range and 315 is its last number; critical
    // dialogs leave out "Continue?".
    EXPECT_FALSE(build_error_dialog(299, 0, 0, nullptr, "p").critical);
    EXPECT_TRUE(build_error_dialog(315, 0, 0, nullptr, "p").critical);
    EXPECT_FALSE(build_error_dialog(316, 0, 0, nullptr, "p").critical);
    EXPECT_EQ(build_error_dialog(999, 3, 0, nullptr, "p").text,
              "Line: 3 (in main module)\nUnprintable error\nContinue?");
}

TEST_F(errors, program_file_name_is_the_part_after_the_last_separator) {
    EXPECT_EQ(program_file_name("/usr/bin/micrometro"), "micrometro");
    EXPECT_EQ(program_file_name("./build/micrometro"), "micrometro");
    // With both kinds of separator present, the last one of either kind decides.
    EXPECT_EQ(program_file_name("dir\\sub/prog"), "prog");
    EXPECT_EQ(program_file_name("prog"), "prog");
    EXPECT_EQ(program_file_name(nullptr), "");
}

TEST_F(errors, the_hook_shows_the_dialog_and_yes_continues) {
    headless.yes_no_answer = platform_message_box_answer::yes;
    raise_error(7);
    // False is the result when the program goes on, here after the user's Yes. The error and the
    // flag are then cleared, but error_line keeps 66.
    EXPECT_FALSE(statement_hook(66, 0, nullptr));
    ASSERT_EQ(headless.boxes.size(), 1u);
    EXPECT_EQ(headless.boxes[0].caption, "Unhandled Error #7 - micrometro_test");
    EXPECT_EQ(headless.boxes[0].text, "Line: 66 (in main module)\nOut of memory\nContinue?");
    EXPECT_EQ(headless.boxes[0].buttons, platform_message_box_buttons::yes_no);
    EXPECT_EQ(error_state.pending_error, 0u);
    EXPECT_EQ(process.event_pending, 0);
    EXPECT_EQ(error_state.error_line, 66u);
    EXPECT_EQ(process.exit_requested, 0);
}

TEST_F(errors, two_errors_in_one_statement_show_one_dialog_with_the_first) {
    raise_error(9);
    raise_error(6);
    statement_hook(3, 0, nullptr);
    ASSERT_EQ(headless.boxes.size(), 1u);
    EXPECT_EQ(headless.boxes[0].caption, "Unhandled Error #9 - micrometro_test");
    statement_hook(4, 0, nullptr); // nothing left to report
    EXPECT_EQ(headless.boxes.size(), 1u);
}

TEST_F(errors, the_hook_without_an_error_shows_nothing) {
    // The flag may be up with no error behind it; the hook must then lower it without showing a
    // box.
    process.event_pending = 1;
    EXPECT_FALSE(statement_hook(1, 0, nullptr));
    EXPECT_EQ(process.event_pending, 0);
    EXPECT_TRUE(headless.boxes.empty());
}

TEST_F(errors, a_paused_program_waits_in_the_hook) {
    keyboard.program_paused = 1;
    std::atomic<bool> returned{false};
    // The hook blocks while the program is paused, so it needs a thread of its own for the test to
    // watch it from outside.
    std::thread program([&] {
        statement_hook(1, 0, nullptr);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(returned);
    // Has to come before join, which would otherwise wait for a hook that never returns.
    keyboard.program_paused = 0;
    program.join();
    EXPECT_TRUE(returned);
}

TEST_F(errors, no_asks_the_display_thread_to_end_and_parks_the_program) {
    // After No the hook does not return: it requests the exit, sets bit 0 of threads_finished and
    // parks. It therefore runs on a detached thread while the child's main thread polls for both
    // signs. Status 2 means they did not appear in time, 3 a wrong number of boxes. _exit ends the
    // child without waiting for the parked thread.
    EXPECT_EXIT(
        {
            headless.yes_no_answer = platform_message_box_answer::no;
            raise_error(5);
            std::thread([] { statement_hook(10, 0, nullptr); }).detach();
            if (!wait_until(
                    [] { return process.exit_requested == 1 && (process.threads_finished & 1); }))
                _exit(2);
            if (headless.boxes.size() != 1) _exit(3);
            _exit(0);
        },
        ExitedWithCode(0), "");
}

TEST_F(errors, a_stopping_process_parks_before_reporting) {
    // Both an error and a stop request are waiting, and the stop must win: the thread parks with
    // bit 0 set, and any box shown turns the status into 3.
    EXPECT_EXIT(
        {
            raise_error(5);
            process.stop_requested = 1;
            std::thread([] { statement_hook(10, 0, nullptr); }).detach();
            if (!wait_until([] { return (process.threads_finished & 1) != 0; })) _exit(2);
            if (!headless.boxes.empty()) _exit(3);
            _exit(0);
        },
        ExitedWithCode(0), "");
}

TEST_F(errors, a_critical_error_shows_ok_without_continue_and_ends_with_status_zero) {
    // The hook itself ends the process here, so _exit(2) is reached only if it wrongly returns,
    // and the status then differs from the expected 0.
    EXPECT_EXIT(
        {
            headless.echo_to_stderr = true;
            raise_error(300);
            statement_hook(8, 0, nullptr);
            _exit(2);
        },
        ExitedWithCode(0),
        "\\[Critical Error #300 - micrometro_test\\|Line: 8 \\(in main module\\)\n"
        "Memory region out of range\\|0\\]");
}

TEST_F(errors, fatal_numbers_end_the_process_at_once_after_their_box) {
    struct fatal_case {
        int32_t n;
        const char* expected;
    };
    const fatal_case cases[] = {
        {257, "\\[Critical Error #1\\|Out of memory\\|0\\]"},
        {511, "\\[Critical Error #11\\|Out of memory\\|0\\]"},
        {11, "\\[Critical Error\\|Division by zero\\|0\\]"},
    };
    for (const fatal_case& c : cases) {
        // No hook is called: raise_error must show the box and end the process by itself, so the
        // text has no line number. 511 gives "#11" by the same rule as above, 511 less 500.
        EXPECT_EXIT(
            {
                headless.echo_to_stderr = true;
                raise_error(c.n);
                _exit(2);
            },
            ExitedWithCode(0), c.expected);
    }
}

TEST_F(errors, division_by_zero_on_the_program_thread_is_error_eleven) {
    // The volatile divisor hides the zero from the compiler, so the division is really carried out
    // at run time and the signal handler has to turn it into the box.
    EXPECT_EXIT(
        {
            headless.echo_to_stderr = true;
            install_fpe_handler();
            volatile int zero = 0;
            volatile int result = divide(7, zero);
            (void)result;
            _exit(2);
        },
        ExitedWithCode(0), "\\[Critical Error\\|Division by zero\\|0\\]");
    // A floating-point division by zero normally yields infinity without a signal, so this case
    // passes only when trapping is enabled for it as well, not merely when a handler is installed.
    EXPECT_EXIT(
        {
            headless.echo_to_stderr = true;
            install_fpe_handler();
            volatile double zero = 0.0;
            volatile double result = 1.0 / zero;
            (void)result;
            _exit(2);
        },
        ExitedWithCode(0), "\\[Critical Error\\|Division by zero\\|0\\]");
}

TEST_F(errors, error_number_is_zero_without_an_error_handler) {
    EXPECT_EQ(error_number(), 0);
}

} // namespace
