// The program's variables: the scratch arena, one-dimensional runtime arrays and the
// array views handed to the block operations.
#pragma once

#include <cstdint>

void init_scratch_arena();          // start-up: one block of 1,048,576 bytes
void* scratch_alloc(uint64_t size); // rounded up to 8 bytes, not cleared

// Where the arena stands, for tests.
struct scratch_arena_info_record {
    uint8_t* position = nullptr;
    uint8_t* end = nullptr;
    uint64_t size = 0;
};
scratch_arena_info_record scratch_arena_info();

struct array_descriptor {
    uint8_t* data = nullptr;
    uint64_t flags = 0; // 1 storage allocated, 2 fixed array, 4 conventional memory
    int64_t lower_bound = 0;
    uint64_t element_count = 0;
    uint64_t multiplier = 0;
    uint64_t lock_id = 0;
    uint64_t lock_kind = 0;
};

constexpr uint64_t ARRAY_ALLOCATED = 1;
constexpr uint64_t ARRAY_FIXED = 2;

struct array_view_record {
    uint8_t* data = nullptr;
    int32_t byte_length = 0;
};

// Lock ids of arrays count up from here.
constexpr uint64_t FIRST_LOCK_ID = 1073741824;
// Views made by array_view_from are reused round-robin, so a drawing loop does not use up
// the arena; a statement never needs more views at once than this.
constexpr int VIEW_RING_SIZE = 64;

// The bump arena's current block (never freed) and where the next allocation goes.
struct scratch_arena_state {
    uintptr_t position = 0;
    uintptr_t end = 0;
    uint64_t size = 0;
};

struct variables_record {
    scratch_arena_state scratch;
    uint64_t next_lock_id = FIRST_LOCK_ID;
    array_view_record view_ring[VIEW_RING_SIZE] = {};
    int next_view = 0;
};
extern variables_record variables;

// Start values, but the arena keeps its block for the whole process.
void reset_variables();

uint64_t check_index(uint64_t offset, uint64_t count);
array_view_record* array_view(uint8_t* data, int64_t byte_length, array_view_record* view);

// Array creation as the program body does it.
// Fixed array lower..upper of elements of element_size bytes; string arrays get a new
// permanent empty string per element.
array_descriptor* create_fixed_array(int64_t lower, int64_t upper, uint32_t element_size,
                                     bool string_elements);
// Run-time array, unallocated until dimension_array (error 10 when it already is; error
// 257 when no storage can be had). String arrays get a permanent empty string per element.
array_descriptor* create_runtime_array();
void dimension_array(array_descriptor* array, int64_t upper, uint32_t element_size,
                     bool string_elements);

// Address of element `index` (after check_index); null while an error is pending.
uint8_t* array_element(array_descriptor* array, int64_t index, uint32_t element_size);
// View of the elements from `index` to the end, in bytes. Error 9 (and a view of length 0)
// when index is outside the array. The record is one of a small ring reused
// round-robin: valid for the statement that made it.
array_view_record* array_view_from(array_descriptor* array, int64_t index, uint32_t element_size);
