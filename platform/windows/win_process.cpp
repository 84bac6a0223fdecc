// Process services: the executable's path and the process end.
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <vector>

std::string platform_executable_path() {
    // The path may be longer than MAX_PATH; grow the buffer until it fits.
    for (DWORD size = MAX_PATH; size <= 65536; size *= 2) {
        std::vector<char> buffer(size, '\0');
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length == 0) return std::string();
        if (length < size) return std::string(buffer.data(), length);
    }
    return std::string();
}

void platform_exit_process(int status) {
    std::fflush(nullptr);
    // Ends every thread at once without running the C runtime's exit handlers or static
    // destructors, which other threads may still be using.
    TerminateProcess(GetCurrentProcess(), UINT(status));
    ExitProcess(UINT(status)); // not reached
}
