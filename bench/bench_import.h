// What the import benchmarks share: message boxes answered at once, wall-clock seconds, and the
// peak resident size of the process between two points of a run.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/core/message_box.h"

namespace benchimport {

// Answers every box with OK, so that a warning of the import does not wait for a user.
inline int32_t Silent(const platform::MessageBoxRequest&) {
    return platform::kMessageOk;
}

inline double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The peak resident size of the process since the last reset, in bytes; the reset makes the
// peak the size now.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double PeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

} // namespace benchimport
