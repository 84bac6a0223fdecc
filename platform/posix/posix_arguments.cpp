// Arguments and environment on a POSIX system: bytes as given, which a desktop in a UTF-8
// locale gives as UTF-8.
#include "platform/platform.h"

#include <cstdlib>

std::vector<std::string> platform_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv != nullptr; ++i)
        if (argv[i] != nullptr) arguments.push_back(argv[i]);
    return arguments;
}

std::string platform_environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
