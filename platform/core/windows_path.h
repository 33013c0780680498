// Paths written in the Windows form (backslashes, as in a program folder's "GifData" file or a
// stored setting) turned into the form of this system. Paths stay UTF-8 bytes throughout; no
// path ever passes through a shell.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path with every backslash turned into "/". Relative paths stay relative.
std::string FromWindowsPath(std::string_view path);

} // namespace platform
