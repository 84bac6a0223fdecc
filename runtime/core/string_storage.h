// Internal state of the string layer, shared by its source files: descriptor supply,
// the two character areas with their lists, and the temporary list.
#pragma once

#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_string.h"

#include <cstddef>
#include <cstdint>

// A list of string descriptors in allocation order; a released slot holds null.
struct string_list {
    rt_string** slots = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

struct string_pool_state {
    uint8_t* base = nullptr;
    uint64_t size = 0;
    uint64_t used = 0; // offset of the first free byte
    string_list list;
};

struct temporary_list_state {
    rt_string** slots = nullptr;
    uint32_t count = 1; // slot 0 is never used
    uint32_t capacity = 0;
};

struct descriptor_supply_state {
    rt_string* slab = nullptr;
    uint32_t slab_used = 0;
    rt_string** free_stack = nullptr;
    uint32_t free_count = 0;
    uint32_t free_capacity = 0;
};

constexpr uint32_t DESCRIPTOR_SLAB_SIZE = 65536;
constexpr uint32_t AREA_LIST_START_CAPACITY = 65535;
constexpr uint32_t TEMPORARY_LIST_START_CAPACITY = 65535;
constexpr uint32_t FREE_STACK_START_CAPACITY = 65536;
constexpr uint64_t POOL_START_SIZE = 1048576;
constexpr int32_t POOL_SPARE_BYTES = 32;
constexpr uint32_t DATA_BLOCK_SIZE = 65536;
constexpr uint32_t DATA_BLOCK_FIRST_CHARACTER = 256;

extern string_pool_state string_pool;
extern string_list data_block_list;
extern temporary_list_state temporary_list;
extern descriptor_supply_state descriptor_supply;
extern uint64_t string_system_allocations;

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
