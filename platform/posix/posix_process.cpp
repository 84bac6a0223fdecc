// Process services of a POSIX system with /proc: the executable's path and the process end.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

std::string platform_executable_path() {
    std::vector<char> buffer(65536, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::string();
    return std::string(buffer.data(), size_t(length));
}

void platform_exit_process(int status) {
    std::fflush(nullptr);
    std::quick_exit(status);
}
