// Helpers of the option mask drivers.
#include "analysis/engine/masks/mask_forms.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/engine/store/texts.h"

// Column must be 1 to 20, as the index is used unchecked. The descriptor's column count and row
// size are left for the caller to set.
void SetMaskColumn(MaskDescriptor& d, int32_t column, const MaskColumn& c) {
    const int32_t i = column - 1;
    d.labels[i] = c.label;
    d.helpTexts[i] = c.help;
    d.widths[i] = c.width;
    d.dataTypes[i] = c.type;
    d.byteSizes[i] = c.bytes;
    d.unitCodes[i] = c.unit;
    d.checkCodes[i] = c.check;
}

bool FillMaskValues(MaskDescriptor& descriptor, MaskExchangeRoutine exchange) {
    // A negative row count is taken as 0; a buffer is still allocated then and the exchange still
    // runs.
    const int32_t rows = descriptor.rows > 0 ? descriptor.rows : 0;
    if (!AllocateMaskValues(descriptor, rows * descriptor.rowSize)) return false;
    exchange(descriptor, 1);
    return true;
}

int32_t ShowMaskChecked(MaskDescriptor& descriptor, int32_t flags, const char* routine, int32_t allowedLast) {
    const int32_t result = ShowMaskDialog(descriptor, flags);
    if (result < kMaskButtonOk || result > allowedLast) {
        MaskFatal(routine);
        return 0;
    }
    return result;
}

// Both descriptors start uninitialised, so build must set every field, including an empty value
// slot.
int32_t RunMaskWithBackup(void (*build)(MaskDescriptor&), MaskExchangeRoutine exchange, const char* routine) {
    MaskDescriptor backup;
    MaskDescriptor shown;
    build(backup);
    build(shown);
    return RunBuiltMaskWithBackup(backup, shown, exchange, routine);
}

int32_t RunBuiltMaskWithBackup(MaskDescriptor& backup, MaskDescriptor& shown, MaskExchangeRoutine exchange,
                               const char* routine) {
    int32_t result = 0;
    // When the backup's buffer is refused, shown is never filled yet is still freed below, so both
    // must arrive with an empty value slot.
    if (FillMaskValues(backup, exchange) && FillMaskValues(shown, exchange)) {
        result = ShowMaskChecked(shown, kDialogPlain, routine);
        // After a fatal button the result is 0 and neither copy is stored.
        if (result == kMaskButtonOk) exchange(shown, 2);
        if (result == kMaskButtonCancel) exchange(backup, 2);
    }
    FreeMaskValues(backup);
    FreeMaskValues(shown);
    return result == kMaskButtonOk ? 1 : 0;
}

// The column must hold at least 4 bytes, since the cell check covers only its declared size. The
// copy by memcpy also works for a cell that is not aligned for an int32.
int32_t MaskInt(const MaskDescriptor& descriptor, int32_t column) {
    int32_t value = 0;
    if (const uint8_t* cell = MaskCellAddress(descriptor, 1, column)) std::memcpy(&value, cell, sizeof value);
    return value;
}

void SetMaskInt(MaskDescriptor& descriptor, int32_t column, int32_t value) {
    if (uint8_t* cell = MaskCellAddress(descriptor, 1, column)) std::memcpy(cell, &value, sizeof value);
}

// Works as MaskInt does, but the column must hold 8 bytes, a double.
double MaskReal(const MaskDescriptor& descriptor, int32_t column) {
    double value = 0;
    if (const uint8_t* cell = MaskCellAddress(descriptor, 1, column)) std::memcpy(&value, cell, sizeof value);
    return value;
}

void SetMaskReal(MaskDescriptor& descriptor, int32_t column, double value) {
    if (uint8_t* cell = MaskCellAddress(descriptor, 1, column)) std::memcpy(cell, &value, sizeof value);
}

void ErrorListAddNamed(ErrorList& list, int32_t prefix, int32_t prefixValue, int32_t message, int32_t value) {
    constexpr int32_t kCapacity = 257;
    char16_t head[kCapacity] = {};
    GetUCString(prefix, head, kCapacity);
    // Filling the placeholder can change the length of the text, so the returned length is used
    // for the joined line.
    const int32_t headLength = InsertValuesToUCString(head, kCapacity, &prefixValue, 1);
    char16_t text[kCapacity] = {};
    GetUCString(message, text, kCapacity);
    const int32_t textLength = InsertValuesToUCString(text, kCapacity, &value, 1);
    std::u16string line(head, static_cast<size_t>(headLength));
    line += u' ';
    line.append(text, static_cast<size_t>(textLength));
    ErrorListAddText(list, line.data(), static_cast<int32_t>(line.size()), kEntryError);
}

void ErrorListAddField(ErrorList& list, int32_t label, int32_t message, int32_t kind) {
    constexpr int32_t kCapacity = 257;
    char16_t text[kCapacity] = {};
    const int32_t labelLength = GetUCString(label, text, kCapacity);
    std::u16string line(text, static_cast<size_t>(labelLength));
    // Without a "=" find gives npos, which min turns into the line's size, so nothing is erased.
    // "Rck = [§V]" is cut to "Rck ", loses its blank and becomes "Rck: " before the message.
    line.erase(std::min(line.find(u'='), line.size()));
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    line += u": ";
    // The buffer can be reused here because the label has already been copied into line.
    const int32_t length = GetUCString(message, text, kCapacity);
    line.append(text, static_cast<size_t>(length));
    ErrorListAddText(list, line.data(), static_cast<int32_t>(line.size()), kind);
}

// Remembers the count before and after the headings. The list is held by reference and must
// outlive this object.
ErrorHeadings::ErrorHeadings(ErrorList& list, int32_t title) : list_(list), before_(list.count) {
    ErrorListAdd(list_, 18100, kEntryPlain);
    if (title != 0) ErrorListAdd(list_, title, kEntryPlain);
    after_ = list_.count;
}

// If the headings took the count from 5 to 7, a count still at 7 goes back to 5, while 8 keeps
// them. An inner block that withdraws its own headings also lets an empty outer one withdraw.
ErrorHeadings::~ErrorHeadings() {
    // Their texts stay unused in the text buffer.
    if (list_.count == after_) list_.count = before_;
}
