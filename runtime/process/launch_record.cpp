/*
 * Holds the process-wide launch record and its reset, which drops the program_argv pointer without
 * freeing it: the record only borrows that array.
 */
#include "runtime/process/launch_record.h"

launch_record launch;

void reset_launch_record() {
    launch.command_line.clear();
    launch.launch_directory.clear();
    launch.program_directory.clear();
    launch.program_argc = 0;
    launch.program_argv = nullptr;
    launch.program_body = nullptr;
    launch.window_title.clear();
    launch.start_up_waits_for_second = true;
    launch.error_caption_name.clear();
    launch.caption_name_built = false;
}
