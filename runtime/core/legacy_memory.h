// The emulated PC memory: one zero-filled block addressed by linear address
// (segment x 16 + offset): BIOS data area, text pages from 0xB8000, mode 13 at 0xA0000.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint32_t LEGACY_MEMORY_SIZE = 1114099;

// A record of its own: its start value is all zeros, so it takes no room in the program
// file (a record with other start values would be stored whole in its data section).
struct memory_record {
    // Zero-filled like the real machine's memory after power-on.
    alignas(64) uint8_t legacy_memory[LEGACY_MEMORY_SIZE] = {};
};
extern memory_record memory;

// Start value: every byte zero (start-up then sets the data block's unallocated-array cell).
void reset_memory();

constexpr uint32_t BIOS_KEY_FLAGS_1 = 0x417;
constexpr uint32_t BIOS_KEY_FLAGS_2 = 0x418;
constexpr uint32_t BIOS_KEY_HEAD = 0x41A;
constexpr uint32_t BIOS_KEY_TAIL = 0x41C;
constexpr uint32_t BIOS_KEY_BUFFER = 0x41E;
constexpr uint32_t BIOS_TICKS = 0x46C;
constexpr uint32_t BIOS_KEY_FLAGS_3 = 0x496;

// Bytes that one thread writes and another reads (key buffer, flag bytes, tick count) are
// loaded and stored atomically, with the given ordering.
inline uint8_t legacy_memory_load(uint32_t address,
                                  std::memory_order order = std::memory_order_acquire) {
    const int model = order == std::memory_order_relaxed ? __ATOMIC_RELAXED : __ATOMIC_ACQUIRE;
    return __atomic_load_n(&memory.legacy_memory[address], model);
}

inline void legacy_memory_store(uint32_t address, uint8_t value,
                                std::memory_order order = std::memory_order_release) {
    const int model = order == std::memory_order_relaxed ? __ATOMIC_RELAXED : __ATOMIC_RELEASE;
    __atomic_store_n(&memory.legacy_memory[address], value, model);
}
