// The error record every runtime operation consults. Errors are recorded, never thrown:
// raise_error keeps the first error of a statement and sets event_pending; while an error
// is pending every operation returns at once. Critical numbers end the process at once.
#pragma once

#include "runtime/core/error_numbers.h"

#include <atomic>
#include <cstdint>
#include <string>

struct error_record {
    std::atomic<uint32_t> pending_error{0};
    // Where the statement hook met the error: the dialog shows the line.
    uint32_t error_line = 0;
    uint32_t error_include_line = 0;
    const char* error_include_name = nullptr;
    std::atomic<int> in_key_handler{0}; // a trapped key's handler is running
};
extern error_record error_state;

// No error pending, no key handler running.
void reset_error_record();

// True when a runtime operation must return at once without effect.
inline bool error_is_pending() {
    return error_state.pending_error.load(std::memory_order_relaxed) != 0;
}

void raise_error(int32_t n);

// Critical numbers end the process at once with a box of this text and caption.
struct fatal_error_box {
    bool fatal = false;
    std::string text;
    std::string caption;
};
fatal_error_box fatal_error_for(int32_t n);
