// Packed device-independent bitmaps: one zero-filled memory block holding a bitmap information
// header, a colour table and the pixel rows, bottom row first, each row padded to 4 bytes.
// Blocks come from platform::AllocateZeroed; whoever holds one frees it with platform::ReleaseBlock.
#pragma once

#include <cstddef>
#include <cstdint>

// The 40-byte information header at the start of every block DIBCreate makes (little-endian).
#pragma pack(push, 1)
struct ImmagineDIB {
    uint32_t headerSize;    // 40
    int32_t width;          // pixels
    int32_t height;         // pixels; positive: rows stored bottom row first
    uint16_t planes;        // 1
    uint16_t bitCount;      // 1, 4, 8, 24 or 32
    uint32_t compression;   // 0: uncompressed
    uint32_t imageSize;     // 0
    int32_t xPelsPerMeter;  // horizontal resolution
    int32_t yPelsPerMeter;  // vertical resolution
    uint32_t colorsUsed;    // colour table entries; 0: as many as the bit count gives
    uint32_t colorsImportant;
};

// The 12-byte core header of older blocks; their colour entries are 3 bytes (blue, green, red).
struct DIBCoreHeader {
    uint32_t headerSize;    // 12
    uint16_t width;
    uint16_t height;
    uint16_t planes;
    uint16_t bitCount;
};
#pragma pack(pop)

static_assert(sizeof(ImmagineDIB) == 40);
static_assert(offsetof(ImmagineDIB, width) == 4 && offsetof(ImmagineDIB, height) == 8);
static_assert(offsetof(ImmagineDIB, bitCount) == 14 && offsetof(ImmagineDIB, xPelsPerMeter) == 24);
static_assert(offsetof(ImmagineDIB, colorsUsed) == 32);
static_assert(sizeof(DIBCoreHeader) == 12 && offsetof(DIBCoreHeader, bitCount) == 10);

inline constexpr uint32_t kDIBInfoHeaderSize = 40;
// The largest block DIBCreate makes: sizes and offsets into a block stay within 32 bits.
inline constexpr int64_t kDIBMaxBlockSize = 0x7FFFFFFF;

// Bytes in one pixel row: width × bits per pixel rounded up to a multiple of 32 bits.
// 0 for a width or bit count below 1.
int64_t DIBRowSize(int64_t width, int64_t bitsPerPixel);

// Makes a zeroed block for a width × height picture with bitsPerPixel rounded up to 1, 4, 8, 24
// or 32, its header filled in and its colour table (2, 16 or 256 entries for 1, 4 or 8 bits)
// zeroed. Null for a width or height below 1, a block larger than kDIBMaxBlockSize, or when the
// memory cannot be had.
ImmagineDIB* DIBCreate(int32_t width, int32_t height, uint16_t bitsPerPixel);

// The first (bottom) pixel row of a block: after a 40-byte header and colorsUsed entries of 4
// bytes (or 2, 16, 256 for 1, 4, 8 bits when colorsUsed is 0); after any other header size and
// 2, 16 or 256 entries of 3 bytes as a core header.
uint8_t* DIBGetBits(ImmagineDIB* dib);
const uint8_t* DIBGetBits(const ImmagineDIB* dib);

// The same for a block of blockSize bytes from outside (a stored picture): null when the header,
// the colour table or the pixel rows it describes do not fit in the block, or the header is not
// one of the two kinds above with a width and height of at least 1.
const uint8_t* DIBGetBits(const ImmagineDIB* dib, int64_t blockSize);
