#include "platform/core/memory.h"

#include <cstdlib>
#include <malloc.h>

namespace platform {

void* AllocateZeroed(int64_t size, int64_t& realSize) {
    realSize = 0;
    const int64_t wanted = size < kMinimumBlockSize ? kMinimumBlockSize : size;
    void* block = std::calloc(1, static_cast<size_t>(wanted));
    if (block) realSize = wanted;
    return block;
}

void ReleaseBlock(void* block) { std::free(block); }

} // namespace platform
