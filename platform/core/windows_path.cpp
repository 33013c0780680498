/*
 * Copies the path and swaps its separators, leaving all other bytes alone.
 */
#include "platform/core/windows_path.h"

#include <algorithm>

namespace platform {

std::string FromWindowsPath(std::string_view path) {
    std::string mapped(path);
    std::replace(mapped.begin(), mapped.end(), '\\', '/');
    return mapped;
}

} // namespace platform
