// The command line: one table of options, from which both the parser and --help work.
// The runtime's own options (--data-dir, --help, --version) are here; a program adds its
// own through launch.program_options before runtime_main. Each option may also come from
// an environment variable; the command line wins. Nothing here ever stops the program
// from starting: an unknown option, an unknown value or a missing value is said in one
// line on standard error and the option keeps its default.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

struct command_option {
    const char* name = "";        // "--aiuto"
    const char* value_name = "";  // "LIVELLO"; empty for an option without a value
    const char* environment = ""; // "MICROMETRO_AIUTO"; empty when there is none
    // The values accepted, the first being the default; empty: any value (a folder).
    std::vector<const char*> values;
    const char* help_it = ""; // one line each
    const char* help_en = "";
};

enum class command_line_action { run, help, version };

struct command_line_choice {
    command_line_action action = command_line_action::run;
    // The value of each option given validly, by option name (values in lower case).
    std::map<std::string, std::string> values;
    // One line each (without the line end) for standard error.
    std::vector<std::string> warnings;
};

// The runtime's options, in the order --help lists them.
std::span<const command_option> runtime_command_options();

// Reads `arguments` (after the program's name) against the runtime's options and
// `program_options`; `environment` gives a variable's value (empty when not set). Both
// `--name VALUE` and `--name=VALUE` are accepted; values are compared without regard to
// case; a value beginning with "--" counts as missing.
command_line_choice read_command_line(std::span<const command_option> program_options,
                                      const std::vector<std::string>& arguments,
                                      const std::function<std::string(const char*)>& environment);

// The --help text (Italian, then English): every option with its values and environment
// variable, and where the data folder is when none is chosen (`default_data_folder`).
std::string command_line_help(std::span<const command_option> program_options,
                              const std::string& default_data_folder);

// "micrometro VERSION" and a line end.
std::string command_line_version();

// Start-up: reads the process's command line and environment into launch.option_values,
// says every warning on standard error, and for --help or --version prints and ends the
// process with status 0.
void apply_command_line();

// The value chosen for a program option, or its default (its first value).
std::string command_option_value(const command_option& option);
