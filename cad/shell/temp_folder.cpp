/*
 * Locates the user's scratch folder and deletes the regular files with known name prefixes that
 * can be opened exclusively.
 */
#include "cad/shell/temp_folder.h"

#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/file.h"
#include "platform/core/user_temp_folder.h"

std::string CadTempFolder() {
    return platform::UserTempFolder("torvelimax");
}

bool IsLeftOver(const std::string& path) {
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle probe = platform::OpenFile(path, platform::OpenMode::Read, true, error);
    // A file that is missing or held elsewhere fails to open, and so is not a leftover.
    if (probe == platform::kInvalidFile) return false;
    platform::CloseFile(probe);
    return true;
}

void RemoveLeftoverScratchFiles() {
    const std::string folder = CadTempFolder();
    if (folder.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with("~UC") && !name.starts_with("~CIF") && !name.starts_with("~LOG")) continue;
        const std::string path = folder + std::string(name);
        struct stat status {};
        // lstat looks at the entry itself, so a symbolic link is skipped rather than followed.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (IsLeftOver(path)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}
