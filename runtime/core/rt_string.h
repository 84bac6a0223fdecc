// Runtime strings: byte strings with an explicit length (code page 437, never
// zero-terminated), their descriptors, the two storage areas (string_pool and the
// data_block inside legacy_memory), and the temporaries with their marks.
//
// Calling convention: operations that build a string from string arguments release the
// temporaries among their inputs; comparisons and queries leave them to
// free_temporaries_above. Results of string functions are temporaries.
#pragma once

#include "runtime/core/string_record.h"

#include <cstdint>

struct rt_string {
    uint8_t* data = nullptr;
    int32_t length = 0;
    uint8_t in_data_block = 0;
    uint8_t* block_descriptor = nullptr; // 4 bytes inside the data_block, or null
    uint32_t block_descriptor_offset = 0;
    uint32_t area_index = 0;
    uint8_t temporary = 0;
    uint32_t temp_index = 0; // 0 = not listed
    uint8_t fixed_length = 0;
    uint8_t read_only = 0;
    void* field_binding = nullptr; // always null in this system
};

// Storage set-up (start-up): the pool, descriptor slabs, lists and the two permanent
// strings. The data_block base must already be set (legacy_memory offset 1280).
void init_string_storage();
// Every string storage record freed and back to its start value (start-up builds it).
void reset_string_storage();

rt_string* str_new(int32_t length, bool temporary);
rt_string* str_new_in_data_block(int32_t length, bool temporary);
rt_string* str_literal(const char* text, int32_t length);
rt_string* str_from_cstr(const char* text);
rt_string* str_over_memory(uint8_t* address, int32_t length, bool temporary);
rt_string* str_make_temporary(rt_string* s);
rt_string* str_assign(rt_string* destination, rt_string* source);
void str_free(rt_string* s);

// A mark is a saved temp_count.
uint32_t temporaries_mark();
template <typename T> T free_temporaries_above(uint32_t mark, T value);
void free_temporaries_above(uint32_t mark);

// Inspection, for tests and the tools.
struct string_storage_stats {
    uint64_t pool_size = 0;
    uint64_t pool_used = 0;
    uint32_t block_used = 0;
    uint32_t block_top = 0;
    uint32_t temp_count = 0;
    uint64_t live_pool_strings = 0;
    uint64_t live_block_strings = 0;
    uint32_t free_descriptors = 0;   // descriptors waiting on the free stack
    uint64_t system_allocations = 0; // malloc/realloc calls made by the string layer
    const uint8_t* pool_base = nullptr;
};
string_storage_stats string_storage_info();

// data_block geometry inside legacy_memory.
constexpr uint32_t DATA_BLOCK_OFFSET = 1280;
uint8_t* data_block_base();

template <typename T> T free_temporaries_above(uint32_t mark, T value) {
    free_temporaries_above(mark);
    return value;
}
