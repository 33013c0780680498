// Writes the units file that PXR loads into every new project from its program folder
// ("AutoLoad-PXR.UdM"), in the units a cross-section is read in: lengths in centimetres (a 12 mm
// bar is 1.20 cm and 1.13 cm²), forces in kilonewtons, moments in kilonewton-metres, stresses and
// elastic moduli in newtons per square millimetre, energy and power in joules and watts. Every
// other record keeps the program's default.
//
// The records are set as the Unità menu's dialogs set them (the chosen unit's factor, name and
// symbol from the string table, the derived categories recomputed from the base units) and the
// file is written by the program's own units-file writer. The build runs this tool and places
// the file beside the program.
//
// Usage: pxr_auto_units <file>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "analysis/app/units_menu.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"

namespace {

using pxr::app::DOCDerivedUnit;
using pxr::app::SetUnitText;

// The kind byte of a unit: base categories count their units from 1 in the dialog's order;
// derived categories have 1 for the SI unit, 2 for the unit made of the base units, 3 for a unit
// of the user's.
constexpr uint8_t kCentimetres = 2;
constexpr uint8_t kKilonewtons = 2;
constexpr uint8_t kDerivedPrincipal = 1;
constexpr uint8_t kDerivedFromBase = 2;
constexpr uint8_t kDerivedUser = 3;
constexpr uint8_t kFixedPoint = 1;

// ANSI texts (the units' symbols are Windows-1252 in the shell).
constexpr char kNewtonsPerSquareMillimetre[] = "N/mm\xb2";
constexpr char kKilonewtonMetres[] = "kN\xb7m";

template <typename Record> Record Fetch(int32_t code) {
    Record record{};
    GetValueGV(&record, code);
    return record;
}

// A record of the category with the unit's factor, kind, texts and decimals; the rest unchanged.
template <typename Record>
void SetUnit(int32_t code, double factor, uint8_t kind, const std::string& symbol, const std::string& name,
             uint8_t decimals) {
    auto record = Fetch<Record>(code);
    record.value = factor;
    record.kind = kind;
    record.numberType = kFixedPoint;
    record.decimals = decimals;
    SetUnitText(symbol, record.symbolLength, record.symbol, 16);
    SetUnitText(name, record.nameLength, record.name, 32);
    PutValueGV(&record, code);
}

// Recomputes every derived category that is made of the base units, as a change of a base unit
// does.
void UpdateDerivedFromBase() {
    for (int32_t code = 0;;) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        if (IsBaseUnitCategory(code)) continue;
        auto record = Fetch<UnitRecord>(code);
        if (record.kind != kDerivedFromBase) continue;
        double factor = record.value;
        std::string label;
        DOCDerivedUnit(code, factor, label);
        record.value = factor;
        SetUnitText(label, record.symbolLength, record.symbol, 16);
        PutValueGV(&record, code);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <units file>\n", argv[0]);
        return 2;
    }
    InitUnitDefaults();

    // Base units: centimetres and kilonewtons (the dialogs' texts 20229 + unit, 20233 + unit for
    // lengths, 20238 + unit, 20242 + unit for forces of the international system).
    SetUnit<UnitRecord>(1100, 0.01, kCentimetres, DOCLoadString(20234), DOCLoadString(20230), 2);
    SetUnit<UnitRecordWide>(1400, 1000.0, kKilonewtons, DOCLoadString(20243), DOCLoadString(20239), 2);
    UpdateDerivedFromBase();

    // Moments, stresses and moduli in the units of practice rather than kN·cm and kN/cm²; energy and
    // power in their SI units. The name of a derived unit is its category's name.
    SetUnit<UnitRecord>(1403, 1000.0, kDerivedUser, kKilonewtonMetres, DOCLoadString(20279), 2);
    SetUnit<UnitRecord>(1406, 1.0e6, kDerivedUser, kNewtonsPerSquareMillimetre, DOCLoadString(20282), 2);
    SetUnit<UnitRecord>(1410, 1.0e6, kDerivedUser, kNewtonsPerSquareMillimetre, DOCLoadString(20286), 2);
    SetUnit<UnitRecord>(1601, 1.0, kDerivedPrincipal, DOCLoadString(20320), DOCLoadString(20287), 2);
    SetUnit<UnitRecord>(1602, 1.0, kDerivedPrincipal, DOCLoadString(20321), DOCLoadString(20288), 2);

    // A fresh file: the writer asks before it overwrites a units file of an older version.
    const std::string path = argv[1];
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kCreateAlways, kAccessReadWrite);
    if (file == 0) {
        std::fprintf(stderr, "%s: cannot create %s\n", argv[0], path.c_str());
        return 1;
    }
    SaveUnitsFile(file, path.c_str());
    CloseFile(file, path.c_str(), 0);
    return 0;
}
