// The rules the data folder's files follow on every system, so that no record is lost or
// torn and no file is replaced; each backend gives only the system's calls.
//
// Appending records: the file is opened for appending (created when missing) and locked
// against every other copy of the program; a file that holds something not beginning with
// the header is one of other columns and gets nothing; a header goes only into an empty
// file; a last
// line left unfinished by a writer that was killed is closed with a line end first; then
// the records, each in one write, and the lock is let go.
//
// A new file: written whole under a temporary name of its own beside the target, flushed
// to the disk, then given its name by a call that fails rather than replace a file that
// exists.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An open file to append to, as the system's calls see it; every call that can fail says
// why in `failure`.
struct append_file_calls {
    std::function<bool(std::string& failure)> lock; // waits for the lock
    std::function<bool(uint64_t& size, std::string& failure)> size;
    std::function<bool(uint64_t size)> ends_with_line_end; // size > 0; true if unsure
    std::function<bool(uint64_t size, const std::string& header)> begins_with; // size > 0
    std::function<bool(const char* bytes, size_t count, std::string& failure)> write_all;
};

// The append rule above on `file`, which is open and not yet locked; the caller closes it
// (which lets go of the lock).
platform_append_status append_records_safely(const append_file_calls& file,
                                             const std::string& header,
                                             const std::vector<std::string>& records,
                                             std::string& failure);

// A new file's temporary, as the system's calls see it.
enum class temporary_created { created, name_taken, failed };
struct new_file_calls {
    std::function<temporary_created(const std::string& temporary, std::string& failure)> create;
    std::function<bool(const char* bytes, size_t count, std::string& failure)> write_all;
    // Flushes the open temporary to the disk and closes it (closed even when it fails).
    std::function<bool(std::string& failure)> flush_and_close;
    // Gives the closed temporary the name `path` unless a file has it already.
    std::function<platform_write_status(const std::string& temporary, const std::string& path,
                                        std::string& failure)>
        give_name;
    std::function<void(const std::string& temporary)> remove;
};

// The new-file rule above; `process_id` makes the temporary names this process's own.
platform_write_status write_new_file_safely(const new_file_calls& file, const std::string& path,
                                            const std::vector<uint8_t>& bytes,
                                            unsigned long process_id, std::string& failure);
