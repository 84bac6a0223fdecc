// The error dialog shown by the statement hook: Yes continues with the next statement, No
// ends the program; critical errors only offer OK and end the process.
#include "runtime/errors/errors.h"

#include "platform/platform.h"

#include <cstdio>
#include <new>

namespace {

// The executable's name, taken at the first report and kept.
std::string error_caption_name;
bool caption_name_built = false;

} // namespace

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

void report_error() {
    error_dialog_texts dialog;
    try {
        if (!caption_name_built) {
            const char* argv0 =
                program_argc > 0 && program_argv != nullptr ? program_argv[0] : nullptr;
            error_caption_name = program_file_name(argv0);
            caption_name_built = true;
        }
        dialog = build_error_dialog(pending_error, error_line, error_include_line,
                                    error_include_name, error_caption_name.c_str());
    } catch (const std::bad_alloc&) {
        end_process(0); // no storage for the texts: end without a box
    }

    if (dialog.critical) {
        platform.message_box(dialog.caption.c_str(), dialog.text.c_str(), MESSAGE_BOX_OK);
        end_process(0);
    }
    message_box_answer answer =
        platform.message_box(dialog.caption.c_str(), dialog.text.c_str(), MESSAGE_BOX_YES_NO);
    if (answer != MESSAGE_BOX_ANSWER_YES) {
        exit_requested = 1;
        park_program_thread();
    }
    pending_error = 0;
}
