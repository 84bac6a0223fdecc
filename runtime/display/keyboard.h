// Keyboard input: window callbacks -> runtime key codes -> held keys, BIOS flag bytes,
// system keys and key traps -> key_buffer of (character, scan code) pairs.
#pragma once

#include "runtime/core/rt_string.h"

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> program_paused;  // bit 0: Pause pressed, waiting for a key

void keyboard_callback(unsigned char key, int x, int y);
void keyboard_up_callback(unsigned char key, int x, int y);
void special_callback(int key, int x, int y);
void special_up_callback(int key, int x, int y);
void char_key_event(int key, int down);
void special_key_event(int key, int down);
void on_key_down(int32_t code);
void on_key_up(int32_t code);
bool is_key_held(int32_t code);
void update_bios_key_flags();
rt_string* inkey();
rt_string* input_chars(int32_t count, int32_t file_number, int32_t file_given);
void sync_lock_keys();
// Start-up step 12 and 13: initial keyboard state and an empty key_buffer.
void init_keyboard_state();
