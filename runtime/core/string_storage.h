// The string layer's internals, shared by its source files; its state is the strings
// record (string_record.h).
#pragma once

#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_string.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t DESCRIPTOR_SLAB_SIZE = 65536;
constexpr uint32_t AREA_LIST_START_CAPACITY = 65535;
constexpr uint32_t TEMPORARY_LIST_START_CAPACITY = 65535;
constexpr uint32_t FREE_STACK_START_CAPACITY = 65536;
constexpr uint64_t POOL_START_SIZE = 1048576;
constexpr int32_t POOL_SPARE_BYTES = 32;

// Every system allocation of the string layer goes through these (counted).
void* string_memory_alloc(size_t bytes);
void* string_memory_realloc(void* block, size_t bytes);
// Storage of the string layer cannot be had: the error is fatal.
[[noreturn]] void string_storage_failure(int32_t error_number);

rt_string* take_descriptor();
void release_descriptor(rt_string* s);

// Appends to an area list, packing or doubling it when full (error on failure).
void area_list_append(string_list& list, rt_string* s, int32_t error_number);
string_list& area_list_of(const rt_string* s);
// True when s occupies its slot in its area list (it owns characters there).
bool is_listed(const rt_string* s);
void list_as_temporary(rt_string* s);

void pool_compact(uint64_t need);
void data_block_compact(uint32_t need);
void store_block_descriptor(rt_string* s);

inline bool is_modifiable_temporary(const rt_string* s) {
    return s->temporary != 0 && s->fixed_length == 0 && s->read_only == 0 && s->in_data_block == 0;
}
