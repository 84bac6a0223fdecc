// The window is woken only for new frames: the frame builder calls frame_ready_hook when
// it leaves a changed page's frame ready, never for an unchanged page.
#include "display_test_support.h"

#include <gtest/gtest.h>

namespace {

int hook_calls = 0;
void count_hook_call() {
    ++hook_calls;
}

class frame_ready_hook_test : public frame_builder_test {
  protected:
    void SetUp() override {
        frame_builder_test::SetUp();
        hook_calls = 0;
        frames.frame_ready_hook = count_hook_call;
    }
    void TearDown() override {
        frames.frame_ready_hook = nullptr;
        frame_builder_test::TearDown();
    }
};

TEST_F(frame_ready_hook_test, called_once_per_new_frame_and_not_for_an_unchanged_page) {
    show(test_page::indexed(640, 350, 9, 4));
    build_at_phase(0);
    EXPECT_EQ(hook_calls, 1);
    render();

    build_at_phase(0);
    build_at_phase(0);
    EXPECT_EQ(hook_calls, 1) << "an unchanged page woke the window";

    page.pixels[12345] = 14;
    build_at_phase(0);
    EXPECT_EQ(hook_calls, 2);
    EXPECT_EQ(slots_in_state(FRAME_READY), 1);
}

TEST_F(frame_ready_hook_test, a_text_page_blinking_wakes_the_window_at_each_phase) {
    show(test_page::text(80, 25, 16));
    page.set_cell(0, 0, 'A', 0x87); // blinking
    build_at_phase(0);
    render();
    build_at_phase(1);
    render();
    build_at_phase(1);
    EXPECT_EQ(hook_calls, 2);
}

} // namespace
