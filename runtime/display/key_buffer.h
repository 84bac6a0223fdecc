// The key buffer: (character, scan code) pairs waiting for the program, read with inkey,
// and the key activity count that wakes key waits.
#pragma once

#include "runtime/core/rt_string.h"

#include <cstdint>

// key_buffer ring in legacy_memory (single producer, single consumer). Put returns false
// when the buffer is full (the key is dropped); take returns false when it is empty.
bool key_buffer_put(uint8_t character, uint8_t scan_code);
bool key_buffer_take(uint8_t& character, uint8_t& scan_code);
int key_buffer_count();
void key_buffer_clear();

rt_string* inkey();

// Key activity: every key press (stored, trapped or ending a pause) and whatever else must
// wake a key wait at once (a stop, a due event) bumps a count. A wait takes the count
// before it looks at the key buffer and then sleeps until the count moves on or the limit
// passes, so an idle wait costs no polling and a key is taken as soon as it comes.
uint64_t key_activity_mark();
void notify_key_waiters();
void wait_for_key_activity(uint64_t mark, int limit_ms);
