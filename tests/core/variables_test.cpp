/*
 * Checks the memory behind program variables: a scratch arena, arrays with fixed bounds, arrays
 * dimensioned at run time, and views into array data. Array functions report a bad index as
 * pending error 9 and a refused dimensioning as pending error 10, and still return to the caller.
 * A pending error stays until cleared, so tests that provoke several failures clear it in between.
 * Running out of memory is different, because it ends the process.
 */
#include "runtime/core/variables.h"

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/rt_string.h"
#include "runtime/errors/errors.h"

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using variables_test = runtime_test;

// Sizes are rounded up to 8: requests of 1, 8 and 9 bytes advance by 8, 8 and 16. The addresses
// can only be compared while the requests come from one block.
TEST_F(variables_test, scratch_allocations_advance_by_multiples_of_eight) {
    auto* first = static_cast<uint8_t*>(scratch_alloc(1));
    auto* second = static_cast<uint8_t*>(scratch_alloc(8));
    auto* third = static_cast<uint8_t*>(scratch_alloc(9));
    auto* fourth = static_cast<uint8_t*>(scratch_alloc(0));
    EXPECT_EQ(second - first, 8);
    EXPECT_EQ(third - second, 8);
    EXPECT_EQ(fourth - third, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 8, 0u);
}

TEST_F(variables_test, an_allocation_ending_exactly_at_the_end_takes_a_new_block) {
    scratch_arena_info_record arena = scratch_arena_info();
    uint64_t left = static_cast<uint64_t>(arena.end - arena.position);
    ASSERT_EQ(left % 8, 0u);
    // With exactly 8 bytes left there is nothing to use up. Otherwise the request takes all but 8,
    // for example 56 out of 64.
    if (left > 8) {
        // Leave exactly 8 bytes.
        EXPECT_EQ(scratch_alloc(left - 8), arena.position);
        arena = scratch_arena_info();
    }
    ASSERT_EQ(arena.end - arena.position, 8);
    // These 8 bytes would just fit, but a request that reaches the end counts as too large. The
    // new block is sized as the request plus twice the old size, so 1000 would be followed by
    // 2008.
    void* block = scratch_alloc(8);
    scratch_arena_info_record grown = scratch_arena_info();
    EXPECT_NE(block, arena.position);
    EXPECT_EQ(grown.size, 8 + 2 * arena.size);
    EXPECT_EQ(grown.position, static_cast<uint8_t*>(block) + 8);
    EXPECT_EQ(grown.end, static_cast<uint8_t*>(block) + grown.size);
}

// Bounds are inclusive, so -15 to 15 makes 31 elements, and index i lies at byte (i + 15) * 4: 0
// for the first and 120 for the last.
TEST_F(variables_test, element_access_checks_both_bounds) {
    array_descriptor* array = create_fixed_array(-15, 15, 4, false);
    EXPECT_EQ(array->flags, 3u);
    EXPECT_EQ(array->lower_bound, -15);
    EXPECT_EQ(array->element_count, 31u);
    EXPECT_EQ(array->multiplier, 1u);
    EXPECT_GE(array->lock_id, 1073741824u);
    EXPECT_EQ(array->lock_kind, 4u);
    for (int64_t i = -15; i <= 15; ++i) {
        uint8_t* element = array_element(array, i, 4);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element, array->data + (i + 15) * 4);
        float value = 0;
        std::memcpy(&value, element, 4);
        EXPECT_EQ(value, 0.0f);
    }
    std::vector<uint8_t> before(array->data, array->data + 31 * 4);
    // The two extremes matter because subtracting the lower bound of -15 from INT64_MAX does not
    // fit in 64 bits, and such an index must still be refused.
    for (int64_t index : {int64_t{16}, int64_t{-16}, INT64_MIN, INT64_MAX}) {
        SCOPED_TRACE(index);
        clear_runtime_errors();
        EXPECT_EQ(array_element(array, index, 4), nullptr);
        EXPECT_EQ(error_state.pending_error, 9u);
    }
    EXPECT_EQ(std::vector<uint8_t>(array->data, array->data + 31 * 4), before);
}

// As an unsigned number -1 becomes the largest value, so one comparison catches both ends. A
// refused index yields 0, which is also a valid index; only the pending error tells them apart.
TEST_F(variables_test, check_index_compares_unsigned) {
    EXPECT_EQ(check_index(4, 5), 4u);
    EXPECT_EQ(error_state.pending_error, 0u);
    EXPECT_EQ(check_index(static_cast<uint64_t>(-1), 5), 0u);
    EXPECT_EQ(error_state.pending_error, 9u);
    clear_runtime_errors();
    EXPECT_EQ(check_index(5, 5), 0u);
    EXPECT_EQ(error_state.pending_error, 9u);
}

TEST_F(variables_test, fixed_string_arrays_hold_permanent_empty_strings) {
    array_descriptor* array = create_fixed_array(0, 51, sizeof(rt_string*), true);
    // The array stores one pointer per element, and each is filled at creation, so code reading an
    // element never meets null.
    auto** elements = reinterpret_cast<rt_string**>(array->data);
    for (int i = 0; i < 52; ++i) {
        ASSERT_NE(elements[i], nullptr);
        EXPECT_EQ(elements[i]->length, 0);
        EXPECT_EQ(elements[i]->temporary, 0);
        if (i > 0) {
            EXPECT_NE(elements[i], elements[i - 1]);
        }
    }
    // Made from the last element down to the first.
    EXPECT_GT(elements[0]->data, elements[51]->data);
}

TEST_F(variables_test, a_runtime_array_is_unallocated_until_dimensioned) {
    array_descriptor* array = create_runtime_array();
    EXPECT_EQ(array->flags, 0u);
    EXPECT_EQ(array->lower_bound, 2147483647);
    EXPECT_EQ(array->element_count, 0u);
    EXPECT_EQ(array->multiplier, 0u);
    // The data pointer is set even before dimensioning, so it cannot be used to tell whether the
    // array has storage; the flags and the element count can.
    EXPECT_EQ(array->data, data_block_base() + 65528);

    // With no elements and the largest 32-bit value as lower bound, index 0 already fails the
    // bounds check.
    EXPECT_EQ(array_element(array, 0, 2), nullptr);
    EXPECT_EQ(error_state.pending_error, 9u);
    clear_runtime_errors();

    // The argument is the highest index, not a count: 10 gives elements 0 to 10, which is 11.
    dimension_array(array, 10, 2, false);
    EXPECT_EQ(error_state.pending_error, 0u);
    EXPECT_EQ(array->flags, 1u);
    EXPECT_EQ(array->lower_bound, 0);
    EXPECT_EQ(array->element_count, 11u);
    for (int i = 0; i <= 10; ++i) {
        // Starts at -1 so that the 0 must have come from the array.
        int16_t value = -1;
        std::memcpy(&value, array_element(array, i, 2), 2);
        EXPECT_EQ(value, 0);
    }
    uint8_t* storage = array->data;
    // A second dimensioning is refused before anything changes, so the old storage and count
    // remain usable.
    dimension_array(array, 20, 2, false);
    EXPECT_EQ(error_state.pending_error, 10u);
    EXPECT_EQ(array->data, storage);
    EXPECT_EQ(array->element_count, 11u);
}

TEST_F(variables_test, an_upper_bound_below_minus_one_is_out_of_memory) {
    array_descriptor* empty = create_runtime_array();
    dimension_array(empty, -1, 2, false); // no elements: allowed
    EXPECT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(empty->element_count, 0u);
    // The statement runs in a child process. Status 2 would mean that dimension_array returned, so
    // status 0 together with the message shows that the runtime ended the process itself.
    EXPECT_EXIT(
        {
            headless.echo_to_stderr = true; // the box where the death test sees it
            dimension_array(create_runtime_array(), -2, 2, false);
            _exit(2);
        },
        ::testing::ExitedWithCode(0), "\\[Critical Error #1\\|Out of memory\\|0\\]");
}

TEST_F(variables_test, a_fixed_array_cannot_be_dimensioned) {
    array_descriptor* array = create_fixed_array(0, 3, 2, false);
    dimension_array(array, 10, 2, false);
    EXPECT_EQ(error_state.pending_error, 10u);
    EXPECT_EQ(array->element_count, 4u);
}

// The length is what remains from the chosen element: 10 elements of 2 bytes give 20 from index 0
// and 2 from index 9.
TEST_F(variables_test, views_run_from_an_element_to_the_end) {
    array_descriptor* array = create_runtime_array();
    dimension_array(array, 9, 2, false);
    array_view_record* whole = array_view_from(array, 0, 2);
    EXPECT_EQ(whole->data, array->data);
    EXPECT_EQ(whole->byte_length, 20);
    array_view_record* last = array_view_from(array, 9, 2);
    EXPECT_EQ(last->data, array->data + 18);
    EXPECT_EQ(last->byte_length, 2);
    EXPECT_EQ(whole->byte_length, 20); // an earlier view stays valid
    EXPECT_EQ(error_state.pending_error, 0u);

    // Index 10 is one past the end. The caller still gets a record it can read, with length 0,
    // instead of a null pointer.
    array_view_record* beyond = array_view_from(array, 10, 2);
    EXPECT_EQ(error_state.pending_error, 9u);
    EXPECT_EQ(beyond->byte_length, 0);
}

TEST_F(variables_test, a_view_of_an_unallocated_array_is_error_9_and_empty) {
    array_descriptor* array = create_runtime_array();
    array_view_record* view = array_view_from(array, 0, 2);
    EXPECT_EQ(error_state.pending_error, 9u);
    EXPECT_EQ(view->byte_length, 0);
}

// The caller supplies the record and gets the same pointer back. A length of -6 is stored as 0, so
// readers of a view need not handle negative lengths.
TEST_F(variables_test, array_view_stores_negative_lengths_as_zero) {
    array_view_record record;
    uint8_t bytes[4] = {};
    EXPECT_EQ(array_view(bytes, 4, &record), &record);
    EXPECT_EQ(record.data, bytes);
    EXPECT_EQ(record.byte_length, 4);
    array_view(bytes, -6, &record);
    EXPECT_EQ(record.byte_length, 0);
}
