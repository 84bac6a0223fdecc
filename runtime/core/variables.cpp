// Placeholder definitions; replaced by the variables implementation.
#include "runtime/core/variables.h"

void init_scratch_arena() {}
void* scratch_alloc(uint64_t) { return nullptr; }
uint64_t check_index(uint64_t offset, uint64_t) { return offset; }
array_view_record* array_view(uint8_t*, int64_t, array_view_record* view) { return view; }
array_descriptor* create_fixed_array(int64_t, int64_t, uint32_t, bool) { return nullptr; }
array_descriptor* create_runtime_array() { return nullptr; }
void dimension_array(array_descriptor*, int64_t, uint32_t, bool) {}
uint8_t* array_element(array_descriptor*, int64_t, uint32_t) { return nullptr; }
array_view_record* array_view_from(array_descriptor*, int64_t, uint32_t) { return nullptr; }
