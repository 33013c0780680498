// The real size of a memory block obtained from AllocateZeroed, as the system's block-size query
// gives it: engine buffers that carry no size of their own (undo records) learn their room here.
#pragma once

#include <cstdint>

namespace platform {

// Usable bytes of the block (at least what was asked for); 0 for nullptr.
int64_t BlockSize(const void* block);

} // namespace platform
