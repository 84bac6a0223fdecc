// Files in the browser: the site's own storage, which the page keeps in its IndexedDB
// (web/js/stored-files.js) and offers back to the teacher (the results file to download,
// the kept pages in its list of printed pages, also after a reload). The documents folder
// is the storage's root; the storage has no folders, a file is named by its whole path.
// Each call hands its data to the page on the browser's main thread and waits only for
// the page to copy it (the page stores it afterwards): a failure to store is told on the
// browser's console, not here.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>

namespace {

// The storage's root, as the page knows it (DATA_FOLDER in stored-files.js is
// this plus "/Micrometro").
constexpr const char* STORAGE_ROOT = "/documenti";
constexpr const char* NO_STORAGE = "the page keeps no files";

} // namespace

std::string platform_documents_folder() {
    return STORAGE_ROOT;
}

// The storage names a file by its whole path: a folder needs no making.
bool platform_make_folder(const std::string&, std::string&) {
    return true;
}

// The page's storage keeps the rows apart from the header, so a header with columns added
// at the end takes the old one's place and the older rows are given the empty new fields
// when the file is downloaded (web/js/stored-files.js): it never answers other_header.
platform_append_status platform_append_to_file(const std::string& path, const std::string& header,
                                               const std::vector<std::string>& records,
                                               std::string& failure) {
    std::string text;
    for (const std::string& record : records)
        text += record;
    // The texts are read with their byte-order marks kept (the results file's header
    // begins with one), which UTF8ToString would drop.
    const int taken = MAIN_THREAD_EM_ASM_INT(
        {
            const bridge = Module.bridge;
            if (!bridge || !bridge.appendRecords) return 0;
            const decoder = new TextDecoder('utf-8', {ignoreBOM : true});
            function text(at, size) {
                return decoder.decode(HEAPU8.slice(at, at + size));
            }
            return bridge.appendRecords(text($0, $1), text($2, $3), text($4, $5)) ? 1 : 0;
        },
        path.data(), path.size(), header.data(), header.size(), text.data(), text.size());
    if (taken == 0) failure = NO_STORAGE;
    return taken != 0 ? platform_append_status::written : platform_append_status::failed;
}

platform_write_status platform_write_file(const std::string& path,
                                          const std::vector<uint8_t>& bytes, std::string& failure) {
    // 0 stored, 1 the name is taken, anything else no storage.
    const int answer = MAIN_THREAD_EM_ASM_INT(
        {
            const bridge = Module.bridge;
            if (!bridge || !bridge.writeFile) return 2;
            const name = new TextDecoder().decode(HEAPU8.slice($0, $0 + $1));
            return bridge.writeFile(name, HEAPU8.slice($2, $2 + $3));
        },
        path.data(), path.size(), bytes.data(), bytes.size());
    if (answer == 0) return platform_write_status::written;
    if (answer == 1) return platform_write_status::name_taken;
    failure = NO_STORAGE;
    return platform_write_status::failed;
}
