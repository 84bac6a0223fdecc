// The service the program body calls between statements: holds the program while it is
// paused, parks it when the process stops, reports errors and runs trapped-key handlers.
#include "runtime/process/statement_hook.h"
#include "runtime/process/report_error.h"

#include "runtime/core/error_record.h"
#include "runtime/display/keyboard.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/program_thread.h"

#include <chrono>
#include <thread>

bool statement_hook(uint32_t line, uint32_t include_line, const char* include_name) {
    process.event_pending = 0;
    // A stopping process parks before it reports anything.
    while (keyboard.program_paused != 0 || process.stop_requested != 0) {
        if (process.stop_requested != 0) park_program_thread();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (error_state.pending_error != 0) {
        error_state.error_line = line;
        error_state.error_include_line = include_line;
        error_state.error_include_name = include_name;
        report_error();
        return false;
    }
    dispatch_events();
    return false;
}

void dispatch_events() {
    // Timer and game-device events never have a handler in this program; only key traps.
    bool took = true;
    while (took) {
        took = false;
        for (int index = 1; index < KEY_EVENT_COUNT; ++index) {
            key_event_record& record = trapped_keys.key_event_table[index];
            key_trap_handler handler = record.handler.load();
            if (handler == nullptr || record.state != 1 || record.pending == 0) continue;
            if (error_state.in_key_handler != 0) return; // no nesting: presses wait for the handler
            error_state.in_key_handler = 1;
            record.pending.fetch_sub(1);
            handler();
            error_state.in_key_handler = 0;
            took = true;
            break; // scan again from the first record
        }
    }
}
