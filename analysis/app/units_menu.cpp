/*
 * Builds the units menu and turns the engine's unit records into what a column or dialog shows: a
 * factor, a label and a printf format. A fixed table ties a category code to its menu command and
 * string ids, while factors and symbols are fetched from the engine at each call, so nothing here
 * caches them. Filling the menu also rebuilds the shared list of derived categories, and
 * recomputing the derived records walks that list. It therefore has to run after the menu has been
 * filled and after changed base records have been stored. The units file is loaded and saved here
 * too.
 */
#include "analysis/app/units_menu.h"

#include <QFileInfo>
#include <cmath>
#include <cstring>

#include "analysis/app/mask_column_unit.h"
#include "analysis/app/shell_messages.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"

namespace pxr::app {
namespace {

// One row ties a category code to its command id and to string ids. The lookups return 0 both for
// a code without a row and for the name or title of a base category, so 0 means "no text" to their
// callers.
struct UnitCategoryTexts {
    int32_t code;
    int32_t menuText;
    int32_t command;
    int32_t principalSymbol;
    int32_t name;  // derived categories only
    int32_t title; // derived categories only
};

constexpr UnitCategoryTexts kCategories[] = {
    {1000, 20402, 21111, 20258, 0, 0},         {1100, 20400, 21110, 20233, 0, 0},
    {1200, 20403, 21131, 20262, 0, 0},         {1300, 20421, 21130, 20267, 0, 0},
    {1400, 20401, 21112, 20242, 0, 0},         {1500, 20422, 21132, 20318, 0, 0},
    {1001, 20404, 21113, 20300, 20270, 20430}, {1101, 20405, 21114, 20302, 20272, 20432},
    {1102, 20406, 21115, 20303, 20273, 20433}, {1103, 20407, 21116, 20304, 20274, 20434},
    {1104, 20408, 21117, 20305, 20275, 20435}, {1105, 20409, 21118, 20306, 20276, 20436},
    {1106, 20410, 21119, 20301, 20271, 20431}, {1401, 20411, 21120, 20307, 20277, 20437},
    {1402, 20412, 21121, 20308, 20278, 20438}, {1403, 20413, 21122, 20309, 20279, 20439},
    {1404, 20414, 21123, 20310, 20280, 20440}, {1405, 20415, 21124, 20311, 20281, 20441},
    {1406, 20416, 21125, 20312, 20282, 20442}, {1407, 20417, 21126, 20313, 20283, 20443},
    {1408, 20418, 21127, 20314, 20284, 20444}, {1409, 20419, 21128, 20315, 20285, 20445},
    {1410, 20420, 21129, 20316, 20286, 20446}, {1411, 20425, 21205, 20322, 20291, 20452},
    {1601, 20423, 21133, 20320, 20287, 20450}, {1602, 20424, 21134, 20321, 20288, 20451},
};

const UnitCategoryTexts* FindCategory(int32_t code) {
    for (const UnitCategoryTexts& entry : kCategories)
        if (entry.code == code) return &entry;
    return nullptr;
}

// Shared by DOCFillUnitsMenu, which writes it, and by DOCUpdateDerivedUnits and
// DerivedUnitCategories, which read it. It is empty until the menu is first filled.
std::vector<int32_t>& DerivedList() {
    static std::vector<int32_t> list;
    return list;
}

// ANSI characters of the labels.
constexpr char kSquared[] = "\xb2";
constexpr char kCubed[] = "\xb3";
constexpr char kDot[] = "\xb7";

// The base quantities the derived units are made of, fetched fresh.
struct BaseUnits {
    double fL = 1, fA = 1, fF = 1, fT = 1;
    std::string sL, sA, sF, sT;
};

// The record type must match the layout the engine keeps for the code: here 1000 and 1400 are read
// as UnitRecordWide, the other codes as UnitRecord. The record is zeroed first, so a field the
// engine leaves unwritten reads as 0.
template <typename Record> Record Fetch(int32_t code) {
    Record record{};
    GetValueGV(&record, code);
    return record;
}

BaseUnits FetchBaseUnits() {
    BaseUnits base;
    const auto length = Fetch<UnitRecord>(1100);
    const auto angle = Fetch<UnitRecordWide>(1000);
    const auto force = Fetch<UnitRecordWide>(1400);
    const auto time = Fetch<UnitRecord>(1200);
    base.fL = length.value;
    base.sL = UnitSymbol(length.symbolLength, length.symbol);
    base.fA = angle.value;
    base.sA = UnitSymbol(angle.symbolLength, angle.symbol);
    // Force goes in with the kilogram-force size already applied, so derived factors built on it
    // need no case of their own for the technical system.
    base.fF = EffectiveForceFactor(force);
    base.sF = UnitSymbol(force.symbolLength, force.symbol);
    base.fT = time.value;
    base.sT = UnitSymbol(time.symbolLength, time.symbol);
    return base;
}

// A record's format: its sign flag, number type and decimals.
template <typename Record> std::string FormatOf(const Record& record) {
    return DOCUnitFormat(record.signFlag, record.numberType, record.decimals);
}

// Factor and label of a derived category's record by its kind.
void RecordUnit(int32_t code, double& factor, std::string& label, std::string& format) {
    factor = 1.0;
    uint8_t* known = nullptr;
    GetUnitRecord(code, known);
    // Fetch copies into a UnitRecord, so a category with no record, or with one of another size,
    // must stop here; it gets factor 1, no label and a plain "%f".
    if (!known || UnitRecordSize(code) != static_cast<int32_t>(sizeof(UnitRecord))) {
        label.clear();
        format = "%f";
        return;
    }
    const auto record = Fetch<UnitRecord>(code);
    if (record.kind == 1)
        label = DOCLoadString(UnitPrincipalSymbolId(code));
    else if (record.kind == 2)
        DOCDerivedUnit(code, factor, label);
    else {
        factor = record.value;
        label = UnitSymbol(record.symbolLength, record.symbol);
    }
    format = FormatOf(record);
}

} // namespace

std::string UnitSymbol(const uint8_t& symbolLength, const char16_t* symbol) {
    return DOCWideToAnsi(symbol, std::min<int32_t>(symbolLength, 32));
}

// The whole field is cleared before writing, so a shorter symbol leaves no characters of the
// longer one behind it. The capacity counts char16_t units, not bytes.
void SetUnitText(const std::string& text, uint8_t& length, char16_t* field, int32_t capacity) {
    std::memset(field, 0, static_cast<size_t>(capacity) * sizeof(char16_t));
    length = DOCAnsiToWideCounted(text, field, capacity);
}

int32_t UnitMenuTextId(int32_t category) {
    const UnitCategoryTexts* entry = FindCategory(category);
    return entry ? entry->menuText : 0;
}

int32_t UnitMenuCommandId(int32_t category) {
    const UnitCategoryTexts* entry = FindCategory(category);
    return entry ? entry->command : 0;
}

int32_t UnitPrincipalSymbolId(int32_t category) {
    const UnitCategoryTexts* entry = FindCategory(category);
    return entry ? entry->principalSymbol : 0;
}

int32_t UnitCategoryNameId(int32_t category) {
    const UnitCategoryTexts* entry = FindCategory(category);
    return entry ? entry->name : 0;
}

int32_t UnitCategoryTitleId(int32_t category) {
    const UnitCategoryTexts* entry = FindCategory(category);
    return entry ? entry->title : 0;
}

// The table is not consulted: a nonzero code that is not a base category counts as derived even
// without a row there.
int32_t IsDerivedUnitCategory(int32_t category) {
    return category == 0 || IsBaseUnitCategory(category) ? 0 : 1;
}

// The reverse of UnitMenuCommandId: command 21114 gives category 1101. An unknown command gives 0,
// which is not a category code.
int32_t UnitCategoryOfCommand(uint32_t command) {
    for (const UnitCategoryTexts& entry : kCategories)
        if (static_cast<uint32_t>(entry.command) == command) return entry.code;
    return 0;
}

// Hands out the live list, not a copy. Refilling the menu clears it, so iterators must not be kept
// across that call.
const std::vector<int32_t>& DerivedUnitCategories() {
    return DerivedList();
}

void DOCFillUnitsMenu(CMenu menu) {
    std::vector<int32_t>& derived = DerivedList();
    derived.clear();
    int32_t previous = 0;
    // GetNextUnitCategory advances the code in place: 0 asks for the first category, and 0 coming
    // back ends the walk.
    for (int32_t code = 0;;) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        const bool isDerived = IsDerivedUnitCategory(code) != 0;
        // A separator goes in where a derived category follows a base one, or where the very first
        // category is derived.
        if ((previous == 0 || !IsDerivedUnitCategory(previous)) && isDerived) menu.AppendMenu(MF_SEPARATOR);
        if (isDerived) derived.push_back(code);
        menu.AppendMenu(MF_STRING, static_cast<UINT>(UnitMenuCommandId(code)), ShellText(UnitMenuTextId(code)));
        previous = code;
    }
}

// Sign flag 1, type 2 and 3 decimals give "%+.3e". Only the lowest bit of the flag counts. Types
// other than 1 and 2 fall to 'g', where the decimals become significant digits.
std::string DOCUnitFormat(int32_t signFlag, int32_t numberType, int32_t decimals) {
    const char letter = numberType == 1 ? 'f' : numberType == 2 ? 'e' : 'g';
    return std::string("%") + ((signFlag & 1) ? "+" : "") + "." + std::to_string(decimals) + letter;
}

// Kinds 10 to 19 multiply the unit's value by the second real. Kind 12 with value 1000 and second
// 9.81 gives 9810; kind 2 with value 1000 stays 1000.
double EffectiveForceFactor(const UnitRecordWide& force) {
    return force.kind / 10 == 1 ? force.value * force.second : force.value;
}

// Combines the base factors by the same formula as the label. With a force of 1000 "kN" and a
// length of 0.01 "cm", category 1402 gives 1000 / 0.01 = 100000 and "kN/cm". A category without a
// case leaves factor and label as passed in, so callers must set both beforehand.
void DOCDerivedUnit(int32_t category, double& factor, std::string& label) {
    const BaseUnits b = FetchBaseUnits();
    const std::string& sL = b.sL;
    switch (category) {
    case 1001:
        factor = b.fA;
        label = b.sA;
        return;
    case 1101:
    case 1106:
        factor = b.fL;
        label = sL;
        return;
    case 1102:
        factor = b.fL * b.fL;
        label = sL + kSquared;
        return;
    case 1103:
    case 1104:
        factor = b.fL * b.fL * b.fL;
        label = sL + kCubed;
        return;
    case 1105:
        factor = b.fL * b.fL * b.fL * b.fL;
        // Windows ANSI has superscripts two and three but no four, so the fourth power is a plain
        // digit.
        label = sL + "4";
        return;
    case 1401:
        factor = b.fF;
        label = b.sF;
        return;
    case 1402:
    case 1407:
        factor = b.fF / b.fL;
        label = b.sF + "/" + sL;
        return;
    case 1403:
    case 1601:
        factor = b.fF * b.fL;
        label = b.sF + kDot + sL;
        return;
    case 1404:
        // The length cancels in the factor but stays in the label, which reads like "kN·m/m".
        factor = b.fF * b.fL / b.fL;
        label = b.sF + kDot + sL + "/" + sL;
        return;
    case 1405:
    case 1409:
        factor = b.fF / (b.fL * b.fL * b.fL);
        label = b.sF + "/" + sL + kCubed;
        return;
    case 1406:
    case 1410:
    case 1411:
        factor = b.fF / (b.fL * b.fL);
        label = b.sF + "/" + sL + kSquared;
        return;
    case 1408:
        factor = b.fF * b.fL / b.fA;
        label = b.sF + kDot + sL + "/" + b.sA;
        return;
    case 1602:
        factor = b.fF * b.fL / b.fT;
        label = b.sF + kDot + sL + "/" + b.sT;
        return;
    default:
        return;
    }
}

void DOCColumnUnit(int32_t code, double& factor, std::string& label, std::string& format) {
    factor = 1.0;
    switch (code) {
    case 0:
        label.clear();
        format = "%f";
        return;
    case 1000: {
        const auto angle = Fetch<UnitRecordWide>(1000);
        factor = angle.value;
        label = UnitSymbol(angle.symbolLength, angle.symbol);
        // The angle's own number type is ignored: angle columns are written in fixed notation.
        format = DOCUnitFormat(angle.signFlag, 1, angle.decimals);
        return;
    }
    case 1100:
    case 1200:
    case 1300:
    case 1500: {
        const auto record = Fetch<UnitRecord>(code);
        factor = record.value;
        label = UnitSymbol(record.symbolLength, record.symbol);
        format = FormatOf(record);
        return;
    }
    case 1400: {
        // The record's value alone: the kilogram-force size is not applied for this code.
        const auto force = Fetch<UnitRecordWide>(1400);
        factor = force.value;
        label = UnitSymbol(force.symbolLength, force.symbol);
        format = FormatOf(force);
        return;
    }
    // Only the factor has been set, to 1; label and format stay as the caller passed them.
    case 2001:
        // Resolved cell by cell by the grid.
        return;
    default:
        break;
    }
    if (code > 0) {
        RecordUnit(code, factor, label, format);
        return;
    }
    // A negative code packs format and quantity as -(100 * t + k), with t holding the number type
    // and one decimals digit. For -1342, t is 13 and k is 42, giving "%.3f" and force over squared
    // length. INT32_MIN is replaced because negating it overflows.
    const int32_t magnitude = code == INT32_MIN ? INT32_MAX : -code;
    const int32_t t = magnitude / 100;
    const int32_t k = magnitude % 100;
    format = DOCUnitFormat(0, t / 10, t % 10);
    const BaseUnits b = FetchBaseUnits();
    const std::string& sL = b.sL;
    switch (k) {
    case 11: factor = b.fL; label = sL; return;
    case 12: factor = b.fL * b.fL; label = sL + kSquared; return;
    case 13: factor = b.fL * b.fL * b.fL; label = sL + kCubed; return;
    case 14: factor = std::pow(b.fL, 4); label = sL + "4"; return;
    case 20: factor = 1; label = sL + "/" + sL; return;
    case 21: factor = 1 / b.fL; label = "1/" + sL; return;
    case 22: factor = 1 / (b.fL * b.fL); label = "1/" + sL + kSquared; return;
    case 30: factor = b.fF; label = b.sF; return;
    case 31: factor = b.fF * b.fL; label = b.sF + kDot + sL; return;
    case 32: factor = b.fF * b.fL * b.fL; label = b.sF + kDot + sL + kSquared; return;
    case 41: factor = b.fF / b.fL; label = b.sF + "/" + sL; return;
    case 42: factor = b.fF / (b.fL * b.fL); label = b.sF + "/" + sL + kSquared; return;
    case 43: factor = b.fF / (b.fL * b.fL * b.fL); label = b.sF + "/" + sL + kCubed; return;
    case 50: factor = b.fA; label = b.sA; return;
    case 51: factor = b.fA / b.fL; label = b.sA + "/" + sL; return;
    case 52: factor = b.fA / (b.fL * b.fL); label = b.sA + "/" + sL + kSquared; return;
    // An unlisted quantity still keeps the number format decoded above; it only loses its unit.
    default: factor = 1; label.clear(); return;
    }
}

// Goes straight to the record, without DOCColumnUnit's cases for base categories and negative
// codes.
void DOCCategoryUnit(int32_t code, double& factor, std::string& label, std::string& format) {
    RecordUnit(code, factor, label, format);
}

void DOCUpdateDerivedUnits() {
    for (int32_t code : DerivedList()) {
        auto record = Fetch<UnitRecord>(code);
        // Only kind 2 follows the base units; principal and user units keep what they have stored.
        if (record.kind != 2) continue;
        // Starting from the stored values means a category DOCDerivedUnit has no case for is
        // written back with its factor and symbol kept.
        double factor = record.value;
        std::string label = UnitSymbol(record.symbolLength, record.symbol);
        DOCDerivedUnit(code, factor, label);
        record.value = factor;
        SetUnitText(label, record.symbolLength, record.symbol, 16);
        PutValueGV(&record, code);
    }
}

void DOCLoadSaveUnits(int32_t save) {
    pxr::shell::FileDialogRequest request;
    request.kind = save ? 2 : 1;
    request.overwritePrompt = true;
    request.filter = {"Unit\xe0 di Misura (*.UdM) ", "*.UDM"};
    std::string chosen;
    if (!pxr::shell::RunFileDialog(request, chosen)) return;
    // The default extension of a name given without one.
    if (save && QFileInfo(QString::fromStdString(chosen)).suffix().isEmpty()) chosen += ".UDM";
    // Checked after the extension is added, so the limit covers the final name and leaves room for
    // its terminating null.
    if (chosen.size() >= static_cast<size_t>(kPathBytes)) return;
    EngineFile file = 0;
    // A units file read is shared with other readers (another copy loading it at its start); one
    // written is held alone.
    OpenFile(file, chosen.c_str(), save ? kOpenAlways : kOpenExisting, save ? kAccessReadWrite : kAccessRead,
             save ? kShareNone : kShareRead);
    if (file == 0) return;
    if (save)
        SaveUnitsFile(file, chosen.c_str());
    else
        LoadUnitsFile(file, chosen.c_str());
    const int32_t keep = 0;
    CloseFile(file, chosen.c_str(), keep);
}

void InstallColumnUnits() {
    // The resolver captures nothing and reads the records at each call, so changed units show up
    // without installing it again.
    pxr::shell::SetColumnUnitResolver([](int32_t code) {
        pxr::shell::MaskColumnUnit unit;
        DOCColumnUnit(code, unit.factor, unit.label, unit.format);
        return unit;
    });
}

} // namespace pxr::app
