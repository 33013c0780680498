/*
 * Derives a per-installation folder from a hash of the base path and looks up names in a folder
 * regardless of letter case. The base is normalised before hashing, since different spellings
 * would otherwise lead to different folders.
 */
#include "platform/core/link_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/user_temp_folder.h"

namespace platform {

namespace {

// FNV-1a over the bytes: a short stable name for a base path.
uint64_t Fingerprint(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string RealBase(std::string_view base) {
    std::string path(base);
    // Stops at one character so that the root "/" survives.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // A path that cannot be resolved is hashed as spelled, without its trailing slashes.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return path;
}

} // namespace

std::string CadLinkFolder(std::string_view base, bool makeIt) {
    if (base.empty()) return {};
    char name[32];
    // Nine prefix characters, sixteen hex digits and the terminator take 26 of the 32 bytes.
    std::snprintf(name, sizeof name, "CadFiles-%016llx",
                  static_cast<unsigned long long>(Fingerprint(RealBase(base))));
    return UserTempFolder(name, makeIt);
}

std::string FindNameNoCase(const std::string& folder, std::string_view name) {
    const std::string exact = folder + std::string(name);
    struct stat st {};
    // An exact match wins over case variants; lstat also accepts a dangling symbolic link.
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return exact;
    std::string found = exact;
    const std::string wanted(name);
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) {
            found = folder + entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace platform
