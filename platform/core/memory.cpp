#include "platform/core/memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace platform {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr int64_t kSmallBlock = 1024;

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

// Out of line: beside the malloc the compiler would turn the pair back into a calloc.
[[gnu::noinline]] void Clear(void* block, size_t size) {
    std::memset(block, 0, size);
}

} // namespace

void* AllocateZeroed(int64_t size, int64_t& realSize) {
    realSize = 0;
    const int64_t wanted = size < kMinimumBlockSize ? kMinimumBlockSize : size;
    // Small blocks come from malloc and are cleared here: calloc passes by the allocator's
    // per-thread cache, which serves the many small blocks of object records far faster. Large
    // blocks keep calloc, whose fresh pages need no clearing.
    void* block = nullptr;
    if (wanted <= kSmallBlock) {
        block = std::malloc(static_cast<size_t>(wanted));
        if (block) Clear(block, static_cast<size_t>(wanted));
    } else {
        block = std::calloc(1, static_cast<size_t>(wanted));
    }
    if (!block) return nullptr;
    realSize = wanted;
    AdviseHugePages(block, wanted);
    return block;
}

void ReleaseBlock(void* block) { std::free(block); }

} // namespace platform
