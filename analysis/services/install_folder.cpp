/*
 * Answers from a folder set beforehand when there is one, and otherwise resolves the
 * /proc/self/exe link anew on each call.
 */
#include "analysis/services/install_folder.h"

#include <climits>
#include <unistd.h>
#include <utility>

namespace pxr::shell {
namespace {
std::string& OverrideSlot() {
    static std::string folder;
    return folder;
}
} // namespace

std::string ExecutableFolder() {
    if (!OverrideSlot().empty()) return OverrideSlot();
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // "/opt/x/pxr" gives "/opt/x", while "/pxr" gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SetExecutableFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    OverrideSlot() = std::move(folder);
}

} // namespace pxr::shell
