// Files in the browser: the page has no documents folder of the user's, so the runtime
// keeps nothing there and says so once on the console; the page's own "Pagine stampate"
// list holds the printed pages of the session.
#include "platform/web/web_backend.h"

namespace {

constexpr const char* NO_FILES = "a web page keeps no files";

} // namespace

std::string platform_documents_folder() {
    return std::string();
}

bool platform_make_folder(const std::string&, std::string& failure) {
    failure = NO_FILES;
    return false;
}

bool platform_append_to_file(const std::string&, const std::string&,
                             const std::vector<std::string>&, std::string& failure) {
    failure = NO_FILES;
    return false;
}

platform_write_status platform_write_file(const std::string&, const std::vector<uint8_t>&,
                                          std::string& failure) {
    failure = NO_FILES;
    return platform_write_status::failed;
}
