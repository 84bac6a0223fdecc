// The command line and the working-directory rule as pure functions.
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/launch_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds tables of inputs to two pure functions and compares each result with the exact text
// written beside it. The command-line cases are first copied into a null-terminated argv, the
// shape main receives, while the path cases go in directly. No fixture or shared record is
// involved, so these tests need no start-up.
struct command_line_case {
    std::vector<const char*> arguments;
    const char* joined;
};

// The first argument is dropped and the rest are joined by one space each, so an empty argument
// still leaves its separator: "prog", "", "x" gives " x".
TEST(command_line, joins_arguments_after_the_program_name_without_quoting) {
    const command_line_case cases[] = {
        {{}, ""},
        {{"prog"}, ""},
        {{"prog", "one"}, "one"},
        {{"prog", "one", "two words"}, "one two words"},
        {{"prog", "", "x"}, " x"},
        {{"prog", "\"quoted\"", "a"}, "\"quoted\" a"},
    };
    for (const command_line_case& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.arguments)
            argv.push_back(const_cast<char*>(a));
        // The terminator is not counted in argc: the first case passes argc 0 and an argv holding
        // just the null.
        argv.push_back(nullptr);
        EXPECT_EQ(join_command_line(static_cast<int>(c.arguments.size()), argv.data()), c.joined);
    }
}

TEST(working_directory, is_the_directory_of_the_executable) {
    // Slash, backslash and colon all count as separators.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/local/bin/micrometro", "/usr/local/bin"},
        {"relative/dir/prog", "relative/dir"},
        {"C:\\drill\\micro.exe", "C:\\drill"},
        {"C:micro.exe", "C:"},          // drive letter keeps its colon
        {"micro", "micro"},             // no separator: used whole
        {"/micro", "/"},                // the root stays a directory
        {"/odd/dir:name", "/odd/dir:"}, // the last separator decides
        {"mixed/dir\\prog", "mixed/dir"},
        {"", ""},
    };
    for (const auto& [path, directory] : cases) {
        EXPECT_EQ(directory_of_executable(path), directory) << path;
    }
}

} // namespace
