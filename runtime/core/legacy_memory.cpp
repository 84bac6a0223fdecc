#include "runtime/core/legacy_memory.h"

// Zero-filled like the real machine's memory after power-on; start-up clears it again.
alignas(64) uint8_t legacy_memory[LEGACY_MEMORY_SIZE] = {};
