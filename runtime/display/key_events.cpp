// The window's key events in the platform's neutral form -> runtime key codes. A key that
// types a character gives its code-page-437 code; keys without one give the extended or
// modifier codes. Every event first drops modifiers that the system no longer holds.
#include "runtime/display/key_events.h"

#include "runtime/display/keyboard.h"

#include <algorithm>
#include <array>

namespace {

// Unicode of the code-page-437 characters 128-255.
constexpr std::array<uint16_t, 128> cp437_upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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

// The code each held physical key's press produced, so that its release releases that
// code even when the key types another character by then (Shift let go first: "+" down,
// "=" up).
struct pressed_key {
    uint32_t physical = 0;
    int32_t code = 0;
};
std::array<pressed_key, 64> pressed_keys{};

void remember_press(uint32_t physical, int32_t code) {
    if (physical == 0) return;
    for (pressed_key& key : pressed_keys)
        if (key.physical == physical) {
            key.code = code;
            return;
        }
    for (pressed_key& key : pressed_keys)
        if (key.physical == 0) {
            key = {physical, code};
            return;
        }
}

// The code the physical key's press produced, or `fallback` when its press was not seen.
int32_t code_of_release(uint32_t physical, int32_t fallback) {
    if (physical == 0) return fallback;
    for (pressed_key& key : pressed_keys)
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
    for (size_t i = 0; i < cp437_upper_half.size(); ++i)
        if (cp437_upper_half[i] == character) return uint8_t(128 + i);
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
    pressed_keys.fill({});
    release_held_keys();
}
