// Word access and growth of the byte blocks that undo records are built in; shared by the
// object and style appliers.
#pragma once

#include <cstdint>
#include <cstring>

namespace undo_bytes {

inline int32_t Word(const void* base, int64_t at) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + at, 4);
    return v;
}

inline void PutWord(void* base, int64_t at, int32_t v) {
    std::memcpy(static_cast<uint8_t*>(base) + at, &v, 4);
}

// Makes room for needed bytes in the block (doubling, contents kept). False when the block
// could not be grown (the allocator has already reported it).
bool Reserve(void*& block, int64_t needed);

// Appends n bytes at offset `at` of the block, growing it first; returns the new end offset, or
// -1 when the block could not be grown.
int64_t Append(void*& block, int64_t at, const void* bytes, int64_t n);

} // namespace undo_bytes
