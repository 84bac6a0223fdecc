// Windows key messages -> neutral key events. A key's identity comes from its virtual key
// and extended flag (what the key is, whatever the modifiers); the character comes from
// the layout for the key state without Ctrl and Alt, so that Shift, AltGr, Caps Lock and
// dead keys apply and Ctrl+A still says 'a'.
#include "platform/windows/win_keys.h"

#include <algorithm>
#include <iterator>

namespace {

struct virtual_key_name {
    UINT virtual_key;
    platform_key key;
};

// Keys without a character. The keypad's cursor keys (Num Lock off) come as the same
// virtual keys as the cursor block.
constexpr virtual_key_name named_keys[] = {
    {VK_TAB, platform_key::tab},
    {VK_BACK, platform_key::backspace},
    {VK_ESCAPE, platform_key::escape},
    {VK_F1, platform_key::f1},
    {VK_F2, platform_key::f2},
    {VK_F3, platform_key::f3},
    {VK_F4, platform_key::f4},
    {VK_F5, platform_key::f5},
    {VK_F6, platform_key::f6},
    {VK_F7, platform_key::f7},
    {VK_F8, platform_key::f8},
    {VK_F9, platform_key::f9},
    {VK_F10, platform_key::f10},
    {VK_F11, platform_key::f11},
    {VK_F12, platform_key::f12},
    {VK_UP, platform_key::up},
    {VK_DOWN, platform_key::down},
    {VK_LEFT, platform_key::left},
    {VK_RIGHT, platform_key::right},
    {VK_HOME, platform_key::home},
    {VK_END, platform_key::end},
    {VK_PRIOR, platform_key::page_up},
    {VK_NEXT, platform_key::page_down},
    {VK_INSERT, platform_key::insert},
    {VK_DELETE, platform_key::delete_key},
    {VK_CANCEL, platform_key::break_key},
    {VK_SCROLL, platform_key::scroll_lock},
    {VK_NUMLOCK, platform_key::num_lock},
    {VK_CAPITAL, platform_key::caps_lock},
};

// Keys that type nothing and are no key of the emulated keyboard.
constexpr UINT silent_keys[] = {VK_LWIN, VK_RWIN, VK_APPS, VK_CLEAR, VK_SNAPSHOT, VK_SLEEP};

bool held(const BYTE state[256], UINT virtual_key) {
    return (state[virtual_key] & 0x80) != 0;
}

UINT scan_code_of(const win_key_message& key) {
    return UINT(key.flags >> 16) & 0xFF;
}

bool extended(const win_key_message& key) {
    return ((key.flags >> 24) & 1) != 0;
}

// The modifier a key message is about, or `character` for any other key.
platform_key modifier_key_of(const win_key_message& key) {
    switch (key.virtual_key) {
    case VK_SHIFT:
        // The right Shift has a scan code of its own; the extended flag is not set for it.
        return scan_code_of(key) == 0x36 ? platform_key::right_shift : platform_key::left_shift;
    case VK_LSHIFT:
        return platform_key::left_shift;
    case VK_RSHIFT:
        return platform_key::right_shift;
    case VK_CONTROL:
        return extended(key) ? platform_key::right_ctrl : platform_key::left_ctrl;
    case VK_LCONTROL:
        return platform_key::left_ctrl;
    case VK_RCONTROL:
        return platform_key::right_ctrl;
    case VK_MENU:
        return extended(key) ? platform_key::right_alt : platform_key::left_alt;
    case VK_LMENU:
        return platform_key::left_alt;
    case VK_RMENU:
        return platform_key::right_alt;
    default:
        return platform_key::character;
    }
}

// Which modifier keys are down, each side on its own.
struct held_modifiers {
    bool left_shift = false;
    bool right_shift = false;
    bool left_ctrl = false;
    bool right_ctrl = false;
    bool left_alt = false;
    bool right_alt = false;
};

held_modifiers held_in(const BYTE state[256], const win_altgr_record& altgr) {
    held_modifiers m;
    m.left_shift = held(state, VK_LSHIFT);
    m.right_shift = held(state, VK_RSHIFT);
    m.left_ctrl = held(state, VK_LCONTROL) && !altgr.held;
    m.right_ctrl = held(state, VK_RCONTROL);
    m.left_alt = held(state, VK_LMENU);
    m.right_alt = held(state, VK_RMENU) && !altgr.held;
    return m;
}

// The modifiers as they were before the event: the array already holds the event's own
// key in its new position, so that key counts as it was (up before a press, down before a
// release).
platform_modifiers modifiers_before(const held_modifiers& now, platform_key own, bool down) {
    held_modifiers m = now;
    const bool before = !down;
    switch (own) {
    case platform_key::left_shift:
        m.left_shift = before;
        break;
    case platform_key::right_shift:
        m.right_shift = before;
        break;
    case platform_key::left_ctrl:
        m.left_ctrl = before;
        break;
    case platform_key::right_ctrl:
        m.right_ctrl = before;
        break;
    case platform_key::left_alt:
        m.left_alt = before;
        break;
    case platform_key::right_alt:
        m.right_alt = before;
        break;
    default:
        break;
    }
    platform_modifiers modifiers;
    modifiers.shift = m.left_shift || m.right_shift;
    modifiers.ctrl = m.left_ctrl || m.right_ctrl;
    modifiers.alt = m.left_alt || m.right_alt;
    return modifiers;
}

// The key state for the character: Ctrl and Alt taken out, except the pair that stands for
// AltGr while AltGr is held.
void state_for_character(const BYTE state[256], const win_altgr_record& altgr, BYTE out[256]) {
    std::copy(state, state + 256, out);
    const BYTE altgr_level = altgr.held ? 0x80 : 0x00;
    out[VK_CONTROL] = out[VK_LCONTROL] = out[VK_MENU] = out[VK_RMENU] = altgr_level;
    out[VK_RCONTROL] = out[VK_LMENU] = 0;
}

} // namespace

bool win_is_key_message(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
           message == WM_SYSKEYUP;
}

bool win_is_key_down(const win_key_message& key) {
    return key.message == WM_KEYDOWN || key.message == WM_SYSKEYDOWN;
}

bool win_is_altgr_ctrl(const win_key_message& key, const win_key_message* next) {
    if (key.virtual_key != VK_CONTROL || extended(key)) return false;
    return next != nullptr && win_is_key_message(next->message) && next->virtual_key == VK_MENU &&
           extended(*next) && win_is_key_down(*next) == win_is_key_down(key) &&
           next->time == key.time;
}

uint32_t win_typed_with_layout(UINT virtual_key, UINT scan_code, const BYTE state[256]) {
    WCHAR typed[8] = {};
    const int count = ToUnicodeEx(virtual_key, scan_code, state, typed, int(std::size(typed)), 0,
                                  GetKeyboardLayout(0));
    // Negative: a dead key, kept by the system for the next key. More than one: a dead key
    // that did not combine, then this key's own character.
    if (count <= 0) return 0;
    const WCHAR last = typed[count - 1];
    if (last >= 0xD800 && last <= 0xDFFF) return 0; // beyond the code page in any case
    return uint32_t(last);
}

bool win_neutral_key_event(const win_key_message& key, const win_key_message* next,
                           const BYTE state[256], win_altgr_record& altgr,
                           win_typed_character typed, platform_key_event& event) {
    const bool down = win_is_key_down(key);
    if (win_is_altgr_ctrl(key, next)) {
        altgr.held = down;
        altgr.right_alt_follows = true;
        return false;
    }
    if (key.virtual_key == VK_MENU && extended(key) && altgr.right_alt_follows) {
        altgr.right_alt_follows = false;
        return false;
    }
    const platform_key modifier = modifier_key_of(key);

    event = platform_key_event{};
    event.down = down;
    event.repeat = down && ((key.flags >> 30) & 1) != 0;
    const UINT scan_code = scan_code_of(key);
    event.physical_key = scan_code != 0 ? scan_code | (extended(key) ? 0x100u : 0u)
                                        : 0x10000u | UINT(key.virtual_key);
    event.modifiers = modifiers_before(held_in(state, altgr), modifier, down);

    if (modifier != platform_key::character) {
        event.key = modifier;
        return true;
    }
    if (key.virtual_key == VK_PAUSE) {
        event.key = event.modifiers.ctrl ? platform_key::break_key : platform_key::pause;
        return true;
    }
    if (key.virtual_key == VK_RETURN) {
        event.key = extended(key) ? platform_key::keypad_enter : platform_key::enter;
        return true;
    }
    for (const virtual_key_name& entry : named_keys)
        if (entry.virtual_key == key.virtual_key) {
            event.key = entry.key;
            return true;
        }
    event.key = platform_key::character;
    const bool silent = std::find(std::begin(silent_keys), std::end(silent_keys),
                                  UINT(key.virtual_key)) != std::end(silent_keys);
    // Only presses are looked up: a lookup changes the layout's dead-key state, and a
    // release is matched to its press by the physical key.
    if (down && !silent && typed != nullptr) {
        BYTE character_state[256];
        state_for_character(state, altgr, character_state);
        event.character = typed(UINT(key.virtual_key), scan_code, character_state);
    }
    return true;
}

platform_keyboard_state win_keyboard_state(const BYTE state[256], const win_altgr_record& altgr) {
    const held_modifiers m = held_in(state, altgr);
    platform_keyboard_state snapshot;
    snapshot.caps_lock_on = (state[VK_CAPITAL] & 1) != 0;
    snapshot.num_lock_on = (state[VK_NUMLOCK] & 1) != 0;
    snapshot.scroll_lock_on = (state[VK_SCROLL] & 1) != 0;
    snapshot.left_shift_held = m.left_shift;
    snapshot.right_shift_held = m.right_shift;
    snapshot.left_ctrl_held = m.left_ctrl;
    snapshot.right_ctrl_held = m.right_ctrl;
    snapshot.left_alt_held = m.left_alt;
    snapshot.right_alt_held = m.right_alt;
    snapshot.scroll_lock_key_held = held(state, VK_SCROLL);
    return snapshot;
}
