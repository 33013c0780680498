/*
 * Asks the C allocator, so the block must come from the malloc family.
 */
#include "platform/core/block_size.h"

#include <malloc.h>

namespace platform {

int64_t BlockSize(const void* block) {
    if (!block) return 0;
    return static_cast<int64_t>(malloc_usable_size(const_cast<void*>(block)));
}

} // namespace platform
