// Keyboard input: key events -> runtime key codes -> held keys, BIOS flag bytes, system
// keys and key traps -> key_buffer of (character, scan code) pairs, read with inkey.
#pragma once

#include "runtime/core/rt_string.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

struct held_key {
    int32_t code = 0;
    int32_t native_code = 0; // kept, never read back
};

// The code a held physical key's press produced, so that its release releases that code
// even when the key types another character by then (Shift let go first: "+" down, "="
// up).
struct pressed_key {
    uint32_t physical = 0;
    int32_t code = 0;
};

// Every key press and whatever else must wake a key wait (see key_activity_mark).
struct key_activity_record {
    std::mutex lock;
    std::condition_variable changed;
    uint64_t count = 0;
};

constexpr int KEY_HIT_RING_SIZE = 8192;
constexpr int SCAN_QUEUE_SIZE = 256;
constexpr int TRAP_HELD_SIZE = 256;
constexpr int PRESSED_KEYS_SIZE = 64;

// The keyboard's state: written by the key handlers on the window thread (the display
// thread for the lock keys) under key_lock, read by the program thread.
struct keyboard_record {
    std::atomic<uint8_t> program_paused{0}; // bit 0: Pause pressed, waiting for a key
    std::atomic<int32_t> key_pressed{0};    // set at the end of every key press
    // Serialises whole key-handler calls; re-entrant because a replacement string feeds
    // keys back through the handlers.
    std::recursive_mutex key_lock;
    std::vector<held_key> held_keys;
    // Secondary records: every press and release, the scan bytes for the keyboard port.
    int64_t key_hit_ring[KEY_HIT_RING_SIZE] = {};
    int key_hit_head = 0;
    int key_hit_tail = 0;
    uint8_t scan_code_queue[SCAN_QUEUE_SIZE] = {};
    int scan_queue_count = 0;
    uint8_t last_port_byte = 129;
    // Keys a trap took, so that their releases are taken too.
    int32_t trap_held_keys[TRAP_HELD_SIZE] = {};
    bool feeding_replacement = false; // replacement strings skip the trap checks
    std::array<pressed_key, PRESSED_KEYS_SIZE> pressed_keys{};
    // Lives for the whole process: waits may still be under way while it ends.
    key_activity_record& activity = *new key_activity_record;
};
extern keyboard_record keyboard;

// No key held or pressed, no pause, the secondary records and key_buffer empty; the
// system's lock and modifier states are not read.
void reset_keyboard();
// Start-up: reset_keyboard, then the held keys seeded from the system's lock toggles and
// held modifiers, and the BIOS flag bytes written.
void init_keyboard_state();

// The central handlers (window thread; the display thread for the lock keys).
void on_key_down(int32_t code);
void on_key_down(int32_t code, int32_t native_code);
void on_key_up(int32_t code);
bool is_key_held(int32_t code);
void update_bios_key_flags();
// Follows the system's Caps Lock and Num Lock toggles (display thread, every other pass).
void sync_lock_keys();
// A Shift, Ctrl or Alt still held here that the system no longer holds was released while
// another window had the keyboard: release it now.
struct platform_modifiers;
void release_stale_modifiers(const platform_modifiers& system);
// Shift, Ctrl and Alt held exactly as the system holds them now (the keyboard came back).
void sync_modifiers_with_system();
// Releases every held key (not the lock toggles): the keyboard went to another window,
// which will see the releases instead.
void release_held_keys();

rt_string* inkey();

// Key activity: every key press (stored, trapped or ending a pause) and whatever else must
// wake a key wait at once (a stop, a due event) bumps a count. A wait takes the count
// before it looks at the key buffer and then sleeps until the count moves on or the limit
// passes, so an idle wait costs no polling and a key is taken as soon as it comes.
uint64_t key_activity_mark();
void notify_key_waiters();
void wait_for_key_activity(uint64_t mark, int limit_ms);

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

// Extended key codes (scan code x 256).
constexpr int32_t KEY_F1 = 0x3B00;
constexpr int32_t KEY_F4 = 0x3E00;
constexpr int32_t KEY_F11 = 0x8500;
constexpr int32_t KEY_F12 = 0x8600;
constexpr int32_t KEY_HOME = 0x4700;
constexpr int32_t KEY_UP = 0x4800;
constexpr int32_t KEY_PAGE_UP = 0x4900;
constexpr int32_t KEY_LEFT = 0x4B00;
constexpr int32_t KEY_RIGHT = 0x4D00;
constexpr int32_t KEY_END = 0x4F00;
constexpr int32_t KEY_DOWN = 0x5000;
constexpr int32_t KEY_PAGE_DOWN = 0x5100;
constexpr int32_t KEY_INSERT = 0x5200;
constexpr int32_t KEY_DELETE = 0x5300;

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
// The scan code of a runtime key code (the make code of a modifier or lock key); 0 for a
// key without one.
uint8_t scan_code_of(int32_t code);

// key_buffer ring in legacy_memory (single producer, single consumer). Put returns false
// when the buffer is full (the key is dropped); take returns false when it is empty.
bool key_buffer_put(uint8_t character, uint8_t scan_code);
bool key_buffer_take(uint8_t& character, uint8_t& scan_code);
int key_buffer_count();
void key_buffer_clear();

// Secondary records, for tests and the port emulation.
int64_t key_hit_ring_last(); // newest entry, 0 when empty
int scan_code_queue_count();
uint8_t read_keyboard_port(); // oldest queued scan byte; repeats the last one when empty
