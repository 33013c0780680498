/*
 * Reads the monotonic clock for tick counts and the real-time clock for file stamps, and converts
 * stamps back to Unix time.
 */
#include "platform/core/ticks.h"

#include <ctime>

namespace platform {

int32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 3 s and 250000000 ns give 3250; the casts below keep the low 32 bits, so large counts turn
    // negative.
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 11644473600;

uint64_t FileTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec + kEpochDifference) * 10000000u +
           static_cast<uint64_t>(now.tv_nsec) / 100u;
}

int64_t FileTimeToUnixMilliseconds(uint64_t stamp) {
    return static_cast<int64_t>(stamp / 10000u) - kEpochDifference * 1000;
}

} // namespace platform
