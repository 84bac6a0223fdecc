// Trappable keys: the key-event table, whose records the key handlers match presses
// against and whose handlers the statement hook runs.
#pragma once

#include "runtime/core/rt_string.h"

#include <atomic>
#include <cstdint>

using key_trap_handler = void (*)();

struct key_event_record {
    std::atomic<key_trap_handler> handler{nullptr}; // null = no handler; set by the program
    uint64_t handler_data = 0;
    std::atomic<uint8_t> state{0};   // 0 off, 1 on, 2 stopped
    std::atomic<uint8_t> pending{0}; // presses waiting for dispatch
    int key_code = 0;
    int second_code = 0;
    uint8_t user_scan_code = 0;
    uint8_t user_modifiers = 0;
    rt_string* replacement = nullptr;
};
constexpr int KEY_EVENT_COUNT = 32;
struct trapped_keys_record {
    key_event_record key_event_table[KEY_EVENT_COUNT];
};
extern trapped_keys_record trapped_keys;

// The record's start state: F1..F10, the arrows, F11 and F12 in their records, everything else off.
void reset_key_traps();

void set_key_trap(int32_t n, int32_t action); // 1 on, 2 off, 3 stopped; n 0 = all
void bind_key_trap(int32_t n, key_trap_handler handler);
