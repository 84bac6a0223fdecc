// Compaction of the two character areas: the string_pool (grown when compaction frees too
// little) and the data_block inside legacy_memory.
#include "runtime/core/string_storage.h"

#include <cstdlib>
#include <cstring>

void pool_compact(uint64_t need) {
    string_pool_state& pool = strings.string_pool;
    string_list& list = pool.list;
    if (list.count > 0) {
        uint8_t* write = pool.base;
        pool.used = 0;
        for (uint32_t i = 0; i < list.count; ++i) {
            rt_string* s = list.slots[i];
            if (s == nullptr) continue;
            // Small gaps stay: moving a string for a few bytes is not worth it.
            if (s->data > write + POOL_SPARE_BYTES) {
                std::memmove(write, s->data, static_cast<size_t>(s->length));
                s->data = write;
            }
            write = s->data + s->length;
            pool.used = static_cast<uint64_t>(write - pool.base);
        }
    }
    if (need + 2 * pool.used + POOL_SPARE_BYTES < pool.size) return;

    // Grow to need + twice the old size, so that compaction stays rare.
    uint64_t new_size = need + 2 * pool.size;
    auto* grown = static_cast<uint8_t*>(string_memory_alloc(static_cast<size_t>(new_size)));
    if (grown == nullptr) string_storage_failure(ERROR_STRING_POOL_FULL);
    if (pool.used > 0) std::memcpy(grown, pool.base, static_cast<size_t>(pool.used));
    for (uint32_t i = 0; i < list.count; ++i) {
        rt_string* s = list.slots[i];
        if (s != nullptr) s->data = grown + (s->data - pool.base);
    }
    std::free(pool.base);
    pool.base = grown;
    pool.size = new_size;
}

void data_block_compact(uint32_t need) {
    uint8_t* base = data_block_base();
    strings.block_used = DATA_BLOCK_FIRST_CHARACTER;
    for (uint32_t i = 0; i < strings.data_block_list.count; ++i) {
        rt_string* s = strings.data_block_list.slots[i];
        if (s == nullptr) continue;
        std::memmove(base + strings.block_used, s->data, static_cast<size_t>(s->length));
        s->data = base + strings.block_used;
        store_block_descriptor(s);
        strings.block_used += static_cast<uint32_t>(s->length);
    }
    if (strings.block_top < static_cast<uint64_t>(need) + strings.block_used)
        string_storage_failure(ERROR_DATA_BLOCK_FULL);
}
