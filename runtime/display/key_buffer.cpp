// key_buffer: the 16-entry BIOS keyboard ring in legacy_memory, filled on the main thread
// and read on the program thread through inkey and input_chars.
#include "runtime/display/keyboard.h"

#include "runtime/core/startup.h"
#include "runtime/display/legacy_memory.h"
#include "runtime/errors/errors.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Entries live at offsets 30..60 from 0x400; the index after 60 is 30 again.
constexpr uint8_t RING_FIRST = 30;
constexpr uint8_t RING_END = 62;

std::atomic_ref<uint8_t> memory_byte(uint32_t address) {
    return std::atomic_ref<uint8_t>(legacy_memory[address]);
}

uint8_t next_index(uint8_t index) {
    const uint8_t next = uint8_t(index + 2);
    return next >= RING_END ? RING_FIRST : next;
}

} // namespace

bool key_buffer_put(uint8_t character, uint8_t scan_code) {
    const uint8_t tail = memory_byte(BIOS_KEY_TAIL).load(std::memory_order_relaxed);
    const uint8_t head = memory_byte(BIOS_KEY_HEAD).load(std::memory_order_acquire);
    const uint8_t next = next_index(tail);
    if (next == head) return false; // full: one entry always stays free
    memory_byte(0x400 + tail).store(character, std::memory_order_relaxed);
    memory_byte(0x401 + tail).store(scan_code, std::memory_order_relaxed);
    memory_byte(BIOS_KEY_TAIL).store(next, std::memory_order_release);
    return true;
}

bool key_buffer_take(uint8_t& character, uint8_t& scan_code) {
    const uint8_t head = memory_byte(BIOS_KEY_HEAD).load(std::memory_order_relaxed);
    const uint8_t tail = memory_byte(BIOS_KEY_TAIL).load(std::memory_order_acquire);
    if (head == tail) return false;
    character = memory_byte(0x400 + head).load(std::memory_order_relaxed);
    scan_code = memory_byte(0x401 + head).load(std::memory_order_relaxed);
    memory_byte(BIOS_KEY_HEAD).store(next_index(head), std::memory_order_release);
    return true;
}

int key_buffer_count() {
    const int head = memory_byte(BIOS_KEY_HEAD).load(std::memory_order_acquire);
    const int tail = memory_byte(BIOS_KEY_TAIL).load(std::memory_order_acquire);
    return ((tail - head + (RING_END - RING_FIRST)) % (RING_END - RING_FIRST)) / 2;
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

rt_string* input_chars(int32_t count, int32_t file_number, int32_t file_given) {
    (void)file_number;
    if (error_is_pending()) return str_new(0, true);
    // No file is ever open in this system, so any file number is a bad one.
    if (count < 0 || file_given != 0) {
        raise_error(52);
        return str_new(0, true);
    }
    if (count == 0) return str_new(0, true);
    rt_string* result = str_new(count, true);
    if (result == nullptr) return result;
    int32_t collected = 0;
    for (;;) {
        uint8_t character = 0;
        uint8_t scan_code = 0;
        // Only the first character of a key counts: an extended key gives its 0.
        if (!error_is_pending() && key_buffer_take(character, scan_code))
            result->data[collected++] = character;
        if (stop_requested.load(std::memory_order_acquire) != 0) {
            result->length = collected;
            return result;
        }
        if (collected == count) return result;
        // Events (key traps, pause, exit) are serviced while waiting.
        statement_hook(0, 0, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
