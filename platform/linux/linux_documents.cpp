// The desktop's documents folder: the XDG user folder for documents, else the home folder.
#include "platform/platform.h"
#include "platform/posix/xdg_documents.h"

#include <cstdlib>

std::string platform_documents_folder() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    return xdg_documents_folder(posix_home_folder(), config_home != nullptr ? config_home : "");
}
