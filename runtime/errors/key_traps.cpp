// The trappable-key table and the statements that switch and bind its records.
#include "runtime/errors/key_traps.h"

#include "runtime/core/error_record.h"
#include "runtime/core/process_flags.h"

// Holds one record per trappable key and the operations that reset, switch and bind them.
// reset_key_traps has to run before presses can match, since it alone here fills in the key codes.
// After that a record needs both a handler and state 1 to be of use, and the two are set
// independently, in either order. The switching and binding calls do nothing while an error is
// pending.
trapped_keys_record trapped_keys;

namespace {

// One row of start data: which record it fills, and the two codes that go there, with 0 where
// there is no second code.
struct key_codes {
    int index;
    int key_code;
    int second_code;
};

// F1..F10, the four arrows (second code: the keypad digit of the same direction), F11, F12.
constexpr key_codes trappable_keys[] = {
    {1, 0x3B00, 0},       {2, 0x3C00, 0},       {3, 0x3D00, 0},       {4, 0x3E00, 0},
    {5, 0x3F00, 0},       {6, 0x4000, 0},       {7, 0x4100, 0},       {8, 0x4200, 0},
    {9, 0x4300, 0},       {10, 0x4400, 0},      {11, 0x4800, 100264}, {12, 0x4B00, 100260},
    {13, 0x4D00, 100262}, {14, 0x5000, 100258}, {30, 0x8500, 0},      {31, 0x8600, 0},
};

} // namespace

// Fields are cleared one by one because the atomic members make a record impossible to
// copy-assign.
void reset_key_traps() {
    for (key_event_record& record : trapped_keys.key_event_table) {
        record.handler = nullptr;
        record.handler_data = 0;
        record.state = 0;
        record.pending = 0;
        record.key_code = 0;
        record.second_code = 0;
        record.user_scan_code = 0;
        record.user_modifiers = 0;
        record.replacement = nullptr;
    }
    // Runs after the clearing loop, which would otherwise wipe these codes. Records without a row,
    // such as 0 and 15 to 29, keep code 0.
    for (const key_codes& codes : trappable_keys) {
        trapped_keys.key_event_table[codes.index].key_code = codes.key_code;
        trapped_keys.key_event_table[codes.index].second_code = codes.second_code;
    }
}

void set_key_trap(int32_t n, int32_t action) {
    if (error_is_pending()) return;
    if (n < 0 || n >= KEY_EVENT_COUNT || action < 1 || action > 3) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    // With n 0 the loop covers records 0 to 31; with n 11 it covers record 11 alone.
    int first = n == 0 ? 0 : n;
    int last = n == 0 ? KEY_EVENT_COUNT - 1 : n;
    for (int index = first; index <= last; ++index) {
        key_event_record& record = trapped_keys.key_event_table[index];
        switch (action) {
        case 1:
            record.state = 1;
            // Presses may have been kept while the key was stopped, so the flag is raised here
            // rather than waiting for another press.
            if (record.pending != 0) process.event_pending = 1; // dispatch the remembered presses
            break;
        case 2:
            record.state = 0;
            record.pending = 0;
            break;
        case 3:
            record.state = 2;
            // Several waiting presses shrink to one: a count of 3 becomes 1, and 0 stays 0.
            if (record.pending != 0) record.pending = 1;
            break;
        }
    }
}

void bind_key_trap(int32_t n, key_trap_handler handler) {
    if (error_is_pending()) return;
    // Record 0 is refused here, although set_key_trap accepts 0 as meaning all keys.
    if (n < 1 || n >= KEY_EVENT_COUNT) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    key_event_record& record = trapped_keys.key_event_table[n];
    // Cleared before the new handler is stored, so presses counted for the old one are not passed
    // on to it. The state is left as it was.
    record.pending = 0;
    record.handler = handler;
}
