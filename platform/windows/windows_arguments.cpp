// Arguments and environment on Windows, read in UTF-16 from the system and given as UTF-8:
// main's `argv` and getenv use the ANSI code page, which cannot hold every name (a folder
// "Città" typed on a system set up for another language).
#include "platform/platform.h"

#include <windows.h>

#include <shellapi.h>

namespace {

std::string utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string result(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.pop_back(); // the terminating zero
    return result;
}

} // namespace

std::vector<std::string> platform_arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::string platform_environment_variable(const char* name) {
    const int name_length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    std::wstring wide_name(size_t(name_length > 0 ? name_length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide_name.data(), name_length);
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) return std::string();
    std::wstring value(size_t(size), L'\0');
    if (GetEnvironmentVariableW(wide_name.c_str(), value.data(), size) == 0) return std::string();
    return utf8(value.c_str());
}
