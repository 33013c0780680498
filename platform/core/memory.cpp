#include "platform/core/memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <malloc.h>

namespace platform {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// A large block asks for huge pages over the whole 2 MiB pages it spans: filling it then takes a
// page fault per 2 MiB instead of one per 4 KiB, and those faults are most of the cost of filling
// fresh memory (reading a large document). Only touched pages are backed, so memory use grows by
// at most one huge page at the block's filled end.
void AdviseHugePages(void* block, int64_t size) {
    if (size < static_cast<int64_t>(4 * kHugePage)) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + static_cast<uintptr_t>(size)) & ~(kHugePage - 1);
    // Only advice: where the system has no huge pages the block stays as it is.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

void* AllocateZeroed(int64_t size, int64_t& realSize) {
    realSize = 0;
    const int64_t wanted = size < kMinimumBlockSize ? kMinimumBlockSize : size;
    void* block = std::calloc(1, static_cast<size_t>(wanted));
    if (!block) return nullptr;
    realSize = wanted;
    AdviseHugePages(block, wanted);
    return block;
}

void ReleaseBlock(void* block) { std::free(block); }

} // namespace platform
