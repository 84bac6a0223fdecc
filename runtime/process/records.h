// The runtime's mutable state lives in a few named records, each a struct with every
// member initialised and a reset function of its own: the process flags, the error
// record, the emulated PC memory, the string storage, the variables' arena and views, the
// random numbers, the clocks, the trapped keys, the screen and its tables, the frame
// builder and its handshake, the window's presentation, the printer and its print jobs,
// the keyboard and the gestures of the wheel and the thimble, the event tables, the data
// folder's writes, the launch record. reset_runtime_records() puts every one of them back
// to its start value: start-up resets them all but the launch record, which the program
// fills before start-up; every unit test starts from it (tests/support/runtime_fixture.h),
// so that tests run alone, in any order and repeatedly. Records that a worker thread may
// still wait on as the process ends (the print jobs, the data folder's writes) are held
// for the whole process and their resets leave the queue and thread alone.
// tests/layout/test_runtime_records.sh fails on mutable data outside them, and on more
// than 20 of them.
#pragma once

void reset_runtime_records();
