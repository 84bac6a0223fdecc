// Windows key messages -> neutral key events, on made-up messages and key states: which
// key a message is, the modifiers before it, the character without Ctrl and Alt, AltGr as
// neither Ctrl nor Alt, and the physical key that pairs a release with its press.
#include "platform/windows/win_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Builds key messages and 256-byte key states by hand and feeds them to win_neutral_key_event, so
// no window or real keyboard takes part until the last test. A key_stroke becomes a message
// through message_of, a key_state supplies the state array, and fake_layout answers character
// lookups while recording how it was asked. The fixture's AltGr record carries knowledge from one
// message to the next within a test, so the order of calls matters there.
struct key_stroke {
    UINT message = WM_KEYDOWN;
    UINT virtual_key = 0;
    UINT scan_code = 0;
    bool extended = false;
    bool was_down = false; // a repeat, for a press
    // The AltGr tests depend on this: Left Ctrl and Right Alt count as one AltGr when their times
    // are equal. Strokes that leave it out share the time 1000.
    LONG time = 1000;
};

// Packs the fields as Windows lays them out in a key message: repeat count 1 in the low bits, the
// scan code from bit 16, the extended flag in bit 24. Right Alt going down (scan code 0x38,
// extended) gives 0x01380001.
win_key_message message_of(const key_stroke& setup) {
    LPARAM flags = 1 | LPARAM(setup.scan_code) << 16 | LPARAM(setup.extended ? 1 : 0) << 24;
    const bool up = setup.message == WM_KEYUP || setup.message == WM_SYSKEYUP;
    // Bit 30 says the key was down before the message, which holds for every release as well as
    // for a repeat. With bit 31 for going up, releasing A (scan code 0x1E) gives 0xC01E0001 in the
    // low 32 bits.
    if (setup.was_down || up) flags |= LPARAM(1) << 30;
    if (up) flags |= LPARAM(1) << 31;
    return {setup.message, setup.virtual_key, flags, setup.time};
}

// A key-state array with the given keys down (the generic Shift, Ctrl and Alt follow their
// sides) and toggles on.
struct key_state {
    BYTE bytes[256] = {};
    // The high bit of a byte means held and the low bit means toggled on. Both are or-ed in, so a
    // key named in both lists ends up as 0x81.
    key_state(std::initializer_list<UINT> down, std::initializer_list<UINT> toggled = {}) {
        for (UINT key : down)
            bytes[key] |= 0x80;
        for (UINT key : toggled)
            bytes[key] |= 0x01;
        // Sets the generic key when either side is down, as the system's own array does. Code that
        // looks at VK_CONTROL alone therefore sees a held Left Ctrl.
        const auto either = [&](UINT generic, UINT left, UINT right) {
            if ((bytes[left] | bytes[right]) & 0x80) bytes[generic] |= 0x80;
        };
        either(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
        either(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
        either(VK_MENU, VK_LMENU, VK_RMENU);
    }
};

// The layout stand-in: letters, with Shift or Caps Lock upper case, and AltGr+E the euro
// sign; it keeps the state it was asked with.
BYTE seen_state[256];
// Lets a test prove that a key never reached the layout, or reached it just once.
int lookups = 0;
// The euro test comes before the letters, since E with Ctrl and Alt down would otherwise come out
// as a plain letter. Other letters ignore Ctrl and Alt here, and a key that is neither a letter
// nor Space gives 0, no character.
uint32_t fake_layout(UINT virtual_key, UINT, const BYTE state[256]) {
    // The array belongs to the caller, so its bytes are copied for the test to examine after the
    // call.
    std::copy(state, state + 256, seen_state);
    ++lookups;
    const bool altgr = (state[VK_CONTROL] & 0x80) && (state[VK_MENU] & 0x80);
    if (virtual_key == 'E' && altgr) return 0x20AC;
    if (virtual_key >= 'A' && virtual_key <= 'Z') {
        // Shift and Caps Lock cancel each other: one of them gives upper case, both together give
        // lower case.
        const bool upper = ((state[VK_SHIFT] & 0x80) != 0) != ((state[VK_CAPITAL] & 1) != 0);
        // Virtual keys of letters equal their upper-case ASCII codes, so B, 66, becomes b, 98.
        return upper ? virtual_key : virtual_key + 32;
    }
    if (virtual_key == VK_SPACE) return ' ';
    return 0;
}

class win_keys : public ::testing::Test {
  protected:
    // Remembers across messages whether AltGr is down. The test framework builds a new fixture for
    // each test, so no test inherits a held AltGr.
    win_altgr_record altgr;
    // The counter is a global and outlives the fixture, unlike the AltGr record.
    void SetUp() override { lookups = 0; }
    // The event of one message with nothing queued behind it; fails the test when the
    // message gives none.
    platform_key_event event_of(const key_stroke& setup, const key_state& state) {
        // A failed expectation does not stop the test, so the event is returned, and compared by
        // the caller, even when the message gave none.
        platform_key_event event;
        EXPECT_TRUE(win_neutral_key_event(message_of(setup), nullptr, state.bytes, altgr,
                                          fake_layout, event));
        return event;
    }
};

// Several rows share a scan code or a virtual key and differ in one detail: Enter and keypad Enter
// are both VK_RETURN with 0x1C, and the extended flag alone separates them. Fields a row leaves
// out keep the key_stroke defaults.
TEST_F(win_keys, keys_without_a_character_are_known_by_what_they_are) {
    struct named_case {
        key_stroke setup;
        platform_key key;
    } cases[] = {
        {{WM_KEYDOWN, VK_RETURN, 0x1C}, platform_key::enter},
        {{WM_KEYDOWN, VK_RETURN, 0x1C, true}, platform_key::keypad_enter},
        {{WM_KEYDOWN, VK_TAB, 0x0F}, platform_key::tab},
        {{WM_KEYDOWN, VK_BACK, 0x0E}, platform_key::backspace},
        {{WM_KEYDOWN, VK_ESCAPE, 0x01}, platform_key::escape},
        {{WM_KEYDOWN, VK_F1, 0x3B}, platform_key::f1},
        {{WM_SYSKEYDOWN, VK_F4, 0x3E}, platform_key::f4},
        {{WM_SYSKEYDOWN, VK_F10, 0x44}, platform_key::f10},
        {{WM_KEYDOWN, VK_F12, 0x58}, platform_key::f12},
        {{WM_KEYDOWN, VK_UP, 0x48, true}, platform_key::up},
        {{WM_KEYDOWN, VK_LEFT, 0x4B}, platform_key::left}, // keypad 4, Num Lock off
        {{WM_KEYDOWN, VK_PRIOR, 0x49, true}, platform_key::page_up},
        {{WM_KEYDOWN, VK_DELETE, 0x53, true}, platform_key::delete_key},
        {{WM_KEYDOWN, VK_INSERT, 0x52}, platform_key::insert},
        {{WM_KEYDOWN, VK_PAUSE, 0x45}, platform_key::pause},
        {{WM_KEYDOWN, VK_CANCEL, 0x46, true}, platform_key::break_key}, // Ctrl+Break
        {{WM_KEYDOWN, VK_SCROLL, 0x46}, platform_key::scroll_lock},
        {{WM_KEYDOWN, VK_NUMLOCK, 0x45, true}, platform_key::num_lock},
        {{WM_KEYDOWN, VK_CAPITAL, 0x3A}, platform_key::caps_lock},
    };
    for (const named_case& c : cases) {
        // No key is marked down in the state, not even the one pressed: the key must be recognised
        // from the message itself.
        const platform_key_event event = event_of(c.setup, key_state({}));
        EXPECT_EQ(event.key, c.key) << "virtual key " << c.setup.virtual_key;
        EXPECT_EQ(event.character, 0u) << "virtual key " << c.setup.virtual_key;
    }
    // Checked once after the loop, so a lookup by any of the rows shows up here.
    EXPECT_EQ(lookups, 0) << "keys without a character are not looked up in the layout";
}

// The message is the same as in the Pause row of the table above; the held Ctrl in the key state
// is what turns it into Break.
TEST_F(win_keys, pause_with_ctrl_held_is_break) {
    const platform_key_event event =
        event_of({WM_KEYDOWN, VK_PAUSE, 0x45}, key_state({VK_LCONTROL}));
    EXPECT_EQ(event.key, platform_key::break_key);
}

// The state array already includes the effect of the message, so the key's own change has to be
// taken back. Left Shift going down has VK_LSHIFT set and yet reports no Shift before it; its
// release has a clear array and yet reports Shift. With the left one still held, pressing the
// right one reports Shift.
TEST_F(win_keys, modifiers_are_the_ones_held_before_the_event) {
    struct modifier_case {
        const char* what;
        key_stroke setup;
        key_state state; // as the message left it
        platform_key key;
        platform_modifiers before;
    } cases[] = {
        {"left Shift pressed",
         {WM_KEYDOWN, VK_SHIFT, 0x2A},
         {VK_LSHIFT},
         platform_key::left_shift,
         {false, false, false}},
        {"left Shift released",
         {WM_KEYUP, VK_SHIFT, 0x2A},
         {},
         platform_key::left_shift,
         {true, false, false}},
        {"right Shift pressed with the left held",
         {WM_KEYDOWN, VK_SHIFT, 0x36},
         {VK_LSHIFT, VK_RSHIFT},
         platform_key::right_shift,
         {true, false, false}},
        {"right Ctrl pressed",
         {WM_KEYDOWN, VK_CONTROL, 0x1D, true},
         {VK_RCONTROL},
         platform_key::right_ctrl,
         {false, false, false}},
        {"left Ctrl released",
         {WM_KEYUP, VK_CONTROL, 0x1D},
         {},
         platform_key::left_ctrl,
         {false, true, false}},
        {"left Alt pressed with Shift held",
         {WM_SYSKEYDOWN, VK_MENU, 0x38},
         {VK_LSHIFT, VK_LMENU},
         platform_key::left_alt,
         {true, false, false}},
        {"right Alt released",
         {WM_SYSKEYUP, VK_MENU, 0x38, true},
         {},
         platform_key::right_alt,
         {false, false, true}},
        {"F4 with Alt held",
         {WM_SYSKEYDOWN, VK_F4, 0x3E},
         {VK_LMENU},
         platform_key::f4,
         {false, false, true}},
    };
    for (const modifier_case& c : cases) {
        const platform_key_event event = event_of(c.setup, c.state);
        EXPECT_EQ(event.key, c.key) << c.what;
        EXPECT_EQ(event.modifiers.shift, c.before.shift) << c.what;
        EXPECT_EQ(event.modifiers.ctrl, c.before.ctrl) << c.what;
        EXPECT_EQ(event.modifiers.alt, c.before.alt) << c.what;
    }
}

// Left Ctrl and Right Alt are both down, but no AltGr pair of messages came first, so the record
// is empty and they count as real Ctrl and Alt. The event reports them as modifiers while the
// layout is asked as if they were up.
TEST_F(win_keys, character_is_looked_up_without_ctrl_and_alt) {
    const platform_key_event event =
        event_of({WM_KEYDOWN, 'A', 0x1E}, key_state({VK_LCONTROL, VK_RMENU, VK_LSHIFT}));
    EXPECT_EQ(event.key, platform_key::character);
    EXPECT_EQ(event.character, uint32_t('A'));
    EXPECT_TRUE(event.modifiers.ctrl);
    EXPECT_TRUE(event.modifiers.alt);
    // Generic and sided keys must all be cleared: one left set could make a layout take the pair
    // for AltGr or give a control character. The whole byte is compared, so the toggle bit must be
    // clear too.
    for (UINT key : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU})
        EXPECT_EQ(seen_state[key], 0) << "virtual key " << key << " reached the layout";
    EXPECT_NE(seen_state[VK_SHIFT] & 0x80, 0) << "Shift applies to the character";
}

TEST_F(win_keys, caps_lock_reaches_the_layout) {
    EXPECT_EQ(event_of({WM_KEYDOWN, 'B', 0x30}, key_state({}, {VK_CAPITAL})).character,
              uint32_t('B'));
    EXPECT_EQ(event_of({WM_KEYDOWN, 'B', 0x30}, key_state({})).character, uint32_t('b'));
}

// The release arrives with A already up in the state, so pairing cannot lean on the key state; it
// rests on the physical key number, which must also be non-zero.
TEST_F(win_keys, a_release_is_paired_by_its_physical_key_and_not_looked_up) {
    const platform_key_event press = event_of({WM_KEYDOWN, 'A', 0x1E}, key_state({'A'}));
    const platform_key_event release = event_of({WM_KEYUP, 'A', 0x1E}, key_state({}));
    EXPECT_FALSE(release.down);
    EXPECT_EQ(release.physical_key, press.physical_key);
    EXPECT_NE(press.physical_key, 0u);
    // Two events have gone through by now, and the press accounts for the one lookup.
    EXPECT_EQ(lookups, 1) << "a lookup on release would disturb a dead key waiting";
    // Ctrl+Break goes down as VK_CANCEL and may come up as VK_PAUSE: the same key.
    const platform_key_event break_press =
        event_of({WM_KEYDOWN, VK_CANCEL, 0x45}, key_state({VK_LCONTROL}));
    // Both messages carry scan code 0x45 and differ in virtual key, so the virtual key cannot be
    // part of the pairing.
    const platform_key_event break_release = event_of({WM_KEYUP, VK_PAUSE, 0x45}, key_state({}));
    EXPECT_EQ(break_press.physical_key, break_release.physical_key);
    // The extended flag tells keys with one scan code apart (Enter and keypad Enter).
    EXPECT_NE(event_of({WM_KEYDOWN, VK_RETURN, 0x1C}, key_state({})).physical_key,
              event_of({WM_KEYDOWN, VK_RETURN, 0x1C, true}, key_state({})).physical_key);
}

// The two messages differ in bit 30 alone, the key's state before the message.
TEST_F(win_keys, a_held_key_repeats) {
    EXPECT_FALSE(event_of({WM_KEYDOWN, 'A', 0x1E}, key_state({'A'})).repeat);
    EXPECT_TRUE(event_of({WM_KEYDOWN, 'A', 0x1E, false, true}, key_state({'A'})).repeat);
}

// AltGr on a layout that has it: Left Ctrl added by the system, then Right Alt, at the same
// time, on the way down and on the way up.
TEST_F(win_keys, altgr_types_a_character_and_is_neither_ctrl_nor_alt) {
    const win_key_message ctrl_down = message_of({WM_KEYDOWN, VK_CONTROL, 0x1D, false, false, 7});
    const win_key_message alt_down = message_of({WM_SYSKEYDOWN, VK_MENU, 0x38, true, false, 7});
    const key_state altgr_held({VK_LCONTROL, VK_RMENU});
    platform_key_event event;
    // The Ctrl press gives no event because the message queued behind it is Right Alt with the
    // same time, 7. That look ahead is needed: by the time Alt is handled, a Ctrl event would
    // already have gone out.
    EXPECT_FALSE(win_neutral_key_event(ctrl_down, &alt_down, key_state({VK_LCONTROL}).bytes, altgr,
                                       fake_layout, event));
    // The Alt half is swallowed as well, and from here on the record holds that AltGr is down.
    EXPECT_FALSE(
        win_neutral_key_event(alt_down, nullptr, altgr_held.bytes, altgr, fake_layout, event));

    // The same two keys are down as in the test without Ctrl and Alt, but now the record marks
    // them as AltGr. They stay in the state given to the layout, which needs both to find the euro
    // sign, and drop out of the modifiers.
    const platform_key_event euro = event_of({WM_KEYDOWN, 'E', 0x12}, altgr_held);
    EXPECT_EQ(euro.character, 0x20ACu);
    EXPECT_FALSE(euro.modifiers.ctrl);
    EXPECT_FALSE(euro.modifiers.alt);
    // The raw array has both keys down; the record is what keeps them out of the result.
    const platform_keyboard_state keyboard = win_keyboard_state(altgr_held.bytes, altgr);
    EXPECT_FALSE(keyboard.left_ctrl_held || keyboard.right_alt_held);

    const win_key_message ctrl_up = message_of({WM_KEYUP, VK_CONTROL, 0x1D, false, false, 9});
    const win_key_message alt_up = message_of({WM_KEYUP, VK_MENU, 0x38, true, false, 9});
    // The release comes as a pair too, again matched by equal times, so the program sees no
    // release of a Ctrl or Alt whose press it never got.
    EXPECT_FALSE(win_neutral_key_event(ctrl_up, &alt_up, key_state({VK_RMENU}).bytes, altgr,
                                       fake_layout, event));
    EXPECT_FALSE(
        win_neutral_key_event(alt_up, nullptr, key_state({}).bytes, altgr, fake_layout, event));
    // Afterwards e is e again, and Right Alt on its own (a layout without AltGr) is Alt.
    EXPECT_EQ(event_of({WM_KEYDOWN, 'E', 0x12}, key_state({})).character, uint32_t('e'));
    // No Ctrl message came before this one, so Right Alt gives an ordinary event. It also shows
    // that the release above emptied the record.
    const platform_key_event right_alt =
        event_of({WM_SYSKEYDOWN, VK_MENU, 0x38, true}, key_state({VK_RMENU}));
    EXPECT_EQ(right_alt.key, platform_key::right_alt);
    const platform_key_event alt_e = event_of({WM_SYSKEYDOWN, 'E', 0x12}, key_state({VK_RMENU}));
    EXPECT_TRUE(alt_e.modifiers.alt);
    EXPECT_EQ(alt_e.character, uint32_t('e'));
}

// Each row misses one condition of the AltGr pair: the time is 1200 against 1000, the Alt is not
// the extended one, or the next key is not Alt at all.
TEST_F(win_keys, a_real_left_ctrl_is_not_taken_for_altgr) {
    struct next_case {
        const char* what;
        key_stroke next;
    } cases[] = {
        {"Right Alt later", {WM_SYSKEYDOWN, VK_MENU, 0x38, true, false, 1200}},
        {"left Alt at once", {WM_SYSKEYDOWN, VK_MENU, 0x38, false, false, 1000}},
        {"a letter at once", {WM_KEYDOWN, 'A', 0x1E, false, false, 1000}},
    };
    for (const next_case& c : cases) {
        // A new record for each row, so nothing learnt from one row can change the next.
        win_altgr_record fresh;
        const win_key_message next = message_of(c.next);
        platform_key_event event;
        // The following message is passed only to be looked at; the event must describe the Ctrl
        // press itself.
        EXPECT_TRUE(win_neutral_key_event(message_of({WM_KEYDOWN, VK_CONTROL, 0x1D}), &next,
                                          key_state({VK_LCONTROL}).bytes, fresh, fake_layout,
                                          event))
            << c.what;
        EXPECT_EQ(event.key, platform_key::left_ctrl) << c.what;
    }
}

// Scroll Lock stands in both lists, giving 0x81, because its toggle and its being held are
// reported in separate fields.
TEST_F(win_keys, keyboard_state_reads_toggles_and_each_side) {
    const key_state state({VK_RSHIFT, VK_LCONTROL, VK_LMENU, VK_SCROLL},
                          {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL});
    const platform_keyboard_state keyboard = win_keyboard_state(state.bytes, altgr);
    EXPECT_TRUE(keyboard.caps_lock_on && keyboard.num_lock_on && keyboard.scroll_lock_on);
    EXPECT_TRUE(keyboard.right_shift_held && keyboard.left_ctrl_held && keyboard.left_alt_held);
    EXPECT_FALSE(keyboard.left_shift_held || keyboard.right_ctrl_held || keyboard.right_alt_held);
    EXPECT_TRUE(keyboard.scroll_lock_key_held);
    const platform_keyboard_state none = win_keyboard_state(key_state({}).bytes, altgr);
    EXPECT_FALSE(none.caps_lock_on || none.num_lock_on || none.left_ctrl_held);
}

// The system's own layout (under Wine: the X server's keymap): letters with and without
// Shift, and a key that types nothing.
TEST(win_typed_with_layout, letters_follow_shift) {
    // These lookups go to the system's active layout, so the expected letters need one that types
    // a and A on that key. Scan codes are asked of the system for the same reason.
    const key_state plain({});
    const key_state shifted({VK_LSHIFT});
    const UINT scan_a = MapVirtualKeyA('A', MAPVK_VK_TO_VSC);
    EXPECT_EQ(win_typed_with_layout('A', scan_a, plain.bytes), uint32_t('a'));
    EXPECT_EQ(win_typed_with_layout('A', scan_a, shifted.bytes), uint32_t('A'));
    EXPECT_EQ(
        win_typed_with_layout(VK_SPACE, MapVirtualKeyA(VK_SPACE, MAPVK_VK_TO_VSC), plain.bytes),
        uint32_t(' '));
    // A key that types nothing gives 0, the same answer fake_layout gives.
    EXPECT_EQ(win_typed_with_layout(VK_F5, MapVirtualKeyA(VK_F5, MAPVK_VK_TO_VSC), plain.bytes),
              0u);
}

} // namespace
