// The keyboard path without a window: the window's key events (with the modifier state the
// system reports) -> held keys, BIOS flags, system keys, key traps -> key_buffer, inkey and
// input_chars.
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/key_buffer.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/presentation.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"

#include "runtime/process/key_wait.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using key_pair = std::pair<int, int>;

// Puts the presentation back to a plain window: mode 0, no smoothing, no limits, and -1 for "no
// request waiting". It stands outside the fixture because the full_screen_cycle test runs without
// one.
void reset_window_state() {
    presentation.full_screen_mode = 0;
    presentation.full_screen_request = -1;
    presentation.full_screen_smooth = 0;
    presentation.full_screen_only_mode = 0;
    presentation.full_screen_smooth_rule = 0;
    frames.force_frame_rebuild = 0;
}

// The keyboard, trap table, process flags and presentation are globals that outlive a test.
// clean() therefore runs before and after each test, and the table test calls it between its cases
// too.
class keyboard_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        clean();
    }
    void TearDown() override { clean(); }
    static void clean() {
        // Entry 1 is the trap of F1, the one the tests here set.
        trapped_keys.key_event_table[1].handler = nullptr;
        trapped_keys.key_event_table[1].state = 0;
        trapped_keys.key_event_table[1].pending = 0;
        // Must come before init_keyboard_state(), which reads the held modifiers and the lock keys
        // from here; a lock left on by an earlier test would otherwise be taken over.
        headless.keyboard = {};
        reset_test_keys();
        init_keyboard_state();
        keyboard.program_paused = 0;
        process.exit_requested = 0;
        process.close_requests = 0;
        process.exit_intercept = 0;
        process.event_pending = 0;
        reset_window_state();
    }
    // Takes the keys out as it reads them, so each call returns just what was stored since the
    // last one, and a call that expects an empty list also checks the keys in between.
    static std::vector<key_pair> stored() {
        std::vector<key_pair> keys;
        uint8_t character = 0, scan = 0;
        while (key_buffer_take(character, scan))
            keys.emplace_back(character, scan);
        return keys;
    }
};

// One key press with the pairs of character and scan code it must store. An empty `expected` means
// that the key stores nothing.
struct key_case {
    const char* name;
    std::vector<platform_key> held; // modifier keys held down first
    platform_key key;               // the key, or platform_key::character
    uint32_t character;             // the character it types (Unicode)
    std::vector<key_pair> expected;
};

TEST_F(keyboard_test, keys_store_their_character_and_scan_code) {
    using k = platform_key;
    const k chr = k::character;
    // Keys without a character store 0 and a scan code that depends on the modifier: F1 gives 59,
    // with Shift 84. Ctrl turns a letter into its control code, so Ctrl+A is 1 with the scan code
    // of A, 30. Of the characters that code page 437 lacks, the O with grave falls back to a plain
    // 'O', while the euro sign stores nothing.
    const key_case cases[] = {
        {"A", {}, chr, 'a', {{97, 30}}},
        {"Shift+A", {k::left_shift}, chr, 'A', {{65, 30}}},
        {"Ctrl+A", {k::left_ctrl}, chr, 'a', {{1, 30}}},
        {"Alt+A", {k::left_alt}, chr, 'a', {{0, 30}}},
        {"F1", {}, k::f1, 0, {{0, 59}}},
        {"Shift+F1", {k::right_shift}, k::f1, 0, {{0, 84}}},
        {"Ctrl+Left", {k::right_ctrl}, k::left, 0, {{0, 115}}},
        {"Alt+F12", {k::right_alt}, k::f12, 0, {{0, 140}}},
        {"Shift+Tab", {k::left_shift}, k::tab, 0, {{0, 15}}},
        {"Alt+Esc", {k::left_alt}, k::escape, 0, {}},
        {"Alt+Space", {k::left_alt}, chr, ' ', {}},
        {"Alt+Tab", {k::left_alt}, k::tab, 0, {}},
        {"Ctrl+Enter", {k::left_ctrl}, k::enter, 0, {{10, 28}}},
        {"Ctrl+keypad Enter", {k::left_ctrl}, k::keypad_enter, 0, {{10, 28}}},
        {"Ctrl+M", {k::left_ctrl}, chr, 'm', {{13, 50}}},
        {"Ctrl+Tab", {k::left_ctrl}, k::tab, 0, {{0, 148}}},
        {"Ctrl+Backspace", {k::left_ctrl}, k::backspace, 0, {{127, 14}}},
        {"Delete", {}, k::delete_key, 0, {{0, 83}}},
        {"Ctrl+Delete", {k::left_ctrl}, k::delete_key, 0, {{0, 147}}},
        {"Ctrl+2", {k::left_ctrl}, chr, '2', {{0, 3}}},
        {"Ctrl+3 (no Ctrl value)", {k::left_ctrl}, chr, '3', {}},
        {"Ctrl+8 (no Ctrl value)", {k::left_ctrl}, chr, '8', {}},
        {"Ctrl+Space", {k::left_ctrl}, chr, ' ', {{32, 57}}},
        {"Ctrl+comma (no Ctrl value)", {k::left_ctrl}, chr, ',', {}},
        {"Ctrl+6", {k::left_ctrl}, chr, '6', {{30, 7}}},
        {"Shift+=", {k::left_shift}, chr, '+', {{'+', 13}}},
        {"keypad +", {}, chr, '+', {{'+', 13}}},
        {"Alt+1", {k::left_alt}, chr, '1', {{0, 120}}},
        {"Backspace", {}, k::backspace, 0, {{8, 14}}},
        {"Ctrl+Home", {k::left_ctrl}, k::home, 0, {{0, 119}}},
        // Italian keyboards: the code-page-437 letters, never their Latin-1 bytes.
        {"e grave", {}, chr, 0xE8, {{0x8A, 0}}},
        {"a grave", {}, chr, 0xE0, {{0x85, 0}}},
        {"o grave", {}, chr, 0xF2, {{0x95, 0}}},
        {"u grave", {}, chr, 0xF9, {{0x97, 0}}},
        {"i grave", {}, chr, 0xEC, {{0x8D, 0}}},
        {"e acute", {}, chr, 0xE9, {{0x82, 0}}},
        {"c cedilla", {}, chr, 0xE7, {{0x87, 0}}},
        {"degree", {}, chr, 0xB0, {{0xF8, 0}}},
        {"E acute (in 437)", {k::left_shift}, chr, 0xC9, {{0x90, 0}}},
        {"O grave (not in 437)", {k::left_shift}, chr, 0xD2, {{'O', 24}}},
        {"euro (not in 437)", {}, chr, 0x20AC, {}},
    };
    for (const key_case& c : cases) {
        clean();
        // The modifiers go down before the key and up after it, so both its press and its release
        // happen with them held. They must not add entries of their own to the buffer.
        for (platform_key modifier : c.held)
            send_key(modifier, true);
        if (c.key == chr) {
            send_character(c.character, true);
            send_character(c.character, false);
        } else {
            tap_key(c.key);
        }
        for (platform_key modifier : c.held)
            send_key(modifier, false);
        EXPECT_EQ(stored(), c.expected) << c.name;
        // Several cases are Alt combinations that store nothing; this makes sure that none of them
        // ends the program instead.
        EXPECT_EQ(process.exit_requested.load(), 0) << c.name;
    }
}

TEST_F(keyboard_test, inkey_gives_two_characters_for_an_extended_key) {
    send_key(platform_key::f1, true);
    send_character('z', true);
    const uint32_t mark = temporaries_mark();
    rt_string* f1 = inkey();
    // A key without a character comes back as two characters, 0 and then the scan code. That is
    // how a reader tells F1, 59, from a typed ';', which has the same code.
    ASSERT_EQ(f1->length, 2);
    EXPECT_EQ(f1->data[0], 0);
    EXPECT_EQ(f1->data[1], 59);
    rt_string* z = inkey();
    ASSERT_EQ(z->length, 1);
    EXPECT_EQ(z->data[0], 'z');
    // With the buffer empty, inkey returns an empty string at once and does not wait.
    EXPECT_EQ(inkey()->length, 0);
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_takes_only_the_zero_of_an_extended_key) {
    send_key(platform_key::f1, true);
    const uint32_t mark = temporaries_mark();
    rt_string* one = input_chars(1, 0, 0);
    ASSERT_EQ(one->length, 1);
    EXPECT_EQ(one->data[0], 0);
    // The key was taken as a whole: its scan code 59 is dropped and does not stay behind for the
    // next read.
    EXPECT_EQ(key_buffer_count(), 0);
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_waits_for_a_key_stored_later) {
    // The key has to come from a second thread, because input_chars blocks this one until
    // something is in the buffer.
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send_character('q', true);
        send_character('q', false);
    });
    const uint32_t mark = temporaries_mark();
    const auto start = std::chrono::steady_clock::now();
    rt_string* got = input_chars(1, 0, 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable would terminate the whole program.
    typist.join();
    ASSERT_EQ(got->length, 1);
    EXPECT_EQ(got->data[0], 'q');
    // 40 ms and not 50, because the typist's sleep may begin a little before `start` is taken.
    EXPECT_GE(waited, std::chrono::milliseconds(40));
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_returns_at_once_when_the_process_stops) {
    // No key is typed in this test, so the stop request is the only thing that lets the call
    // return.
    process.stop_requested = 1;
    const uint32_t mark = temporaries_mark();
    rt_string* got = input_chars(3, 0, 0);
    // Reset right after the call, since clean() does not touch this flag and later tests would
    // find the process stopping.
    process.stop_requested = 0;
    EXPECT_EQ(got->length, 0);
    free_temporaries_above(mark);
}

TEST_F(keyboard_test, input_chars_with_a_negative_count_is_error_52) {
    const uint32_t mark = temporaries_mark();
    // The call still returns a string, an empty one; the error is left in pending_error for the
    // caller to find.
    EXPECT_EQ(input_chars(-1, 0, 0)->length, 0);
    EXPECT_EQ(error_state.pending_error.load(), 52u);
    free_temporaries_above(mark);
}

// Empty on purpose: a trap entry needs a handler before F1 is trapped, and the tests look at the
// pending count, not at a call.
void trap_handler() {}

TEST_F(keyboard_test, trapped_f1_reaches_the_trap_and_not_the_buffer) {
    // Trapping on without a handler changes nothing.
    trapped_keys.key_event_table[1].state = 1;
    send_key(platform_key::f1, true);
    send_key(platform_key::f1, false);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{0, 59}}));
    EXPECT_EQ(process.event_pending.load(), 0);

    trapped_keys.key_event_table[1].handler = trap_handler;
    // Taken after the untrapped press above, which may have been recorded, so that the comparison
    // covers the trapped presses alone.
    const int64_t last_hit = key_hit_ring_last();
    send_key(platform_key::f1, true);
    send_key(platform_key::f1, true); // a repeat counts again
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(process.event_pending.load(), 1);
    EXPECT_EQ(trapped_keys.key_event_table[1].pending.load(), 2);
    send_key(platform_key::f1, false);
    EXPECT_EQ(key_hit_ring_last(), last_hit); // neither press nor release recorded
    // 0x3B is 59, the scan code of F1, here in the high byte because the key has no character.
    EXPECT_FALSE(is_key_held(0x3B00));

    // Stopped: presses are remembered once.
    trapped_keys.key_event_table[1].state = 2;
    // Starts from 0 again, so the two presses below can be compared with the two above: state 1
    // counted both, state 2 keeps one.
    trapped_keys.key_event_table[1].pending = 0;
    send_key(platform_key::f1, true);
    send_key(platform_key::f1, true);
    EXPECT_EQ(trapped_keys.key_event_table[1].pending.load(), 1);
    EXPECT_TRUE(stored().empty());
}

TEST_F(keyboard_test, buffer_holds_fifteen_keys) {
    // Sends 'a' to 'p', one key more than the buffer holds.
    for (int i = 0; i < 16; ++i) {
        send_character('a' + i, true);
        send_character('a' + i, false);
    }
    EXPECT_EQ(key_buffer_count(), 15);
    uint8_t character = 0, scan = 0;
    // Taking the oldest key makes room for exactly one more, the 'z' below. The buffer then holds
    // 'b' to 'o' at index 0 to 13 and 'z' at 14.
    ASSERT_TRUE(key_buffer_take(character, scan));
    EXPECT_EQ(character, 'a');
    send_character('z', true);
    std::vector<key_pair> rest = stored();
    ASSERT_EQ(rest.size(), 15u);
    EXPECT_EQ(rest[13].first, 'a' + 14); // the sixteenth key ('p') was dropped
    EXPECT_EQ(rest[14].first, 'z');
}

TEST_F(keyboard_test, pause_holds_until_a_key_that_is_not_stored) {
    on_key_down(KEY_PAUSE);
    on_key_up(KEY_PAUSE);
    EXPECT_EQ(keyboard.program_paused.load() & 1, 1);
    EXPECT_EQ(process.event_pending.load(), 1);
    // The key that ends the pause is used up by doing so. The 'y' after it is stored as usual,
    // which shows that the pause swallows one key and no more.
    send_character('x', true);
    send_character('x', false);
    EXPECT_EQ(keyboard.program_paused.load() & 1, 0);
    EXPECT_TRUE(stored().empty());
    send_character('y', true);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{'y', 21}}));
}

TEST_F(keyboard_test, system_keys_end_the_program_or_report_to_an_interceptor) {
    send_key(platform_key::left_alt, true);
    send_key(platform_key::f4, true);
    EXPECT_EQ(process.exit_requested.load(), 1);
    send_key(platform_key::f4, false);
    send_key(platform_key::left_alt, false);
    // Cleared after each check, so that the next one depends on its own key alone.
    process.exit_requested = 0;

    on_key_down(KEY_BREAK);
    EXPECT_EQ(process.exit_requested.load(), 1);
    process.exit_requested = 0;
    send_key(platform_key::left_ctrl, true);
    on_key_down(KEY_SCROLL_LOCK); // Ctrl+Scroll Lock is Break too
    EXPECT_EQ(process.exit_requested.load(), 1);
    process.exit_requested = 0;

    // With an interceptor the program is not asked to exit. The key is reported in close_requests
    // instead, as 2 for Break and 3 for Alt+F4, and exit_requested stays 0.
    process.exit_intercept = 1;
    on_key_down(KEY_BREAK);
    EXPECT_EQ(process.close_requests.load(), 2);
    send_key(platform_key::left_alt, true);
    send_key(platform_key::f4, true);
    EXPECT_EQ(process.close_requests.load(), 3);
    EXPECT_EQ(process.exit_requested.load(), 0);
    EXPECT_TRUE(stored().empty());
}

TEST_F(keyboard_test, alt_enter_cycles_presentations_and_stores_nothing) {
    send_key(platform_key::left_alt, true);
    tap_key(platform_key::enter);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(presentation.full_screen_request, 1);
    EXPECT_EQ(presentation.full_screen_smooth, 0);
    EXPECT_EQ(frames.force_frame_rebuild.load(), 1);
    // A second press before the window applied the first starts from the request.
    send_key(platform_key::enter, true);
    EXPECT_EQ(presentation.full_screen_request, 1);
    EXPECT_EQ(presentation.full_screen_smooth, 1);
    EXPECT_EQ(presentation.presentation_mode, 2);

    presentation.full_screen_only_mode = -1; // no full screen at all: Enter is an ordinary key
    // Drops the request left by the presses above. It also sets full_screen_only_mode back to 0,
    // which is why the limit is set again on the next line.
    reset_window_state();
    presentation.full_screen_only_mode = -1;
    send_key(platform_key::enter, true);
    EXPECT_EQ(presentation.full_screen_request, -1);
    EXPECT_TRUE(stored().empty()); // Enter has no Alt value
}

TEST(full_screen_cycle, five_steps_come_back_to_the_window) {
    reset_window_state();
    struct step {
        int mode, smooth;
    };
    // The order of the cycle: stretched, stretched and smooth, proportional, proportional and
    // smooth, then the window again.
    const step expected[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}};
    for (const step& s : expected) {
        cycle_presentation();
        // The test plays the window's part here: it applies the request and then marks it as done
        // with -1. A step without a request leaves the mode as it is.
        if (presentation.full_screen_request != -1)
            presentation.full_screen_mode = presentation.full_screen_request; // applied
        presentation.full_screen_request = -1;
        EXPECT_EQ(presentation.full_screen_mode, s.mode);
        EXPECT_EQ(presentation.full_screen_smooth, s.smooth);
    }
    // Five presses before any is applied leave nothing to apply.
    for (int i = 0; i < 5; ++i)
        cycle_presentation();
    // After five steps the wanted mode is the one already in use, so the request goes back to -1
    // and does not ask for mode 0.
    EXPECT_EQ(presentation.full_screen_request, -1);
    // Limits: only mode 2, smoothing only.
    presentation.full_screen_only_mode = 2;
    presentation.full_screen_smooth_rule = 1;
    // With these limits the first press skips the stretched and unsmoothed steps and goes straight
    // from the window to mode 2 with smoothing.
    cycle_presentation();
    EXPECT_EQ(presentation.full_screen_request, 2);
    EXPECT_EQ(presentation.full_screen_smooth, 1);
    reset_window_state();
}

TEST(frame_mapping, examples_on_a_1920_by_1080_screen) {
    // Proportional: the width limits the scale to 1920 / 640 = 3, which makes the picture 1050
    // high. The 30 rows left over are split into 15 above and 15 below, so it covers rows 15 to
    // 1064; both corners are inclusive. bar_sides 2 stands for bars above and below.
    platform_frame_placement m = map_frame_to_window(640, 350, 1920, 1080, 2, 0, 0);
    EXPECT_EQ(m.x1, 0);
    EXPECT_EQ(m.y1, 15);
    EXPECT_EQ(m.x2, 1919);
    EXPECT_EQ(m.y2, 1064);
    EXPECT_EQ(m.bar_sides, 2);
    // Here the height is the limit: 1080 / 400 = 2.7 makes the picture 1728 wide, and the 192
    // columns left over give 96 on each side. bar_sides 1 stands for bars left and right.
    m = map_frame_to_window(640, 400, 1920, 1080, 2, 1, 0);
    EXPECT_EQ(m.x1, 96);
    EXPECT_EQ(m.y1, 0);
    EXPECT_EQ(m.x2, 1823);
    EXPECT_EQ(m.y2, 1079);
    EXPECT_EQ(m.bar_sides, 1);
    EXPECT_TRUE(m.smooth);
    EXPECT_FLOAT_EQ(m.scale_x, 2.7f);
    m = map_frame_to_window(640, 350, 1920, 1080, 1, 0, 0); // stretched
    EXPECT_EQ(m.x2, 1919);
    EXPECT_EQ(m.y2, 1079);
    EXPECT_EQ(m.bar_sides, 0);
    // Windowed with a window still at the old size: unscaled at the top-left.
    m = map_frame_to_window(640, 350, 640, 400, 0, 0, 0);
    // Mode 0 does not scale: the picture keeps its 640x350 pixels, and the 50 rows below it in the
    // window stay outside it.
    EXPECT_EQ(m.x2, 639);
    EXPECT_EQ(m.y2, 349);
    EXPECT_FLOAT_EQ(m.scale_y, 1.0f);
}

TEST_F(keyboard_test, a_release_reported_as_another_character_releases_the_press) {
    // Identifies the physical key. Press and release carry the same number, which lets the release
    // find its press although the two report different characters.
    constexpr uint32_t equals_key = 21;
    send_key(platform_key::left_shift, true);
    send_character('+', true, equals_key);
    send_key(platform_key::left_shift, false);
    send_character('=', false, equals_key); // Shift let go first: the key now types "="
    // Both are checked: '+' must not stay held after the key is up, and the release must not leave
    // '=' behind as held.
    EXPECT_FALSE(is_key_held('+'));
    EXPECT_FALSE(is_key_held('='));
}

TEST_F(keyboard_test, a_modifier_released_in_another_window_is_released_at_the_next_key) {
    send_key(platform_key::left_alt, true);
    send_key(platform_key::right_ctrl, true);
    // Focus went elsewhere and both were let go there; the next key reports no modifier.
    reset_test_keys();
    // This event reports no modifiers, while the keyboard still has Alt and Ctrl down. They must
    // be dropped before the key is translated: with Alt it would store 0, 30 and with Ctrl 1, 30,
    // instead of the plain 97, 30 expected below.
    send_character('a', true);
    EXPECT_FALSE(is_key_held(KEY_LEFT_ALT));
    EXPECT_FALSE(is_key_held(KEY_RIGHT_CTRL));
    EXPECT_EQ(stored(), (std::vector<key_pair>{{97, 30}}));
    send_key(platform_key::left_shift, true);
    // Forgets the Shift on the sending side without a release event. If it still counted, F1 would
    // store 84 and not 59.
    reset_test_keys();
    send_key(platform_key::f1, true);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{0, 59}}));
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1], 0);
}

TEST_F(keyboard_test, system_keys_see_only_the_modifiers_the_system_holds) {
    // Ctrl pressed here and let go in another window, where this window saw no release.
    send_key(platform_key::left_ctrl, true);
    reset_test_keys();
    // Scroll Lock alone is not Break, Num Lock alone is not Pause.
    tap_key(platform_key::scroll_lock);
    EXPECT_EQ(process.exit_requested.load(), 0);
    // A change of the system's lock state, not a key event; sync_lock_keys() has to notice it.
    // Together with the stale Ctrl it would look like Ctrl+Num Lock, which pauses the program.
    headless.keyboard.num_lock_on = true; // the system's Num Lock went on
    sync_lock_keys();
    EXPECT_EQ(keyboard.program_paused.load() & 1, 0);
    EXPECT_FALSE(is_key_held(KEY_LEFT_CTRL));
    // With Ctrl really held, they are.
    send_key(platform_key::left_ctrl, true);
    // The key event alone is not enough: the system's own state must also say that Ctrl is down,
    // or it would be taken for stale again.
    headless.keyboard.left_ctrl_held = true;
    tap_key(platform_key::scroll_lock);
    EXPECT_EQ(process.exit_requested.load(), 1);
    process.exit_requested = 0;
    // Num Lock is still on from above. It has to go off and be synced first, so that the next sync
    // sees it go on.
    headless.keyboard.num_lock_on = false;
    sync_lock_keys();
    headless.keyboard.num_lock_on = true;
    sync_lock_keys();
    EXPECT_EQ(keyboard.program_paused.load() & 1, 1);
}

TEST_F(keyboard_test, focus_loss_releases_held_keys_and_focus_gain_rereads_the_modifiers) {
    send_key(platform_key::left_ctrl, true);
    send_character('x', true);
    // No release events arrive for keys let go in another window, so losing the focus has to
    // release all that is held, letters as well as modifiers.
    handle_focus_change(false);
    EXPECT_FALSE(is_key_held(KEY_LEFT_CTRL));
    EXPECT_FALSE(is_key_held('x'));
    // Set in the system's state without a key event: gaining the focus must read it from there.
    headless.keyboard.right_alt_held = true; // held when the window gets the keyboard back
    handle_focus_change(true);
    EXPECT_TRUE(is_key_held(KEY_RIGHT_ALT));
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_3] & 0x02, 0x02);
    // Works in the other direction too: a modifier that the system no longer reports is released
    // at the next focus gain, even without a focus loss in between.
    headless.keyboard.right_alt_held = false;
    handle_focus_change(true);
    EXPECT_FALSE(is_key_held(KEY_RIGHT_ALT));
}

TEST_F(keyboard_test, ctrl_letters_keep_their_letter_with_caps_lock_on) {
    headless.keyboard.caps_lock_on = true;
    // Run again because the fixture's clean() did so before Caps Lock was switched on; the lock is
    // read at start-up.
    init_keyboard_state();
    EXPECT_TRUE(is_key_held(KEY_CAPS_LOCK_ON));
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1] & 0x40, 0x40);
    send_key(platform_key::left_ctrl, true);
    send_character('A', true); // Caps Lock makes the key type "A"
    EXPECT_TRUE(is_key_held('A'));
    send_character('A', false);
    // The capital letter makes no difference: Ctrl+A is still 1 with scan code 30.
    EXPECT_EQ(stored(), (std::vector<key_pair>{{1, 30}}));
}

TEST_F(keyboard_test, bios_flag_bytes_follow_held_keys_and_locks) {
    // With nothing held this byte is not 0: bit 0x10 is set from start-up, so the checks of it
    // below include that bit.
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_3], 0x10);
    send_key(platform_key::left_shift, true);
    send_key(platform_key::right_ctrl, true);
    send_key(platform_key::left_alt, true);
    // In the first byte 0x02 is left Shift, 0x04 either Ctrl and 0x08 either Alt. The second byte
    // has the left-hand keys: 0x02 for left Alt, but no 0x01, as the Ctrl held is the right one.
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1], 0x02 | 0x04 | 0x08);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_2], 0x02);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_3], 0x11);
    send_key(platform_key::left_shift, false);
    send_key(platform_key::right_ctrl, false);
    send_key(platform_key::left_alt, false);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1], 0);

    send_key(platform_key::insert, true); // insert mode toggles on the press
    // The same bit means two things: in the first byte 0x80 is insert mode, which outlasts the
    // release, and in the second it is the key itself, which is cleared when the key goes up.
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1], 0x80);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_2], 0x80);
    send_key(platform_key::insert, false);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_2], 0);
    EXPECT_EQ(stored(), (std::vector<key_pair>{{0, 82}}));

    on_key_down(KEY_SCROLL_LOCK); // Scroll Lock toggles from its own presses
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1], 0x80 | 0x10);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_2], 0x10);
    on_key_up(KEY_SCROLL_LOCK);
    // The second press switches the lock off again. The 0x80 that remains is the insert mode from
    // above, which Scroll Lock must not disturb.
    on_key_down(KEY_SCROLL_LOCK);
    on_key_up(KEY_SCROLL_LOCK);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1], 0x80);

    // Unlike Scroll Lock above, Num Lock follows the state the system reports, and no key event is
    // needed.
    headless.keyboard.num_lock_on = true;
    sync_lock_keys();
    EXPECT_TRUE(is_key_held(KEY_NUM_LOCK_ON));
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1] & 0x20, 0x20);
    headless.keyboard.num_lock_on = false;
    sync_lock_keys();
    EXPECT_FALSE(is_key_held(KEY_NUM_LOCK_ON));
    EXPECT_TRUE(stored().empty());
}

TEST_F(keyboard_test, start_up_seeds_held_modifiers_and_empties_the_buffer) {
    // Leaves a key both held and in the buffer, so that the checks below show that start-up clears
    // both.
    send_character('a', true);
    headless.keyboard.left_alt_held = true;
    headless.keyboard.scroll_lock_on = true;
    init_keyboard_state();
    EXPECT_TRUE(is_key_held(KEY_LEFT_ALT));
    EXPECT_TRUE(is_key_held(KEY_MARK_SCROLL_LOCK_ON));
    EXPECT_FALSE(is_key_held('a'));
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_FLAGS_1], 0x08 | 0x10);
    // Equal head and tail mean an empty buffer. 0x1E is the place in the BIOS data area where the
    // standard key buffer begins.
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_HEAD], 0x1E);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_TAIL], 0x1E);
    EXPECT_EQ(key_buffer_count(), 0);
}

} // namespace
