// The emulated PC memory: one zero-filled block addressed by linear address
// (segment x 16 + offset): BIOS data area, text pages from 0xB8000, mode 13 at 0xA0000.
#pragma once

#include <cstdint>

constexpr uint32_t LEGACY_MEMORY_SIZE = 1114099;
extern uint8_t legacy_memory[LEGACY_MEMORY_SIZE];

constexpr uint32_t BIOS_KEY_FLAGS_1 = 0x417;
constexpr uint32_t BIOS_KEY_FLAGS_2 = 0x418;
constexpr uint32_t BIOS_KEY_HEAD = 0x41A;
constexpr uint32_t BIOS_KEY_TAIL = 0x41C;
constexpr uint32_t BIOS_KEY_BUFFER = 0x41E;
constexpr uint32_t BIOS_TICKS = 0x46C;
constexpr uint32_t BIOS_KEY_FLAGS_3 = 0x496;
