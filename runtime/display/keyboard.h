// The keyboard's state and its central handlers: runtime key codes -> held keys, BIOS flag
// bytes, system keys and key traps -> (character, scan code) pairs for the key buffer
// (key_buffer.h).
#pragma once

#include "runtime/display/key_codes.h"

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
// The scan code of a runtime key code (the make code of a modifier or lock key); 0 for a
// key without one.
uint8_t scan_code_of(int32_t code);

// Secondary records, for tests and the port emulation.
int64_t key_hit_ring_last(); // newest entry, 0 when empty
int scan_code_queue_count();
uint8_t read_keyboard_port(); // oldest queued scan byte; repeats the last one when empty
