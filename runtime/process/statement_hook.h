// The service the program body calls between statements, and the key waits that call it
// while they wait: a pause holds the program, a stop parks it, errors are reported in
// their dialog and trapped keys run their handlers.
#pragma once

#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"

#include <cstdint>

bool statement_hook(uint32_t line, uint32_t include_line, const char* include_name);
// A floating-point division by zero on the calling (program) thread becomes runtime error
// 11, which ends the process with its box.
void install_fpe_handler();
// Runs the handlers of trapped keys that are pending.
void dispatch_events();
// The error dialog of the pending error: Yes continues, No ends the program.
void report_error();

// The program body's statement check: after each statement, if an event is pending,
// run the hook with the statement's number. The drill registers no error handler, so the
// hook never asks for a repeat.
inline void after_statement(uint32_t line) {
    if (process.event_pending.load(std::memory_order_acquire) != 0)
        statement_hook(line, 0, nullptr);
}

// Waits for `count` keys (count 0: an empty string at once; negative: error 52), polling
// every 10 ms and passing the statement hook in between, and returns their first
// characters. Returns what it has at once when the process is stopping.
rt_string* input_chars(int32_t count, int32_t file_number, int32_t file_given);
