/*
 * Exercises string storage by watching where characters lie and how the counters move, as well as
 * the resulting texts. Strings live in a growable pool or in a 64 KB data block, and a descriptor
 * points at the characters of each. Assignment either takes over a temporary's characters or
 * copies them, growing in place, moving or packing the area when room runs out. Temporaries are
 * counted in a list and released back to a mark. The storage is shared by the tests, so they
 * compare with values read beforehand and release permanent strings, newest first where the used
 * offset matters.
 */
#include "runtime/core/rt_string.h"

#include "platform/platform.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/string_storage.h"
#include "tests/core/string_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The block's words are little-endian: bytes 0D 00 read as 13.
uint16_t block_word(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint64_t pool_offset(const rt_string* s) {
    return static_cast<uint64_t>(s->data - string_storage_info().pool_base);
}

} // namespace

TEST_F(string_test, start_up_makes_the_permanent_strings_in_the_data_block) {
    ASSERT_NE(strings.empty_string, nullptr);
    ASSERT_NE(strings.space_string, nullptr);
    EXPECT_EQ(strings.empty_string->length, 0);
    EXPECT_EQ(text_of(strings.space_string), " ");
    for (const rt_string* s : {strings.empty_string, strings.space_string}) {
        // A permanent string in the data block has a four-byte block descriptor: a length word,
        // then a word with the characters' offset from the block base.
        EXPECT_EQ(s->in_data_block, 1);
        EXPECT_EQ(s->temporary, 0);
        ASSERT_NE(s->block_descriptor, nullptr);
        EXPECT_EQ(block_word(s->block_descriptor), s->length);
        EXPECT_EQ(block_word(s->block_descriptor + 2), s->data - data_block_base());
    }
    // Their block descriptors sit right below the cell of the unallocated arrays.
    EXPECT_EQ(strings.empty_string->block_descriptor_offset, 65524u);
    // Each descriptor takes four bytes downwards from 65528: 65524 for the empty string, then
    // 65520. The eight bytes from 65528 to the block's end must stay zero.
    EXPECT_EQ(strings.space_string->block_descriptor_offset, 65520u);
    EXPECT_EQ(strings.empty_string->data - data_block_base(), 256);
    EXPECT_EQ(data_block_base(), memory.legacy_memory + 1280);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(data_block_base()[65528 + i], 0);
}

TEST_F(string_test, assignment_takes_over_a_temporary_and_recycles_its_descriptor) {
    rt_string* variable = pool_string("abc", false);
    rt_string* temporary = pool_string("0123456789", true);
    uint8_t* characters = temporary->data;
    uint32_t temps_before = string_storage_info().temp_count;

    // No characters are copied: the variable gets the temporary's pointer, so the temporary must
    // not be used as a string after this call.
    EXPECT_EQ(str_assign(variable, temporary), variable);
    EXPECT_EQ(variable->data, characters);
    EXPECT_EQ(text_of(variable), "0123456789");
    EXPECT_EQ(variable->temporary, 0);
    EXPECT_EQ(string_storage_info().temp_count, temps_before - 1);
    // The temporary's descriptor is the next one handed out.
    EXPECT_EQ(str_new(1, true), temporary);
    str_free(variable);
}

TEST_F(string_test, fixed_length_assignment_cuts_or_pads_with_spaces) {
    // The two trailing marks lie outside the four-character string and would show a write past its
    // end.
    uint8_t buffer[6] = {'x', 'x', 'x', 'x', '!', '!'};
    rt_string* fixed = str_over_memory(buffer, 4, false);
    str_assign(fixed, literal("ABCDEF"));
    EXPECT_EQ(text_of(fixed), "ABCD");
    // A fixed-length target keeps its own memory even when the source is a temporary, because
    // others may read the buffer directly.
    str_assign(fixed, pool_string("XY", true));
    EXPECT_EQ(text_of(fixed), "XY  ");
    EXPECT_EQ(fixed->length, 4);
    EXPECT_EQ(buffer[4], '!');
    EXPECT_EQ(fixed->data, buffer);
    str_free(fixed);
}

TEST_F(string_test, a_read_only_source_is_copied_and_only_its_descriptor_released) {
    static const char characters[] = "hello";
    rt_string* variable = pool_string("", false);
    rt_string* view = str_literal(characters, 5);
    uint32_t temps_before = string_storage_info().temp_count;
    uint32_t free_before = string_storage_info().free_descriptors;

    str_assign(variable, view);
    EXPECT_EQ(text_of(variable), "hello");
    // Taking over the pointer would leave the variable writing into constant memory, so the
    // characters are copied and the view's descriptor alone goes back to the free list.
    EXPECT_NE(variable->data, reinterpret_cast<const uint8_t*>(characters));
    EXPECT_STREQ(characters, "hello");
    EXPECT_EQ(string_storage_info().temp_count, temps_before - 1);
    EXPECT_EQ(string_storage_info().free_descriptors, free_before + 1);
    str_free(variable);
}

TEST_F(string_test, the_last_pool_string_grows_in_place_and_moves_when_blocked) {
    rt_string* variable = pool_string("ab", false);
    uint8_t* start = variable->data;
    str_assign(variable, literal("hello world"));
    EXPECT_EQ(variable->data, start);
    EXPECT_EQ(text_of(variable), "hello world");
    // Growing in place adds no spare bytes: the used offset ends right after the 11 characters,
    // and the follower below starts there.
    EXPECT_EQ(string_storage_info().pool_used, pool_offset(variable) + 11);

    // A string made now follows right after; growing past it relocates to the pool's end.
    rt_string* follower = pool_string("F", false);
    EXPECT_EQ(follower->data, start + 11);
    str_assign(variable, literal("hello world!"));
    // Twelve characters no longer fit in the 11 bytes before the follower. The new place starts
    // after the follower's one character and its 32 spare bytes.
    EXPECT_EQ(variable->data, follower->data + 1 + 32);
    EXPECT_EQ(text_of(variable), "hello world!");
    EXPECT_EQ(text_of(follower), "F");
    EXPECT_EQ(string_storage_info().pool_used, pool_offset(variable) + 12);
    str_free(follower);
    str_free(variable);
}

TEST_F(string_test, a_string_followed_by_another_grows_into_its_spare_bytes) {
    rt_string* variable = pool_string("abc", false);
    rt_string* follower = pool_string("F", false);
    uint8_t* start = variable->data;
    // 3 characters and 32 spare bytes lie before the follower.
    const std::string fits(35, 'z');
    str_assign(variable, literal(fits.c_str()));
    EXPECT_EQ(variable->data, start);
    EXPECT_EQ(text_of(variable), fits);
    EXPECT_EQ(text_of(follower), "F");

    const std::string too_long(36, 'y');
    str_assign(variable, literal(too_long.c_str()));
    EXPECT_GT(variable->data, follower->data);
    EXPECT_EQ(text_of(variable), too_long);
    EXPECT_EQ(text_of(follower), "F");
    str_free(follower);
    str_free(variable);
}

TEST_F(string_test, releasing_the_newest_pool_string_returns_the_used_offset) {
    rt_string* first = pool_string("12345", false);
    rt_string* second = pool_string("1234567", false);
    // A new pool string reserves its length plus 32 bytes, here 7 + 32. Releasing the newest one
    // gives the whole reservation back.
    EXPECT_EQ(string_storage_info().pool_used, pool_offset(second) + 7 + 32);
    str_free(second);
    EXPECT_EQ(string_storage_info().pool_used, pool_offset(first) + 5 + 32);
    str_free(first);
}

TEST_F(string_test, temporaries_above_a_mark_are_released_and_the_value_passed_through) {
    uint32_t start = temporaries_mark();
    rt_string* kept = pool_string("kept", true);
    uint32_t after_kept = temporaries_mark();
    EXPECT_EQ(after_kept, start + 1);
    // The second argument comes back unchanged, so a caller can release temporaries and return a
    // value in one expression.
    EXPECT_EQ(free_temporaries_above(after_kept, 42), 42);
    EXPECT_EQ(temporaries_mark(), after_kept);

    rt_string* middle = pool_string("middle", true);
    rt_string* top = pool_string("top", true);
    // The mark is a top position and not a count of live temporaries, so a hole in the middle
    // cannot lower it.
    str_free(middle); // a released slot below the top stays counted
    EXPECT_EQ(temporaries_mark(), after_kept + 2);
    str_free(top); // the top slot drops, and the released one below it with it
    EXPECT_EQ(temporaries_mark(), after_kept);

    pool_string("a", true);
    pool_string("b", true);
    // The string handed through was made before the mark, so it survives; the two unnamed ones
    // above it are released.
    rt_string* result = free_temporaries_above(after_kept, kept);
    EXPECT_EQ(result, kept);
    EXPECT_EQ(temporaries_mark(), after_kept);
    EXPECT_EQ(text_of(kept), "kept");
    free_temporaries_above(start);
    EXPECT_EQ(temporaries_mark(), start);
}

TEST_F(string_test, released_descriptors_are_reused_zero_filled) {
    // This view sets the fixed-length and temporary fields, so anything left in the descriptor
    // would show up in the plain string made next.
    rt_string* fixed = str_over_memory(data_block_base() + 65528, 8, true);
    str_free(fixed);
    rt_string* next = str_new(0, false);
    EXPECT_EQ(next, fixed);
    EXPECT_EQ(next->fixed_length, 0);
    EXPECT_EQ(next->temporary, 0);
    EXPECT_EQ(next->temp_index, 0u);
    str_free(next);
}

TEST_F(string_test, text_views_are_read_only_temporaries) {
    rt_string* from_text = str_from_cstr("abc");
    EXPECT_EQ(from_text->read_only, 1);
    EXPECT_EQ(from_text->temporary, 1);
    EXPECT_EQ(text_of(from_text), "abc");
    EXPECT_EQ(str_from_cstr(nullptr)->length, 0);
    rt_string* variable = pool_string("", false);
    // Index 0 marks a string that is not in the temporary list; making it temporary gives it a
    // real index.
    EXPECT_EQ(variable->temp_index, 0u);
    str_make_temporary(variable);
    EXPECT_EQ(variable->temporary, 1);
    EXPECT_NE(variable->temp_index, 0u);
}

TEST_F(string_test, compaction_closes_gaps_and_keeps_every_text) {
    string_storage_stats before = string_storage_info();
    uint64_t free_bytes = before.pool_size - before.pool_used;
    ASSERT_GT(free_bytes, 2000u);
    rt_string* keep_first = pool_string(std::string(100, 'a'), false);
    // With 132 bytes for the first string, the gap's length plus 32, and 82 for the last, exactly
    // 40 bytes of the pool stay free.
    rt_string* gap =
        str_new(static_cast<int32_t>(free_bytes - 100 - 32 - 50 - 32 - 40 - 32), false);
    rt_string* keep_second = pool_string(std::string(50, 'b'), false);
    ASSERT_LT(string_storage_info().pool_size - string_storage_info().pool_used, 1000u);
    // The gap is not the newest string, so its bytes become a hole that the used offset still
    // covers. The next 1000 characters fit only after packing.
    str_free(gap);

    rt_string* fresh = pool_string(std::string(1000, 'c'), false);
    string_storage_stats after = string_storage_info();
    EXPECT_EQ(after.pool_size, before.pool_size);
    // Packing also squeezes out the spare bytes: the strings now lie 100 and 50 bytes apart,
    // without the 32 between them.
    EXPECT_EQ(keep_second->data, keep_first->data + 100);
    EXPECT_EQ(fresh->data, keep_second->data + 50);
    EXPECT_EQ(text_of(keep_first), std::string(100, 'a'));
    EXPECT_EQ(text_of(keep_second), std::string(50, 'b'));
    EXPECT_EQ(after.pool_used, pool_offset(fresh) + 1000 + 32);
    str_free(fresh);
    str_free(keep_second);
    str_free(keep_first);
}

TEST_F(string_test, the_pool_grows_to_need_plus_twice_its_size_and_strings_follow) {
    rt_string* keep = pool_string("still here", false);
    uint64_t old_size = string_storage_info().pool_size;
    // A string as long as the whole pool cannot fit even after packing, because its 32 spare bytes
    // come on top, so the pool must grow.
    int32_t length = static_cast<int32_t>(old_size);
    rt_string* big = str_new(length, true);
    EXPECT_EQ(string_storage_info().pool_size, static_cast<uint64_t>(length) + 32 + 2 * old_size);
    // The characters may have moved with the pool, so a raw data pointer taken before the growth
    // must not be used after it.
    EXPECT_EQ(text_of(keep), "still here");
    big->data[length - 1] = 'z'; // the whole string lies inside the pool
    str_free(big);
    str_free(keep);
}

TEST_F(string_test, data_block_strings_keep_their_block_descriptors_current) {
    uint32_t top_before = strings.block_top;
    rt_string* variable = str_new_in_data_block(3, false);
    std::memcpy(variable->data, "abc", 3);
    // Block descriptors are taken downwards from the block's top while characters fill it upwards,
    // so both draw on the same room.
    EXPECT_EQ(strings.block_top, top_before - 4);
    ASSERT_EQ(variable->block_descriptor, data_block_base() + strings.block_top);
    EXPECT_EQ(block_word(variable->block_descriptor), 3);

    str_assign(variable, literal("a longer text"));
    EXPECT_EQ(text_of(variable), "a longer text");
    EXPECT_EQ(block_word(variable->block_descriptor), 13);
    // The offset word must follow every move of the characters, since readers of the block find
    // the text through it.
    EXPECT_EQ(block_word(variable->block_descriptor + 2), variable->data - data_block_base());

    rt_string* temporary = str_new_in_data_block(2, true);
    // A temporary gets no block descriptor, so the top stays where it was.
    EXPECT_EQ(temporary->block_descriptor, nullptr);
    EXPECT_EQ(strings.block_top, top_before - 4);
    std::memcpy(temporary->data, "zz", 2);
    str_assign(variable, temporary); // same area: taken over
    EXPECT_EQ(variable->data, temporary->data);
    EXPECT_EQ(block_word(variable->block_descriptor), 2);
    EXPECT_EQ(block_word(variable->block_descriptor + 2), variable->data - data_block_base());
}

TEST_F(string_test, data_block_compaction_moves_strings_down) {
    uint32_t room = strings.block_top - strings.block_used;
    ASSERT_GT(room, 200u);
    rt_string* first = str_new_in_data_block(10, true);
    std::memcpy(first->data, "0123456789", 10);
    // Block strings have no spare bytes: 10 + (room - 25) + 10 leaves 5 free, too few for the 100
    // requested below until the gap is closed.
    rt_string* gap = str_new_in_data_block(static_cast<int32_t>(room - 10 - 10 - 5), true);
    rt_string* second = str_new_in_data_block(10, true);
    std::memcpy(second->data, "abcdefghij", 10);
    str_free(gap);
    rt_string* fresh = str_new_in_data_block(100, true);
    EXPECT_EQ(text_of(first), "0123456789");
    EXPECT_EQ(text_of(second), "abcdefghij");
    EXPECT_LT(second->data, fresh->data);
    EXPECT_EQ(fresh->data, second->data + 10);
    EXPECT_EQ(strings.block_used, static_cast<uint32_t>(fresh->data - data_block_base()) + 100);
    EXPECT_EQ(text_of(strings.space_string), " ");
    EXPECT_EQ(block_word(strings.space_string->block_descriptor + 2),
              strings.space_string->data - data_block_base());
}

// Storage failures are fatal: a message box, then the process ends with status 0.
TEST_F(string_test, a_full_data_block_is_fatal_error_513) {
    // The threadsafe style runs the dying statement in a freshly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message is matched against stderr, so the box text must be echoed there. A length of
    // 65536 cannot fit in the block beside its descriptors.
    EXPECT_EXIT(
        {
            headless.echo_to_stderr = true;
            str_new_in_data_block(65536, true);
        },
        testing::ExitedWithCode(0), "Critical Error #13\\|Out of memory");
}

TEST_F(string_test, a_full_pool_list_is_packed_before_it_grows) {
    string_list& list = strings.string_pool.list;
    uint32_t capacity = list.capacity;
    ASSERT_GT(capacity - list.count, 1000u);
    // One kept string for every three temporaries, until the list is full.
    std::vector<rt_string*> kept;
    // The loop counts used slots and not strings made, since the list may already hold some
    // entries.
    for (uint32_t i = 0; list.count < capacity; ++i) {
        if (i % 4 == 0) {
            kept.push_back(pool_string(std::to_string(i), false));
        } else {
            str_new(1, true);
        }
    }
    free_temporaries_above(mark);
    // Releasing the temporaries may lower the slot count, so the list is filled again to make the
    // next string meet a full list.
    while (list.count < capacity)
        kept.push_back(pool_string("last", false));

    rt_string* extra = pool_string("extra", false);
    EXPECT_EQ(list.capacity, capacity);
    // About a quarter of the slots were still live, so packing leaves the list less than half full
    // and no doubling is needed.
    EXPECT_LT(list.count, capacity / 2);
    EXPECT_EQ(list.slots[extra->area_index], extra);
    for (size_t k = 0; k < kept.size(); ++k) {
        // Each string stores its own slot number, which packing must update. The slots also keep
        // their creation order.
        ASSERT_EQ(list.slots[kept[k]->area_index], kept[k]);
        if (k + 1 < kept.size()) {
            ASSERT_LT(kept[k]->area_index, kept[k + 1]->area_index);
        }
    }
    EXPECT_EQ(text_of(kept[1]), "4");
    str_free(extra);
    // Going backwards makes each released string the newest one left, so the used offset can fall
    // step by step.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        str_free(*it);
}

TEST_F(string_test, lists_double_when_every_slot_is_live) {
    uint32_t pool_capacity = strings.string_pool.list.capacity;
    uint32_t temporary_capacity = strings.temporary_list.capacity;
    // Ten more than the larger capacity overfills both lists while nothing is released, so packing
    // cannot free a slot.
    uint32_t wanted = std::max(pool_capacity, temporary_capacity) + 10;
    std::vector<rt_string*> made;
    for (uint32_t i = 0; i < wanted; ++i)
        made.push_back(str_new(0, true));
    EXPECT_EQ(strings.string_pool.list.capacity, 2 * pool_capacity);
    EXPECT_EQ(strings.temporary_list.capacity, 2 * temporary_capacity);
    EXPECT_EQ(temporaries_mark(), mark + wanted);
    // A temporary's index is the mark as it stood before the string was made, so the last of them
    // sits one below the new mark.
    EXPECT_EQ(made.back()->temp_index, mark + wanted - 1);
    free_temporaries_above(mark);
    EXPECT_EQ(temporaries_mark(), mark);
}

TEST_F(string_test, assigning_to_a_read_only_view_never_writes_into_its_characters) {
    static const char characters[] = "constant";
    rt_string* view = str_literal(characters, 8);
    str_assign(view, literal("short"));
    EXPECT_EQ(text_of(view), "short");
    EXPECT_STREQ(characters, "constant");
    // The view now has characters of its own, so the flag is cleared and later assignments may
    // write to them.
    EXPECT_EQ(view->read_only, 0);
}

TEST_F(string_test, a_permanent_view_inside_the_data_block_gets_a_block_descriptor) {
    uint32_t top_before = strings.block_top;
    uint8_t* address = data_block_base() + 300;
    rt_string* view = str_over_memory(address, 6, false);
    EXPECT_EQ(view->fixed_length, 1);
    // Any permanent string in the block needs a descriptor, even one laid over existing memory.
    // Its words hold the length 6 and the offset 300.
    EXPECT_EQ(strings.block_top, top_before - 4);
    ASSERT_EQ(view->block_descriptor, data_block_base() + strings.block_top);
    EXPECT_EQ(block_word(view->block_descriptor), 6);
    EXPECT_EQ(block_word(view->block_descriptor + 2), 300);

    uint8_t outside[4] = {};
    rt_string* elsewhere = str_over_memory(outside, 4, false);
    // Memory outside the block has no offset from its base, so this view gets no descriptor and
    // the top does not move.
    EXPECT_EQ(elsewhere->block_descriptor, nullptr);
    EXPECT_EQ(strings.block_top, top_before - 4);
    str_free(elsewhere);
}
