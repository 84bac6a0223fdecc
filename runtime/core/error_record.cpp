// Recording runtime errors: the first error of a statement is kept until the statement
// hook reports it; critical numbers end the process at once with their box.
#include "runtime/core/error_record.h"

#include "platform/platform.h"
#include "runtime/core/process_flags.h"

#include <cstdio>

error_record error_state;

namespace {

// One row per inclusive range of critical numbers. A number in no row, such as 258, is recorded
// like an ordinary error.
struct fatal_error {
    int32_t first;
    int32_t last;
    const char* text;
    const char* caption; // null: "Critical Error #" and the number less 500
};

constexpr fatal_error fatal_errors[] = {
    {11, 11, "Division by zero", "Critical Error"},
    {256, 256, "Out of stack space", "Critical Error"},
    {257, 257, "Out of memory", "Critical Error #1"},
    {259, 259, "Cannot find dynamic library file", "Critical Error"},
    {260, 261, "Sub/Function does not exist in dynamic library", "Critical Error"},
    {270, 270, "_GL command called outside of SUB _GL's scope", "Critical Error"},
    {271, 271, "END/SYSTEM called within SUB _GL's scope", "Critical Error"},
    {502, 518, "Out of memory", nullptr},
};

} // namespace

// Leaves process.event_pending alone; reset_process_flags clears that one.
void reset_error_record() {
    error_state.pending_error = 0;
    error_state.error_line = 0;
    error_state.error_include_line = 0;
    error_state.error_include_name = nullptr;
    error_state.in_key_handler = 0;
}

// The first row whose range holds n decides; with no match the box comes back with fatal false and
// empty texts. A row without a caption numbers it from 500, so 502 gives "Critical Error #2" and
// 518 "Critical Error #18".
fatal_error_box fatal_error_for(int32_t n) {
    fatal_error_box box;
    for (const fatal_error& entry : fatal_errors) {
        if (n < entry.first || n > entry.last) continue;
        box.fatal = true;
        box.text = entry.text;
        if (entry.caption != nullptr) {
            box.caption = entry.caption;
        } else {
            char caption[32];
            std::snprintf(caption, sizeof caption, "Critical Error #%d", n - 500);
            box.caption = caption;
        }
        break;
    }
    return box;
}

void raise_error(int32_t n) {
    const fatal_error_box fatal = fatal_error_for(n);
    if (fatal.fatal) {
        platform_message_box(fatal.caption.c_str(), fatal.text.c_str(), platform_message_box_buttons::ok);
        platform_exit_process(0);
    }
    // Zero means "no error pending" in the record, so zero and negative numbers are stored as 5
    // instead of being lost.
    const uint32_t number = n <= 0 ? uint32_t(ERROR_ILLEGAL_FUNCTION_CALL) : uint32_t(n);
    uint32_t none = 0;
    // The exchange succeeds only while nothing is pending: a later error leaves the first number
    // in place, and event_pending is set only by the call that stored its number.
    if (error_state.pending_error.compare_exchange_strong(none, number)) process.event_pending = 1;
}
