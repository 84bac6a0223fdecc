// The command line, the launch and program directories, and the rule that makes the
// executable's directory current.
#include "runtime/core/startup.h"

#include <climits>
#include <unistd.h>
#include <vector>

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
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
    return std::string(buffer.data());
}

std::string executable_path() {
    std::vector<char> buffer(65536, '\0');
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

void init_launch_environment(int argc, char** argv) {
    program_argc = argc;
    program_argv = argv;
    launch_directory = current_directory();
    std::string path = executable_path();
    if (!path.empty()) {
        std::string directory = directory_of_executable(path);
        if (chdir(directory.c_str()) != 0) {
            // Staying in the launch directory is harmless: the program reads no files.
        }
    }
    program_directory = current_directory();
    command_line = join_command_line(argc, argv);
}
