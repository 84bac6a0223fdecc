// Assignment: fixed-length padding, taking over a temporary's characters, growth in place
// and relocation to the end of the string's area.
#include "runtime/core/rt_string.h"

#include "runtime/core/string_storage.h"

#include <algorithm>
#include <cstring>

namespace {

// Assigns one string to another, choosing the cheapest way that keeps the storage consistent.
// str_assign pads fixed-length destinations, takes over the characters of a suitable temporary, or
// copies in place when the text is no longer than before. Longer text goes to grow, which extends
// the string where it lies if there is room and otherwise has relocate move it to the end of its
// area. The small area helpers let the same code serve the pool and the data block. The steps
// share the area lists and fill levels in `strings`, and rely on list order matching address
// order.
uint64_t area_used(const rt_string* s) {
    return s->in_data_block != 0 ? strings.block_used : strings.string_pool.used;
}

uint8_t* area_base(const rt_string* s) {
    return s->in_data_block != 0 ? data_block_base() : strings.string_pool.base;
}

// For the data block the limit is block_top, where the stacked descriptors begin, and not the end
// of the block.
uint8_t* area_limit(const rt_string* s) {
    return s->in_data_block != 0 ? data_block_base() + strings.block_top
                                 : strings.string_pool.base + strings.string_pool.size;
}

void set_area_used(const rt_string* s, uint64_t used) {
    if (s->in_data_block != 0) {
        strings.block_used = static_cast<uint32_t>(used);
    } else {
        strings.string_pool.used = used;
    }
}

// The length never changes: "AB" assigned to a 5-byte string gives "AB" and three spaces, and a
// longer source is cut. memmove is used because views may overlap.
void assign_fixed_length(rt_string* destination, const rt_string* source) {
    int32_t copied = std::min(destination->length, source->length);
    if (copied > 0) std::memmove(destination->data, source->data, static_cast<size_t>(copied));
    if (destination->length > copied) {
        std::memset(destination->data + copied, ' ',
                    static_cast<size_t>(destination->length - copied));
    }
}

// Both strings have to lie in the same area, since the destination inherits a slot in that area's
// list. Both also have to own their slots.
bool can_take_over(const rt_string* destination, const rt_string* source) {
    return source->temporary != 0 && source->fixed_length == 0 && source->read_only == 0 &&
           source->in_data_block == destination->in_data_block && is_listed(source) &&
           is_listed(destination);
}

// The destination gets the source's characters and its slot; the source's descriptor is
// recycled. No character moves.
void take_over(rt_string* destination, rt_string* source) {
    string_list& list = area_list_of(destination);
    // The destination's old characters are given up by clearing its slot. The source's slot
    // already stands at the right place in address order, so it is only pointed at the new owner.
    list.slots[destination->area_index] = nullptr;
    list.slots[source->area_index] = destination;
    destination->area_index = source->area_index;

    temporary_list_state& temps = strings.temporary_list;
    if (source->temp_index != 0 && temps.slots[source->temp_index] == source) {
        // The temporary entry has to go before the descriptor is recycled, or a later unwind would
        // free whatever string uses that descriptor next.
        temps.slots[source->temp_index] = nullptr;
        if (source->temp_index + 1 == temps.count) --temps.count;
    }
    destination->data = source->data;
    destination->length = source->length;
    release_descriptor(source);
}

void relocate(rt_string* destination, const rt_string* source, int32_t length) {
    bool listed = is_listed(destination);
    string_list& list = area_list_of(destination);
    // Clearing the slot first marks the old characters as released before any compaction. The
    // string then gets a new last slot, matching its new place at the end of the area.
    if (listed) list.slots[destination->area_index] = nullptr;
    uint64_t free_bytes = destination->in_data_block != 0
                              ? static_cast<uint64_t>(strings.block_top) - strings.block_used
                              : strings.string_pool.size - strings.string_pool.used;
    // Exactly enough is accepted: with 100 bytes free a length of 100 fits, and 101 leads to
    // compaction.
    if (free_bytes < static_cast<uint64_t>(length)) {
        if (destination->in_data_block != 0) {
            data_block_compact(static_cast<uint32_t>(length));
        } else {
            pool_compact(static_cast<uint64_t>(length));
        }
    }
    area_list_append(list, destination,
                     destination->in_data_block != 0 ? ERROR_DATA_BLOCK_LIST_FULL
                                                     : ERROR_STRING_POOL_LIST_FULL);
    // The fill level and the base are read only after a possible compaction, so that the new
    // address reflects its outcome.
    uint64_t used = area_used(destination);
    destination->data = area_base(destination) + used;
    set_area_used(destination, used + static_cast<uint64_t>(length));
    // Compaction may have moved the source; its descriptor holds the current address.
    std::memmove(destination->data, source->data, static_cast<size_t>(length));
    destination->length = length;
}

// Copies in place when the destination is the last string of its area and the new length
// still fits below the area's limit; relocates otherwise.
void grow_as_last(rt_string* destination, const rt_string* source, int32_t length) {
    // Ending exactly at the limit is allowed. A string at offset 200 that grows from 30 to 50
    // bytes needs a limit of at least 250, and the area's fill level then becomes 250.
    if (destination->data + length <= area_limit(destination)) {
        std::memmove(destination->data, source->data, static_cast<size_t>(length));
        destination->length = length;
        set_area_used(destination,
                      static_cast<uint64_t>(destination->data - area_base(destination)) +
                          static_cast<uint64_t>(length));
    } else {
        relocate(destination, source, length);
    }
}

void grow(rt_string* destination, const rt_string* source, int32_t length) {
    if (!is_listed(destination)) {
        // A string that owns no area characters (a read-only view) gets its own copy.
        destination->read_only = 0;
        // The copy is made in the pool, whatever area the old characters were in.
        destination->in_data_block = 0;
        relocate(destination, source, length);
        return;
    }
    string_list& list = area_list_of(destination);
    if (destination->area_index + 1 == list.count) {
        grow_as_last(destination, source, length);
        return;
    }
    bool pass_over_source = source->temporary != 0;
    // Looks for the nearest live string above the destination; bytes behind null slots belong to
    // released strings and may be overwritten.
    for (uint32_t i = destination->area_index + 1; i < list.count; ++i) {
        const rt_string* next = list.slots[i];
        if (next == nullptr || (pass_over_source && next == source)) continue;
        // With the destination at 100 and the next live string at 140, a length of 40 stays in
        // place and 41 relocates. Growing in place leaves the fill level alone, because a later
        // string still marks the end.
        if (next->data < destination->data + length) {
            relocate(destination, source, length);
        } else {
            std::memmove(destination->data, source->data, static_cast<size_t>(length));
            destination->length = length;
        }
        return;
    }
    // Only released slots (and perhaps the source) follow: the destination becomes last.
    list.count = destination->area_index + 1;
    grow_as_last(destination, source, length);
}

} // namespace

rt_string* str_assign(rt_string* destination, rt_string* source) {
    // A temporary source is not freed on this path; it stays in the temporary list.
    if (destination == nullptr || source == nullptr || destination == source) return destination;
    if (destination->fixed_length != 0) {
        assign_fixed_length(destination, source);
    } else if (can_take_over(destination, source)) {
        take_over(destination, source);
        store_block_descriptor(destination);
        // Returns here because take_over has already recycled the source's descriptor; reaching
        // str_free below would release it twice.
        return destination;
    } else if (source->length <= destination->length && destination->read_only == 0) {
        if (source->length > 0) {
            std::memmove(destination->data, source->data, static_cast<size_t>(source->length));
        }
        destination->length = source->length;
    } else {
        // Also reached with a shorter source when the destination is read-only, since its bytes
        // must not be written.
        grow(destination, source, source->length);
    }
    // Comes after the copy, because freeing the source gives up the characters being read.
    if (source->temporary != 0) str_free(source);
    store_block_descriptor(destination);
    return destination;
}
