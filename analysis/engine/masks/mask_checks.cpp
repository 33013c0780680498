// Checks of whole masks and single fields, engine cell colours, and row defaults.
#include "analysis/engine/masks/mask_checks.h"

#include <cmath>
#include <cstring>

#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// What InputControl does with a table.
enum class Confirm {
    ExchangeAndCheck,
    // A table of this kind needs no check routine; InputControl only writes the values to memory.
    ExchangeOnly,
    Nothing,
};

// One entry serves the whole range first to last, both ends included. Installing routines for page
// 10121, for example, also installs them for the pages up to 10132.
struct MaskTable {
    int32_t first;
    int32_t last;
    Confirm confirm;
    MaskRoutines routines;
};

// The ranges must not overlap, because FindTable returns the first match. The routines start empty
// and are filled by SetMaskRoutines; until then InputControl answers an exchanged mask with a
// message.
MaskTable g_tables[] = {
    {10017, 10017, Confirm::ExchangeAndCheck, {}}, // section components
    {10020, 10020, Confirm::ExchangeAndCheck, {}}, // thermal parameters of the boundary
    {10025, 10025, Confirm::ExchangeAndCheck, {}}, // calculation type
    {10030, 10030, Confirm::ExchangeAndCheck, {}}, // reference system
    {10034, 10034, Confirm::ExchangeAndCheck, {}}, // boundary
    {10038, 10038, Confirm::ExchangeAndCheck, {}}, // material curves
    {10039, 10039, Confirm::ExchangeAndCheck, {}}, // shear options
    {10044, 10044, Confirm::ExchangeAndCheck, {}}, // fire curve
    {10047, 10047, Confirm::ExchangeAndCheck, {}}, // section components
    {10070, 10073, Confirm::ExchangeAndCheck, {}}, // thermal parameters of the sections
    {10074, 10074, Confirm::ExchangeAndCheck, {}}, // mesh size
    {10075, 10075, Confirm::ExchangeAndCheck, {}}, // exposure time
    {10091, 10093, Confirm::ExchangeAndCheck, {}}, // section data bases
    {10121, 10132, Confirm::ExchangeOnly, {}},     // elastic strains
    {10159, 10160, Confirm::ExchangeAndCheck, {}}, // shear masks
    {10171, 10180, Confirm::ExchangeAndCheck, {}}, // thermal parameters of a component
    {10191, 10203, Confirm::ExchangeAndCheck, {}}, // static parameters of a component
    {17025, 17025, Confirm::ExchangeAndCheck, {}}, // section geometry
    {17026, 17026, Confirm::ExchangeAndCheck, {}}, // bar group
    {17027, 17027, Confirm::ExchangeAndCheck, {}}, // tendons
    {10057, 10057, Confirm::Nothing, {}},          {10063, 10063, Confirm::Nothing, {}},
    {10151, 10152, Confirm::Nothing, {}},          {10211, 10220, Confirm::Nothing, {}},
    {10241, 10242, Confirm::Nothing, {}},          {17511, 17511, Confirm::Nothing, {}},
    {17514, 17514, Confirm::Nothing, {}},
};

// The material pages 10101-10113, by the material type in their first header line.
constexpr int32_t kMaterialPageFirst = 10101;
constexpr int32_t kMaterialPageLast = 10113;
constexpr int32_t kMaterialConcrete = 10083;
constexpr int32_t kMaterialSteel = 10084;
constexpr int32_t kMaterialGeneric = 10085;
constexpr int32_t kMaterialBars = 10086;
constexpr int32_t kMaterialTendons = 10087;
// Indexed by material type minus 10083, so the five types must stay consecutive: concrete is entry
// 0 and tendons, 10087, entry 4.
MaskRoutines g_materials[5] = {};

constexpr int32_t kShearMask = 10159;
constexpr int32_t kShearResults = 11311; // shown only, never checked
constexpr int32_t kAutoSetCaption = 10901;

// Returns a pointer into g_tables, so a caller can change the entry in place. An id outside the
// ranges gives nullptr; the material pages 10101-10113 are among those and are looked up by type
// instead.
MaskTable* FindTable(int32_t maskId) {
    for (MaskTable& table : g_tables)
        if (maskId >= table.first && maskId <= table.last) return &table;
    return nullptr;
}

MaskRoutines* FindMaterial(int32_t type) {
    if (type < kMaterialConcrete || type > kMaterialTendons) return nullptr;
    return &g_materials[type - kMaterialConcrete];
}

bool IsMaterialPage(int32_t maskId) {
    return maskId >= kMaterialPageFirst && maskId <= kMaterialPageLast;
}

// The routines InputControl uses for a descriptor; nullptr for a mask that is neither exchanged nor
// checked. Unknown masks and material types are fatal.
const MaskRoutines* ConfirmRoutines(const MaskDescriptor& descriptor, Confirm& confirm, bool& known) {
    // A mask marked Confirm::Nothing still gets the address of its routines, so the caller has to
    // look at confirm as well. The pointer is null only when known is false.
    known = true;
    confirm = Confirm::ExchangeAndCheck;
    if (IsMaterialPage(descriptor.maskId)) {
        const MaskRoutines* routines = FindMaterial(descriptor.headerLines[0]);
        if (!routines) Fatal("InputControl_Mat");
        known = routines != nullptr;
        return routines;
    }
    MaskTable* table = FindTable(descriptor.maskId);
    if (!table) {
        Fatal("InputControl");
        known = false;
        return nullptr;
    }
    confirm = table->confirm;
    return &table->routines;
}

// The automatic data of a component replace its values anyway: nothing to exchange or check.
bool AutoSetPressed(const MaskDescriptor& descriptor) {
    const int32_t id = descriptor.maskId;
    const bool defaults = (id >= 10171 && id <= 10180) || (id >= 10191 && id <= 10203);
    return defaults && descriptor.buttonCaptions[kMaskButtonFinish - 1] == kAutoSetCaption &&
           descriptor.pressedButton == kMaskButtonFinish;
}

// Integer and real values of a cell by its data type; false for other types or a short cell.
bool ReadInteger(const uint8_t* cell, int32_t type, int32_t size, int32_t& value) {
    // The bytes are copied out with memcpy because a cell need not be aligned for its type. One-
    // and two-byte values are sign-extended: the byte 0xFF is read as -1.
    switch (type) {
    case kMaskInt8:
    case kMaskBool8: {
        if (size < 1) return false;
        int8_t v = 0;
        std::memcpy(&v, cell, 1);
        value = v;
        return true;
    }
    case kMaskInt16:
    case kMaskBool16: {
        if (size < 2) return false;
        int16_t v = 0;
        std::memcpy(&v, cell, 2);
        value = v;
        return true;
    }
    case kMaskInt32:
    case kMaskBool32:
        if (size < 4) return false;
        std::memcpy(&value, cell, 4);
        return true;
    default:
        return false;
    }
}

bool ReadReal(const uint8_t* cell, int32_t type, int32_t size, double& value) {
    if (type == kMaskDouble && size >= 8) {
        std::memcpy(&value, cell, 8);
        return true;
    }
    if (type == kMaskFloat && size >= 4) {
        float v = 0;
        std::memcpy(&v, cell, 4);
        value = v;
        return true;
    }
    return false;
}

void Refuse(int32_t id, int32_t& result) {
    MessageBoxIds(id, 1);
    result = kFieldRefused;
}

void RefuseValues(int32_t id, int32_t first, int32_t second, int32_t& result) {
    const int32_t values[2] = {first, second};
    MessageBoxValues(id, 1, values, 2);
    result = kFieldRefused;
}

// Sum of an integer column over every row of the buffer.
int64_t ColumnSum(const MaskDescriptor& descriptor, int32_t column) {
    // Summed in 64 bits, so large entries over many rows cannot overflow before the total is
    // compared with its maximum. Cells without an address or an integer type add nothing.
    int64_t sum = 0;
    for (int32_t r = 1; r <= descriptor.rows; ++r) {
        const uint8_t* cell = MaskCellAddress(descriptor, r, column);
        int32_t value = 0;
        if (cell &&
            ReadInteger(cell, descriptor.dataTypes[column - 1], descriptor.byteSizes[column - 1], value))
            sum += value;
    }
    return sum;
}

// A count of bars (113) or tendons (115) of a layout row: not negative, and a total of 1..maximum.
void CheckLayoutCount(const MaskDescriptor& descriptor, int32_t row, int32_t column, int32_t value, bool bars,
                      int32_t& result) {
    // A single 0 is accepted as long as the column's total is at least 1. Bars of 60 in one row
    // and 50 in another are refused, since 110 exceeds 100, even though each row alone would pass.
    const int32_t maximum = bars ? 100 : 80;
    if (value < 0) {
        Refuse(bars ? 18533 : 18536, result);
        return;
    }
    const int64_t total = ColumnSum(descriptor, column);
    if (total < 1 || total > maximum) {
        MessageBoxValue(bars ? 18534 : 18537, 1, maximum);
        result = kFieldRefused;
        return;
    }
    // A rectangular layout (kind 2, the field before the count) puts its bars four by four.
    int32_t kind = 0;
    // The kind is read from the column just before the count, so the two must stay neighbours in
    // the mask. With kind 2 a count of 8 passes and 10 is refused, as 10 % 4 is 2.
    const uint8_t* kindCell = column > 1 ? MaskCellAddress(descriptor, row, column - 1) : nullptr;
    if (bars && kindCell &&
        ReadInteger(kindCell, descriptor.dataTypes[column - 2], descriptor.byteSizes[column - 2], kind) &&
        kind == 2 && value % 4 != 0)
        Refuse(18539, result);
}

// The name of a boundary edge kind written next to it (byte 36 of the row, 32 UTF-16 units).
void WriteEdgeKindName(const MaskDescriptor& descriptor, int32_t row, int32_t kind) {
    constexpr int32_t kNameOffset = 36;
    constexpr int32_t kNameUnits = 32;
    uint8_t* values = MaskValues(descriptor);
    // The name ends at byte 36 + 64 = 100, so a shorter row is left alone rather than written past
    // its end.
    if (!values || row < 1 || row > descriptor.rows || descriptor.rowSize < kNameOffset + 2 * kNameUnits)
        return;
    char16_t name[kNameUnits] = {};
    GetUCString(IdsPxr_(kind, 2), name, kNameUnits);
    // The whole 64-byte field is replaced from a zeroed array, so no remainder of a longer earlier
    // name survives.
    std::memcpy(values + int64_t{row - 1} * descriptor.rowSize + kNameOffset, name, sizeof name);
}

// Checks a field's value by its check code; kFieldRefused after a message.
int32_t CheckField(const MaskDescriptor& descriptor, int32_t row, int32_t column) {
    int32_t result = kFieldAccepted;
    const uint8_t* cell = MaskCellAddress(descriptor, row, column);
    if (!cell) return result;
    const int32_t type = descriptor.dataTypes[column - 1];
    const int32_t size = descriptor.byteSizes[column - 1];
    const int32_t code = descriptor.checkCodes[column - 1];
    int32_t integer = 0;
    double real = 0;
    const bool isInteger = ReadInteger(cell, type, size, integer);
    const bool isReal = ReadReal(cell, type, size, real);
    // Codes 199-599 carry no value test here; the 200-299 range colours the cell and 200-202 also
    // give its default. They must be let through before the switch, whose default refuses an
    // unlisted code.
    if (code == 0 || (code >= 199 && code <= 599)) return result;
    // Only 32-bit integers and doubles are tested; other types are accepted as they are. The code
    // minus 100 picks both the condition and its message, so the two arrays must keep the same
    // order: code 102 takes index 2, which demands a value above 0 and otherwise shows 18473.
    if (code >= 100 && code <= 104) {
        if (type == kMaskInt32)
            real = integer;
        else if (type != kMaskDouble)
            return result;
        static constexpr int32_t kMessages[] = {18471, 18472, 18473, 18474, 18475};
        const bool accepted[] = {real != 0, real >= 0, real > 0, real <= 0, real < 0};
        if (!accepted[code - 100]) Refuse(kMessages[code - 100], result);
        return result;
    }
    switch (code) {
    case 111:
        if (isInteger && (integer < 3 || integer > 80)) RefuseValues(18531, 3, 80, result);
        return result;
    case 112:
        if (isInteger && (integer < 1 || integer > 4)) RefuseValues(18532, 1, 4, result);
        return result;
    case 113:
        if (isInteger) CheckLayoutCount(descriptor, row, column, integer, true, result);
        return result;
    case 114:
        if (isInteger && integer != 1) RefuseValues(18535, 1, 1, result);
        return result;
    case 115:
        if (isInteger) CheckLayoutCount(descriptor, row, column, integer, false, result);
        return result;
    case 117:
        // Written as a negated comparison so that a NaN, for which each ordered comparison is
        // false, is refused along with values beyond 0.8 in either direction.
        if (isReal && !(std::fabs(real) <= 0.8)) Refuse(18538, result);
        return result;
    case 121:
        // This code never refuses: it accepts the kind and updates the name shown beside it.
        if (isInteger) WriteEdgeKindName(descriptor, row, integer);
        return result;
    default:
        Refuse(18401, result);
        return result;
    }
}

// Exchange to memory, rebuild and exchange back; kFieldRebuilt when the descriptor changed (only
// when compare is set).
int32_t Rebuild(MaskDescriptor& descriptor, const MaskRoutines& routines, bool compare) {
    // Without both routines nothing is exchanged, and the field counts as accepted.
    if (!routines.exchange || !routines.build) return kFieldAccepted;
    const MaskDescriptor before = descriptor;
    // The order matters: the edited values must reach memory before the build, which may depend on
    // them, and are fetched again afterwards to fill the rebuilt mask.
    routines.exchange(descriptor, 2);
    routines.build(descriptor, 0);
    routines.exchange(descriptor, 1);
    if (compare && std::memcmp(&before, &descriptor, sizeof descriptor) != 0) return kFieldRebuilt;
    return kFieldAccepted;
}

// Refreshes what depends on an accepted value.
int32_t Refresh(MaskDescriptor& descriptor) {
    const int32_t id = descriptor.maskId;
    int32_t result = kFieldAccepted;
    // These masks are not rebuilt. Their values go to memory and come straight back, so whatever
    // the exchange routine adjusts or derives on the way shows up in the cells.
    if ((id == 17025 || id == 17026 || id == 17027) && descriptor.key == 0) {
        const MaskTable* table = FindTable(id);
        if (table && table->routines.exchange) {
            table->routines.exchange(descriptor, 2);
            table->routines.exchange(descriptor, 1);
        }
    } else if (id == 10020) {
        // The table is not tested for null because 10020 has an entry of its own; removing that
        // entry would break this line.
        result = Rebuild(descriptor, FindTable(id)->routines, true);
    } else if (IsMaterialPage(id)) {
        const int32_t type = descriptor.headerLines[0];
        // Pages of the generic material are left as they are after an edit, with neither exchange
        // nor rebuild.
        if (type != kMaterialGeneric) {
            const MaskRoutines* routines = FindMaterial(type);
            if (!routines) {
                Fatal("InputControlField");
                return result;
            }
            result = Rebuild(descriptor, *routines, true);
        }
    }
    const int32_t key = descriptor.key;
    // The shear masks are recognised by their key rather than by their id, and all use the
    // routines of the entry 10159-10160. Keys 11300-11302 and 11304-11307 report a changed
    // descriptor; the results page 11311 is refilled without reporting one.
    const MaskRoutines& shear = FindTable(kShearMask)->routines;
    if ((key >= 11300 && key <= 11302) || (key >= 11304 && key <= 11307)) {
        if (Rebuild(descriptor, shear, true) == kFieldRebuilt) result = kFieldRebuilt;
    } else if (key == kShearResults) {
        Rebuild(descriptor, shear, false);
    }
    return result;
}

} // namespace

void InputControl(MaskDescriptor& descriptor, int32_t& refused) {
    refused = 0;
    Confirm confirm = Confirm::Nothing;
    bool known = false;
    const MaskRoutines* routines = ConfirmRoutines(descriptor, confirm, known);
    // Has to come before any use of routines, which is null for an unknown mask. Refused stays 0
    // on this path.
    if (!known || confirm == Confirm::Nothing) return;
    const bool shearResults =
        descriptor.maskId >= 10159 && descriptor.maskId <= 10160 && descriptor.key == kShearResults;
    if (shearResults || AutoSetPressed(descriptor)) return;
    const bool check = confirm == Confirm::ExchangeAndCheck;
    // A missing check matters only if the table asks for one. The message leaves refused at 0, so
    // it does not hold the mask back.
    if (!routines->exchange || (check && !routines->check)) {
        MessageBoxIds(kTextFunctionDisabled, 2);
        return;
    }
    ErrorList list{};
    ErrorListInit(list);
    // The exchange runs before the check, so the values are already in memory when errors are
    // listed, and a refusal does not undo that.
    routines->exchange(descriptor, 2);
    if (check) routines->check(list, descriptor);
    // Listed errors alone do not refuse the mask; ErrorListShow must also return 1. An empty list
    // is not shown.
    if (list.count > 0 && ErrorListShow(list, 18111, 1) == 1) refused = 1;
    ErrorListFree(list);
}

void InputControlField(MaskDescriptor& descriptor, const int32_t& row, const int32_t& column,
                       int32_t& result) {
    result = CheckField(descriptor, row, column);
    // A refused value stops here, so Refresh never carries it to memory. For an accepted one the
    // result becomes that of Refresh, which may be kFieldRebuilt.
    if (result == kFieldRefused) return;
    result = Refresh(descriptor);
}

void InputCellColor(const MaskDescriptor& descriptor, const int32_t& row, const int32_t& column,
                    int32_t* colours) {
    if (!colours) return;
    // Both entries are set before the early returns, so a caller always gets black and white at
    // least. Later rules overwrite only the first entry, and the last one that applies wins.
    colours[0] = kColourBlack;
    colours[1] = kColourWhite;
    if ((descriptor.options & kMaskEngineColours) == 0 || column < 1 || column > kMaskSlots) return;
    const int32_t code = descriptor.checkCodes[column - 1];
    if (code >= 200 && code <= 299) colours[0] = kColourBlue;
    const uint8_t* values = MaskValues(descriptor);
    if (!values || row < 1 || row > descriptor.rows || descriptor.rowSize <= 0) return;
    const uint8_t* record = values + int64_t{row - 1} * descriptor.rowSize;
    // A field that would reach beyond the row reads as 0 instead of touching the next row.
    const auto real = [&](int32_t offset) {
        double value = 0;
        if (offset + 8 <= descriptor.rowSize) std::memcpy(&value, record + offset, 8);
        return value;
    };
    // The kind lies in the first four bytes of the row: 1 is red, 2 blue, 3 orange and 4 magenta.
    // Other kinds keep the colour chosen so far.
    if (descriptor.maskId == 10034 && column == 6 && descriptor.rowSize >= 4) {
        int32_t kind = 0;
        std::memcpy(&kind, record, 4);
        static constexpr int32_t kEdgeColours[] = {kColourRed, kColourBlue, kColourOrange, kColourMagenta};
        if (kind >= 1 && kind <= 4) colours[0] = kEdgeColours[kind - 1];
    }
    if (descriptor.key == kShearResults) {
        // Red marks a verification that fails; the small margin keeps equal values passing.
        const double v = real(16) * 0.9999;
        // The kind decides what the fields mean: the value at byte 32 is a limit for v under kind
        // 1, but under kinds 2 and 3 it is compared with 1.0. With 100 at byte 16 and 100 at byte
        // 24, v is 99.99 and column 4 is not red.
        const int32_t kind = DOC().shearKind;
        bool failed = false;
        if (kind == 1) {
            failed = (column == 4 && v > real(24)) || (column == 5 && v > real(32)) ||
                     (column == 6 && 1.0 > real(40));
        } else if (kind == 2 || kind == 3) {
            failed = (column == 4 && v > real(24)) || (column == 5 && 1.0 > real(32));
        }
        if (failed) colours[0] = kColourRed;
    }
}

void InputInitialize(MaskDescriptor& descriptor, const int32_t& row, const int32_t& mode) {
    uint8_t* values = MaskValues(descriptor);
    if (!values || row < 1 || row > descriptor.rows || descriptor.rowSize <= 0) return;
    // Only mode 2 wipes the whole row first. In other modes cells without a default code keep
    // their contents.
    if (mode == 2)
        std::memset(values + int64_t{row - 1} * descriptor.rowSize, 0,
                    static_cast<size_t>(descriptor.rowSize));
    for (int32_t c = 1; c <= descriptor.columns && c <= kMaskSlots; ++c) {
        const int32_t code = descriptor.checkCodes[c - 1];
        // The default is the code minus 200, so 200, 201 and 202 give 0, 1 and 2; other codes
        // leave the cell alone.
        if (code < 200 || code > 202) continue;
        uint8_t* cell = MaskCellAddress(descriptor, row, c);
        if (!cell) continue;
        const int32_t type = descriptor.dataTypes[c - 1];
        const int32_t size = descriptor.byteSizes[c - 1];
        const int32_t value = code - 200;
        switch (type) {
        case kMaskInt8:
        case kMaskBool8:
        case kMaskInt16:
        case kMaskBool16:
        case kMaskInt32:
        case kMaskBool32: {
            // The last digit of the type code gives the width: 1 for one byte, 2 for two,
            // otherwise four. A new integer type must keep to this pattern.
            const int32_t width = type % 10 == 1 ? 1 : type % 10 == 2 ? 2 : 4;
            if (size >= width) std::memcpy(cell, &value, static_cast<size_t>(width)); // little-endian
            break;
        }
        case kMaskDouble: {
            const double real = value;
            if (size >= 8) std::memcpy(cell, &real, 8);
            break;
        }
        // Text cells are emptied under any of the three codes; the number has no effect on them.
        case kMaskAnsiText:
        case kMaskUtf16Text:
            std::memset(cell, 0, static_cast<size_t>(size));
            break;
        default:
            Fatal("InputInitialize");
            return;
        }
    }
}

void InputSelectionHook(MaskDescriptor&, const int32_t&, const int32_t&, const int32_t&, const int32_t&,
                        const int32_t&) {}

MaskRoutines SetMaskRoutines(int32_t maskId, const MaskRoutines& routines) {
    MaskTable* table = FindTable(maskId);
    // Masks marked Confirm::Nothing are turned down as well as unknown ids, since InputControl
    // would never call their routines.
    if (!table || table->confirm == Confirm::Nothing) {
        Fatal("SetMaskRoutines");
        return {};
    }
    // Copied before the entry is overwritten, so the caller can put the former routines back
    // later.
    const MaskRoutines previous = table->routines;
    table->routines = routines;
    return previous;
}

MaskRoutines SetMaterialMaskRoutines(int32_t materialType, const MaskRoutines& routines) {
    // Takes the material type, 10083-10087, not a page id: all pages 10101-10113 of one material
    // share its routines.
    MaskRoutines* material = FindMaterial(materialType);
    if (!material) {
        Fatal("SetMaterialMaskRoutines");
        return {};
    }
    const MaskRoutines previous = *material;
    *material = routines;
    return previous;
}
