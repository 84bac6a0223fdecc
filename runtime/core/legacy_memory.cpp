/*
 * Holds the emulated memory block and clears it on reset.
 */
#include "runtime/core/legacy_memory.h"

#include <cstring>

memory_record memory;

void reset_memory() {
    std::memset(memory.legacy_memory, 0, sizeof memory.legacy_memory);
}
