// The lowest level of the drawing engine: zero-filled memory blocks, 1-based file access, value
// swaps, byte-string comparison, column minimum/maximum of real arrays and the floor routine.
// Every failure goes to the fatal-error path (CADFatalError) with the routine's own name; the
// routine then returns without completing its work.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/core/file.h"

// Memory. A "block" is the cell that holds a block address (null when no block is held).
int32_t Allocate(void*& block, int32_t size);
void Deallocate(void*& block);
void Reallocate(void*& block, int32_t size);
void ExpandMemoryDouble(void*& block, int32_t& size, int32_t needed);
void ExpandMemoryEx(void*& block, int32_t& size, int32_t needed);

// Typed cells go through the same routines.
template <class T>
requires(!std::is_same_v<T, void>) int32_t Allocate(T*& block, int32_t size) {
    void* cell = block;
    const int32_t real = Allocate(cell, size);
    block = static_cast<T*>(cell);
    return real;
}
template <class T>
requires(!std::is_same_v<T, void>) void Deallocate(T*& block) {
    void* cell = block;
    Deallocate(cell);
    block = static_cast<T*>(cell);
}
template <class T>
requires(!std::is_same_v<T, void>) void Reallocate(T*& block, int32_t size) {
    void* cell = block;
    Reallocate(cell, size);
    block = static_cast<T*>(cell);
}

// Files. Positions are 1-based; in ReadFile, WriteFile and TruncateFile a position of 0 or less
// means the current position.
void GetFilePointer(platform::FileHandle handle, int32_t& pos);
void SetFilePointer(platform::FileHandle handle, int32_t pos);
void MoveFilePointer(platform::FileHandle handle, int32_t delta);
void ReadFile(platform::FileHandle handle, int32_t pos, void* buffer, int32_t n);
void WriteFile(platform::FileHandle handle, int32_t pos, const void* buffer, int32_t n);
void GetFileSize(platform::FileHandle handle, int32_t& size);
void TruncateFile(platform::FileHandle handle, int32_t pos);

// Values and bytes.
void SwapInt4(int32_t& a, int32_t& b);
void SwapReal8(double& a, double& b);
void SwapBytes(void* a, void* b, int32_t n);
// -1 when na != nb, else the 1-based position of the first differing byte, 0 when equal.
int32_t CompareBytes(const void* const& a, const void* const& b, int32_t na, int32_t nb);
// values holds rows records of n reals; result[j] = least (greatest) value of column j.
void MinValArray(const double* values, double* result, int32_t rows, int32_t n);
void MaxValArray(const double* values, double* result, int32_t rows, int32_t n);
double FloorReal8(double x);
