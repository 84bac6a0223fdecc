// Every named record back to its start value: what one test leaves behind, the next does
// not see, so that the tests run in any order.
#include "runtime/core/legacy_memory.h"
#include "runtime/core/random_time.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/variables.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/print_queue.h"
#include "runtime/printer/printer.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"
#include "runtime/screen/screen_state.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

namespace {

// Overwrites start values in many runtime records, calls fresh_runtime_state once, then checks
// that the same fields are back where start-up puts them. The two small functions serve as
// recognisable non-default hooks: the test compares their addresses and does not call them itself.
// A field added to the first half needs its check in the second, after the reset.
void keep_nothing(std::shared_ptr<const queued_page>) {}

bool nothing_to_print() {
    return false;
}

class runtime_records_test : public runtime_test {};

TEST_F(runtime_records_test, a_fresh_runtime_forgets_what_the_last_test_left) {
    // Left behind as a test might leave them.
    memory.legacy_memory[LEGACY_MEMORY_SIZE - 1] = 0x5A;
    random_numbers.rnd_state = 0x123456;
    variables.next_lock_id = 7;
    variables.next_view = 5;
    trapped_keys.key_event_table[1].state = 1;
    screen.printer_output.rules_apply = nothing_to_print;
    screen.block_row_values.assign(10, 1);
    set_printer_job_title("Esercitazione");
    set_printer_job_owner("Rossi");
    set_printed_page_keeper(keep_nothing);
    events.device_count = 9;
    // Emptied rather than altered, so the reset has to create the one start-up record again, not
    // just clear fields in existing ones.
    events.timer_event_table.clear();
    launch.error_caption_name = "altro";
    launch.caption_name_built = true;
    // Saved before the allocation, and the assertion below proves that the allocation moved it.
    // Without that, the equality at the end would hold even if the reset ignored the string block.
    const uint32_t block_top = strings.block_top;
    str_new_in_data_block(0, false);
    ASSERT_NE(strings.block_top, block_top);

    fresh_runtime_state();

    // The last byte of the array: a reset that stopped short of the end would leave 0x5A here.
    EXPECT_EQ(memory.legacy_memory[LEGACY_MEMORY_SIZE - 1], 0);
    EXPECT_EQ(random_numbers.rnd_state, 0x50000u);
    EXPECT_NE(random_numbers.ask_seed, nullptr); // start-up's seed prompt
    EXPECT_EQ(variables.next_lock_id, FIRST_LOCK_ID);
    EXPECT_EQ(variables.next_view, 0);
    EXPECT_EQ(trapped_keys.key_event_table[1].state.load(), 0);
    EXPECT_NE(screen.printer_output.rules_apply, nothing_to_print); // the printer's own
    EXPECT_TRUE(screen.block_row_values.empty());
    EXPECT_EQ(printer_job_title(), "Document");
    EXPECT_EQ(printer_job_owner(), "");
    EXPECT_EQ(print_jobs.page_keeper.load(), nullptr);
    EXPECT_EQ(events.device_count, 2);
    EXPECT_EQ(events.timer_event_table.size(), 1u);
    EXPECT_EQ(launch.error_caption_name, "");
    EXPECT_FALSE(launch.caption_name_built);
    EXPECT_EQ(strings.block_top, block_top);
}

} // namespace
