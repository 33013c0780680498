/*
 * Wraps the platform's memory and file calls for the engine and adds small swap, compare and
 * column helpers. Failures are not returned as a status but reported through CADFatalError, mostly
 * under the routine's own name. The growth routines allocate the new block before they copy and
 * release the old one, so a failed allocation leaves the caller's pointer and size unchanged. File
 * positions are 32-bit and count from 1; for reading, writing and truncating, 0 or less means the
 * current position.
 */
#include "cad/engine/database/engine_primitives.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "platform/core/memory.h"

// Returns the size actually obtained, which may exceed the request, or 0 when there is no block.
// The previous value of block is overwritten without being released.
int32_t Allocate(void*& block, int32_t size) {
    int64_t real = 0;
    block = platform::AllocateZeroed(size, real);
    if (!block) real = 0;
    if (real < size) CADFatalError("Allocate");
    return static_cast<int32_t>(real > INT32_MAX ? INT32_MAX : real);
}

// Releasing a null block is an error, so callers with an optional block test it first. Setting the
// pointer to null makes a second release through it show up as that error.
void Deallocate(void*& block) {
    if (!block) {
        CADFatalError("Deallocate1");
        return;
    }
    // Releasing a block the allocator handed out cannot fail here, so "Deallocate2" never arises.
    platform::ReleaseBlock(block);
    block = nullptr;
}

// The old contents are lost; use the Expand routines to keep them.
void Reallocate(void*& block, int32_t size) {
    Deallocate(block);
    Allocate(block, size);
}

// Doubles the need, not the current size: 100 bytes needed in a block of 80 gives 200. A need
// above 1073741823 bytes is fatal because its double no longer fits in 32 bits. A null block is
// accepted and simply allocated.
void ExpandMemoryDouble(void*& block, int32_t& size, int32_t needed) {
    if (needed <= size) return;
    const int64_t doubled = 2 * static_cast<int64_t>(needed);
    if (doubled > INT32_MAX) {
        CADFatalError("Allocate");
        return;
    }
    void* grown = nullptr;
    Allocate(grown, static_cast<int32_t>(doubled));
    if (!grown) return;
    if (block) {
        if (size > 0) std::memcpy(grown, block, static_cast<size_t>(size));
        Deallocate(block);
    }
    block = grown;
    size = static_cast<int32_t>(doubled);
}

// Unlike ExpandMemoryDouble, this grows to exactly the size needed and requires an existing block,
// even when no growth is due.
void ExpandMemoryEx(void*& block, int32_t& size, int32_t needed) {
    if (!block) {
        CADFatalError("ExpandMemoryEx");
        return;
    }
    if (needed <= size) return;
    void* grown = nullptr;
    Allocate(grown, needed);
    if (!grown) return;
    if (size > 0) std::memcpy(grown, block, static_cast<size_t>(size));
    Deallocate(block);
    block = grown;
    size = needed;
}

void GetFilePointer(platform::FileHandle handle, int32_t& pos) {
    int64_t offset = 0;
    // The largest offset is refused too, since adding 1 for the position would overflow.
    if (!platform::FileTell(handle, offset) || offset >= INT32_MAX) {
        pos = 0;
        CADFatalError("GetFilePointer");
        return;
    }
    pos = static_cast<int32_t>(offset + 1);
}

void SetFilePointer(platform::FileHandle handle, int32_t pos) {
    if (pos < 1 || !platform::FileSeek(handle, static_cast<int64_t>(pos) - 1))
        CADFatalError("SetFilePointer");
}

void MoveFilePointer(platform::FileHandle handle, int32_t delta) {
    if (!platform::FileSeekRelative(handle, delta)) CADFatalError("MoveFilePointer");
}

void ReadFile(platform::FileHandle handle, int32_t pos, void* buffer, int32_t n) {
    if (pos > 0 && !platform::FileSeek(handle, static_cast<int64_t>(pos) - 1)) {
        CADFatalError("ReadFile");
        return;
    }
    // A length of 0 succeeds without a buffer, but only after the seek, so the file pointer has
    // still moved.
    if (n == 0) return;
    int64_t got = 0;
    // A short read is fatal: the caller gets all n bytes or an error.
    if (n < 0 || !buffer || !platform::FileReadAll(handle, buffer, n, got) || got < n)
        CADFatalError("ReadFile");
}

void WriteFile(platform::FileHandle handle, int32_t pos, const void* buffer, int32_t n) {
    if (pos > 0 && !platform::FileSeek(handle, static_cast<int64_t>(pos) - 1)) {
        CADFatalError("WriteFile");
        return;
    }
    if (n == 0) return;
    if (n < 0 || !buffer || !platform::FileWriteAll(handle, buffer, n)) CADFatalError("WriteFile");
}

void GetFileSize(platform::FileHandle handle, int32_t& size) {
    int64_t length = 0;
    // The engine's files are addressed by 32-bit positions: a longer file is refused as well.
    if (!platform::FileLength(handle, length) || length > INT32_MAX) {
        size = -1;
        CADFatalError("GetFileSize");
        return;
    }
    size = static_cast<int32_t>(length);
}

// pos is the first byte cut off, so 101 keeps the first 100 bytes.
void TruncateFile(platform::FileHandle handle, int32_t pos) {
    if (pos > 0 && !platform::FileSeek(handle, static_cast<int64_t>(pos) - 1)) {
        CADFatalError("TruncateFile");
        return;
    }
    if (!platform::FileTruncateHere(handle)) CADFatalError("TruncateFile");
}

void SwapInt4(int32_t& a, int32_t& b) {
    const int32_t t = a;
    a = b;
    b = t;
}

void SwapReal8(double& a, double& b) {
    const double t = a;
    a = b;
    b = t;
}

void SwapBytes(void* a, void* b, int32_t n) {
    auto* x = static_cast<unsigned char*>(a);
    auto* y = static_cast<unsigned char*>(b);
    for (int32_t i = 0; i < n; ++i) {
        const unsigned char t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

// Gives 0 for equal blocks, -1 for different lengths and otherwise the position, from 1, of the
// first differing byte: "abcd" against "abXd" gives 3. The result says nothing about which block
// is greater.
int32_t CompareBytes(const void* const& a, const void* const& b, int32_t na, int32_t nb) {
    if (na != nb) return -1;
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (int32_t i = 0; i < na; ++i) {
        if (x[i] != y[i]) return i + 1;
    }
    return 0;
}

// values holds rows records of n numbers each, one record after another, and result gets one
// minimum per column.
void MinValArray(const double* values, double* result, int32_t rows, int32_t n) {
    // A column no record touches ends as the largest finite value, not as infinity.
    const double start = rows < 1 ? DBL_MAX : HUGE_VAL;
    for (int32_t j = 0; j < n; ++j)
        result[j] = start;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t j = 0; j < n; ++j) {
            // The index is computed in 64 bits because rows times n may exceed 32. A NaN compares
            // false and so is passed over.
            const double v = values[static_cast<int64_t>(r) * n + j];
            if (v < result[j]) result[j] = v;
        }
    }
}

void MaxValArray(const double* values, double* result, int32_t rows, int32_t n) {
    // Mirrors MinValArray: without records each column ends as the lowest finite value.
    const double start = rows < 1 ? -DBL_MAX : -HUGE_VAL;
    for (int32_t j = 0; j < n; ++j)
        result[j] = start;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t j = 0; j < n; ++j) {
            const double v = values[static_cast<int64_t>(r) * n + j];
            if (v > result[j]) result[j] = v;
        }
    }
}

double FloorReal8(double x) {
    return CADFloor(x);
}
