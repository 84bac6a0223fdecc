/*
 * Finds the user's documents folder through the text of a user-dirs.dirs file.
 * xdg_documents_folder settles the home and configuration folders, reads the file whole and hands
 * its text to xdg_documents_from, which parses it line by line with quoted_value and opens no file
 * itself. A file that is missing or names no usable folder leads back to the home folder, which
 * can itself be empty.
 */
#include "platform/posix/xdg_documents.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// The value between the double quotes that follow `at`, shell escapes undone; false when
// the line has no quoted value.
bool quoted_value(const std::string& line, size_t at, std::string& value) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at >= line.size() || line[at] != '"') return false;
    value.clear();
    for (++at; at < line.size(); ++at) {
        if (line[at] == '"') return true;
        // An escaped quote does not end the value, because the character after a backslash is
        // taken as it is.
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        value += line[at];
    }
    return false;
}

} // namespace

std::string xdg_documents_from(const std::string& user_dirs, const std::string& home) {
    static const std::string key = "XDG_DOCUMENTS_DIR";
    std::istringstream lines(user_dirs);
    std::string line, found;
    while (std::getline(lines, line)) {
        size_t at = line.find_first_not_of(" \t");
        // The key must come first on its line, so a line commented out with # is passed over.
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        at = line.find_first_not_of(" \t", at + key.size());
        if (at == std::string::npos || line[at] != '=') continue;
        std::string value;
        if (!quoted_value(line, at + 1, value)) continue;
        // $HOME counts only as a whole path component: with home /home/u, $HOME/Docs becomes
        // /home/u/Docs, while $HOMEWORK/x is skipped below for not starting with a slash.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue; // the format allows only these two forms
        }
        // The length check keeps a lone / from being emptied, which would read as no folder named.
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        found = value; // the last line that names it wins, as in a shell
    }
    return found;
}

std::string xdg_documents_folder(const std::string& home, const std::string& config_home) {
    const std::string user_home = home.empty() ? posix_home_folder() : home;
    // A relative config_home is ignored, as if it were empty.
    const std::string config = !config_home.empty() && config_home[0] == '/'
                                   ? config_home
                                   : (user_home.empty() ? std::string() : user_home + "/.config");
    if (!config.empty()) {
        std::ifstream file(config + "/user-dirs.dirs");
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        const std::string named = xdg_documents_from(text, user_home);
        if (!named.empty()) return named;
    }
    return user_home;
}

std::string posix_home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without a record gives 0 with found left null, so both are checked. pw_dir points
    // into buffer and is copied into the returned string before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return std::string();
}
