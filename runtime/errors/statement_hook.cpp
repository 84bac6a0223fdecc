// The service the program body calls between statements: holds the program while it is
// paused, parks it when the process stops, reports errors and runs trapped-key handlers.
#include "runtime/errors/errors.h"

#include "runtime/display/keyboard.h"

#include <chrono>
#include <thread>

std::atomic<int> in_key_handler{0};

bool statement_hook(uint32_t line, uint32_t include_line, const char* include_name) {
    event_pending = 0;
    // A stopping process parks before it reports anything.
    while (program_paused != 0 || stop_requested != 0) {
        if (stop_requested != 0) park_program_thread();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pending_error != 0) {
        error_line = line;
        error_include_line = include_line;
        error_include_name = include_name;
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
            key_event_record& record = key_event_table[index];
            key_trap_handler handler = record.handler.load();
            if (handler == nullptr || record.state != 1 || record.pending == 0) continue;
            if (in_key_handler != 0) return; // no nesting: presses wait for the handler
            in_key_handler = 1;
            record.pending.fetch_sub(1);
            handler();
            in_key_handler = 0;
            took = true;
            break; // scan again from the first record
        }
    }
}

void set_key_trap(int32_t n, int32_t action) {
    if (error_is_pending()) return;
    if (n < 0 || n >= KEY_EVENT_COUNT || action < 1 || action > 3) {
        raise_error(5);
        return;
    }
    int first = n == 0 ? 0 : n;
    int last = n == 0 ? KEY_EVENT_COUNT - 1 : n;
    for (int index = first; index <= last; ++index) {
        key_event_record& record = key_event_table[index];
        switch (action) {
        case 1:
            record.state = 1;
            if (record.pending != 0) event_pending = 1; // dispatch the remembered presses
            break;
        case 2:
            record.state = 0;
            record.pending = 0;
            break;
        case 3:
            record.state = 2;
            if (record.pending != 0) record.pending = 1;
            break;
        }
    }
}

void bind_key_trap(int32_t n, void (*handler)()) {
    if (error_is_pending()) return;
    if (n < 1 || n >= KEY_EVENT_COUNT) {
        raise_error(5);
        return;
    }
    key_event_record& record = key_event_table[n];
    record.pending = 0;
    record.handler = handler;
}
