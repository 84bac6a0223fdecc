// Process entry, the three worker threads and the single way the process ends
// (exit_path). The only runtime layer that knows all the others.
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

// ---- Interfaces ----
int runtime_main(int argc, char** argv);
[[noreturn]] void end_program();
[[noreturn]] void park_program_thread();
// The window's close request (close button, Alt+F4 through the window system, logout).
void window_close_hook();
[[noreturn]] void exit_path();

// Steps 1-17 of start-up, also used by tests to build the same runtime state without
// threads or a window: every record but `launch` reset (the program set its part before
// start-up), then built.
void build_runtime_state(int argc, char** argv);
// Thread bodies.
void program_thread_entry();
void timer_thread_entry();
void display_thread_entry();
// One pass of the display loop after its sleep, `pass` counting from 0: the display thread
// runs it about every 16 ms, tests call it directly.
void display_pass_work(unsigned pass);

// ---- Pure pieces of start-up, exposed for tests ----
// Arguments 1..argc-1 joined by single spaces, without quoting; empty with fewer than two.
std::string join_command_line(int argc, char* const* argv);
// The directory part of an executable path: cut at the last "/" or "\\", or just after the
// last ":" (a drive letter); a path with none of them is returned whole.
std::string directory_of_executable(const std::string& path);
// Arguments, directories and command_line.
void init_launch_environment(int argc, char** argv);
