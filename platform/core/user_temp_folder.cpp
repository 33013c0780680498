/*
 * Builds the folder's path from the environment, makes it if asked, and returns it only after
 * checking what really stands there.
 */
#include "platform/core/user_temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string UserTempFolder(std::string_view name, bool makeIt) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* tmp = std::getenv("TMPDIR");
    std::string base = runtime && *runtime ? runtime : (tmp && *tmp ? tmp : "/tmp");
    // Stops at one character so that "/" itself survives.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const uid_t uid = ::getuid();
    const std::string folder = base + "/" + std::string(name) + "-" + std::to_string(uid);
    if (makeIt && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // lstat does not follow a link, so a link fails the directory test even when its target would
    // pass.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
        (st.st_mode & 077) != 0)
        return {};
    return folder + "/";
}

} // namespace platform
