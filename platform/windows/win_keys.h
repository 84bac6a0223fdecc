// Windows key messages in the platform's neutral form. Everything here works on plain
// values (the message, the thread's key-state array), so that it can be checked without a
// window; the window procedure supplies them.
#pragma once

#include "platform/platform.h"

#include <windows.h>

#include <cstdint>

// One key message: WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP or WM_SYSKEYUP with its parameters
// and the time the system gave it.
struct win_key_message {
    UINT message = 0;
    WPARAM virtual_key = 0;
    LPARAM flags = 0; // repeat count, scan code, extended flag, previous state, transition
    LONG time = 0;
};

// AltGr on layouts that have it arrives as Right Alt with a Left Ctrl the system adds in
// front of it. Neither is Ctrl or Alt to the runtime: AltGr only changes the character.
struct win_altgr_record {
    bool held = false;              // the added Left Ctrl is down
    bool right_alt_follows = false; // the next Right Alt message belongs to AltGr
};

bool win_is_key_message(UINT message);
bool win_is_key_down(const win_key_message& key);

// True for the Left Ctrl the system adds in front of AltGr's Right Alt: the next key
// message is Right Alt, in the same direction, at the same time.
bool win_is_altgr_ctrl(const win_key_message& key, const win_key_message* next);

// The character a key types under the current layout for a key state, 0 for none. Dead
// keys type nothing themselves and change the character of the key after them.
using win_typed_character = uint32_t (*)(UINT virtual_key, UINT scan_code, const BYTE state[256]);
uint32_t win_typed_with_layout(UINT virtual_key, UINT scan_code, const BYTE state[256]);

// The neutral event of a key message. `next` is the key message waiting behind it in the
// queue, if any (AltGr is told by it); `state` is the thread's key-state array as the
// message left it (GetKeyboardState while handling it). False when the message is no key
// to the runtime: AltGr's own presses and releases, which only change the character.
bool win_neutral_key_event(const win_key_message& key, const win_key_message* next,
                           const BYTE state[256], win_altgr_record& altgr,
                           win_typed_character typed, platform_key_event& event);

// Lock toggles and held modifiers in a key-state array, AltGr's keys not counting as Ctrl
// or Alt.
platform_keyboard_state win_keyboard_state(const BYTE state[256], const win_altgr_record& altgr);

// Key state is kept per thread and follows the messages a thread takes from its queue, so
// only the window's thread sees the keyboard as the window does. That thread (the main
// thread, which opens and runs the window) reads it and publishes it; platform_read_keyboard
// on any other thread returns the last state published.
struct win_keyboard_record {
    win_altgr_record altgr; // window thread only
    DWORD window_thread = 0;
};
extern win_keyboard_record win_keyboard;
void reset_win_keyboard();
// Window thread: reads the thread's key state now, publishes it and returns it.
platform_keyboard_state win_refresh_keyboard();
