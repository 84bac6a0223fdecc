// Runtime errors are recorded, never thrown: raise_error keeps the first error of a
// statement and sets event_pending; the program body calls statement_hook after the
// statement, which reports it in a Yes/No dialog (or ends the process for fatal numbers).
#pragma once

#include "runtime/core/startup.h"

#include <atomic>
#include <cstdint>
#include <string>

extern std::atomic<uint32_t> pending_error;
extern uint32_t error_line;
extern uint32_t error_include_line;
extern const char* error_include_name;
extern std::atomic<int> in_key_handler;

// True when a runtime operation must return at once without effect.
inline bool error_is_pending() {
    return pending_error.load(std::memory_order_relaxed) != 0;
}

bool statement_hook(uint32_t line, uint32_t include_line, const char* include_name);
void raise_error(int32_t n);
const char* error_message_text(uint32_t n);
void report_error();
int error_number();

void set_key_trap(int32_t n, int32_t action); // 1 on, 2 off, 3 stopped; n 0 = all
void bind_key_trap(int32_t n, void (*handler)());
void dispatch_events();

// Texts of the error dialog, built without side effects.
struct error_dialog_texts {
    bool critical = false; // 300..315: OK box, then the process ends
    std::string text;
    std::string caption;
};
error_dialog_texts build_error_dialog(uint32_t number, uint32_t line, uint32_t include_line,
                                      const char* include_name, const char* program_path);
// The executable's file name: the part after the last "/" or "\\" of argument 0.
std::string program_file_name(const char* program_path);

// Fatal numbers end the process at once with a box of this text and caption.
struct fatal_error_box {
    bool fatal = false;
    std::string text;
    std::string caption;
};
fatal_error_box fatal_error_for(int32_t n);

// Installs the floating-point-exception handler (raises error 11) for the calling thread.
void install_fpe_handler();

// The program body's statement check: after each statement, if an event is pending,
// run the hook with the statement's number. The drill registers no error handler, so the
// hook never asks for a repeat.
inline void after_statement(uint32_t line) {
    if (event_pending.load(std::memory_order_acquire) != 0) statement_hook(line, 0, nullptr);
}
