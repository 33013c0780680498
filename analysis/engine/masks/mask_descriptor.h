// The mask descriptor: the one record through which the engine describes an input table (a mask)
// or a printed table to the shell's dialogs and print writers. Engine and shell share it, clear it,
// copy it and compare two copies byte by byte, so its 708 bytes never change: 32-bit fields one
// after another, fixed arrays of 20 entries. The value buffer slot holds the 32-bit id of the
// buffer's address (platform pointer ids), so the record keeps its size on a 64-bit build.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kMaskSlots = 20;
inline constexpr int32_t kMaskButtonSlots = 6;

struct MaskDescriptor {
    int32_t maskId;                           // title text id; the key to the table's routines
    int32_t headerLines[kMaskSlots];          // text ids of the lines above the data
    int32_t labels[kMaskSlots];               // per column: label text id
    int32_t helpTexts[kMaskSlots];            // per column: help line text id
    int32_t headerLineCount;                  // entries of headerLines in use
    int32_t fixedPitch;                       // non-zero: a fixed-pitch font
    int32_t key;                              // the table's variant
    int32_t options;                          // MaskOption bits
    uint32_t valueBuffer;                     // pointer id of the values: rows records of rowSize bytes
    int32_t rows;                             // records in the buffer
    int32_t maxRows;                          // 0: no bound
    int32_t rowSize;                          // bytes per record
    int32_t columns;                          // columns in use (1-20)
    int32_t widths[kMaskSlots];               // per column: display width in characters
    int32_t dataTypes[kMaskSlots];            // per column: MaskDataType
    int32_t byteSizes[kMaskSlots];            // per column: bytes in a record
    int32_t unitCodes[kMaskSlots];            // per column: unit category, 0 none
    int32_t checkCodes[kMaskSlots];           // per column: MaskCheckCode (print alignment in print use)
    int32_t buttonCaptions[kMaskButtonSlots]; // OK, Annulla, Indietro, Avanti, Fine, Aggiorna; 0 keeps
    int32_t pressedButton;                    // MaskButton that closed the grid editor
};
static_assert(sizeof(MaskDescriptor) == 708);
static_assert(offsetof(MaskDescriptor, headerLineCount) == 244 && offsetof(MaskDescriptor, key) == 252 &&
              offsetof(MaskDescriptor, valueBuffer) == 260 && offsetof(MaskDescriptor, columns) == 276 &&
              offsetof(MaskDescriptor, widths) == 280 && offsetof(MaskDescriptor, checkCodes) == 600 &&
              offsetof(MaskDescriptor, buttonCaptions) == 680 &&
              offsetof(MaskDescriptor, pressedButton) == 704);

// MaskDataType.
inline constexpr int32_t kMaskInt8 = 11;
inline constexpr int32_t kMaskInt16 = 12;
inline constexpr int32_t kMaskInt32 = 13;
inline constexpr int32_t kMaskBool8 = 21;
inline constexpr int32_t kMaskBool16 = 22;
inline constexpr int32_t kMaskBool32 = 23;
inline constexpr int32_t kMaskFloat = 33;
inline constexpr int32_t kMaskDouble = 34;
inline constexpr int32_t kMaskAnsiText = 40;
inline constexpr int32_t kMaskUtf16Text = 50;

// MaskOption bits.
inline constexpr int32_t kMaskNumberedRows = 0x01;
inline constexpr int32_t kMaskFixedRows = 0x02;
inline constexpr int32_t kMaskEngineColours = 0x04;
inline constexpr int32_t kMaskSymmetry = 0x08;
inline constexpr int32_t kMaskBlankAfterHeadings = 0x10;
inline constexpr int32_t kMaskCopyCommands = 0x20;
inline constexpr int32_t kMaskInsertRows = 0x40;
inline constexpr int32_t kMaskDeleteRows = 0x80;

// MaskButton.
inline constexpr int32_t kMaskButtonOk = 1;
inline constexpr int32_t kMaskButtonCancel = 2;
inline constexpr int32_t kMaskButtonBack = 3;
inline constexpr int32_t kMaskButtonNext = 4;
inline constexpr int32_t kMaskButtonFinish = 5;
inline constexpr int32_t kMaskButtonUpdate = 6;
inline constexpr int32_t kMaskButtonFormUpdate = 7;

// The value buffer's address (nullptr when there is none).
uint8_t* MaskValues(const MaskDescriptor& descriptor);
// Puts block into the value buffer slot. The caller keeps owning the block.
void SetMaskValues(MaskDescriptor& descriptor, void* block);
// A new zero-filled value buffer of at least bytes (the engine's allocator, 64 bytes at least),
// put into the slot; the previous buffer is not released. nullptr when the memory is refused.
uint8_t* AllocateMaskValues(MaskDescriptor& descriptor, int32_t bytes);
// Releases the value buffer and empties the slot.
void FreeMaskValues(MaskDescriptor& descriptor);

// Byte offset of column (1-based) within a record: the byte sizes of the columns before it.
int32_t MaskColumnOffset(const MaskDescriptor& descriptor, int32_t column);
// Address of the value of row and column (both 1-based), or nullptr when the cell lies outside
// the descriptor's rows, columns or record.
uint8_t* MaskCellAddress(const MaskDescriptor& descriptor, int32_t row, int32_t column);
