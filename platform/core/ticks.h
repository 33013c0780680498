// The millisecond tick count used for change stamps. It wraps like a 32-bit counter; callers
// store and compare it as a signed 32-bit value. Also the wall-clock stamps stored in files.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start (monotonic), truncated to 32 bits.
int32_t TickCount();

// The current time as a stored change stamp: 100-nanosecond intervals since 1601-01-01 UTC.
uint64_t FileTimeNow();
// Milliseconds since 1970-01-01 UTC of such a stamp (for showing it).
int64_t FileTimeToUnixMilliseconds(uint64_t stamp);

} // namespace platform
