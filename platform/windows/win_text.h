// UTF-8 (the runtime's text) to and from UTF-16 (the wide Windows calls).
#pragma once

#include <windows.h>

#include <string>

// Measures first, then converts into a string of that size; the explicit byte count means no
// terminator is counted. Empty or unconvertible text gives an empty string.
inline std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

inline std::string utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // With -1 the length includes the terminator: "è" gives 3, empty text 1, failure 0.
    if (length <= 1) return std::string();
    std::string result(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.pop_back(); // the terminating zero
    return result;
}
