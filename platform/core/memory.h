// Zero-filled memory blocks of at least 64 bytes: the only way the engines obtain memory.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int64_t kMinimumBlockSize = 64;

// Obtains a zero-filled block of max(size, 64) bytes. Returns nullptr when the system refuses;
// otherwise stores the block's real size in realSize.
void* AllocateZeroed(int64_t size, int64_t& realSize);

// Releases a block obtained from AllocateZeroed; nullptr is ignored.
void ReleaseBlock(void* block);

} // namespace platform
