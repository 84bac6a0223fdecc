// Descriptor supply, string creation and release, and the temporary list.
#include "runtime/core/rt_string.h"

#include "runtime/core/error_record.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/string_storage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Creates and releases byte strings whose characters lie in two areas, the pool and the data
// block, both filled from the low end up. A new string takes a descriptor from the free stack or
// the slab, the bytes at the end of its area and the last slot of that area's list, so list order
// is also address order. Temporaries are entered in a further list, which callers unwind to a
// saved mark. This shared record holds all of that state, and init_string_storage has to fill it
// before strings are created.
string_storage_record strings;

uint8_t* data_block_base() {
    return memory.legacy_memory + DATA_BLOCK_OFFSET;
}

void* string_memory_alloc(size_t bytes) {
    // Counted before the call, so a failed request counts too. The caller has to test the result
    // for null.
    ++strings.string_system_allocations;
    return std::malloc(bytes);
}

void* string_memory_realloc(void* block, size_t bytes) {
    ++strings.string_system_allocations;
    return std::realloc(block, bytes);
}

// Callers use the pointer they just tested without a further check, so this function must not
// return.
void string_storage_failure(int32_t error_number) {
    raise_error(error_number);
    // The error numbers used here end the process; never carry on with broken storage.
    std::abort();
}

// Released descriptors are reused first; the slab is touched only when the free stack is empty.
rt_string* take_descriptor() {
    descriptor_supply_state& supply = strings.descriptor_supply;
    if (supply.free_count > 0) {
        // A recycled descriptor still holds its old fields, so it is cleared here and not on
        // release. A stale temp_index or area_index would otherwise survive into the new string.
        rt_string* s = supply.free_stack[--supply.free_count];
        *s = rt_string{};
        return s;
    }
    if (supply.slab == nullptr || supply.slab_used == DESCRIPTOR_SLAB_SIZE) {
        // Slabs are never given back: descriptors are recycled through the free stack.
        void* slab = string_memory_alloc(sizeof(rt_string) * DESCRIPTOR_SLAB_SIZE);
        if (slab == nullptr) string_storage_failure(ERROR_STRING_DESCRIPTORS_FULL);
        // Zeroed memory matches the default member values of rt_string, so slab descriptors need
        // no clearing when handed out.
        std::memset(slab, 0, sizeof(rt_string) * DESCRIPTOR_SLAB_SIZE);
        supply.slab = static_cast<rt_string*>(slab);
        supply.slab_used = 0;
    }
    return &supply.slab[supply.slab_used++];
}

void release_descriptor(rt_string* s) {
    descriptor_supply_state& supply = strings.descriptor_supply;
    if (supply.free_count == supply.free_capacity) {
        // After a reset the capacity is 0 and the stack is null; the lower bound of 1 makes
        // doubling work, and realloc on null then acts as malloc.
        uint32_t capacity = std::max<uint32_t>(supply.free_capacity * 2, 1);
        void* grown = string_memory_realloc(supply.free_stack, sizeof(rt_string*) * capacity);
        if (grown == nullptr) string_storage_failure(ERROR_STRING_DESCRIPTORS_FULL);
        supply.free_stack = static_cast<rt_string**>(grown);
        supply.free_capacity = capacity;
    }
    supply.free_stack[supply.free_count++] = s;
}

// Closes the gaps left by released strings without changing the order. Slots A, null, B become A,
// B, the area_index of B goes from 2 to 1 and the count from 3 to 2. Writing in place works
// because `kept` never passes `i`.
static void pack_area_list(string_list& list) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        rt_string* s = list.slots[i];
        if (s == nullptr) continue;
        s->area_index = kept;
        list.slots[kept++] = s;
    }
    list.count = kept;
}

void area_list_append(string_list& list, rt_string* s, int32_t error_number) {
    if (list.count >= list.capacity) {
        pack_area_list(list);
        // The list grows only if packing left it at least half full, which keeps a nearly full
        // list from being packed again on almost each append. With capacity 8, three survivors
        // stay in the 8 slots, while four double it to 16.
        if (list.count >= list.capacity / 2) {
            uint32_t capacity = std::max<uint32_t>(list.capacity * 2, 1);
            void* grown = string_memory_realloc(list.slots, sizeof(rt_string*) * capacity);
            if (grown == nullptr) string_storage_failure(error_number);
            list.slots = static_cast<rt_string**>(grown);
            list.capacity = capacity;
        }
    }
    s->area_index = list.count;
    list.slots[list.count++] = s;
}

string_list& area_list_of(const rt_string* s) {
    return s->in_data_block != 0 ? strings.data_block_list : strings.string_pool.list;
}

// The slot has to point back at the string, because area_index alone proves nothing: its default
// of 0 is also a valid index. Fixed-length views and read-only strings do not own area characters,
// so they are ruled out first.
bool is_listed(const rt_string* s) {
    if (s->fixed_length != 0 || s->read_only != 0) return false;
    const string_list& list = area_list_of(s);
    return s->area_index < list.count && list.slots[s->area_index] == s;
}

void list_as_temporary(rt_string* s) {
    temporary_list_state& temps = strings.temporary_list;
    if (temps.count >= temps.capacity) {
        // At least two slots, since slot 0 is reserved and the first entry goes to slot 1.
        uint32_t capacity = std::max<uint32_t>(temps.capacity * 2, 2);
        void* grown = string_memory_realloc(temps.slots, sizeof(rt_string*) * capacity);
        if (grown == nullptr) string_storage_failure(ERROR_TEMPORARY_LIST_FULL);
        temps.slots = static_cast<rt_string**>(grown);
        temps.capacity = capacity;
    }
    // The count starts at 1 after init, so a listed string never gets index 0, the value that
    // means "not listed".
    s->temp_index = temps.count;
    s->temporary = 1;
    temps.slots[temps.count++] = s;
}

// Refreshes the 4-byte copy inside the data block: two bytes of length, then two bytes of offset
// from the block's base. A 5-byte string at offset 300 is stored as 5, 300. It has to be repeated
// whenever the length or address changes; strings without such a copy are skipped.
void store_block_descriptor(rt_string* s) {
    if (s->block_descriptor == nullptr) return;
    auto length = static_cast<uint16_t>(s->length);
    auto offset = static_cast<uint16_t>(s->data - data_block_base());
    std::memcpy(s->block_descriptor, &length, 2);
    std::memcpy(s->block_descriptor + 2, &offset, 2);
}

// Gives a permanent data-block string or view its 4-byte descriptor below block_top.
static void add_block_descriptor(rt_string* s, int32_t overlap_error) {
    // Descriptors are stacked downwards from block_top while characters grow upwards from
    // block_used. With block_top at 1000 the new descriptor takes 996 to 999 and block_top becomes
    // 996; the two areas have met once block_top falls below block_used.
    strings.block_top -= 4;
    s->block_descriptor = data_block_base() + strings.block_top;
    s->block_descriptor_offset = strings.block_top;
    store_block_descriptor(s);
    if (strings.block_top < strings.block_used) string_storage_failure(overlap_error);
}

// Reserves space but leaves the characters unset; the caller fills them in. A negative length
// counts as 0.
rt_string* str_new(int32_t length, bool temporary) {
    length = std::max(length, 0);
    uint64_t need = static_cast<uint64_t>(length) + POOL_SPARE_BYTES;
    // `used` never exceeds `size`, so the unsigned subtraction cannot wrap. Compaction has to come
    // before the address is computed below, because it can move characters and change `used`.
    if (strings.string_pool.size - strings.string_pool.used < need) pool_compact(need);
    rt_string* s = take_descriptor();
    s->length = length;
    s->data = strings.string_pool.base + strings.string_pool.used;
    strings.string_pool.used += need;
    area_list_append(strings.string_pool.list, s, ERROR_STRING_POOL_LIST_FULL);
    if (temporary) list_as_temporary(s);
    return s;
}

rt_string* str_new_in_data_block(int32_t length, bool temporary) {
    length = std::max(length, 0);
    // The sum is formed in 64 bits so that it cannot wrap. With block_used at 1000 and a length of
    // 50, a block_top of 1050 is just enough and 1049 leads to compaction.
    if (strings.block_top < static_cast<uint64_t>(length) + strings.block_used) {
        data_block_compact(static_cast<uint32_t>(length));
    }
    rt_string* s = take_descriptor();
    s->length = length;
    s->data = data_block_base() + strings.block_used;
    s->in_data_block = 1;
    strings.block_used += static_cast<uint32_t>(length);
    area_list_append(strings.data_block_list, s, ERROR_DATA_BLOCK_LIST_FULL);
    if (temporary) {
        list_as_temporary(s);
    } else {
        add_block_descriptor(s, ERROR_DATA_BLOCK_STRING_OVERLAP);
    }
    return s;
}

rt_string* str_literal(const char* text, int32_t length) {
    rt_string* s = take_descriptor();
    // The characters are not copied, so `text` has to outlive the string. Casting away const is
    // acceptable because read_only makes str_assign give the string its own pool copy before
    // writing.
    s->data = reinterpret_cast<uint8_t*>(const_cast<char*>(text != nullptr ? text : ""));
    s->length = text != nullptr ? std::max(length, 0) : 0;
    s->read_only = 1;
    list_as_temporary(s);
    return s;
}

rt_string* str_from_cstr(const char* text) {
    size_t length = text != nullptr ? std::strlen(text) : 0;
    return str_literal(text, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
}

// Makes a view of memory the caller owns. Setting fixed_length keeps it out of the area lists, so
// freeing it gives back only the descriptor, and assignment pads or cuts to the given length.
rt_string* str_over_memory(uint8_t* address, int32_t length, bool temporary) {
    rt_string* s = take_descriptor();
    s->data = address;
    s->length = std::max(length, 0);
    s->fixed_length = 1;
    uint8_t* base = data_block_base();
    bool inside = address >= base && address < base + DATA_BLOCK_SIZE;
    s->in_data_block = inside ? 1 : 0;
    if (temporary) {
        list_as_temporary(s);
    } else if (inside) {
        add_block_descriptor(s, ERROR_DATA_BLOCK_VIEW_OVERLAP);
    }
    return s;
}

rt_string* str_make_temporary(rt_string* s) {
    // The index test prevents a second entry for the same string, which would lead to its being
    // freed twice.
    if (s != nullptr && s->temp_index == 0) list_as_temporary(s);
    return s;
}

// Releases the characters of a string that owns a slot in its area list.
static void release_characters(rt_string* s) {
    string_list& list = area_list_of(s);
    list.slots[s->area_index] = nullptr;
    if (s->in_data_block != 0) {
        // The block descriptor is not reclaimed; only a last slot shortens the list.
        if (s->area_index + 1 == list.count) --list.count;
        return;
    }
    // Freeing B out of A, B, C only leaves a hole. Freeing C later drops both empty slots, and
    // `used` falls back to the end of A plus POOL_SPARE_BYTES.
    uint32_t count_before = list.count;
    while (list.count > 0 && list.slots[list.count - 1] == nullptr)
        --list.count;
    if (list.count == count_before) return;
    if (list.count == 0) {
        strings.string_pool.used = 0;
        return;
    }
    const rt_string* last = list.slots[list.count - 1];
    uint64_t end = static_cast<uint64_t>(last->data - strings.string_pool.base) + last->length;
    // The limit is needed because str_assign can place a string right up to the end of the pool,
    // without spare bytes.
    strings.string_pool.used = std::min<uint64_t>(end + POOL_SPARE_BYTES, strings.string_pool.size);
}

void str_free(rt_string* s) {
    if (s == nullptr) return;
    s->field_binding = nullptr; // no record buffers exist in this system
    temporary_list_state& temps = strings.temporary_list;
    if (s->temp_index != 0) {
        // Compared with the capacity and not the count, because free_temporaries_above has already
        // lowered the count below this entry when it calls here.
        if (s->temp_index < temps.capacity && temps.slots[s->temp_index] == s) {
            temps.slots[s->temp_index] = nullptr;
        }
        // Stops at 1 so that the reserved slot 0 stays in the list.
        while (temps.count > 1 && temps.slots[temps.count - 1] == nullptr)
            --temps.count;
    }
    // The order matters: the characters are found through the descriptor's fields, so the
    // descriptor goes back to the free stack last.
    if (is_listed(s)) release_characters(s);
    release_descriptor(s);
}

uint32_t temporaries_mark() {
    return strings.temporary_list.count;
}

void free_temporaries_above(uint32_t mark) {
    // A mark of 0 is raised to 1 to protect slot 0. With mark 3 and count 6, slots 5, 4 and 3 are
    // released, newest first; null slots belong to temporaries already gone.
    mark = std::max<uint32_t>(mark, 1);
    temporary_list_state& temps = strings.temporary_list;
    while (temps.count > mark) {
        --temps.count;
        rt_string* s = temps.slots[temps.count];
        if (s != nullptr) str_free(s);
    }
}

static void init_area_list(string_list& list, int32_t error_number) {
    list.slots = static_cast<rt_string**>(
        string_memory_alloc(sizeof(rt_string*) * AREA_LIST_START_CAPACITY));
    if (list.slots == nullptr) string_storage_failure(error_number);
    list.count = 0;
    list.capacity = AREA_LIST_START_CAPACITY;
}

void reset_string_storage() {
    // free accepts null, so this may also run before the storage has been built.
    std::free(strings.string_pool.base);
    std::free(strings.string_pool.list.slots);
    std::free(strings.data_block_list.slots);
    std::free(strings.temporary_list.slots);
    std::free(strings.descriptor_supply.free_stack);
    strings.string_pool = string_pool_state{};
    strings.data_block_list = string_list{};
    strings.temporary_list = temporary_list_state{};
    // The descriptor slab stays and goes on handing out descriptors: each one given out
    // before may still be held somewhere.
    strings.descriptor_supply.free_stack = nullptr;
    strings.descriptor_supply.free_count = 0;
    strings.descriptor_supply.free_capacity = 0;
    strings.string_system_allocations = 0;
    strings.empty_string = nullptr;
    strings.space_string = nullptr;
    strings.block_used = DATA_BLOCK_FIRST_CHARACTER;
    strings.block_top = DATA_BLOCK_SIZE;
}

// Does not free earlier storage, so a second call needs reset_string_storage first. block_top is
// not set here and must already hold its start value.
void init_string_storage() {
    strings.string_pool.base = static_cast<uint8_t*>(string_memory_alloc(POOL_START_SIZE));
    if (strings.string_pool.base == nullptr) string_storage_failure(ERROR_STRING_POOL_FULL);
    strings.string_pool.size = POOL_START_SIZE;
    strings.string_pool.used = 0;
    init_area_list(strings.string_pool.list, ERROR_STRING_POOL_LIST_FULL);
    init_area_list(strings.data_block_list, ERROR_DATA_BLOCK_LIST_FULL);

    strings.temporary_list.slots = static_cast<rt_string**>(
        string_memory_alloc(sizeof(rt_string*) * TEMPORARY_LIST_START_CAPACITY));
    if (strings.temporary_list.slots == nullptr) string_storage_failure(ERROR_TEMPORARY_LIST_FULL);
    // Slot 0 is a placeholder that is never handed out.
    strings.temporary_list.slots[0] = nullptr;
    strings.temporary_list.count = 1;
    strings.temporary_list.capacity = TEMPORARY_LIST_START_CAPACITY;

    strings.descriptor_supply.free_stack = static_cast<rt_string**>(
        string_memory_alloc(sizeof(rt_string*) * FREE_STACK_START_CAPACITY));
    if (strings.descriptor_supply.free_stack == nullptr)
        string_storage_failure(ERROR_STRING_DESCRIPTORS_FULL);
    strings.descriptor_supply.free_count = 0;
    strings.descriptor_supply.free_capacity = FREE_STACK_START_CAPACITY;

    strings.block_used = DATA_BLOCK_FIRST_CHARACTER;
    // These calls use both the data block list and the descriptor supply, so they come after those
    // are set up. Being permanent, the two strings get block descriptors and are not touched by
    // free_temporaries_above. The empty string takes no bytes, so both start at the same address.
    strings.empty_string = str_new_in_data_block(0, false);
    strings.space_string = str_new_in_data_block(1, false);
    strings.space_string->data[0] = ' ';
}

string_storage_stats string_storage_info() {
    string_storage_stats stats;
    stats.pool_size = strings.string_pool.size;
    stats.pool_used = strings.string_pool.used;
    stats.block_used = strings.block_used;
    stats.block_top = strings.block_top;
    // Includes the reserved slot, so a list without temporaries reads 1.
    stats.temp_count = strings.temporary_list.count;
    for (uint32_t i = 0; i < strings.string_pool.list.count; ++i) {
        // Released strings can leave null slots in the middle of a list, so the list count alone
        // would be too high.
        if (strings.string_pool.list.slots[i] != nullptr) ++stats.live_pool_strings;
    }
    for (uint32_t i = 0; i < strings.data_block_list.count; ++i) {
        if (strings.data_block_list.slots[i] != nullptr) ++stats.live_block_strings;
    }
    stats.free_descriptors = strings.descriptor_supply.free_count;
    stats.system_allocations = strings.string_system_allocations;
    stats.pool_base = strings.string_pool.base;
    return stats;
}
