// Recording runtime errors: the first error of a statement is kept until the statement
// hook reports it; fatal numbers end the process at once.
#include "runtime/errors/errors.h"

#include "platform/platform.h"

std::atomic<uint32_t> pending_error{0};
uint32_t error_line = 0;
uint32_t error_include_line = 0;
const char* error_include_name = nullptr;

void raise_error(int32_t n) {
    fatal_error_box fatal = fatal_error_for(n);
    if (fatal.fatal) {
        platform.message_box(fatal.caption.c_str(), fatal.text.c_str(), MESSAGE_BOX_OK);
        end_process(0);
    }
    uint32_t number = n <= 0 ? 5u : static_cast<uint32_t>(n);
    uint32_t none = 0;
    if (pending_error.compare_exchange_strong(none, number)) event_pending = 1;
}

// The program registers no error handler, so no error is ever being handled by one.
int error_number() {
    return 0;
}
