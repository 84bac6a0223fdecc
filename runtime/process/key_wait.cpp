// Waiting for keys on the program thread: asleep until a key or another sign comes.
#include "runtime/process/key_wait.h"
#include "runtime/process/statement_hook.h"

#include "runtime/core/error_record.h"
#include "runtime/display/key_buffer.h"

namespace {

// The longest a key wait sleeps without a sign: anything that must be serviced at once
// (a key, a trapped key, a stop, a due timer) wakes it sooner.
constexpr int KEY_WAIT_LIMIT_MS = 100;

} // namespace

rt_string* input_chars(int32_t count, int32_t file_number, int32_t file_given) {
    (void)file_number;
    if (error_is_pending()) return str_new(0, true);
    // No file is ever open in this system, so any file number is a bad one.
    if (count < 0 || file_given != 0) {
        raise_error(ERROR_BAD_FILE_NUMBER);
        return str_new(0, true);
    }
    if (count == 0) return str_new(0, true);
    rt_string* result = str_new(count, true);
    if (result == nullptr) return result;
    int32_t collected = 0;
    for (;;) {
        const uint64_t mark = key_activity_mark();
        uint8_t character = 0;
        uint8_t scan_code = 0;
        // Only the first character of a key counts: an extended key gives its 0.
        if (!error_is_pending() && key_buffer_take(character, scan_code))
            result->data[collected++] = character;
        if (process.stop_requested.load(std::memory_order_acquire) != 0) {
            result->length = collected;
            return result;
        }
        if (collected == count) return result;
        // Events (key traps, pause, exit) are serviced while waiting.
        statement_hook(0, 0, nullptr);
        wait_for_key_activity(mark, KEY_WAIT_LIMIT_MS);
    }
}
