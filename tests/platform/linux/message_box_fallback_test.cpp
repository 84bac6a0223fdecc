// Without an X display the Linux platform neither hangs nor fails: the message box writes
// to standard error and takes the safe answer, the keyboard reads as all off.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the message box and the keyboard read with DISPLAY taken out of the environment, which
// SetUp does before each test body. The box tests capture standard error around the call and check
// both the exact text and the returned answer; the keyboard test checks the locks and the held
// keys.
class without_display : public ::testing::Test {
  protected:
    void SetUp() override { unsetenv("DISPLAY"); }
};

TEST_F(without_display, yes_no_box_answers_no_on_standard_error) {
    testing::internal::CaptureStderr();
    platform_message_box_answer answer = platform_message_box(
        "Unhandled Error #5 - micro", "Line: 1\nContinue?", platform_message_box_buttons::yes_no);
    // Title and text each get one line end added, so a two-line text gives three lines.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unhandled Error #5 - micro\nLine: 1\nContinue?\n");
    EXPECT_EQ(answer, platform_message_box_answer::no);
}

TEST_F(without_display, ok_box_answers_ok) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform_message_box("Alert", "no GL", platform_message_box_buttons::ok), platform_message_box_answer::ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Alert\nno GL\n");
    // Reading the captured text ended the first capture, so the second box needs its own.
    testing::internal::CaptureStderr();
    // Null title and text count as empty, which leaves just the two line ends.
    EXPECT_EQ(platform_message_box(nullptr, nullptr, platform_message_box_buttons::ok), platform_message_box_answer::ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n\n");
}

TEST_F(without_display, keyboard_reads_all_off) {
    platform_keyboard_state keys = platform_read_keyboard();
    EXPECT_FALSE(keys.caps_lock_on || keys.num_lock_on || keys.scroll_lock_on);
    EXPECT_FALSE(keys.left_shift_held || keys.right_shift_held || keys.left_ctrl_held ||
                 keys.right_ctrl_held || keys.left_alt_held || keys.right_alt_held ||
                 keys.scroll_lock_key_held);
}

} // namespace
