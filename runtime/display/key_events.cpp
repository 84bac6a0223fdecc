// The window's key events in the platform's neutral form -> runtime key codes. A key that
// types a character gives its code-page-437 code; keys without one give the extended or
// modifier codes. Every event first drops modifiers that the system no longer holds.
#include "runtime/display/key_events.h"

#include "runtime/core/code_page_437.h"
#include "runtime/display/keyboard.h"

#include <algorithm>
#include <array>

namespace {

// Upper-case accented Latin-1 letters that code page 437 lacks, with their letter.
struct unaccented {
    uint16_t character;
    uint8_t letter;
};
constexpr unaccented upper_case_without_accent[] = {
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'},
    {0x00CA, 'E'}, {0x00CB, 'E'}, {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'},
    {0x00CF, 'I'}, {0x00D2, 'O'}, {0x00D3, 'O'}, {0x00D4, 'O'}, {0x00D5, 'O'},
    {0x00D9, 'U'}, {0x00DA, 'U'}, {0x00DB, 'U'}, {0x00DD, 'Y'},
};

int32_t extended_code_of(platform_key key) {
    switch (key) {
    case platform_key::enter:
    case platform_key::keypad_enter:
        return 13;
    case platform_key::tab:
        return 9;
    case platform_key::backspace:
        return 8;
    case platform_key::escape:
        return 27;
    case platform_key::f11:
        return KEY_F11;
    case platform_key::f12:
        return KEY_F12;
    case platform_key::up:
        return KEY_UP;
    case platform_key::down:
        return KEY_DOWN;
    case platform_key::left:
        return KEY_LEFT;
    case platform_key::right:
        return KEY_RIGHT;
    case platform_key::home:
        return KEY_HOME;
    case platform_key::end:
        return KEY_END;
    case platform_key::page_up:
        return KEY_PAGE_UP;
    case platform_key::page_down:
        return KEY_PAGE_DOWN;
    case platform_key::insert:
        return KEY_INSERT;
    case platform_key::delete_key:
        return KEY_DELETE;
    case platform_key::left_shift:
        return KEY_LEFT_SHIFT;
    case platform_key::right_shift:
        return KEY_RIGHT_SHIFT;
    case platform_key::left_ctrl:
        return KEY_LEFT_CTRL;
    case platform_key::right_ctrl:
        return KEY_RIGHT_CTRL;
    case platform_key::left_alt:
        return KEY_LEFT_ALT;
    case platform_key::right_alt:
        return KEY_RIGHT_ALT;
    case platform_key::pause:
        return KEY_PAUSE;
    case platform_key::break_key:
        return KEY_BREAK;
    case platform_key::scroll_lock:
        return KEY_SCROLL_LOCK;
    default:
        break;
    }
    if (key >= platform_key::f1 && key <= platform_key::f10)
        return (0x3B + (int32_t(key) - int32_t(platform_key::f1))) << 8;
    // Caps Lock and Num Lock are followed through their toggles (sync_lock_keys).
    return 0;
}

// The runtime code of a key event; 0 when the key gives none.
int32_t code_of(const platform_key_event& event) {
    if (event.key == platform_key::character) return cp437_from_typed(event.character);
    return extended_code_of(event.key);
}

void remember_press(uint32_t physical, int32_t code) {
    if (physical == 0) return;
    for (pressed_key& key : keyboard.pressed_keys)
        if (key.physical == physical) {
            key.code = code;
            return;
        }
    for (pressed_key& key : keyboard.pressed_keys)
        if (key.physical == 0) {
            key = {physical, code};
            return;
        }
}

// The code the physical key's press produced, or `fallback` when its press was not seen.
int32_t code_of_release(uint32_t physical, int32_t fallback) {
    if (physical == 0) return fallback;
    for (pressed_key& key : keyboard.pressed_keys)
        if (key.physical == physical) {
            const int32_t code = key.code;
            key = {};
            return code;
        }
    return fallback;
}

} // namespace

uint8_t cp437_from_typed(uint32_t character) {
    if (character >= 32 && character < 127) return uint8_t(character);
    if (const uint8_t code = cp437_from_unicode(character); code != 0) return code;
    for (const unaccented& entry : upper_case_without_accent)
        if (entry.character == character) return entry.letter;
    return 0;
}

void handle_key_event(const platform_key_event& event) {
    release_stale_modifiers(event.modifiers);
    if (event.down) {
        const int32_t code = code_of(event);
        if (code == 0) return;
        remember_press(event.physical_key, code);
        on_key_down(code);
        return;
    }
    const int32_t code = code_of_release(event.physical_key, code_of(event));
    if (code != 0) on_key_up(code);
}

void handle_focus_change(bool focused) {
    if (focused) {
        sync_modifiers_with_system();
        return;
    }
    keyboard.pressed_keys.fill({});
    release_held_keys();
}
