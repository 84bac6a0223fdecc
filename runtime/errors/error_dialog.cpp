// The texts of the error dialog: the line, the message and the question, under a caption
// that names the error and the program.
#include "runtime/errors/errors.h"

std::string program_file_name(const char* program_path) {
    std::string path = program_path != nullptr ? program_path : "";
    std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

error_dialog_texts build_error_dialog(uint32_t number, uint32_t line, uint32_t include_line,
                                      const char* include_name, const char* program_path) {
    error_dialog_texts dialog;
    dialog.critical = number >= 300 && number <= 315;

    uint32_t shown_line = include_line != 0 ? include_line : line;
    const char* module = "main module";
    if (include_line != 0) module = include_name != nullptr ? include_name : "";
    dialog.text = "Line: " + std::to_string(shown_line) + " (in " + module + ")\n" +
                  error_message_text(number) + (dialog.critical ? "" : "\nContinue?");

    dialog.caption = std::string(dialog.critical ? "Critical Error #" : "Unhandled Error #") +
                     std::to_string(number) + " - " + program_file_name(program_path);
    return dialog;
}
