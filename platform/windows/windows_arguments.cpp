// Arguments and environment on Windows, read in UTF-16 from the system and given as UTF-8:
// main's `argv` and getenv use the ANSI code page, which cannot hold every name (a folder
// "Città" typed on a system set up for another language).
#include "platform/platform.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> platform_arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** given = CommandLineToArgvW(GetCommandLineW(), &count);
    if (given == nullptr) return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8(given[i]));
    LocalFree(given);
    return arguments;
}

std::string platform_environment_variable(const char* name) {
    const std::wstring wide_name = wide(name);
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) return std::string();
    std::wstring value(size_t(size), L'\0');
    if (GetEnvironmentVariableW(wide_name.c_str(), value.data(), size) == 0) return std::string();
    return utf8(value.c_str());
}
