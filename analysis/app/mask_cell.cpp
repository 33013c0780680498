/*
 * Turns the raw bytes of a mask's value buffer into text, and typed text back into bytes. The text
 * functions first locate the cell with MaskCellAddress, then choose the conversion by the column's
 * data type. The wide pair handles UTF-16 cells itself and passes the other types through the ANSI
 * pair, so the number rules live in one place. Numbers are parsed and checked before the write, so
 * a refused one leaves the buffer as it was.
 */
#include "analysis/app/mask_cell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/core/whole_chars.h"

namespace pxr::shell {

namespace {

// Copying with memcpy makes no demand on the alignment of the cell. Everything but kMaskFloat is
// read as 8 bytes, so the caller has to check IsMaskRealType first.
double ReadReal(const uint8_t* cell, int32_t type) {
    if (type == kMaskFloat) {
        float value;
        std::memcpy(&value, cell, 4);
        return value;
    }
    double value;
    std::memcpy(&value, cell, 8);
    return value;
}

void WriteReal(uint8_t* cell, int32_t type, double value) {
    if (type == kMaskFloat) {
        const auto narrow = static_cast<float>(value);
        std::memcpy(cell, &narrow, 4);
    } else {
        std::memcpy(cell, &value, 8);
    }
}

} // namespace

// Relies on the numbering of the type constants: the plain integers and the logicals must each
// stay one unbroken run.
bool IsMaskIntegerType(int32_t type) {
    return (type >= kMaskInt8 && type <= kMaskInt32) || (type >= kMaskBool8 && type <= kMaskBool32);
}

bool IsMaskRealType(int32_t type) {
    return type == kMaskFloat || type == kMaskDouble;
}

int32_t ReadMaskInteger(const uint8_t* cell, int32_t type) {
    switch (type) {
    case kMaskInt8:
    case kMaskBool8:
        return static_cast<int8_t>(cell[0]);
    case kMaskInt16:
    case kMaskBool16: {
        int16_t value;
        std::memcpy(&value, cell, 2);
        return value;
    }
    default: {
        int32_t value;
        std::memcpy(&value, cell, 4);
        return value;
    }
    }
}

void WriteMaskInteger(uint8_t* cell, int32_t type, int32_t value) {
    // Done before narrowing: 256 in a kMaskBool8 cell would otherwise lose its high bits and be
    // stored as 0, false. The test expects the logicals to be numbered above the plain integers.
    if (type >= kMaskBool8) value = value != 0 ? 1 : 0;
    if (type == kMaskInt8 || type == kMaskBool8) {
        cell[0] = static_cast<uint8_t>(value);
    } else if (type == kMaskInt16 || type == kMaskBool16) {
        const auto narrow = static_cast<int16_t>(value);
        std::memcpy(cell, &narrow, 2);
    } else {
        std::memcpy(cell, &value, 4);
    }
}

void MaskIntegerRange(int32_t type, int32_t& lowest, int32_t& highest) {
    lowest = std::numeric_limits<int32_t>::min();
    highest = std::numeric_limits<int32_t>::max();
    if (type == kMaskInt8) {
        lowest = std::numeric_limits<int8_t>::min();
        highest = std::numeric_limits<int8_t>::max();
    } else if (type == kMaskInt16) {
        lowest = std::numeric_limits<int16_t>::min();
        highest = std::numeric_limits<int16_t>::max();
    }
}

std::string MaskCellText(const MaskDescriptor& descriptor, int32_t row, int32_t column,
                         const MaskColumnUnit& unit) {
    const uint8_t* cell = MaskCellAddress(descriptor, row, column);
    // Has to precede the lookups below, which index the column arrays with the same column number.
    if (!cell) return {};
    const int32_t type = descriptor.dataTypes[column - 1];
    // A negative size becomes 0 here; cast to size_t it would turn into a huge length.
    const int32_t size = std::max(0, descriptor.byteSizes[column - 1]);
    if (IsMaskIntegerType(type)) return std::to_string(ReadMaskInteger(cell, type));
    if (IsMaskRealType(type))
        return FormatShownReal(ReadReal(cell, type), descriptor.unitCodes[column - 1], unit);
    if (type == kMaskAnsiText) {
        const auto* text = reinterpret_cast<const char*>(cell);
        // A field filled to its last byte has no terminator, so the scan is bounded by the field
        // size.
        return std::string(text, strnlen(text, size_t(size)));
    }
    if (type == kMaskUtf16Text) {
        std::vector<char16_t> wide(size_t(size / 2));
        std::memcpy(wide.data(), cell, wide.size() * 2);
        return DOCWideToAnsi(wide.data(), int32_t(wide.size()));
    }
    return {};
}

bool StoreMaskCellText(MaskDescriptor& descriptor, int32_t row, int32_t column, const std::string& text,
                       const MaskColumnUnit& unit, int32_t& errorPosition, std::string& refusal) {
    refusal.clear();
    uint8_t* cell = MaskCellAddress(descriptor, row, column);
    // The parsers change this only on failure, so after a stored number it still points at the end
    // of the text.
    errorPosition = int32_t(text.size());
    if (!cell) return true;
    const int32_t type = descriptor.dataTypes[column - 1];
    const int32_t size = std::max(0, descriptor.byteSizes[column - 1]);
    if (type == kMaskAnsiText) {
        // Clearing the whole field removes the tail of a longer earlier text and leaves the ending
        // 0: an 8-byte field takes at most 7 bytes of text.
        std::memset(cell, 0, size_t(size));
        std::memcpy(cell, text.data(), std::min(text.size(), size_t(std::max(0, size - 1))));
    } else if (type == kMaskUtf16Text) {
        std::vector<char16_t> wide(size_t(size / 2), u'\0');
        DOCAnsiToWide(text, wide.data(), std::max(0, size / 2 - 1));
        std::memset(cell, 0, size_t(size));
        std::memcpy(cell, wide.data(), wide.size() * 2);
    } else if (IsMaskIntegerType(type)) {
        int32_t lowest = 0, highest = 0;
        MaskIntegerRange(type, lowest, highest);
        int32_t value = 0;
        bool outOfRange = false;
        const bool read = ParseMaskInteger(text, value, errorPosition, &outOfRange);
        // A number can be too large in two ways: 3000000000 fails to parse and sets outOfRange,
        // while 300 parses but exceeds the 127 of kMaskInt8. Both mark the whole text with -1; a
        // malformed text keeps the parser's position.
        const bool beyond = outOfRange || (read && (value < lowest || value > highest));
        if (!read || beyond) {
            if (beyond) errorPosition = -1;
            refusal = IntegerRefusalText(lowest, highest);
            return false;
        }
        WriteMaskInteger(cell, type, value);
    } else if (IsMaskRealType(type)) {
        const int32_t unitCode = descriptor.unitCodes[column - 1];
        // Expressed in the shown unit, to be compared with what was typed: with a factor of 1000 a
        // float column stops near 3.4e35.
        const double largest = LargestShownReal(type == kMaskFloat, unitCode, unit);
        double value = 0;
        bool outOfRange = false;
        if (!ParseMaskReal(text, value, errorPosition, &outOfRange)) {
            if (outOfRange) errorPosition = -1;
            refusal = RealRefusalText(outOfRange, largest, text);
            return false;
        }
        // Stored as typed: the column's format is for showing only, and would turn a small value
        // (an area in square metres) into 0. A value the cell or the project's files cannot hold
        // whole in the stored unit is refused before anything is stored.
        const double stored = ToStoredReal(value, unitCode, unit);
        // Tests the converted value itself, as rounding on the way to the stored unit or to float
        // can still end in infinity.
        const bool fits =
            type == kMaskFloat ? std::isfinite(static_cast<float>(stored)) : std::isfinite(stored);
        if (std::fabs(value) > largest || !fits) {
            errorPosition = -1;
            refusal = RealRefusalText(true, largest);
            return false;
        }
        WriteReal(cell, type, stored);
    }
    return true;
}

std::u16string MaskCellWideText(const MaskDescriptor& descriptor, int32_t row, int32_t column,
                                const MaskColumnUnit& unit) {
    const uint8_t* cell = MaskCellAddress(descriptor, row, column);
    if (!cell || descriptor.dataTypes[column - 1] != kMaskUtf16Text)
        return platform::AnsiToUtf16(MaskCellText(descriptor, row, column, unit));
    std::u16string text(size_t(std::max(0, descriptor.byteSizes[column - 1]) / 2), u'\0');
    std::memcpy(text.data(), cell, text.size() * 2);
    // Without a 0 unit find returns npos, and the minimum then keeps the full field.
    text.resize(std::min(text.find(u'\0'), text.size()));
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

// For a cell that is not UTF-16, errorPosition counts bytes of the converted ANSI text, not UTF-16
// units.
bool StoreMaskCellWideText(MaskDescriptor& descriptor, int32_t row, int32_t column,
                           const std::u16string& text, const MaskColumnUnit& unit, int32_t& errorPosition,
                           std::string& refusal) {
    uint8_t* cell = MaskCellAddress(descriptor, row, column);
    if (!cell || descriptor.dataTypes[column - 1] != kMaskUtf16Text)
        return StoreMaskCellText(descriptor, row, column, platform::Utf16ToAnsi(text), unit, errorPosition,
                                 refusal);
    refusal.clear();
    errorPosition = int32_t(text.size());
    const int32_t size = std::max(0, descriptor.byteSizes[column - 1]);
    // The field ends with a 0 unit; a cut never leaves half of a surrogate pair behind.
    const size_t kept = platform::WholeCharsPrefix(text, size_t(std::max(0, size / 2 - 1)));
    // Supplies the ending 0, since only the kept units are copied over it: a 10-byte field has 5
    // units and takes at most 4.
    std::memset(cell, 0, size_t(size));
    std::memcpy(cell, text.data(), kept * 2);
    return true;
}

} // namespace pxr::shell
