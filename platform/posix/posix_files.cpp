// Files on a POSIX system. Appends hold an exclusive flock on the file (advisory: every
// copy of the program takes it) and write each record with one write on a descriptor
// opened for appending, which the kernel places at the end as a whole. New files are
// written under a name of their own beside the target, flushed to the disk, then linked
// to their name, which fails rather than replace a file that exists.
#include "platform/platform.h"

#include <atomic>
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

std::atomic<unsigned> temporary_count{0};

// A fresh file beside `path`, opened for writing; its name in `temporary`.
int make_temporary(const std::string& path, std::string& temporary, std::string& failure) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".part-" + std::to_string(::getpid()) + "-" +
                    std::to_string(temporary_count.fetch_add(1));
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) return descriptor;
        if (errno != EEXIST) {
            failure = error_text(errno);
            return -1;
        }
    }
    failure = "no free temporary name";
    return -1;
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
    bool written = lock_exclusively(descriptor, failure);
    struct stat status {};
    if (written && ::fstat(descriptor, &status) != 0) {
        failure = error_text(errno);
        written = false;
    }
    if (written && status.st_size > 0 && !header.empty() &&
        !begins_with(descriptor, status.st_size, header)) {
        ::close(descriptor);
        return platform_append_status::other_header;
    }
    if (written && status.st_size == 0 && !header.empty())
        written = write_all(descriptor, header.data(), header.size(), failure);
    if (written && !ends_with_line_end(descriptor, status.st_size))
        written = write_all(descriptor, "\r\n", 2, failure);
    for (size_t i = 0; written && i < records.size(); ++i)
        written = write_all(descriptor, records[i].data(), records[i].size(), failure);
    ::close(descriptor); // also lets go of the lock
    return written ? platform_append_status::written : platform_append_status::failed;
}

platform_write_status platform_write_file(const std::string& path,
                                          const std::vector<uint8_t>& bytes, std::string& failure) {
    std::string temporary;
    const int descriptor = make_temporary(path, temporary, failure);
    if (descriptor < 0) return platform_write_status::failed;
    bool written =
        write_all(descriptor, reinterpret_cast<const char*>(bytes.data()), bytes.size(), failure);
    if (written && ::fsync(descriptor) != 0 && errno != EINVAL) {
        failure = error_text(errno);
        written = false;
    }
    if (::close(descriptor) != 0 && written) {
        failure = error_text(errno);
        written = false;
    }
    platform_write_status status = platform_write_status::failed;
    if (written) {
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            status = platform_write_status::written;
        } else if (errno == EEXIST) {
            status = platform_write_status::name_taken;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            // A file system without hard links: look, then rename (a small window remains in
            // which another program could take the name first).
            struct stat existing {};
            if (::lstat(path.c_str(), &existing) == 0) {
                status = platform_write_status::name_taken;
            } else if (::rename(temporary.c_str(), path.c_str()) == 0) {
                return platform_write_status::written;
            } else {
                failure = error_text(errno);
            }
        } else {
            failure = error_text(errno);
        }
    }
    ::unlink(temporary.c_str());
    return status;
}
