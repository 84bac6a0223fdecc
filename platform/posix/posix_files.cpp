// Files on a POSIX system, by the rules of platform/safe_files.h. Appends hold an
// exclusive flock on the file (advisory: every copy of the program takes it) and write on a
// descriptor opened for appending, which the kernel places at the end as a whole. A new
// file is given its name with link(), which fails rather than replace a file that exists.
#include "platform/platform.h"
#include "platform/safe_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string error_text(int number) {
    return std::strerror(number);
}

// Writes everything, going on after a signal or a short write.
bool write_all(int descriptor, const char* bytes, size_t count, std::string& failure) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            failure = error_text(errno);
            return false;
        }
        bytes += written;
        count -= size_t(written);
    }
    return true;
}

bool lock_exclusively(int descriptor, std::string& failure) {
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks (some network shares): appends still go to the end.
        if (errno == ENOLCK || errno == EOPNOTSUPP) return true;
        failure = error_text(errno);
        return false;
    }
    return true;
}

bool file_size(int descriptor, uint64_t& size, std::string& failure) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        failure = error_text(errno);
        return false;
    }
    size = uint64_t(status.st_size);
    return true;
}

// Whether the file's first bytes are `header`.
bool begins_with(int descriptor, off_t size, const std::string& header) {
    if (size < off_t(header.size())) return false;
    std::string first(header.size(), '\0');
    size_t got = 0;
    while (got < first.size()) {
        const ssize_t n = ::pread(descriptor, first.data() + got, first.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return first == header;
}

// True when the file is empty or ends with a line end.
bool ends_with_line_end(int descriptor, off_t size) {
    if (size == 0) return true;
    char last = 0;
    ssize_t got = 0;
    do {
        got = ::pread(descriptor, &last, 1, size - 1);
    } while (got < 0 && errno == EINTR);
    return got != 1 || last == '\n';
}

// The temporary's name becomes `path` by a link, which fails when the name is taken; a
// file system without hard links gets a look, then a rename (a small window remains in
// which another program could take the name first).
platform_write_status give_name(const std::string& temporary, const std::string& path,
                                std::string& failure) {
    if (::link(temporary.c_str(), path.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return platform_write_status::written;
    }
    if (errno == EEXIST) return platform_write_status::name_taken;
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
        struct stat existing {};
        if (::lstat(path.c_str(), &existing) == 0) return platform_write_status::name_taken;
        if (::rename(temporary.c_str(), path.c_str()) == 0) return platform_write_status::written;
    }
    failure = error_text(errno);
    return platform_write_status::failed;
}

} // namespace

bool platform_make_folder(const std::string& path, std::string& failure) {
    std::error_code failed;
    std::filesystem::create_directories(path, failed);
    if (failed) failure = failed.message();
    return !failed;
}

platform_append_status platform_append_to_file(const std::string& path, const std::string& header,
                                               const std::vector<std::string>& records,
                                               std::string& failure) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        failure = error_text(errno);
        return platform_append_status::failed;
    }
    const append_file_calls file{
        .lock = [&](std::string& why) { return lock_exclusively(descriptor, why); },
        .size = [&](uint64_t& size, std::string& why) { return file_size(descriptor, size, why); },
        .ends_with_line_end =
            [&](uint64_t size) { return ends_with_line_end(descriptor, off_t(size)); },
        .begins_with =
            [&](uint64_t size, const std::string& text) {
                return begins_with(descriptor, off_t(size), text);
            },
        .write_all = [&](const char* bytes, size_t count,
                         std::string& why) { return write_all(descriptor, bytes, count, why); },
    };
    const platform_append_status status = append_records_safely(file, header, records, failure);
    ::close(descriptor); // also lets go of the lock
    return status;
}

platform_write_status platform_write_file(const std::string& path,
                                          const std::vector<uint8_t>& bytes, std::string& failure) {
    int descriptor = -1;
    const new_file_calls file{
        .create =
            [&](const std::string& temporary, std::string& why) {
                descriptor =
                    ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (descriptor >= 0) return temporary_created::created;
                if (errno == EEXIST) return temporary_created::name_taken;
                why = error_text(errno);
                return temporary_created::failed;
            },
        .write_all = [&](const char* bytes, size_t count,
                         std::string& why) { return write_all(descriptor, bytes, count, why); },
        .flush_and_close =
            [&](std::string& why) {
                bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
                if (!flushed) why = error_text(errno);
                if (::close(descriptor) != 0 && flushed) {
                    why = error_text(errno);
                    flushed = false;
                }
                return flushed;
            },
        .give_name = give_name,
        .remove = [](const std::string& temporary) { ::unlink(temporary.c_str()); },
    };
    return write_new_file_safely(file, path, bytes, (unsigned long)::getpid(), failure);
}
