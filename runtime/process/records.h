// The runtime's mutable state lives in a few named records, each a struct with every
// member initialised and a reset function of its own (the process flags, the error record,
// the key traps, the screen and its tables, the frame builder and its handshake, the
// window's presentation, the printer, the keyboard and the gestures of the wheel and the
// thimble, the data folder, the launch record). reset_runtime_records() puts every one of
// them back to its start value: start-up resets them all but the launch record, which the
// program fills before start-up; every unit test starts from it
// (tests/support/runtime_fixture.h), so that tests run alone, in any order and
// repeatedly. tests/layout/test_runtime_records.sh fails on mutable data outside them.
#pragma once

void reset_runtime_records();
