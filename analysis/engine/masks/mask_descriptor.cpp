// The value buffer of a mask descriptor and the address of its cells.
#include "analysis/engine/masks/mask_descriptor.h"

#include "analysis/engine/store/file_primitives.h"
#include "platform/core/pointer_ids.h"

// The slot holds a pointer id rather than an address, so the buffer is reached through this
// lookup.
uint8_t* MaskValues(const MaskDescriptor& descriptor) {
    return static_cast<uint8_t*>(platform::PointerFromId(descriptor.valueBuffer));
}

void SetMaskValues(MaskDescriptor& descriptor, void* block) {
    descriptor.valueBuffer = platform::PointerId(block);
}

uint8_t* AllocateMaskValues(MaskDescriptor& descriptor, int32_t bytes) {
    void* block = nullptr;
    Allocate(block, bytes);
    SetMaskValues(descriptor, block);
    return static_cast<uint8_t*>(block);
}

void FreeMaskValues(MaskDescriptor& descriptor) {
    void* block = MaskValues(descriptor);
    if (block) {
        // The id is released while the block still exists; emptying the slot afterwards makes a
        // second call do nothing.
        platform::ReleasePointerId(descriptor.valueBuffer);
        Deallocate(block);
    }
    descriptor.valueBuffer = 0;
}

// With byte sizes 4, 8 and 2, column 1 starts at 0 and column 3 at 4 + 8 = 12.
int32_t MaskColumnOffset(const MaskDescriptor& descriptor, int32_t column) {
    int64_t offset = 0;
    for (int32_t c = 1; c < column && c <= kMaskSlots; ++c)
        offset += descriptor.byteSizes[c - 1];
    return static_cast<int32_t>(offset);
}

uint8_t* MaskCellAddress(const MaskDescriptor& descriptor, int32_t row, int32_t column) {
    uint8_t* values = MaskValues(descriptor);
    if (!values || row < 1 || row > descriptor.rows || column < 1 || column > descriptor.columns ||
        column > kMaskSlots || descriptor.rowSize <= 0)
        return nullptr;
    const int64_t offset = MaskColumnOffset(descriptor, column);
    const int64_t size = descriptor.byteSizes[column - 1];
    // The whole value must fit in its record: with a row size of 12, an 8-byte column at offset 4
    // ends at 12 and passes, while at offset 8 it would end at 16 and give nullptr.
    if (offset < 0 || size < 0 || offset + size > descriptor.rowSize) return nullptr;
    return values + int64_t{row - 1} * descriptor.rowSize + offset;
}
