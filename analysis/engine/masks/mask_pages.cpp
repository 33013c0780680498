/*
 * Prepares a descriptor's columns and value buffer and picks the dialog that shows it. The row
 * size summed from the columns is what the allocation multiplies by the row count, so columns and
 * rows must be set first. The caller fills the buffer before showing the mask and frees it
 * afterwards.
 */
#include "analysis/engine/masks/mask_pages.h"

#include <algorithm>
#include <cstring>

#include "analysis/services/engine_callbacks.h"

void SetMaskColumns(MaskDescriptor& descriptor, std::span<const MaskColumn> columns) {
    // Columns past the twentieth are dropped and do not count in the row size.
    const size_t count = std::min(columns.size(), static_cast<size_t>(kMaskSlots));
    int32_t rowSize = 0;
    for (size_t i = 0; i < count; ++i) {
        const MaskColumn& c = columns[i];
        descriptor.labels[i] = c.label;
        descriptor.helpTexts[i] = c.help;
        descriptor.widths[i] = c.width;
        descriptor.dataTypes[i] = c.type;
        descriptor.byteSizes[i] = c.bytes;
        descriptor.unitCodes[i] = c.unit;
        descriptor.checkCodes[i] = c.check;
        rowSize += c.bytes;
    }
    descriptor.columns = static_cast<int32_t>(count);
    descriptor.rowSize = rowSize;
}

void AllocateMaskRows(MaskDescriptor& descriptor) {
    AllocateMaskValues(descriptor, std::max(0, descriptor.rows) * std::max(0, descriptor.rowSize));
}

int32_t ShowMaskDialog(MaskDescriptor& descriptor, int32_t flags) {
    int32_t button = 0;
    // The engine colours option alone decides between the two dialogs.
    if ((descriptor.options & kMaskEngineColours) != 0)
        DOCMaskInput(descriptor, flags, button);
    else
        DOCDlgInput(descriptor, flags, button);
    return button;
}

void MaskFatal(const char* routine) {
    DOCFatalError(routine, static_cast<int32_t>(std::strlen(routine)));
}
