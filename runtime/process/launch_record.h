// What the process was started with, and what the program sets before start-up.
#pragma once

#include "runtime/process/command_line.h"

#include <map>
#include <span>
#include <string>

// What the process was started with, and what the program set before its window exists.
struct launch_record {
    std::string command_line;
    std::string launch_directory;
    std::string program_directory;
    int program_argc = 0;
    char** program_argv = nullptr;
    // The routine run on program_thread; main() sets it to the drill, test programs to theirs.
    void (*program_body)() = nullptr;
    // Title of the window when it is created ("Untitled" unless the program set one).
    std::string window_title;
    // The window's class, which the desktop entry's StartupWMClass names.
    std::string window_class = "micrometro";
    // True at start-up. Test programs that build the runtime state in many short processes
    // may clear it to skip the wait of up to a second for a second boundary.
    bool start_up_waits_for_second = true;
    // The program's own command-line options (besides the runtime's), set before
    // runtime_main, and the value of every option chosen on the command line or in the
    // environment, by option name (apply_command_line).
    std::span<const command_option> program_options;
    std::map<std::string, std::string> option_values;
    // The executable's name for the error box's caption, taken at the first report.
    std::string error_caption_name;
    bool caption_name_built = false;
};
extern launch_record launch;
// Everything in `launch` back to its start value (what the program sets included).
void reset_launch_record();
