// The millisecond tick count used for change stamps. It wraps like a 32-bit counter; callers
// store and compare it as a signed 32-bit value.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start (monotonic), truncated to 32 bits.
int32_t TickCount();

} // namespace platform
