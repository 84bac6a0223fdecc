// The strings record: the string storage (the pool, the data block's geometry inside
// legacy_memory, the area lists, the temporaries, the descriptor supply and the two
// permanent strings). reset_string_storage() (rt_string.h) is its reset.
#pragma once

#include <cstdint>

struct rt_string;

constexpr uint32_t DATA_BLOCK_SIZE = 65536;
constexpr uint32_t DATA_BLOCK_FIRST_CHARACTER = 256;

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

struct string_storage_record {
    string_pool_state string_pool;
    string_list data_block_list;
    temporary_list_state temporary_list;
    descriptor_supply_state descriptor_supply;
    uint64_t string_system_allocations = 0; // malloc/realloc calls of the string layer
    // Permanent strings made at start-up.
    rt_string* empty_string = nullptr;
    rt_string* space_string = nullptr;
    // The data block's characters grow up from block_used, its descriptors down from
    // block_top.
    uint32_t block_used = DATA_BLOCK_FIRST_CHARACTER;
    uint32_t block_top = DATA_BLOCK_SIZE;
};
extern string_storage_record strings;
