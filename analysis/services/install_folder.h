// The folder of the running executable, from which the engine builds its installation paths.
#pragma once

#include <string>

namespace pxr::shell {

// The executable's folder (UTF-8, no trailing "/"), read from /proc/self/exe unless a folder was
// set. Empty when it cannot be found.
std::string ExecutableFolder();

// Makes ExecutableFolder() answer folder (tests); an empty folder returns to /proc/self/exe.
void SetExecutableFolder(std::string folder);

} // namespace pxr::shell
