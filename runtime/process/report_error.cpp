// The error dialog shown by the statement hook: Yes continues with the next statement, No
// ends the program; critical errors only offer OK and end the process.
#include "runtime/process/report_error.h"

#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/errors/errors.h"
#include "runtime/process/launch_record.h"
#include "runtime/process/program_thread.h"

#include <new>

void report_error() {
    error_dialog_texts dialog;
    try {
        if (!launch.caption_name_built) {
            const char* argv0 = launch.program_argc > 0 && launch.program_argv != nullptr
                                    ? launch.program_argv[0]
                                    : nullptr;
            launch.error_caption_name = program_file_name(argv0);
            launch.caption_name_built = true;
        }
        dialog = build_error_dialog(error_state.pending_error, error_state.error_line,
                                    error_state.error_include_line, error_state.error_include_name,
                                    launch.error_caption_name.c_str());
    } catch (const std::bad_alloc&) {
        platform_exit_process(0); // no storage for the texts: end without a box
    }

    if (dialog.critical) {
        platform_message_box(dialog.caption.c_str(), dialog.text.c_str(),
                             platform_message_box_buttons::ok);
        platform_exit_process(0);
    }
    const platform_message_box_answer answer = platform_message_box(
        dialog.caption.c_str(), dialog.text.c_str(), platform_message_box_buttons::yes_no);
    if (answer != platform_message_box_answer::yes) {
        process.exit_requested = 1;
        park_program_thread();
    }
    error_state.pending_error = 0;
}
