// key_buffer: the 16-entry BIOS keyboard ring in legacy_memory, filled on the window
// thread and read on the program thread through inkey (and the key waits above it).
#include "runtime/display/key_buffer.h"
#include "runtime/display/keyboard.h"

#include "runtime/core/error_record.h"
#include "runtime/core/legacy_memory.h"

#include <chrono>
#include <mutex>

namespace {

// Entries live at offsets 30..60 from 0x400; the index after 60 is 30 again.
constexpr uint8_t RING_FIRST = 30;
constexpr uint8_t RING_END = 62;

uint8_t next_index(uint8_t index) {
    const uint8_t next = uint8_t(index + 2);
    return next >= RING_END ? RING_FIRST : next;
}

} // namespace

bool key_buffer_put(uint8_t character, uint8_t scan_code) {
    const uint8_t tail = legacy_memory_load(BIOS_KEY_TAIL, std::memory_order_relaxed);
    const uint8_t head = legacy_memory_load(BIOS_KEY_HEAD);
    const uint8_t next = next_index(tail);
    if (next == head) return false; // full: one entry always stays free
    legacy_memory_store(0x400 + tail, character, std::memory_order_relaxed);
    legacy_memory_store(0x401 + tail, scan_code, std::memory_order_relaxed);
    legacy_memory_store(BIOS_KEY_TAIL, next);
    return true;
}

bool key_buffer_take(uint8_t& character, uint8_t& scan_code) {
    const uint8_t head = legacy_memory_load(BIOS_KEY_HEAD, std::memory_order_relaxed);
    const uint8_t tail = legacy_memory_load(BIOS_KEY_TAIL);
    if (head == tail) return false;
    character = legacy_memory_load(0x400 + head, std::memory_order_relaxed);
    scan_code = legacy_memory_load(0x401 + head, std::memory_order_relaxed);
    legacy_memory_store(BIOS_KEY_HEAD, next_index(head));
    return true;
}

int key_buffer_count() {
    const int head = legacy_memory_load(BIOS_KEY_HEAD);
    const int tail = legacy_memory_load(BIOS_KEY_TAIL);
    return ((tail - head + (RING_END - RING_FIRST)) % (RING_END - RING_FIRST)) / 2;
}

void key_buffer_clear() {
    // Head and tail words: high bytes 0, both low bytes at the first entry.
    legacy_memory_store(BIOS_KEY_HEAD + 1, 0);
    legacy_memory_store(BIOS_KEY_TAIL + 1, 0);
    legacy_memory_store(BIOS_KEY_HEAD, RING_FIRST);
    legacy_memory_store(BIOS_KEY_TAIL, RING_FIRST);
}

rt_string* inkey() {
    rt_string* result = str_new(2, true);
    if (result == nullptr) return result;
    uint8_t character = 0;
    uint8_t scan_code = 0;
    if (error_is_pending() || !key_buffer_take(character, scan_code)) {
        result->length = 0;
        return result;
    }
    result->data[0] = character;
    result->data[1] = scan_code;
    // An extended key reads as character 0 followed by its scan code.
    result->length = (character != 0 || scan_code == 0) ? 1 : 2;
    return result;
}

uint64_t key_activity_mark() {
    key_activity_record& activity = keyboard.activity;
    std::lock_guard<std::mutex> guard(activity.lock);
    return activity.count;
}

void notify_key_waiters() {
    key_activity_record& activity = keyboard.activity;
    {
        std::lock_guard<std::mutex> guard(activity.lock);
        ++activity.count;
    }
    activity.changed.notify_all();
}

void wait_for_key_activity(uint64_t mark, int limit_ms) {
    key_activity_record& activity = keyboard.activity;
    std::unique_lock<std::mutex> guard(activity.lock);
    activity.changed.wait_for(guard, std::chrono::milliseconds(limit_ms),
                              [&] { return activity.count != mark; });
}
