// The hands on the micrometer without a window: wheel turns and drags, as the window's
// pointer events, become the keys the keyboard gives for "+", "-", "*" and "/", in every
// presentation of the picture, fed to the key buffer one a display pass.
#include "platform/platform.h"
#include "runtime/display/gestures.h"
#include "runtime/display/key_buffer.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/presentation.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using key_pair = std::pair<int, int>;
using action = platform_pointer_action;

// The picture is 640x350 (the drill's screen); the thimble stands on it here.
constexpr int32_t THIMBLE_LEFT = 200, THIMBLE_TOP = 140, THIMBLE_RIGHT = 520, THIMBLE_BOTTOM = 340;

// How the 640x350 picture is presented in the window.
struct shown_as {
    const char* name;
    int32_t window_width, window_height;
    int32_t full_screen_mode; // 0 windowed, 1 stretched, 2 proportional
    int32_t resize_mode;      // windowed: 0 at its size, 1 stretched
};
const shown_as at_its_size{"windowed", 640, 350, 0, 0};
const shown_as scaled_window{"window scaled 2x", 1280, 700, 0, 1};
const shown_as stretched{"full screen stretched 1280x1024", 1280, 1024, 1, 0};
const shown_as proportional{"full screen proportional 1280x1024", 1280, 1024, 2, 0};

platform_pointer_event pointer(action what, float x, float y, int32_t wheel = 0,
                               bool shift = false) {
    platform_pointer_event event;
    event.action = what;
    event.x = x;
    event.y = y;
    event.wheel_delta = wheel;
    event.modifiers.shift = shift;
    return event;
}

class gestures_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        init_keyboard_state();
        reset_test_keys();
        reset_gestures();
        present(at_its_size);
        show_thimble_area(THIMBLE_LEFT, THIMBLE_TOP, THIMBLE_RIGHT, THIMBLE_BOTTOM);
    }
    void TearDown() override {
        reset_gestures();
        reset_presentation();
        init_keyboard_state();
    }
    static void present(const shown_as& how) {
        reset_presentation();
        presentation.render_width = 640;
        presentation.render_height = 350;
        presentation.picture_shown = true;
        presentation.reshape_pending = 0;
        presentation.window_width = how.window_width;
        presentation.window_height = how.window_height;
        presentation.full_screen_mode = how.full_screen_mode;
        presentation.resize_mode = how.resize_mode;
    }
    static void send(const platform_pointer_event& event) { handle_pointer_event(event); }
    // Every key the gestures give, as the program would read them: the buffer emptied
    // before each display pass.
    static std::vector<key_pair> keys_read() {
        std::vector<key_pair> keys;
        for (int pass = 0; pass < 1000; ++pass) {
            uint8_t character = 0, scan = 0;
            while (key_buffer_take(character, scan))
                keys.emplace_back(character, scan);
            if (gesture_keys_waiting() == 0) break;
            feed_gesture_key();
        }
        return keys;
    }
    // The gestures gave exactly the keys that typing `characters` gives.
    static void expect_keys_of(const std::string& characters, const std::string& what = "") {
        const std::vector<key_pair> read = keys_read();
        EXPECT_EQ(read, typed(characters)) << what;
    }
    // What the keyboard stores for the same characters.
    static std::vector<key_pair> typed(const std::string& characters) {
        key_buffer_clear();
        std::vector<key_pair> keys;
        for (const char c : characters) {
            tap_character(uint8_t(c));
            uint8_t character = 0, scan = 0;
            while (key_buffer_take(character, scan))
                keys.emplace_back(character, scan);
        }
        return keys;
    }
};

TEST_F(gestures_test, wheel_notches_give_the_keys_the_keyboard_gives) {
    struct wheel_case {
        const char* name;
        std::vector<std::pair<int32_t, bool>> turns; // wheel delta, Shift held
        std::string keys;
    };
    const wheel_case cases[] = {
        {"one notch up", {{120, false}}, "+"},
        {"one notch down", {{-120, false}}, "-"},
        {"Shift, up", {{120, true}}, "*"},
        {"Shift, down", {{-120, true}}, "/"},
        {"three thirds of a notch", {{40, false}, {40, false}, {40, false}}, "+"},
        {"two thirds of a notch", {{40, false}, {40, false}}, ""},
        {"ten notches in one event", {{1200, false}}, std::string(10, '+')},
        {"ten notches down with Shift", {{-1200, true}}, std::string(10, '/')},
        {"a notch and a half, then half", {{180, false}, {60, false}}, "++"},
        {"part of a notch back does not eat the next turn",
         {{100, false}, {-30, false}, {-90, false}},
         "-"},
        {"up then down, in order", {{240, false}, {-120, false}, {120, true}}, "++-*"},
        {"one unit a time", std::vector<std::pair<int32_t, bool>>(120, {1, false}), "+"},
    };
    for (const wheel_case& c : cases) {
        reset_gestures();
        for (const auto& [delta, shift] : c.turns)
            send(pointer(action::wheel, 320, 175, delta, shift));
        expect_keys_of(c.keys, c.name);
    }
    // The pairs themselves, as the keyboard's table gives them.
    EXPECT_EQ(typed("+-*/"), (std::vector<key_pair>{{'+', 13}, {'-', 12}, {'*', 9}, {'/', 53}}));
}

TEST_F(gestures_test, wheel_with_the_keyboards_shift_held_gives_star_and_slash) {
    send_key(platform_key::left_shift, true);
    send(pointer(action::wheel, 10, 10, 120, true));
    send(pointer(action::wheel, 10, 10, -120, true));
    EXPECT_EQ(keys_read(), (std::vector<key_pair>{{'*', 9}, {'/', 53}}));
    send_key(platform_key::left_shift, false);
}

// Drags in every presentation: where the press lands decides, and 6 pixels of the
// picture make a step whatever the window's scale. The window points are worked out here
// by hand from the presentation (2x: a picture pixel is 2x2 window pixels; stretched to
// 1280x1024: 2 wide, 1024/350 = 2.926 high; proportional: 2x2 with 162 rows of black
// bars above).
TEST_F(gestures_test, drags_on_the_thimble_step_every_six_picture_pixels) {
    struct drag_case {
        const shown_as* how;
        const char* name;
        float press_x, press_y;
        std::vector<float> moves_y; // then released at the last
        std::string keys;
    };
    const drag_case cases[] = {
        {&at_its_size, "up 6", 300.5f, 240.5f, {234.5f}, "+"},
        {&at_its_size, "up 5", 300.5f, 240.5f, {235.5f}, ""},
        {&at_its_size, "down 12", 300.5f, 240.5f, {252.5f}, "--"},
        {&at_its_size, "up 20 in steps", 300.5f, 240.5f, {238, 233, 229, 225, 220.5f}, "+++"},
        {&at_its_size, "up 12, back down 6", 300.5f, 240.5f, {228.5f, 234.5f}, "++-"},
        {&at_its_size, "up past the picture's top", 300.5f, 240.5f, {-9.5f}, std::string(41, '+')},
        {&at_its_size, "pressed above the thimble", 300.5f, 139.5f, {100.5f}, ""},
        {&at_its_size, "pressed on its top row", 300.5f, 140.5f, {134.5f}, "+"},
        {&at_its_size, "pressed left of it", 199.5f, 240.5f, {200.5f}, ""},
        {&at_its_size, "pressed on its right column", 520.5f, 240.5f, {246.5f}, "-"},
        {&scaled_window, "up 12 window pixels", 600.5f, 480.5f, {468.5f}, "+"},
        {&scaled_window, "up 11 window pixels", 600.5f, 480.5f, {469.5f}, ""},
        {&scaled_window, "pressed left of it", 398.5f, 480.5f, {400.5f, 300.5f}, ""},
        {&stretched, "up 18 window pixels", 600.5f, 700.5f, {682.5f}, "+"},
        {&stretched, "up 17 window pixels", 600.5f, 700.5f, {683.5f}, ""},
        {&stretched, "down 36 window pixels", 600.5f, 700.5f, {736.5f}, "--"},
        {&stretched, "pressed above it", 600.5f, 408.5f, {300.5f}, ""},
        {&stretched, "pressed on its top row", 600.5f, 410.5f, {390.5f}, "+"},
        {&proportional, "up 12 window pixels", 600.5f, 642.5f, {630.5f}, "+"},
        {&proportional, "up 11 window pixels", 600.5f, 642.5f, {631.5f}, ""},
        {&proportional, "pressed in the bar row above it", 600.5f, 441.5f, {400.5f}, ""},
        {&proportional, "pressed on its top row", 600.5f, 442.5f, {430.5f}, "+"},
        {&proportional, "pressed on the top bar", 600.5f, 100.5f, {50.5f}, ""},
    };
    for (const drag_case& c : cases) {
        reset_gestures();
        show_thimble_area(THIMBLE_LEFT, THIMBLE_TOP, THIMBLE_RIGHT, THIMBLE_BOTTOM);
        present(*c.how);
        send(pointer(action::press, c.press_x, c.press_y));
        for (size_t i = 0; i + 1 < c.moves_y.size(); ++i)
            send(pointer(action::move, c.press_x, c.moves_y[i]));
        send(pointer(action::release, c.press_x, c.moves_y.back()));
        expect_keys_of(c.keys, std::string(c.how->name) + ": " + c.name);
    }
}

TEST_F(gestures_test, a_drag_ends_with_its_release_or_cancel_and_needs_a_thimble) {
    // After the release, moves are not a drag.
    send(pointer(action::press, 300.5f, 240.5f));
    send(pointer(action::release, 300.5f, 240.5f));
    send(pointer(action::move, 300.5f, 200.5f));
    EXPECT_TRUE(keys_read().empty());
    // A cancel ends it where it was.
    send(pointer(action::press, 300.5f, 240.5f));
    send(pointer(action::move, 300.5f, 234.5f));
    send(pointer(action::cancel, 0, 0));
    send(pointer(action::move, 300.5f, 200.5f));
    expect_keys_of("+");
    // No micrometer on the screen: nothing to drag.
    hide_thimble_area();
    send(pointer(action::press, 300.5f, 240.5f));
    send(pointer(action::release, 300.5f, 200.5f));
    EXPECT_TRUE(keys_read().empty());
    // No picture shown yet: nothing either, the wheel still turns.
    show_thimble_area(THIMBLE_LEFT, THIMBLE_TOP, THIMBLE_RIGHT, THIMBLE_BOTTOM);
    presentation.picture_shown = false;
    send(pointer(action::press, 300.5f, 240.5f));
    send(pointer(action::release, 300.5f, 200.5f));
    send(pointer(action::wheel, 300.5f, 240.5f, 120));
    expect_keys_of("+");
}

TEST_F(gestures_test, keys_wait_for_an_empty_buffer_one_a_display_pass) {
    send(pointer(action::wheel, 10, 10, 1200));
    // The first key goes in at once; the rest wait.
    EXPECT_EQ(key_buffer_count(), 1);
    EXPECT_EQ(gesture_keys_waiting(), 9);
    // Taken at once: still no second key before the next display pass.
    uint8_t character = 0, scan = 0;
    ASSERT_TRUE(key_buffer_take(character, scan));
    send(pointer(action::wheel, 10, 10, 120));
    EXPECT_EQ(key_buffer_count(), 0);
    EXPECT_EQ(gesture_keys_waiting(), 10);
    // The pass brings one.
    feed_gesture_key();
    EXPECT_EQ(key_buffer_count(), 1);
    EXPECT_EQ(gesture_keys_waiting(), 9);
    // A pass while the program has not taken it brings none.
    feed_gesture_key();
    EXPECT_EQ(key_buffer_count(), 1);
    EXPECT_EQ(gesture_keys_waiting(), 9);
    expect_keys_of(std::string(10, '+'));
}

TEST_F(gestures_test, a_full_buffer_loses_no_turn) {
    while (key_buffer_put('k', 37)) {
    }
    ASSERT_EQ(key_buffer_count(), 15);
    send(pointer(action::wheel, 10, 10, 1200));
    send(pointer(action::press, 300.5f, 240.5f));
    send(pointer(action::release, 300.5f, 228.5f));
    for (int pass = 0; pass < 5; ++pass)
        feed_gesture_key();
    EXPECT_EQ(key_buffer_count(), 15);
    EXPECT_EQ(gesture_keys_waiting(), 12);
    const std::vector<key_pair> keys = keys_read();
    std::vector<key_pair> expected(15, {'k', 37});
    for (const key_pair& key : typed(std::string(12, '+')))
        expected.push_back(key);
    EXPECT_EQ(keys, expected);
}

TEST_F(gestures_test, a_gesture_key_ends_a_pause_as_a_typed_key_does) {
    keyboard.program_paused = 1;
    send(pointer(action::wheel, 10, 10, 240));
    EXPECT_EQ(keyboard.program_paused.load() & 1, 0);
    expect_keys_of("+");
}

} // namespace
