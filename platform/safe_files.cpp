/*
 * Carries out the append and new-file rules through calls the backend supplies, so the order of
 * the steps is kept here and the system's details there. append_records_safely leaves closing the
 * file, and so unlocking it, to its caller. write_new_file_safely closes its temporary itself and
 * removes it unless it was given the final name.
 */
#include "platform/safe_files.h"

#include <atomic>

namespace {

// Temporary names a new file tries before it gives up.
constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

} // namespace

platform_append_status append_records_safely(const append_file_calls& file,
                                             const std::string& header,
                                             const std::vector<std::string>& records,
                                             std::string& failure) {
    constexpr platform_append_status FAILED = platform_append_status::failed;
    uint64_t size = 0;
    // The size is read only under the lock; read earlier, it could miss another copy's header and
    // lead to a second one.
    if (!file.lock(failure) || !file.size(size, failure)) return FAILED;
    if (size > 0 && !header.empty() && !file.begins_with(size, header))
        return platform_append_status::other_header;
    if (size == 0 && !header.empty() && !file.write_all(header.data(), header.size(), failure))
        return FAILED;
    if (size > 0 && !file.ends_with_line_end(size) && !file.write_all("\r\n", 2, failure))
        return FAILED;
    // A failure here can leave earlier records in the file, so failed does not mean that nothing
    // was written.
    for (const std::string& record : records)
        if (!file.write_all(record.data(), record.size(), failure)) return FAILED;
    return platform_append_status::written;
}

platform_write_status write_new_file_safely(const new_file_calls& file, const std::string& path,
                                            const std::vector<uint8_t>& bytes,
                                            unsigned long process_id, std::string& failure) {
    // Shared by all threads and never reset, so calls for the same path in one process try
    // different names, such as x.part-42-0 and x.part-42-1.
    static std::atomic<unsigned> temporaries_made{0};
    std::string temporary;
    temporary_created made = temporary_created::name_taken;
    // Only a taken name is tried again; another failure ends the loop with the text that create
    // gave.
    for (int attempt = 0;
         attempt < TEMPORARY_NAME_ATTEMPTS && made == temporary_created::name_taken; ++attempt) {
        temporary = path + ".part-" + std::to_string(process_id) + "-" +
                    std::to_string(temporaries_made.fetch_add(1));
        made = file.create(temporary, failure);
    }
    if (made == temporary_created::name_taken) failure = "no free temporary name";
    if (made != temporary_created::created) return platform_write_status::failed;
    bool written =
        file.write_all(reinterpret_cast<const char*>(bytes.data()), bytes.size(), failure);
    std::string close_failure;
    // The close comes first in the condition so that it runs even after a failed write, whose own
    // failure text is then kept.
    if (!file.flush_and_close(close_failure) && written) {
        failure = close_failure;
        written = false;
    }
    const platform_write_status status =
        written ? file.give_name(temporary, path, failure) : platform_write_status::failed;
    if (status != platform_write_status::written) file.remove(temporary);
    return status;
}
