// The command line, the launch and program directories, and the rule that makes the
// executable's directory current.
#include "runtime/process/launch_environment.h"
#include "runtime/process/launch_record.h"

#include "platform/platform.h"

#include <filesystem>
#include <system_error>

std::string join_command_line(int argc, char* const* argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        if (argv[i] != nullptr) joined += argv[i];
    }
    return joined;
}

std::string directory_of_executable(const std::string& path) {
    std::size_t at = path.find_last_of("\\/:");
    if (at == std::string::npos) return path;
    if (path[at] == ':') return path.substr(0, at + 1); // a drive letter stays with its colon
    if (at == 0) return path.substr(0, 1);              // the root itself
    return path.substr(0, at);
}

namespace {

std::string current_directory() {
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    return failed ? std::string() : here.string();
}

} // namespace

void init_launch_environment(int argc, char** argv) {
    launch.program_argc = argc;
    launch.program_argv = argv;
    launch.launch_directory = current_directory();
    const std::string path = platform_executable_path();
    if (!path.empty()) {
        // Staying in the launch directory is harmless: the program reads no files.
        std::error_code ignored;
        std::filesystem::current_path(directory_of_executable(path), ignored);
    }
    launch.program_directory = current_directory();
    launch.command_line = join_command_line(argc, argv);
}
