// Placeholder definitions; replaced by the string storage implementation.
#include "runtime/core/rt_string.h"

#include "runtime/display/legacy_memory.h"

rt_string* empty_string = nullptr;
rt_string* space_string = nullptr;
uint32_t block_used = 256;
uint32_t block_top = 65536;

uint8_t* data_block_base() { return legacy_memory + DATA_BLOCK_OFFSET; }
void init_string_storage() {}
rt_string* str_new(int32_t, bool) { return nullptr; }
rt_string* str_new_in_data_block(int32_t, bool) { return nullptr; }
rt_string* str_literal(const char*, int32_t) { return nullptr; }
rt_string* str_from_cstr(const char*) { return nullptr; }
rt_string* str_over_memory(uint8_t*, int32_t, bool) { return nullptr; }
rt_string* str_make_temporary(rt_string* s) { return s; }
rt_string* str_assign(rt_string* destination, rt_string*) { return destination; }
void str_free(rt_string*) {}
uint32_t temporaries_mark() { return 1; }
void free_temporaries_above(uint32_t) {}
string_storage_stats string_storage_info() { return {}; }
