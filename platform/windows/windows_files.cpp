// Files on Windows, by the rules of platform/safe_files.h. Paths arrive as UTF-8 and go to
// the wide (UTF-16) calls, so that a Documents folder under an accented user name works.
// Appends take an exclusive lock on a byte far past any real end of the file, which every
// copy of the program takes before it writes, so readers (a spreadsheet opening the file)
// are never refused; the handle has append access only, so each write lands at the end
// whole. A new file is moved to its name without replacing a file that exists.
#include "platform/platform.h"
#include "platform/safe_files.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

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

bool file_size(HANDLE file, uint64_t& size, std::string& failure) {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length)) {
        failure = error_text(GetLastError());
        return false;
    }
    size = uint64_t(length.QuadPart);
    return true;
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
    // The lock is one byte far past the end, taken and let go by hand.
    bool locked = false;
    append_file_calls calls;
    calls.write_all = [&](const char* bytes, size_t count, std::string& why) {
        return write_all(file, bytes, count, why);
    };
    calls.ends_with_line_end = [&](uint64_t size) {
        return ends_with_line_end(file, LONGLONG(size));
    };
    calls.size = [&](uint64_t& size, std::string& why) { return file_size(file, size, why); };
    calls.begins_with = [&](uint64_t size, const std::string& text) {
        return begins_with(file, LONGLONG(size), text);
    };
    calls.lock = [&](std::string& why) {
        OVERLAPPED at = lock_position();
        locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
        if (!locked) why = error_text(GetLastError());
        return locked;
    };
    const platform_append_status status = append_records_safely(calls, header, records, failure);
    if (locked) {
        OVERLAPPED at = lock_position();
        UnlockFileEx(file, 0, 1, 0, &at);
    }
    CloseHandle(file);
    return status;
}

platform_write_status platform_write_file(const std::string& path,
                                          const std::vector<uint8_t>& bytes, std::string& failure) {
    HANDLE file = INVALID_HANDLE_VALUE;
    const new_file_calls calls{
        .create =
            [&](const std::string& temporary, std::string& why) {
                file = CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file != INVALID_HANDLE_VALUE) return temporary_created::created;
                if (GetLastError() == ERROR_FILE_EXISTS) return temporary_created::name_taken;
                why = error_text(GetLastError());
                return temporary_created::failed;
            },
        .write_all = [&](const char* bytes, size_t count,
                         std::string& why) { return write_all(file, bytes, count, why); },
        .flush_and_close =
            [&](std::string& why) {
                const bool flushed = FlushFileBuffers(file) != 0;
                if (!flushed) why = error_text(GetLastError());
                CloseHandle(file);
                return flushed;
            },
        .give_name =
            [](const std::string& temporary, const std::string& target, std::string& why) {
                // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
                if (MoveFileExW(wide(temporary).c_str(), wide(target).c_str(),
                                MOVEFILE_WRITE_THROUGH))
                    return platform_write_status::written;
                const DWORD error = GetLastError();
                if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
                    return platform_write_status::name_taken;
                why = error_text(error);
                return platform_write_status::failed;
            },
        .remove = [](const std::string& temporary) { DeleteFileW(wide(temporary).c_str()); },
    };
    return write_new_file_safely(calls, path, bytes, GetCurrentProcessId(), failure);
}
