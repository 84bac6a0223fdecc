// The launch record's arguments and directories, read from the command line at start-up.
#pragma once

#include <string>

// Arguments 1..argc-1 joined by single spaces, without quoting; empty with fewer than two.
std::string join_command_line(int argc, char* const* argv);
// The directory part of an executable path: cut at the last "/" or "\\", or just after the
// last ":" (a drive letter); a path with none of them is returned whole.
std::string directory_of_executable(const std::string& path);
// Arguments, directories and command_line.
void init_launch_environment(int argc, char** argv);
