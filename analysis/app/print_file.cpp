// Tables and value lines of the print file.
#include "analysis/app/print_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/app/mask_column_unit.h"
#include "analysis/app/units_menu.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/shell_text.h"
#include "platform/core/c_number.h"
#include "platform/core/codepage.h"

namespace {

// Counted in UTF-16 units, not bytes, since it sizes the char16_t buffer of StringIdText.
constexpr int32_t kTextCapacity = 260;
// The one unit code whose factor is an offset to subtract; ValueText divides by the factor for the
// others.
constexpr int32_t kUnitTemperature = 1500;
// The lines are laid out in UTF-8, so that a name keeps every character it has; each goes to the
// file as the report's line bytes (PrintLineBytes).
const std::string kOpen = "[\u00A7";
// Kept in capitals because FindNoCase raises only the letters of the searched text; a small letter
// here would never match.
const std::string kUnitMark = "[\u00A7UDM]"; // matched without regard to case
const std::string kBreakMark = "[\u00A7N]";

std::string Utf8Of(std::u16string_view text) {
    return platform::Utf16ToUtf8(text);
}

// The text of a string id, through the engine so that it follows the report language.
std::string StringIdText(int32_t id) {
    char16_t text[kTextCapacity] = {};
    const int32_t length = GetTitleUCString(id, text, kTextCapacity);
    // A negative length counts as 0 and gives an empty text, where the cast alone would turn it
    // into a huge size.
    return Utf8Of(std::u16string_view(text, static_cast<size_t>(std::max(length, 0))));
}

void WriteLine(int32_t file, const std::string& line) {
    const std::string bytes = PrintLineBytes(platform::Utf8ToUtf16(line));
    WriteReportLine(file, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The characters of a UTF-8 text: the width it takes in a column of the fixed-width report.
size_t Characters(const std::string& text) {
    size_t count = 0;
    // Continuation bytes (10xxxxxx) are passed over, so "°C", three bytes long, counts as 2.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// How a column's values are shown: factor scales the value (or shifts a temperature), label
// replaces the unit marks and is UTF-8 once UnitOf has filled it, format is the printf format
// FormatReal reads.
struct ColumnUnit {
    double factor = 1.0;
    std::string label;
    std::string format;
};

ColumnUnit UnitOf(int32_t code) {
    ColumnUnit unit;
    pxr::app::DOCColumnUnit(code, unit.factor, unit.label, unit.format);
    unit.label = Utf8Of(platform::AnsiToUtf16(unit.label)); // "°C" and the like come in the code page
    return unit;
}

// A real in a printf format of the units ("%.2f", "%+.4e", "%g"), always with a decimal point.
// In the rows of a table, a value the format would print as 0 keeps its digits, as the table's
// grid mask shows it.
std::string FormatReal(double value, const std::string& format, bool tableRow) {
    const bool plus = format.find('+') != std::string::npos;
    int precision = 6;
    const size_t dot = format.find('.');
    // atoi stops at the conversion letter, so "%.2f" gives 2; a format without a point keeps the 6
    // that printf itself assumes.
    if (dot != std::string::npos) precision = std::atoi(format.c_str() + dot + 1);
    char conversion = format.empty() ? 'f' : format.back();
    if (conversion != 'f' && conversion != 'e' && conversion != 'g') conversion = 'f';
    const std::string text = platform::FormatCNumber(value, conversion, precision, plus);
    // The finished text is read back to see whether rounding lost the value: 0.004 in "%.2f"
    // becomes "0.00", which reads as 0, so SmallRealText prints it instead. A true 0 is left as
    // formatted.
    double back = 0;
    if (tableRow && value != 0 && std::isfinite(value) && platform::ReadCNumber(text, back) == text.size() &&
        back == 0)
        return pxr::shell::SmallRealText(value);
    return text;
}

// The text of one value by its data type; value points at its bytes.
std::string ValueText(const uint8_t* value, int32_t type, int32_t size, int32_t unitCode,
                      const ColumnUnit& unit, int32_t row, bool tableRow = false) {
    switch (type) {
    case 0:
        return std::to_string(row);
    case kMaskInt8:
    case kMaskBool8:
        // The byte is read as signed, so 0xFF prints as -1.
        return std::to_string(static_cast<int8_t>(value[0]));
    case kMaskInt16:
    case kMaskBool16: {
        int16_t v = 0;
        // Copied rather than read through a cast pointer, because values lie one after another by
        // their byte sizes and need not be aligned for their type.
        std::memcpy(&v, value, sizeof v);
        return std::to_string(v);
    }
    case kMaskInt32:
    case kMaskBool32: {
        int32_t v = 0;
        std::memcpy(&v, value, sizeof v);
        return std::to_string(v);
    }
    case kMaskFloat:
    case kMaskDouble: {
        double v = 0.0;
        if (type == kMaskFloat) {
            float f = 0.0f;
            std::memcpy(&f, value, sizeof f);
            v = f;
        } else {
            std::memcpy(&v, value, sizeof v);
        }
        // With a factor of 1000, 2500 prints as 2.5; a temperature with a factor of 273.15 turns
        // 293.15 into 20. A factor of 0 divides by 1, leaving the value as stored.
        v = unitCode == kUnitTemperature ? v - unit.factor : v / (unit.factor != 0.0 ? unit.factor : 1.0);
        return FormatReal(v, unit.format, tableRow);
    }
    case kMaskAnsiText: {
        const auto* text = reinterpret_cast<const char*>(value);
        // The text need not end in a NUL: reading stops at size bytes, and a negative size reads
        // none.
        return Utf8Of(platform::AnsiToUtf16(
            std::string_view(text, strnlen(text, static_cast<size_t>(std::max(size, 0))))));
    }
    case kMaskUtf16Text: {
        // size is in bytes, so it is halved to get UTF-16 units; an odd last byte is dropped.
        std::vector<char16_t> text(static_cast<size_t>(std::max(size, 0) / 2));
        if (!text.empty()) std::memcpy(text.data(), value, text.size() * sizeof(char16_t));
        // Cut at the first NUL, trailing white space removed; every character kept.
        size_t length = 0;
        while (length < text.size() && text[length] != u'\0')
            ++length;
        while (length > 0 &&
               (text[length - 1] == u' ' || (text[length - 1] >= u'\t' && text[length - 1] <= u'\r')))
            --length;
        return Utf8Of(std::u16string_view(text.data(), length));
    }
    default:
        // An unknown type gives an empty text, which FitPrintField turns into a blank field, so
        // the columns after it stay in place.
        return std::string();
    }
}

// Only ASCII letters are raised; the bytes of "§" are compared as they are. The result is a byte
// position, fit for replace and substr.
size_t FindNoCase(const std::string& text, const std::string& capitals, size_t from = 0) {
    if (capitals.size() > text.size()) return std::string::npos;
    for (size_t i = from; i + capitals.size() <= text.size(); ++i) {
        bool same = true;
        for (size_t k = 0; k < capitals.size() && same; ++k) {
            char c = text[i + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == capitals[k];
        }
        if (same) return i;
    }
    return std::string::npos;
}

void ReplaceUnitMarks(std::string& text, const std::string& label, bool all) {
    // The search goes on behind the inserted label, so a label is never searched for marks itself.
    // With all false only the first mark is replaced.
    for (size_t at = FindNoCase(text, kUnitMark); at != std::string::npos; at = FindNoCase(text, kUnitMark, at)) {
        text.replace(at, kUnitMark.size(), label);
        at += label.size();
        if (!all) return;
    }
}

// "A[§N]B" gives "A" and "B", and a mark at the end gives a last empty piece; an empty text gives
// no pieces at all.
std::vector<std::string> SplitAtBreaks(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (size_t at = FindNoCase(text, kBreakMark); at != std::string::npos; at = FindNoCase(text, kBreakMark, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + kBreakMark.size();
    }
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

namespace pxr::app {

std::string FitPrintField(const std::string& text, int32_t width, int32_t alignment) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    if (alignment == 3) return std::string(w, ' ');
    const size_t characters = Characters(text);
    if (characters > w) {
        // A number too wide for its column in the unit's format (a large force in kN) is printed
        // in exponent form with the digits that fit behind a blank: it is still read, never
        // replaced by asterisks.
        double value = 0.0;
        // Digits are dropped until the number is shorter than the field: 123456789012 in width 10
        // fails with 1.2346e+11 (10 characters) and passes with 1.235e+11 (9). The recursive call
        // then only pads, since the text now fits.
        if (w > 1 && platform::ReadCNumber(text, value) == text.size())
            for (int precision = 6; precision >= 0; --precision) {
                const std::string shorter = platform::FormatCNumber(value, 'e', precision);
                if (shorter.size() < w) return FitPrintField(shorter, width, alignment);
            }
        // Width 0 is split off because w - 1 would wrap around to a huge count.
        return w == 0 ? std::string() : " " + std::string(w - 1, '*');
    }
    const std::string pad(w - characters, ' ');
    return alignment == 1 ? text + pad : pad + text;
}

void InstallPrintFileWriters() {
    SetPrintFileWriters({&DOCPrintTable, &DOCPrintLine});
}

} // namespace pxr::app

void DOCPrintTable(const MaskDescriptor& d, const int32_t& file) {
    using pxr::app::FitPrintField;
    // The count indexes the descriptor's per-column arrays, so it is held to their kMaskSlots
    // entries.
    const int32_t columns = std::clamp(d.columns, 0, kMaskSlots);
    std::vector<ColumnUnit> units;
    for (int32_t c = 0; c < columns; ++c)
        units.push_back(UnitOf(d.unitCodes[c]));
    if (d.maskId != 0) WriteLine(file, StringIdText(d.maskId));
    for (int32_t i = 0; i < std::clamp(d.headerLineCount, 0, kMaskSlots); ++i)
        WriteLine(file, StringIdText(d.headerLines[i]));
    const uint8_t* buffer = MaskValues(d);

    // Without the option only the first record is printed, one line per column, and a row-number
    // column shows 1. Without values the lines end after the title and header lines, while a table
    // still gets its heading.
    if ((d.options & 0x04) == 0) {
        if (!buffer) return;
        const uint8_t* value = buffer;
        for (int32_t c = 0; c < columns; ++c) {
            std::string label = StringIdText(d.labels[c]);
            // Must come before the search for kOpen: a unit mark begins with the same characters
            // and would be taken for the value's place.
            ReplaceUnitMarks(label, units[c].label, true);
            const std::string field =
                FitPrintField(ValueText(value, d.dataTypes[c], d.byteSizes[c], d.unitCodes[c], units[c], 1),
                              d.widths[c], d.checkCodes[c]);
            const size_t open = label.find(kOpen);
            const size_t close = label.find(']');
            const std::string after = close == std::string::npos ? label : label.substr(close + 1);
            // The label "h = [§1] mm" becomes "h = ", the field, then " mm"; a label without
            // brackets follows its field.
            WriteLine(file, open == std::string::npos ? field + after : label.substr(0, open) + field + after);
            value += d.byteSizes[c];
        }
        return;
    }

    std::vector<std::string> heading;
    int32_t leftWidth = 0;
    for (int32_t c = 0; c < columns; ++c) {
        std::string label = StringIdText(d.labels[c]);
        ReplaceUnitMarks(label, units[c].label, true);
        const std::vector<std::string> pieces = SplitAtBreaks(label);
        // A label with more pieces than the heading has lines adds lines, filled with blanks up to
        // this column. After a one-piece column of width 8, the second line of the next label
        // starts behind 8 blanks.
        while (heading.size() < pieces.size())
            heading.push_back(std::string(static_cast<size_t>(leftWidth), ' '));
        for (size_t i = 0; i < heading.size(); ++i)
            heading[i] += FitPrintField(i < pieces.size() ? pieces[i] : std::string(), d.widths[c], d.checkCodes[c]);
        // A negative width counts as 0, as in FitPrintField, so that later heading lines start
        // where the columns do.
        leftWidth += std::max(d.widths[c], 0);
    }
    for (const std::string& line : heading)
        WriteLine(file, line);
    if ((d.options & 0x10) != 0) WriteLine(file, std::string());
    if (!buffer) return;
    for (int32_t row = 0; row < d.rows; ++row) {
        // Each row starts at a multiple of rowSize, whatever the column sizes add up to; the
        // product is formed in size_t so that a large table does not overflow 32 bits.
        const uint8_t* value = buffer + static_cast<size_t>(row) * static_cast<size_t>(d.rowSize);
        std::string line;
        for (int32_t c = 0; c < columns; ++c) {
            line += FitPrintField(
                ValueText(value, d.dataTypes[c], d.byteSizes[c], d.unitCodes[c], units[c], row + 1, true),
                d.widths[c], d.checkCodes[c]);
            // The step is taken for blank columns (alignment 3) too, or the columns after them
            // would read the wrong bytes.
            value += d.byteSizes[c];
        }
        WriteLine(file, line);
    }
}

void DOCPrintLine(const int32_t& file, const int32_t& id, const void* values, const int32_t* widths,
                  const int32_t* types, const int32_t* sizes, const int32_t* units, const int32_t* codes,
                  const int32_t& count) {
    std::string text = StringIdText(id);
    std::vector<ColumnUnit> columnUnits;
    for (int32_t i = 0; i < count; ++i)
        columnUnits.push_back(UnitOf(units[i]));
    // Unit marks go first, one per unit code in order, since the loop below would otherwise fill
    // them with values.
    for (int32_t i = 0; i < count; ++i) {
        if (FindNoCase(text, kUnitMark) == std::string::npos) break;
        ReplaceUnitMarks(text, columnUnits[static_cast<size_t>(i)].label, false);
    }
    const auto* value = static_cast<const uint8_t*>(values);
    size_t from = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t open = text.find(kOpen, from);
        const size_t close = open == std::string::npos ? open : text.find(']', open);
        // When a bracket is missing the filling ends: values left over are not printed, and the
        // line is still written.
        if (close == std::string::npos) break;
        const std::string field = pxr::app::FitPrintField(
            ValueText(value, types[i], sizes[i], units[i], columnUnits[static_cast<size_t>(i)], 1), widths[i], codes[i]);
        text.replace(open, close - open + 1, field);
        // Searching on behind the field keeps a printed text that itself contains "[§" from being
        // filled with the next value.
        from = open + field.size();
        value += sizes[i];
    }
    WriteLine(file, text);
}
