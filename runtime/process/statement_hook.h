// The service the program body calls between statements, and key waits while they wait:
// a pause holds the program, a stop parks it, errors are reported in their dialog
// (report_error.h) and trapped keys run their handlers.
#pragma once

#include "runtime/core/process_flags.h"

#include <cstdint>

bool statement_hook(uint32_t line, uint32_t include_line, const char* include_name);
// A floating-point division by zero on the calling (program) thread becomes runtime error
// 11, which ends the process with its box.
void install_fpe_handler();
// Runs the handlers of trapped keys that are pending.
void dispatch_events();

// The program body's statement check: after each statement, if an event is pending,
// run the hook with the statement's number. The drill registers no error handler, so the
// hook never asks for a repeat.
inline void after_statement(uint32_t line) {
    if (process.event_pending.load(std::memory_order_acquire) != 0)
        statement_hook(line, 0, nullptr);
}
