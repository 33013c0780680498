/*
 * Builds packed bitmaps and finds where their pixel rows begin. Creation and lookup share one rule
 * for the implied colour table, and RowsOffset reads either kind of header for all three
 * DIBGetBits forms. The form with a block size checks the header before RowsOffset reads it and
 * the extents afterwards; the other two check nothing, so they need a non-null block with a
 * complete header.
 */
#include "cad/engine/raster/dib.h"

#include <cstring>

#include "platform/core/memory.h"

namespace {

// The bit counts a block can hold: the asked count rounded up.
uint16_t RoundedBitCount(uint16_t bits) {
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    if (bits <= 24) return 24;
    return 32;
}

// Colour table entries implied by a bit count (1, 4 and 8 bits have a table, the rest none).
int64_t TableEntries(int64_t bits) {
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Offset of the first pixel row; also reports the header's width, height and bit count.
int64_t RowsOffset(const ImmagineDIB* dib, int64_t& width, int64_t& height, int64_t& bits) {
    const uint32_t headerSize = dib->headerSize;
    if (headerSize == kDIBInfoHeaderSize) {
        width = dib->width;
        height = dib->height;
        bits = dib->bitCount;
        // The expression takes the 64-bit type of TableEntries, so 4 times even the largest
        // colorsUsed cannot overflow.
        const int64_t entries = dib->colorsUsed != 0 ? dib->colorsUsed : TableEntries(bits);
        return kDIBInfoHeaderSize + 4 * entries;
    }
    DIBCoreHeader core;
    // The core header has 16-bit sizes where ImmagineDIB has a 32-bit width, so the same bytes are
    // read again in the other layout.
    std::memcpy(&core, dib, sizeof core);
    width = core.width;
    height = core.height;
    bits = core.bitCount;
    return static_cast<int64_t>(headerSize) + 3 * TableEntries(bits);
}

} // namespace

int64_t DIBRowSize(int64_t width, int64_t bitsPerPixel) {
    if (width < 1 || bitsPerPixel < 1) return 0;
    // For 10 pixels of 24 bits, (240 + 31) >> 5 gives 8 words, so the row takes 32 bytes.
    return ((width * bitsPerPixel + 31) >> 5) * 4;
}

ImmagineDIB* DIBCreate(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    if (width < 1 || height < 1) return nullptr;
    const uint16_t bits = RoundedBitCount(bitsPerPixel);
    const int64_t rowSize = DIBRowSize(width, bits);
    // Dividing the limit keeps rowSize * height below from overflowing; the later test adds the
    // header and colour table.
    if (rowSize > kDIBMaxBlockSize / height) return nullptr;
    const int64_t size = kDIBInfoHeaderSize + 4 * TableEntries(bits) + rowSize * height;
    if (size > kDIBMaxBlockSize) return nullptr;
    int64_t realSize = 0;
    auto* dib = static_cast<ImmagineDIB*>(platform::AllocateZeroed(size, realSize));
    if (!dib) return nullptr;
    dib->headerSize = kDIBInfoHeaderSize;
    dib->width = width;
    dib->height = height;
    dib->planes = 1;
    dib->bitCount = bits;
    return dib;
}

uint8_t* DIBGetBits(ImmagineDIB* dib) {
    int64_t width = 0, height = 0, bits = 0;
    return reinterpret_cast<uint8_t*>(dib) + RowsOffset(dib, width, height, bits);
}

const uint8_t* DIBGetBits(const ImmagineDIB* dib) {
    int64_t width = 0, height = 0, bits = 0;
    return reinterpret_cast<const uint8_t*>(dib) + RowsOffset(dib, width, height, bits);
}

const uint8_t* DIBGetBits(const ImmagineDIB* dib, int64_t blockSize) {
    if (!dib || blockSize < static_cast<int64_t>(sizeof(DIBCoreHeader))) return nullptr;
    uint32_t headerSize = 0;
    std::memcpy(&headerSize, dib, sizeof headerSize);
    // Any header size other than 40 or 12 fails the comparison that follows.
    const uint32_t needed = headerSize == kDIBInfoHeaderSize ? kDIBInfoHeaderSize : sizeof(DIBCoreHeader);
    if (headerSize != needed || blockSize < needed) return nullptr;
    int64_t width = 0, height = 0, bits = 0;
    const int64_t offset = RowsOffset(dib, width, height, bits);
    // A negative height, which marks rows stored top first, is refused here, and the division
    // below never meets zero.
    if (width < 1 || height < 1 || bits < 1 || bits > 32) return nullptr;
    if (offset > blockSize || DIBRowSize(width, bits) > (blockSize - offset) / height) return nullptr;
    return reinterpret_cast<const uint8_t*>(dib) + offset;
}
