// Key traps: switching records on, off and stopped, binding handlers, and dispatching the
// counted presses between statements.
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/launch_record.h"
#include "runtime/process/statement_hook.h"
#include "tests/support/runtime_fixture.h"

#include <vector>

namespace {

// Drives the key trap table without a keyboard: the tests write press counts straight into the
// records, then let statement_hook or dispatch_events run the bound handlers. Handlers append
// their record number to calls, so comparing that vector checks both how often and in which order
// they ran. The table, calls and the runtime's error record are globals shared by the tests, which
// is why the fixture resets the trap state on both sides of a test.
std::vector<int> calls; // record index of every handler run, in order

// Writes the fields directly, since bind_key_trap and set_key_trap change nothing while an error
// is pending and some tests end with one.
void reset_key_records() {
    for (key_event_record& record : trapped_keys.key_event_table) {
        record.handler = nullptr;
        record.state = 0;
        record.pending = 0;
    }
    calls.clear();
    error_state.in_key_handler = 0;
}

// The index is a template argument because a handler takes none; each instantiation is also a
// function of its own, so a test can tell by address which one is bound.
template <int index> void note_call() {
    calls.push_back(index);
}

class key_traps : public runtime_test {
  protected:
    void SetUp() override {
        launch.start_up_waits_for_second = false;
        runtime_test::SetUp();
        reset_key_records();
    }
    void TearDown() override { reset_key_records(); }
};

TEST_F(key_traps, counted_presses_run_the_handler_once_each) {
    bind_key_trap(1, note_call<1>);
    set_key_trap(1, 1);
    trapped_keys.key_event_table[1].pending = 2; // two F1 presses taken by the trap
    // The count was written by hand, so the flag announcing waiting work has to be raised by hand
    // too.
    process.event_pending = 1;
    statement_hook(5, 0, nullptr);
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(trapped_keys.key_event_table[1].pending, 0);
    EXPECT_EQ(process.event_pending, 0);
}

TEST_F(key_traps, dispatch_scans_from_the_first_record_after_every_handler) {
    // The handler of 5 makes record 2 due; record 2 runs before the second press of 5.
    bind_key_trap(2, note_call<2>);
    bind_key_trap(5, [] {
        calls.push_back(5);
        trapped_keys.key_event_table[2].pending.fetch_add(1);
    });
    bind_key_trap(31, note_call<31>);
    // Record 0 switches on the whole table, including records that have no handler.
    set_key_trap(0, 1);
    trapped_keys.key_event_table[5].pending = 2;
    trapped_keys.key_event_table[31].pending = 1;
    dispatch_events();
    // The first 5 makes 2 due, and the new scan meets 2 before the remaining press of 5; the same
    // happens again, and 31 comes last. A scan that carried on from 5 would reach 31 before 2.
    EXPECT_EQ(calls, (std::vector<int>{5, 2, 5, 2, 31}));
}

// Each record fails in a different way: 3 has a handler but is stopped, 4 has one but is off, and
// 6 is on without one.
TEST_F(key_traps, only_records_that_are_on_with_a_handler_are_dispatched) {
    bind_key_trap(3, note_call<3>);
    bind_key_trap(4, note_call<4>);
    set_key_trap(3, 3); // stopped: remembered, not run
    trapped_keys.key_event_table[3].pending = 1;
    trapped_keys.key_event_table[4].pending = 1; // off
    trapped_keys.key_event_table[6].state = 1;   // on, but no handler
    trapped_keys.key_event_table[6].pending = 1;
    dispatch_events();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(trapped_keys.key_event_table[3].pending, 1);
}

TEST_F(key_traps, a_handler_is_not_reentered_and_presses_during_it_wait) {
    bind_key_trap(1, [] {
        calls.push_back(1);
        // Only the first run presses again; without this test every run would make another one due
        // and dispatching would not end.
        if (calls.size() == 1) {
            trapped_keys.key_event_table[1].pending.fetch_add(
                1); // pressed again during the handler
            process.event_pending = 1;
            statement_hook(7, 0, nullptr); // a statement inside the handler
            EXPECT_EQ(calls.size(), 1u);
        }
    });
    set_key_trap(1, 1);
    trapped_keys.key_event_table[1].pending = 1;
    dispatch_events();
    // The second 1 comes from the outer dispatch, which finds the new press once the first handler
    // has returned.
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(error_state.in_key_handler, 0);
}

// Actions and states are numbered differently: action 1 (on) gives state 1, action 2 (off) gives
// state 0, and action 3 (stopped) gives state 2.
TEST_F(key_traps, set_key_trap_actions) {
    set_key_trap(7, 1);
    EXPECT_EQ(trapped_keys.key_event_table[7].state, 1);
    EXPECT_EQ(process.event_pending, 0); // nothing remembered

    trapped_keys.key_event_table[7].pending = 3;
    set_key_trap(7, 3); // stopped keeps one remembered press
    EXPECT_EQ(trapped_keys.key_event_table[7].state, 2);
    EXPECT_EQ(trapped_keys.key_event_table[7].pending, 1);

    set_key_trap(7, 1); // on again: the remembered press becomes due
    EXPECT_EQ(trapped_keys.key_event_table[7].state, 1);
    EXPECT_EQ(process.event_pending, 1);

    set_key_trap(7, 2); // off forgets
    EXPECT_EQ(trapped_keys.key_event_table[7].state, 0);
    EXPECT_EQ(trapped_keys.key_event_table[7].pending, 0);
    EXPECT_FALSE(error_is_pending());
}

TEST_F(key_traps, record_zero_means_all_records) {
    trapped_keys.key_event_table[0].pending = 2;
    trapped_keys.key_event_table[31].pending = 2;
    set_key_trap(0, 3);
    // Starts at 0 because record 0 is a real entry that "all" covers as well: its count of 2 drops
    // to 1 like that of record 31.
    for (int i = 0; i < KEY_EVENT_COUNT; ++i)
        EXPECT_EQ(trapped_keys.key_event_table[i].state, 2) << i;
    EXPECT_EQ(trapped_keys.key_event_table[0].pending, 1);
    EXPECT_EQ(trapped_keys.key_event_table[31].pending, 1);
    set_key_trap(0, 2);
    for (int i = 0; i < KEY_EVENT_COUNT; ++i)
        EXPECT_EQ(trapped_keys.key_event_table[i].pending, 0) << i;
}

TEST_F(key_traps, bad_arguments_are_illegal_function_calls) {
    struct bad_call {
        bool bind;
        int32_t n;
        int32_t action;
    };
    // The table ends at record 31 and actions run from 1 to 3, so 32, 0 and 4 are the nearest
    // wrong values. Record 0 is refused for binding, though set_key_trap accepts it as "all".
    const bad_call cases[] = {
        {false, -1, 1}, {false, 32, 1}, {false, 1, 0}, {false, 1, 4},
        {true, 0, 0},   {true, 32, 0},  {true, -5, 0},
    };
    for (const bad_call& c : cases) {
        // An error left from the previous case would make the next call do nothing, and its 5
        // would pass for a new one.
        clear_runtime_errors();
        if (c.bind)
            bind_key_trap(c.n, note_call<0>);
        else
            set_key_trap(c.n, c.action);
        EXPECT_EQ(error_state.pending_error, 5u) << c.bind << " " << c.n << " " << c.action;
    }
    for (const key_event_record& record : trapped_keys.key_event_table)
        EXPECT_EQ(record.handler, nullptr);
}

TEST_F(key_traps, bind_clears_the_count_and_nothing_changes_while_an_error_is_pending) {
    trapped_keys.key_event_table[2].pending = 4;
    bind_key_trap(2, note_call<2>);
    EXPECT_EQ(trapped_keys.key_event_table[2].pending, 0);
    EXPECT_EQ(trapped_keys.key_event_table[2].handler, note_call<2>);

    // With error 6 pending, both calls below must leave the handler, the state and the error
    // number as they were.
    raise_error(6);
    bind_key_trap(2, note_call<0>);
    set_key_trap(2, 1);
    EXPECT_EQ(trapped_keys.key_event_table[2].handler, note_call<2>);
    EXPECT_EQ(trapped_keys.key_event_table[2].state, 0);
    EXPECT_EQ(error_state.pending_error, 6u);
}

} // namespace
