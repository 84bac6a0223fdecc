// Files on Windows. Paths arrive as UTF-8 and go to the wide (UTF-16) calls, so that a
// Documents folder under an accented user name works. Appends take an exclusive lock on a
// byte far past any real end of the file, which every copy of the program takes before it
// writes, so readers (a spreadsheet opening the file) are never refused; the handle has
// append access only, so each write lands at the end whole. New files are written under a
// name of their own beside the target, flushed, then moved to their name without replacing
// a file that exists.
#include "platform/platform.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

std::string error_text(DWORD code) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = length > 0 && message != nullptr ? utf8(message) : std::string();
    LocalFree(message);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : text;
}

bool write_all(HANDLE file, const char* bytes, size_t count, std::string& failure) {
    while (count > 0) {
        const DWORD piece = count > 0x40000000 ? 0x40000000 : DWORD(count);
        DWORD written = 0;
        if (!WriteFile(file, bytes, piece, &written, nullptr)) {
            failure = error_text(GetLastError());
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

// The byte every appending program locks: far past any real end of file.
OVERLAPPED lock_position() {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    return at;
}

// True when the file is empty or ends with a line end.
bool ends_with_line_end(HANDLE file, LONGLONG size) {
    if (size == 0) return true;
    OVERLAPPED at{};
    at.Offset = DWORD(uint64_t(size - 1) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(uint64_t(size - 1) >> 32);
    char last = 0;
    DWORD got = 0;
    return !ReadFile(file, &last, 1, &got, &at) || got != 1 || last == '\n';
}

// Whether the file's first bytes are `header`.
bool begins_with(HANDLE file, LONGLONG size, const std::string& header) {
    if (size < LONGLONG(header.size())) return false;
    std::string first(header.size(), '\0');
    OVERLAPPED at{};
    DWORD got = 0;
    return ReadFile(file, first.data(), DWORD(first.size()), &got, &at) && got == first.size() &&
           first == header;
}

std::atomic<unsigned> temporary_count{0};

} // namespace

std::string platform_documents_folder() {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = utf8(path);
    CoTaskMemFree(path);
    return folder;
}

bool platform_make_folder(const std::string& path, std::string& failure) {
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(wide(path)), failed);
    if (failed) failure = failed.message();
    return !failed;
}

platform_append_status platform_append_to_file(const std::string& path, const std::string& header,
                                               const std::vector<std::string>& records,
                                               std::string& failure) {
    const HANDLE file = CreateFileW(wide(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure = error_text(GetLastError());
        return platform_append_status::failed;
    }
    OVERLAPPED lock = lock_position();
    bool written = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock) != 0;
    if (!written) failure = error_text(GetLastError());
    LARGE_INTEGER size{};
    if (written && !GetFileSizeEx(file, &size)) {
        failure = error_text(GetLastError());
        written = false;
    }
    bool other_header = written && size.QuadPart > 0 && !header.empty() &&
                        !begins_with(file, size.QuadPart, header);
    if (other_header) written = false;
    if (written && size.QuadPart == 0 && !header.empty())
        written = write_all(file, header.data(), header.size(), failure);
    if (written && !ends_with_line_end(file, size.QuadPart))
        written = write_all(file, "\r\n", 2, failure);
    for (size_t i = 0; written && i < records.size(); ++i)
        written = write_all(file, records[i].data(), records[i].size(), failure);
    lock = lock_position();
    UnlockFileEx(file, 0, 1, 0, &lock);
    CloseHandle(file);
    if (other_header) return platform_append_status::other_header;
    return written ? platform_append_status::written : platform_append_status::failed;
}

platform_write_status platform_write_file(const std::string& path,
                                          const std::vector<uint8_t>& bytes, std::string& failure) {
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = wide(path + ".part-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(temporary_count.fetch_add(1)));
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            failure = error_text(GetLastError());
            return platform_write_status::failed;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        failure = "no free temporary name";
        return platform_write_status::failed;
    }
    bool written =
        write_all(file, reinterpret_cast<const char*>(bytes.data()), bytes.size(), failure);
    if (written && !FlushFileBuffers(file)) {
        failure = error_text(GetLastError());
        written = false;
    }
    CloseHandle(file);
    platform_write_status status = platform_write_status::failed;
    if (written) {
        // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
        if (MoveFileExW(temporary.c_str(), wide(path).c_str(), MOVEFILE_WRITE_THROUGH))
            return platform_write_status::written;
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            status = platform_write_status::name_taken;
        else
            failure = error_text(error);
    }
    DeleteFileW(temporary.c_str());
    return status;
}
