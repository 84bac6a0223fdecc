// The program's variables: a bump arena that is never freed, one-dimensional arrays with
// the subscript check, and the views that hand array bytes to the block operations.
#include "runtime/core/variables.h"

#include "runtime/core/error_record.h"
#include "runtime/core/rt_string.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint64_t SCRATCH_START_SIZE = 1048576;
// The 8 zeroed bytes at the top of the data block that every unallocated array points at.
constexpr uint32_t UNALLOCATED_ARRAY_CELL = 65536 - 8;
constexpr uint64_t LOCK_KIND_ARRAY = 4;

array_descriptor* new_array_descriptor() {
    void* memory = scratch_alloc(sizeof(array_descriptor));
    auto* array = new (memory) array_descriptor{};
    array->lock_id = variables.next_lock_id++;
    array->lock_kind = LOCK_KIND_ARRAY;
    return array;
}

// String arrays hold one permanent empty string per element, made from the last down.
void fill_with_empty_strings(array_descriptor* array) {
    auto** elements = reinterpret_cast<rt_string**>(array->data);
    for (uint64_t i = array->element_count; i > 0; --i)
        elements[i - 1] = str_new(0, false);
}

} // namespace

variables_record variables;

void reset_variables() {
    // The arena's block stays: what it handed out may still be held (as drawing views are).
    variables.next_lock_id = FIRST_LOCK_ID;
    for (array_view_record& view : variables.view_ring)
        view = array_view_record{};
    variables.next_view = 0;
}

void init_scratch_arena() {
    if (variables.scratch.size != 0) return; // built once per process
    void* block = std::malloc(SCRATCH_START_SIZE);
    if (block == nullptr) raise_error(ERROR_SCRATCH_MEMORY_FULL);
    variables.scratch.position = reinterpret_cast<uintptr_t>(block);
    variables.scratch.size = SCRATCH_START_SIZE;
    variables.scratch.end = variables.scratch.position + SCRATCH_START_SIZE;
}

void* scratch_alloc(uint64_t size) {
    uint64_t rounded = (size + 7) & ~uint64_t{7};
    uintptr_t old_position = variables.scratch.position;
    uintptr_t new_position = old_position + rounded;
    // Strict: an allocation ending exactly at the end also takes a new block.
    if (variables.scratch.size != 0 && new_position < variables.scratch.end &&
        new_position >= old_position) {
        variables.scratch.position = new_position;
        return reinterpret_cast<void*>(old_position);
    }
    uint64_t new_size = rounded + 2 * variables.scratch.size;
    void* block = std::malloc(static_cast<size_t>(new_size));
    if (block == nullptr) {
        raise_error(ERROR_SCRATCH_MEMORY_FULL);
        std::abort(); // 504 ends the process; never hand out a null variable
    }
    auto start = reinterpret_cast<uintptr_t>(block);
    variables.scratch.position = start + rounded;
    variables.scratch.end = start + new_size;
    variables.scratch.size = new_size;
    return block;
}

scratch_arena_info_record scratch_arena_info() {
    return {reinterpret_cast<uint8_t*>(variables.scratch.position),
            reinterpret_cast<uint8_t*>(variables.scratch.end), variables.scratch.size};
}

uint64_t check_index(uint64_t offset, uint64_t count) {
    if (offset < count) return offset;
    raise_error(ERROR_SUBSCRIPT_OUT_OF_RANGE);
    return 0;
}

array_view_record* array_view(uint8_t* data, int64_t byte_length, array_view_record* view) {
    view->data = data;
    if (byte_length < 0) byte_length = 0;
    view->byte_length = static_cast<int32_t>(byte_length > INT32_MAX ? INT32_MAX : byte_length);
    return view;
}

array_descriptor* create_fixed_array(int64_t lower, int64_t upper, uint32_t element_size,
                                     bool string_elements) {
    array_descriptor* array = new_array_descriptor();
    int64_t count = upper + 1 - lower;
    if (count < 0) count = 0;
    array->lower_bound = lower;
    array->element_count = static_cast<uint64_t>(count);
    array->multiplier = 1;
    uint64_t bytes = array->element_count * element_size;
    array->data = static_cast<uint8_t*>(scratch_alloc(bytes));
    std::memset(array->data, 0, static_cast<size_t>(bytes));
    if (string_elements) fill_with_empty_strings(array);
    array->flags = ARRAY_ALLOCATED | ARRAY_FIXED;
    return array;
}

array_descriptor* create_runtime_array() {
    array_descriptor* array = new_array_descriptor();
    array->flags = 0;
    array->lower_bound = 2147483647;
    array->element_count = 0;
    array->multiplier = 0;
    array->data = data_block_base() + UNALLOCATED_ARRAY_CELL;
    return array;
}

void dimension_array(array_descriptor* array, int64_t upper, uint32_t element_size,
                     bool string_elements) {
    if (error_is_pending()) return;
    if ((array->flags & ARRAY_FIXED) != 0 || (array->flags & ARRAY_ALLOCATED) != 0) {
        raise_error(ERROR_DUPLICATE_DEFINITION);
        return;
    }
    if (upper < -1) {
        // A negative element count asks for more storage than there is.
        raise_error(ERROR_OUT_OF_MEMORY);
        return;
    }
    uint64_t count = static_cast<uint64_t>(upper) + 1;
    void* storage = count == 0 ? std::calloc(1, 1) : std::calloc(count, element_size);
    if (storage == nullptr) {
        raise_error(ERROR_OUT_OF_MEMORY);
        return;
    }
    array->lower_bound = 0;
    array->element_count = count;
    array->multiplier = 1;
    array->data = static_cast<uint8_t*>(storage);
    if (string_elements) fill_with_empty_strings(array);
    array->flags |= ARRAY_ALLOCATED;
}

uint8_t* array_element(array_descriptor* array, int64_t index, uint32_t element_size) {
    if (error_is_pending()) return nullptr;
    uint64_t offset = static_cast<uint64_t>(index) - static_cast<uint64_t>(array->lower_bound);
    uint64_t checked = check_index(offset, array->element_count);
    if (error_is_pending()) return nullptr;
    return array->data + checked * element_size;
}

array_view_record* array_view_from(array_descriptor* array, int64_t index, uint32_t element_size) {
    array_view_record* view = &variables.view_ring[variables.next_view];
    variables.next_view = (variables.next_view + 1) % VIEW_RING_SIZE;
    uint64_t offset = static_cast<uint64_t>(index) - static_cast<uint64_t>(array->lower_bound);
    bool in_range = !error_is_pending() && offset < array->element_count;
    uint64_t checked = check_index(offset, array->element_count);
    uint64_t available = (array->flags & ARRAY_ALLOCATED) != 0 ? array->element_count : 0;
    int64_t length = (static_cast<int64_t>(available) - static_cast<int64_t>(checked)) *
                     static_cast<int64_t>(element_size);
    // A failed check leaves nothing to read or write.
    return array_view(array->data + checked * element_size, in_range ? length : 0, view);
}
