// Values with units in drawing texts: unit parameters, symbols, value texts and filled text rows.
#include "analysis/engine/output/drawing_units.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/unit_record.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/whole_chars.h"

namespace {

// Turns a unit code into a factor, number form and symbol, formats values with them, and fills the
// value and unit placeholders of a stored text row. ParametriUdM and SimboloUdM read a category's
// record through Parts, ValoreUdMToUCString formats one number, and MKRowToUCString uses all three
// over the fields of a value block, patching the row through Replace. No state is kept here: the
// unit records are fetched again for each request. Bad codes and widths go to Fatal, after which
// the function returns early.
constexpr int32_t kAngle = 1000;
constexpr int32_t kLength = 1100;
constexpr int32_t kForce = 1400;
constexpr int32_t kMaxFieldWidth = 80;

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// The unit categories a drawing text may name.
bool ListedCategory(int32_t code) {
    return code == 1000 || code == 1001 || (code >= 1100 && code <= 1106) || code == 1200 || code == 1300 ||
           (code >= 1400 && code <= 1410) || code == 1500 || code == 1601 || code == 1602;
}

// The parts of a category's record the texts use; false when the category has no record.
struct UnitParts {
    double factor;
    int32_t format;
    int32_t decimals;
    int32_t sign;
    int32_t symbolLength;
    const char16_t* symbol;
};

// Angle and force records have the wide layout, so the code decides the cast; reading them through
// UnitRecord would take fields from the wrong places. parts.symbol points at the record's text and
// is no copy, and the clamp holds its length to the 16 units SimboloUdM has room for.
bool Parts(int32_t code, UnitParts& parts) {
    uint8_t* record = nullptr;
    GetUnitRecord(code, record);
    if (record == nullptr) return false;
    if (code == kAngle || code == kForce) {
        const auto* r = reinterpret_cast<const UnitRecordWide*>(record);
        parts = {r->value, r->numberType, r->decimals, r->signFlag & 1, r->symbolLength, r->symbol};
    } else {
        const auto* r = reinterpret_cast<const UnitRecord*>(record);
        parts = {r->value, r->numberType, r->decimals, r->signFlag & 1, r->symbolLength, r->symbol};
    }
    parts.symbolLength = std::clamp(parts.symbolLength, 0, 16);
    return true;
}

double Factor(int32_t code) {
    UnitParts parts{};
    return Parts(code, parts) ? parts.factor : 1.0;
}

// Replaces the units at position (1-based) of count units by insert; the rest of the row moves and
// what would pass the end of the row buffer is cut. The row's text ends at its first 0 unit.
void Replace(char16_t* row, int32_t capacity, int32_t position, int32_t count, const char16_t* insert,
             int32_t insertLength) {
    const int32_t length = static_cast<int32_t>(std::find(row, row + capacity, u'\0') - row);
    const int32_t at = position - 1;
    std::u16string text(row, static_cast<size_t>(length));
    text.replace(static_cast<size_t>(at), static_cast<size_t>(count), insert,
                 static_cast<size_t>(insertLength));
    text.resize(platform::WholeCharsPrefix(text, static_cast<size_t>(std::max(capacity, 0))));
    // Zeroing the whole buffer first clears what a shortened text would leave behind. A text that
    // fills the capacity has no ending 0 here, so MKRowToUCString sets the last unit itself.
    std::fill(row, row + capacity, u'\0');
    std::copy(text.begin(), text.end(), row);
}

} // namespace

void ParametriUdM(const int32_t& code, double& factor, int32_t& format, int32_t& decimals, int32_t& sign) {
    if (code == 0) {
        Fatal("ParametriUdM");
        return;
    }
    if (code > 0) {
        if (!ListedCategory(code)) {
            Fatal("ValuesUdM");
            return;
        }
        UnitParts parts{};
        if (!Parts(code, parts)) {
            Fatal("ParametriUdM");
            return;
        }
        factor = parts.factor;
        // Angles are given the fixed form whatever number type their record holds.
        format = code == kAngle ? 1 : parts.format;
        decimals = parts.decimals;
        sign = parts.sign;
        return;
    }
    uint8_t* record = nullptr;
    for (const int32_t base : {kAngle, kLength, kForce}) {
        GetUnitRecord(base, record);
        if (record == nullptr) {
            Fatal("ParametriUdM");
            return;
        }
    }
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes 2147483647, whose last two
    // digits, 47, end in the fatal default.
    const int32_t b = code == INT32_MIN ? INT32_MAX : -code;
    const double a = Factor(kAngle), l = Factor(kLength), f = Factor(kForce);
    double value = 0;
    // The last two digits pick the dimension: 1x is a power of length, 2x its inverse, 3x force
    // times length, 4x force over length, 5x angle over length. Code -2451 gives b = 2451 and kind
    // 51, so the factor is a / l, the format 2 and the decimals 2451 / 100 % 10 = 4.
    switch (b % 100) {
    case 0:
    case 20:
        value = 1;
        break;
    case 11:
        value = l;
        break;
    case 12:
        value = l * l;
        break;
    case 13:
        value = l * l * l;
        break;
    case 14:
        value = l * l * l * l;
        break;
    case 21:
        value = 1 / l;
        break;
    case 22:
        value = 1 / (l * l);
        break;
    case 30:
        value = f;
        break;
    case 31:
        value = f * l;
        break;
    case 32:
        value = f * l * l;
        break;
    case 41:
        value = f / l;
        break;
    case 42:
        value = f / (l * l);
        break;
    case 43:
        value = f / (l * l * l);
        break;
    case 50:
        value = a;
        break;
    case 51:
        value = a / l;
        break;
    case 52:
        value = a / (l * l);
        break;
    default:
        Fatal("ParametriUdM");
        return;
    }
    if (b / 1000 < 1 || b / 1000 > 3) {
        Fatal("ParametriUdM");
        return;
    }
    factor = value;
    format = b / 1000;
    decimals = b / 100 % 10;
    sign = 0;
}

void SimboloUdM(const int32_t& code, char16_t* symbol, int32_t& length) {
    std::fill(symbol, symbol + 16, u'\0');
    length = 0;
    // Composed codes are negative and so not listed: asking for their symbol is fatal. A listed
    // category without a record just leaves the zeroed text and length 0.
    if (!ListedCategory(code)) {
        Fatal("ValuesUdM");
        return;
    }
    UnitParts parts{};
    if (!Parts(code, parts)) return;
    length = parts.symbolLength;
    std::copy(parts.symbol, parts.symbol + length, symbol);
}

void ValoreUdMToUCString(const double& value, char16_t* text, const int32_t& width, const int32_t& format,
                         const int32_t& decimals, const int32_t& sign) {
    Real8ToUString(value, text, width, format, decimals);
    // Zero, negative values and NaN get no plus. The search runs from the right, so in a field of
    // 6 holding "  1.50" it meets the second blank and gives " +1.50"; a number that fills the
    // field has no blank and stays unsigned.
    if (!(value > 0) || sign != 1) return;
    for (int32_t i = width - 1; i >= 0; --i)
        if (text[i] == u' ') {
            text[i] = u'+';
            return;
        }
}

void MKRowToUCString(char16_t* row, const int32_t& length, const int32_t& id, const void* values,
                     const int32_t* widths, const int32_t* kinds, const int32_t* sizes, const int32_t* units,
                     const int32_t* trims, const int32_t& count) {
    char16_t valueMark[8] = {}, unitMark[8] = {};
    // Replace below takes out exactly 4 and 6 units, so placeholder texts of other lengths end the
    // call before the row is touched.
    if (GetUCString(kPlaceholderValue, valueMark, 8) != 4 || GetUCString(kPlaceholderUnit, unitMark, 8) != 6)
        return;
    if (length < 1) return;
    GetUCString(id, row, length);
    const auto* block = static_cast<const uint8_t*>(values);
    int32_t offset = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The text buffer has 81 units, so the widest accepted field, 79, is still followed by a
        // 0.
        if (widths[i] >= kMaxFieldWidth || widths[i] < 1) {
            Fatal("MKRowToUCString");
            return;
        }
        char16_t text[kMaxFieldWidth + 1] = {};
        if (kinds[i] == kFieldInteger) {
            int32_t v = 0;
            std::memcpy(&v, block + offset, 4);
            Int4ToUString(v, text, widths[i]);
        } else if (kinds[i] == kFieldReal) {
            double v = 0, factor = 1;
            int32_t format = 1, decimals = 0, sign = 0;
            std::memcpy(&v, block + offset, 8);
            // A real field needs a unit code other than 0, since ParametriUdM treats 0 as fatal; a
            // plain number takes a composed code such as -1200.
            ParametriUdM(units[i], factor, format, decimals, sign);
            ValoreUdMToUCString(factor != 0 ? v / factor : v, text, widths[i], format, decimals, sign);
        } else {
            Fatal("MKRowToUCString");
            return;
        }
        // sizes[i] alone moves the offset, so it has to match how the block was built, not just
        // the 4 or 8 bytes read above.
        offset += sizes[i];
        int32_t textLength = widths[i];
        if (trims[i] == 1) textLength = TrimLeftUCString(text, kMaxFieldWidth + 1);
        const int32_t rowLength = static_cast<int32_t>(std::find(row, row + length, u'\0') - row);
        const int32_t at = UCStringIndex(row, valueMark, rowLength, 4);
        // Filled placeholders are gone from the row, so each search finds the next one; when none
        // is left the remaining fields are dropped.
        if (at == 0) break;
        Replace(row, length, at, 4, text, textLength);
        if (units[i] != 0) {
            const int32_t now = static_cast<int32_t>(std::find(row, row + length, u'\0') - row);
            const int32_t unitAt = UCStringIndex(row, unitMark, now, 6);
            if (unitAt > 0) {
                char16_t symbol[16];
                int32_t symbolLength = 0;
                SimboloUdM(units[i], symbol, symbolLength);
                Replace(row, length, unitAt, 6, symbol, symbolLength);
            }
        }
    }
    row[length - 1] = u'\0';
}
