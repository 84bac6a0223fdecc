// The documents folder of a desktop that follows the XDG user folders (the folder the file
// manager shows as Documents, Documenti on an Italian desktop), for the desktop backend;
// shared here so that the tests of every POSIX build reach it.
#pragma once

#include <string>

// The documents folder that the text of a user-dirs.dirs file names, with "$HOME" in it
// replaced by `home`; empty when the text names none (or names one that is not a full
// path).
std::string xdg_documents_from(const std::string& user_dirs, const std::string& home);

// The documents folder for the user whose home folder is `home` (empty: the system's
// record of the user), looked up in `config_home`/user-dirs.dirs, by default
// `home`/.config/user-dirs.dirs; the home folder itself when the file names none.
std::string xdg_documents_folder(const std::string& home, const std::string& config_home);

// $HOME, or the home folder the system records for the user; empty when neither is known.
std::string posix_home_folder();
