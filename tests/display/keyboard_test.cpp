// The keyboard path without a window: window-library keys with a given modifier state ->
// held keys, BIOS flags, system keys, key traps -> key_buffer, inkey and input_chars.
#include "platform/platform.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/startup.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/legacy_memory.h"
#include "runtime/display/window.h"
#include "runtime/errors/errors.h"
#include "tests/support/runtime_fixture.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using key_pair = std::pair<int, int>;

void reset_window_state() {
    full_screen_mode = 0;
    full_screen_request = -1;
    full_screen_smooth = 0;
    full_screen_only_mode = 0;
    full_screen_smooth_rule = 0;
    force_frame_rebuild = 0;
}

class keyboard_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        clean();
    }
    void TearDown() override { clean(); }
    static void clean() {
        key_event_table[1].handler = nullptr;
        key_event_table[1].state = 0;
        key_event_table[1].pending = 0;
        headless.keyboard = {};
        init_keyboard_state();
        program_paused = 0;
        exit_requested = 0;
        close_requests = 0;
        exit_intercept = 0;
        event_pending = 0;
        reset_window_state();
    }
    static std::vector<key_pair> stored() {
        std::vector<key_pair> keys;
        uint8_t character = 0, scan = 0;
        while (key_buffer_take(character, scan))
            keys.emplace_back(character, scan);
        return keys;
    }
};

struct key_case {
    const char* name;
    std::vector<int> held; // window-library special keys held down first (modifiers)
    bool special;          // the key is a special key, else a character
    int key;
    int modifiers; // as the window library reports them with the character
    std::vector<key_pair> expected;
};

TEST_F(keyboard_test, keys_store_their_character_and_scan_code) {
    const int shift = KEY_MODIFIER_SHIFT, ctrl = KEY_MODIFIER_CTRL, alt = KEY_MODIFIER_ALT;
    const key_case cases[] = {
        {"A", {}, false, 'a', 0, {{97, 30}}},
        {"Shift+A", {GLUT_KEY_SHIFT_L}, false, 'A', shift, {{65, 30}}},
        {"Ctrl+A", {GLUT_KEY_CTRL_L}, false, 1, ctrl, {{1, 30}}},
        {"Alt+A", {GLUT_KEY_ALT_L}, false, 'a', alt, {{0, 30}}},
        {"F1", {}, true, GLUT_KEY_F1, 0, {{0, 59}}},
        {"Shift+F1", {GLUT_KEY_SHIFT_R}, true, GLUT_KEY_F1, 0, {{0, 84}}},
        {"Ctrl+Left", {GLUT_KEY_CTRL_R}, true, GLUT_KEY_LEFT, 0, {{0, 115}}},
        {"Alt+F12", {GLUT_KEY_ALT_R}, true, GLUT_KEY_F12, 0, {{0, 140}}},
        {"Shift+Tab", {GLUT_KEY_SHIFT_L}, false, 9, shift, {{0, 15}}},
        {"Alt+Esc", {GLUT_KEY_ALT_L}, false, 27, alt, {}},
        {"Alt+Space", {GLUT_KEY_ALT_L}, false, ' ', alt, {}},
        {"Alt+Tab", {GLUT_KEY_ALT_L}, false, 9, alt, {}},
        {"Ctrl+Enter as 10", {GLUT_KEY_CTRL_L}, false, 10, ctrl, {{10, 28}}},
        {"Ctrl+Enter as 13", {GLUT_KEY_CTRL_L}, false, 13, ctrl | KEY_NAMED_KEY, {{10, 28}}},
        {"Ctrl+M", {GLUT_KEY_CTRL_L}, false, 13, ctrl, {{13, 50}}},
        {"Ctrl+Tab", {GLUT_KEY_CTRL_L}, false, 9, ctrl | KEY_NAMED_KEY, {{0, 148}}},
        {"Ctrl+Backspace", {GLUT_KEY_CTRL_L}, false, 8, ctrl | KEY_NAMED_KEY, {{127, 14}}},
        {"Delete", {}, false, 127, 0, {{0, 83}}},
        {"Ctrl+Delete", {GLUT_KEY_CTRL_L}, false, 127, ctrl, {{0, 147}}},
        {"Ctrl+2", {GLUT_KEY_CTRL_L}, false, '2', ctrl, {{0, 3}}},
        {"Shift+=", {GLUT_KEY_SHIFT_L}, false, '+', shift, {{'+', 13}}},
        {"Alt+1", {GLUT_KEY_ALT_L}, false, '1', alt, {{0, 120}}},
        {"Backspace", {}, false, 8, 0, {{8, 14}}},
        {"Ctrl+Home", {GLUT_KEY_CTRL_L}, true, GLUT_KEY_HOME, 0, {{0, 119}}},
        {"Latin-1 character", {}, false, 0xE9, 0, {{0xE9, 0}}},
    };
    for (const key_case& c : cases) {
        clean();
        for (int modifier : c.held)
            special_key_event(modifier, 1);
        if (c.special) {
            special_key_event(c.key, 1);
            special_key_event(c.key, 0);
        } else {
            char_key_event(c.key, 1, c.modifiers);
            char_key_event(c.key, 0, c.modifiers);
        }
        for (int modifier : c.held)
            special_key_event(modifier, 0);
        EXPECT_EQ(stored(), c.expected) << c.name;
        EXPECT_EQ(exit_requested.load(), 0) << c.name;
    }
}

TEST_F(keyboard_test, inkey_gives_two_characters_for_an_extended_key) {
    special_key_event(GLUT_KEY_F1, 1);
    char_key_event('z', 1, 0);
    const uint32_t mark = temporaries_mark();
    rt_string* f1 = inkey();
    ASSERT_EQ(f1->length, 2);
    EXPECT_EQ(f1->data[0], 0);
    EXPECT_EQ(f1->data[1], 59);
    rt_string* z = inkey();
    ASSERT_EQ(z->length, 1);
    EXPECT_EQ(z->data[0], 'z');
    EXPECT_EQ(inkey()->length, 0);
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_takes_only_the_zero_of_an_extended_key) {
    special_key_event(GLUT_KEY_F1, 1);
    const uint32_t mark = temporaries_mark();
    rt_string* one = input_chars(1, 0, 0);
    ASSERT_EQ(one->length, 1);
    EXPECT_EQ(one->data[0], 0);
    EXPECT_EQ(key_buffer_count(), 0);
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_waits_for_a_key_stored_later) {
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char_key_event('q', 1, 0);
        char_key_event('q', 0, 0);
    });
    const uint32_t mark = temporaries_mark();
    const auto start = std::chrono::steady_clock::now();
    rt_string* got = input_chars(1, 0, 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    typist.join();
    ASSERT_EQ(got->length, 1);
    EXPECT_EQ(got->data[0], 'q');
    EXPECT_GE(waited, std::chrono::milliseconds(40));
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_returns_at_once_when_the_process_stops) {
    stop_requested = 1;
    const uint32_t mark = temporaries_mark();
    rt_string* got = input_chars(3, 0, 0);
    stop_requested = 0;
    EXPECT_EQ(got->length, 0);
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_with_a_negative_count_is_error_52) {
    const uint32_t mark = temporaries_mark();
    EXPECT_EQ(input_chars(-1, 0, 0)->length, 0);
    EXPECT_EQ(pending_error.load(), 52u);
    free_temporaries_above(mark);
}

void trap_handler() {}

TEST_F(keyboard_test, trapped_f1_reaches_the_trap_and_not_the_buffer) {
    // Trapping on without a handler changes nothing.
    key_event_table[1].state = 1;
    special_key_event(GLUT_KEY_F1, 1);
    special_key_event(GLUT_KEY_F1, 0);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{0, 59}}));
    EXPECT_EQ(event_pending.load(), 0);

    key_event_table[1].handler = trap_handler;
    const int64_t last_hit = key_hit_ring_last();
    special_key_event(GLUT_KEY_F1, 1);
    special_key_event(GLUT_KEY_F1, 1); // a repeat counts again
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(event_pending.load(), 1);
    EXPECT_EQ(key_event_table[1].pending.load(), 2);
    special_key_event(GLUT_KEY_F1, 0);
    EXPECT_EQ(key_hit_ring_last(), last_hit); // neither press nor release recorded
    EXPECT_FALSE(is_key_held(0x3B00));

    // Stopped: presses are remembered once.
    key_event_table[1].state = 2;
    key_event_table[1].pending = 0;
    special_key_event(GLUT_KEY_F1, 1);
    special_key_event(GLUT_KEY_F1, 1);
    EXPECT_EQ(key_event_table[1].pending.load(), 1);
    EXPECT_TRUE(stored().empty());
}

TEST_F(keyboard_test, buffer_holds_fifteen_keys) {
    for (int i = 0; i < 16; ++i) {
        char_key_event('a' + i, 1, 0);
        char_key_event('a' + i, 0, 0);
    }
    EXPECT_EQ(key_buffer_count(), 15);
    uint8_t character = 0, scan = 0;
    ASSERT_TRUE(key_buffer_take(character, scan));
    EXPECT_EQ(character, 'a');
    char_key_event('z', 1, 0);
    std::vector<key_pair> rest = stored();
    ASSERT_EQ(rest.size(), 15u);
    EXPECT_EQ(rest[13].first, 'a' + 14); // the sixteenth key ('p') was dropped
    EXPECT_EQ(rest[14].first, 'z');
}

TEST_F(keyboard_test, pause_holds_until_a_key_that_is_not_stored) {
    on_key_down(KEY_PAUSE);
    on_key_up(KEY_PAUSE);
    EXPECT_EQ(program_paused.load() & 1, 1);
    EXPECT_EQ(event_pending.load(), 1);
    char_key_event('x', 1, 0);
    char_key_event('x', 0, 0);
    EXPECT_EQ(program_paused.load() & 1, 0);
    EXPECT_TRUE(stored().empty());
    char_key_event('y', 1, 0);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{'y', 21}}));
}

TEST_F(keyboard_test, system_keys_end_the_program_or_report_to_an_interceptor) {
    special_key_event(GLUT_KEY_ALT_L, 1);
    special_key_event(GLUT_KEY_F4, 1);
    EXPECT_EQ(exit_requested.load(), 1);
    special_key_event(GLUT_KEY_F4, 0);
    special_key_event(GLUT_KEY_ALT_L, 0);
    exit_requested = 0;

    on_key_down(KEY_BREAK);
    EXPECT_EQ(exit_requested.load(), 1);
    exit_requested = 0;
    special_key_event(GLUT_KEY_CTRL_L, 1);
    on_key_down(KEY_SCROLL_LOCK); // Ctrl+Scroll Lock is Break too
    EXPECT_EQ(exit_requested.load(), 1);
    exit_requested = 0;

    exit_intercept = 1;
    on_key_down(KEY_BREAK);
    EXPECT_EQ(close_requests.load(), 2);
    special_key_event(GLUT_KEY_ALT_L, 1);
    special_key_event(GLUT_KEY_F4, 1);
    EXPECT_EQ(close_requests.load(), 3);
    EXPECT_EQ(exit_requested.load(), 0);
    EXPECT_TRUE(stored().empty());
}

TEST_F(keyboard_test, alt_enter_cycles_presentations_and_stores_nothing) {
    special_key_event(GLUT_KEY_ALT_L, 1);
    char_key_event(13, 1, KEY_MODIFIER_ALT);
    char_key_event(13, 0, KEY_MODIFIER_ALT);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(full_screen_request, 1);
    EXPECT_EQ(full_screen_smooth, 0);
    EXPECT_EQ(force_frame_rebuild.load(), 1);
    // A second press before the window applied the first starts from the request.
    char_key_event(13, 1, KEY_MODIFIER_ALT);
    EXPECT_EQ(full_screen_request, 1);
    EXPECT_EQ(full_screen_smooth, 1);
    EXPECT_EQ(presentation_mode, 2);

    full_screen_only_mode = -1; // no full screen at all: Enter is an ordinary key
    reset_window_state();
    full_screen_only_mode = -1;
    char_key_event(13, 1, KEY_MODIFIER_ALT);
    EXPECT_EQ(full_screen_request, -1);
    EXPECT_TRUE(stored().empty()); // Enter has no Alt value
}

TEST(full_screen_cycle, five_steps_come_back_to_the_window) {
    reset_window_state();
    struct step {
        int mode, smooth;
    };
    const step expected[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}};
    for (const step& s : expected) {
        cycle_presentation();
        if (full_screen_request != -1) full_screen_mode = full_screen_request; // applied
        full_screen_request = -1;
        EXPECT_EQ(full_screen_mode, s.mode);
        EXPECT_EQ(full_screen_smooth, s.smooth);
    }
    // Five presses before any is applied leave nothing to apply.
    for (int i = 0; i < 5; ++i)
        cycle_presentation();
    EXPECT_EQ(full_screen_request, -1);
    // Limits: only mode 2, smoothing only.
    full_screen_only_mode = 2;
    full_screen_smooth_rule = 1;
    cycle_presentation();
    EXPECT_EQ(full_screen_request, 2);
    EXPECT_EQ(full_screen_smooth, 1);
    reset_window_state();
}

TEST(frame_mapping, examples_on_a_1920_by_1080_screen) {
    frame_mapping m = map_frame_to_window(640, 350, 1920, 1080, 2, 0, 0);
    EXPECT_EQ(m.x1, 0);
    EXPECT_EQ(m.y1, 15);
    EXPECT_EQ(m.x2, 1919);
    EXPECT_EQ(m.y2, 1064);
    EXPECT_EQ(m.bar_sides, 2);
    m = map_frame_to_window(640, 400, 1920, 1080, 2, 1, 0);
    EXPECT_EQ(m.x1, 96);
    EXPECT_EQ(m.y1, 0);
    EXPECT_EQ(m.x2, 1823);
    EXPECT_EQ(m.y2, 1079);
    EXPECT_EQ(m.bar_sides, 1);
    EXPECT_EQ(m.smooth, 1);
    EXPECT_FLOAT_EQ(m.scale_x, 2.7f);
    m = map_frame_to_window(640, 350, 1920, 1080, 1, 0, 0); // stretched
    EXPECT_EQ(m.x2, 1919);
    EXPECT_EQ(m.y2, 1079);
    EXPECT_EQ(m.bar_sides, 0);
    // Windowed with a window still at the old size: unscaled at the top-left.
    m = map_frame_to_window(640, 350, 640, 400, 0, 0, 0);
    EXPECT_EQ(m.x2, 639);
    EXPECT_EQ(m.y2, 349);
    EXPECT_FLOAT_EQ(m.scale_y, 1.0f);
}

TEST_F(keyboard_test, a_release_reported_as_another_character_releases_the_press) {
    special_key_event(GLUT_KEY_SHIFT_L, 1);
    char_key_event('+', 1, KEY_MODIFIER_SHIFT);
    special_key_event(GLUT_KEY_SHIFT_L, 0);
    char_key_event('=', 0, 0); // Shift let go first: the release arrives as "="
    EXPECT_FALSE(is_key_held('+'));
    EXPECT_FALSE(is_key_held('='));

    special_key_event(GLUT_KEY_CTRL_L, 1);
    char_key_event(1, 1, KEY_MODIFIER_CTRL);
    EXPECT_TRUE(is_key_held('a'));
    special_key_event(GLUT_KEY_CTRL_L, 0);
    char_key_event('a', 0, 0);
    EXPECT_FALSE(is_key_held('a'));
}

TEST_F(keyboard_test, a_modifier_released_in_another_window_is_released_at_the_next_key) {
    special_key_event(GLUT_KEY_ALT_L, 1);
    special_key_event(GLUT_KEY_CTRL_R, 1);
    // Focus went elsewhere and both were let go there; the next key reports no modifier.
    char_key_event('a', 1, 0);
    EXPECT_FALSE(is_key_held(KEY_LEFT_ALT));
    EXPECT_FALSE(is_key_held(KEY_RIGHT_CTRL));
    EXPECT_EQ(stored(), (std::vector<key_pair>{{97, 30}}));
    special_key_event(GLUT_KEY_SHIFT_L, 1);
    special_key_event(GLUT_KEY_F1, 1, 0);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{0, 59}}));
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1], 0);
}

TEST_F(keyboard_test, caps_lock_folded_into_shift_does_not_make_ctrl_letters_upper_case) {
    headless.keyboard.caps_lock_on = true;
    init_keyboard_state();
    EXPECT_TRUE(is_key_held(KEY_CAPS_LOCK_ON));
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1] & 0x40, 0x40);
    special_key_event(GLUT_KEY_CTRL_L, 1);
    char_key_event(1, 1, KEY_MODIFIER_CTRL | KEY_MODIFIER_SHIFT);
    EXPECT_TRUE(is_key_held('a'));
    char_key_event(1, 0, KEY_MODIFIER_CTRL | KEY_MODIFIER_SHIFT);
    special_key_event(GLUT_KEY_SHIFT_R, 1); // a real Shift does
    char_key_event(1, 1, KEY_MODIFIER_CTRL | KEY_MODIFIER_SHIFT);
    EXPECT_TRUE(is_key_held('A'));
    EXPECT_EQ(stored(), (std::vector<key_pair>{{1, 30}, {1, 30}}));
}

TEST_F(keyboard_test, bios_flag_bytes_follow_held_keys_and_locks) {
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_3], 0x10);
    special_key_event(GLUT_KEY_SHIFT_L, 1);
    special_key_event(GLUT_KEY_CTRL_R, 1);
    special_key_event(GLUT_KEY_ALT_L, 1);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1], 0x02 | 0x04 | 0x08);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_2], 0x02);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_3], 0x11);
    special_key_event(GLUT_KEY_SHIFT_L, 0);
    special_key_event(GLUT_KEY_CTRL_R, 0);
    special_key_event(GLUT_KEY_ALT_L, 0);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1], 0);

    special_key_event(GLUT_KEY_INSERT, 1); // insert mode toggles on the press
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1], 0x80);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_2], 0x80);
    special_key_event(GLUT_KEY_INSERT, 0);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_2], 0);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{0, 82}}));

    on_key_down(KEY_SCROLL_LOCK); // Scroll Lock toggles from its own presses
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1], 0x80 | 0x10);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_2], 0x10);
    on_key_up(KEY_SCROLL_LOCK);
    on_key_down(KEY_SCROLL_LOCK);
    on_key_up(KEY_SCROLL_LOCK);
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1], 0x80);

    headless.keyboard.num_lock_on = true;
    sync_lock_keys();
    EXPECT_TRUE(is_key_held(KEY_NUM_LOCK_ON));
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1] & 0x20, 0x20);
    headless.keyboard.num_lock_on = false;
    sync_lock_keys();
    EXPECT_FALSE(is_key_held(KEY_NUM_LOCK_ON));
    EXPECT_TRUE(stored().empty());
}

TEST_F(keyboard_test, start_up_seeds_held_modifiers_and_empties_the_buffer) {
    char_key_event('a', 1, 0);
    headless.keyboard.left_alt_held = true;
    headless.keyboard.scroll_lock_on = true;
    init_keyboard_state();
    EXPECT_TRUE(is_key_held(KEY_LEFT_ALT));
    EXPECT_TRUE(is_key_held(KEY_MARK_SCROLL_LOCK_ON));
    EXPECT_FALSE(is_key_held('a'));
    EXPECT_EQ(legacy_memory[BIOS_KEY_FLAGS_1], 0x08 | 0x10);
    EXPECT_EQ(legacy_memory[BIOS_KEY_HEAD], 0x1E);
    EXPECT_EQ(legacy_memory[BIOS_KEY_TAIL], 0x1E);
    EXPECT_EQ(key_buffer_count(), 0);
}

} // namespace
