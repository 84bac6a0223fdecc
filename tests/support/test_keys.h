// Key events as the window sends them to the runtime: the modifiers pressed through these
// helpers are reported with every later event, as a window system reports them.
#pragma once

#include "platform/platform.h"
#include "runtime/display/key_events.h"

#include <cstdint>

struct test_keys_record {
    platform_modifiers held; // reported with every event
};
inline test_keys_record test_keys;

// No modifier held (the runtime's own state is not touched).
inline void reset_test_keys() {
    test_keys = test_keys_record{};
}

// A physical key number for a named key or a character, the same for press and release.
inline uint32_t physical_of(platform_key key) {
    return 1000 + uint32_t(key);
}

inline void send_key(platform_key key, bool down) {
    platform_key_event event;
    event.key = key;
    event.down = down;
    event.physical_key = physical_of(key);
    event.modifiers = test_keys.held;
    handle_key_event(event);
    const bool shift = key == platform_key::left_shift || key == platform_key::right_shift;
    const bool ctrl = key == platform_key::left_ctrl || key == platform_key::right_ctrl;
    const bool alt = key == platform_key::left_alt || key == platform_key::right_alt;
    if (shift) test_keys.held.shift = down;
    if (ctrl) test_keys.held.ctrl = down;
    if (alt) test_keys.held.alt = down;
}

// A key that types `character`; `physical` names the key (default: the character itself).
inline void send_character(uint32_t character, bool down, uint32_t physical = 0) {
    platform_key_event event;
    event.character = character;
    event.down = down;
    event.physical_key = physical != 0 ? physical : character;
    event.modifiers = test_keys.held;
    handle_key_event(event);
}

inline void tap_key(platform_key key) {
    send_key(key, true);
    send_key(key, false);
}

inline void tap_character(uint32_t character) {
    send_character(character, true);
    send_character(character, false);
}
