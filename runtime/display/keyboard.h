// Keyboard input: window callbacks -> runtime key codes -> held keys, BIOS flag bytes,
// system keys and key traps -> key_buffer of (character, scan code) pairs.
#pragma once

#include "runtime/core/rt_string.h"

#include <array>
#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> program_paused; // bit 0: Pause pressed, waiting for a key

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

// ---- Runtime key codes above the extended range ----
constexpr int32_t KEY_PAUSE = 100019;
constexpr int32_t KEY_BREAK_ALT = 100296; // a further form of Break, with Ctrl held
constexpr int32_t KEY_NUM_LOCK_ON = 100300;
constexpr int32_t KEY_CAPS_LOCK_ON = 100301;
constexpr int32_t KEY_SCROLL_LOCK = 100302;
constexpr int32_t KEY_RIGHT_SHIFT = 100303;
constexpr int32_t KEY_LEFT_SHIFT = 100304;
constexpr int32_t KEY_RIGHT_CTRL = 100305;
constexpr int32_t KEY_LEFT_CTRL = 100306;
constexpr int32_t KEY_RIGHT_ALT = 100307;
constexpr int32_t KEY_LEFT_ALT = 100308;
constexpr int32_t KEY_SYSRQ = 100317;
constexpr int32_t KEY_BREAK = 100318;
constexpr int32_t KEY_MARK_SCROLL_LOCK_ON = 200011;
constexpr int32_t KEY_MARK_INSERT_MODE = 200012;
constexpr int32_t KEY_CODE_ZERO = 200013;

// ---- key_translation: 536 records of ten values, by character or 256 + scan code ----
constexpr int KEY_TRANSLATION_RECORDS = 536;
enum key_translation_field : int {
    KEY_FIELD_BASE = 0,
    KEY_FIELD_SCAN = 1,
    KEY_FIELD_PLAIN = 2,
    KEY_FIELD_SHIFT = 3,
    KEY_FIELD_CTRL = 4,
    KEY_FIELD_ALT = 5,
};
using key_translation_record = std::array<int32_t, 10>;
extern const std::array<key_translation_record, KEY_TRANSLATION_RECORDS> key_translation;

// Modifier state as the window library reports it (same bits as its "active" flags).
// The window callbacks read it; everything below them takes it as data.
constexpr int KEY_MODIFIER_SHIFT = 1;
constexpr int KEY_MODIFIER_CTRL = 2;
constexpr int KEY_MODIFIER_ALT = 4;
// Not a modifier: with Ctrl, the character came from Enter, Tab or Backspace itself and
// not from Ctrl with the letter that gives the same control character (M, I, H).
constexpr int KEY_NAMED_KEY = 8;
void char_key_event(int key, int down, int modifiers);
void special_key_event(int key, int down, int modifiers);
// A Shift, Ctrl or Alt held in held_keys that the window library reports as not active
// was released while another window had the focus: release it now.
void release_stale_modifiers(int modifiers);

// Held keys with the accompanying native code (kept, never read back).
void on_key_down(int32_t code, int32_t native_code);

// key_buffer ring in legacy_memory (single producer, single consumer). Put returns false
// when the buffer is full (the key is dropped); take returns false when it is empty.
bool key_buffer_put(uint8_t character, uint8_t scan_code);
bool key_buffer_take(uint8_t& character, uint8_t& scan_code);
int key_buffer_count();

// Secondary records, for tests and the port emulation.
extern std::atomic<int32_t> key_pressed;
int64_t key_hit_ring_last(); // newest entry, 0 when empty
int scan_code_queue_count();
uint8_t read_keyboard_port(); // oldest queued scan byte; repeats the last one when empty
