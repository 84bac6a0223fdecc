// Runtime error texts and the texts of the error dialogs. Errors themselves are recorded in
// the error record (runtime/core/error_record.h); the process layer shows the dialogs.
#pragma once

#include "runtime/core/error_record.h"

#include <cstdint>
#include <string>

const char* error_message_text(uint32_t n);
// The number of the error being handled by the program's error handler: always 0, as the
// program registers none.
int error_number();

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
