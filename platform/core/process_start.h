// Starting another program in a session of its own, not waited for (the program outlives the
// caller). Only the standard streams pass to the new program: every other descriptor of the
// calling process, whoever opened it, is closed in the program before it runs, so that files,
// locks and sockets the caller holds are never held by the program as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Starts program (a path, or a name looked up in PATH) with the arguments, in the caller's
// environment and current folder. True with the program's process id in pid once it runs; false
// with the system's error number in error when it could not be started.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments, int64_t& pid,
                          int& error);

} // namespace platform
