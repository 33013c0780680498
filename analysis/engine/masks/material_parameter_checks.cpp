// Checks of the thermal and static material tables versus temperature.
#include "analysis/engine/masks/material_parameter_checks.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/value_range.h"
#include "analysis/services/engine_callbacks.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

constexpr int32_t kBlankLine = 18100;
constexpr int32_t kSectionHeading = 11003;
constexpr int32_t kStartBelowAbsoluteZero = 14017;
constexpr int32_t kTemperaturesNotAscending = 14018;

constexpr int32_t kConcrete = 1;
constexpr int32_t kSteel = 2;
constexpr int32_t kGeneric = 3;
constexpr int32_t kAir = 5;

constexpr int32_t kRowPrefix = 18453; // "Riga [§I]:"

// Withdraws the headings added since headingStart when nothing followed them.
void DropBareHeadings(ErrorList& list, int32_t headingStart, int32_t headingEnd) {
    if (list.count == headingEnd) list.count = headingStart;
}

// An error of one row of a table (1-based), named by its row so that the lines of a table with
// several bad rows tell which rows to mend; value fills the message's placeholder, if it has one.
void AddRowError(ErrorList& list, int32_t row, int32_t message, int32_t value) {
    ErrorListAddNamed(list, kRowPrefix, row, message, value);
}

// The faults of a temperature column: a first point not above absolute zero, and the rows
// (2-13, at index row - 2) where it falls.
struct TemperatureFaults {
    bool start = false;
    bool falling[12] = {};
};

// Adds the faults of a table's temperature column to those found so far, so that a column the
// mask shows once for several tables is told once.
void FindTemperatureFaults(const TemperatureTable& table, TemperatureFaults& faults) {
    // A temperature that is no number the program keeps (NaN, infinite, beyond 1e300) is a fault
    // of its row as a falling one is: the tables are read between their points.
    if (!(table.temperature[0] > 0) || !IsKeptReal(table.temperature[0])) faults.start = true;
    for (int k = 0; k < 12; ++k)
        if (!(table.temperature[k] <= table.temperature[k + 1]) || !IsKeptReal(table.temperature[k + 1]))
            faults.falling[k] = true;
}

// The text of id with its integer placeholder filled by value.
std::u16string Text(int32_t id, int32_t value) {
    char16_t text[257] = {};
    GetUCString(id, text, 257);
    return std::u16string(text, static_cast<size_t>(InsertValuesToUCString(text, 257, &value, 1)));
}

void AddLine(ErrorList& list, const std::u16string& line) {
    ErrorListAddText(list, line.data(), static_cast<int32_t>(line.size()), kEntryError);
}

// The faults of a temperature column: 14017 for its start, 14018 for each row where it falls (named
// by its row), each after the name of the table (tableName with section, "Materiale 1: calore
// specifico,") where the mask shows a column of each table, else as they are.
void TellTemperatureFaults(ErrorList& list, const TemperatureFaults& faults, int32_t tableName,
                           int32_t section) {
    const std::u16string name = tableName != 0 ? Text(tableName, section) + u' ' : std::u16string();
    if (faults.start) AddLine(list, name + Text(kStartBelowAbsoluteZero, 0));
    for (int k = 0; k < 12; ++k)
        if (faults.falling[k])
            AddLine(list, Text(kRowPrefix, k + 2) + u' ' + name + Text(kTemperaturesNotAscending, 0));
}

// How a value of a table must lie.
enum class Sign { Positive, NotNegative, Negative };

bool Holds(double value, Sign sign) {
    // Infinities and values beyond what the program keeps are refused as NaN is.
    if (!IsKeptReal(value)) return false;
    switch (sign) {
    case Sign::Positive:
        return value > 0;
    case Sign::NotNegative:
        return value >= 0;
    case Sign::Negative:
        return value < 0;
    }
    return false;
}

// One message per value that does not lie as sign asks; section is the message's placeholder
// value (0 for messages without one).
void CheckValues(ErrorList& list, const TemperatureTable& table, Sign sign, int32_t message,
                 int32_t section) {
    // By index: the packed table's doubles are read by copy, never through a pointer or reference.
    for (int k = 0; k < 13; ++k)
        if (!Holds(table.value[k], sign)) AddRowError(list, k + 1, message, section);
}

// Thermal tables of SezGeoRecord::tables: conductivity, specific heat, density. The mask shows
// each with its own temperature column, so their temperature messages name the table
// ("Materiale [§I]: conducibilità termica,").
constexpr int32_t kThermalMessages[3] = {14019, 14020, 14021};
constexpr int32_t kThermalTableNames[3] = {14067, 14077, 14087};

void CheckThermal(ErrorList& list, const SezGeoRecord& record, int32_t section, int32_t maskId) {
    const int32_t kind = record.materialKind;
    if (maskId >= 10171 && maskId <= 10180) {
        if (kind == kAir) return;
        for (int t = 0; t < 3; ++t) {
            TemperatureFaults faults;
            FindTemperatureFaults(record.tables[t], faults);
            TellTemperatureFaults(list, faults, kThermalTableNames[t], section);
            CheckValues(list, record.tables[t], Sign::Positive, kThermalMessages[t], section);
        }
        return;
    }
    if (maskId == 10071 && kind == kAir && !(record.cavityCc > 0 && IsKeptReal(record.cavityCc)))
        ErrorListAddValues(list, 14251, section, 0, kEntryError);
    if (maskId == 10072 && kind == kAir && !(record.cavityCi > 0 && IsKeptReal(record.cavityCi)))
        ErrorListAddValues(list, 14252, section, 0, kEntryError);
    if (maskId == 10070 && kind == kAir) {
        const double ce = record.cavityCe;
        if (!(ce == 0 || (ce >= 0.999999 && ce <= 1.000001)))
            ErrorListAddValues(list, 14253, section, 0, kEntryError);
    }
    if (maskId == 10073 && kind == kConcrete && !(record.freeWater >= 0 && IsKeptReal(record.freeWater)))
        ErrorListAddValues(list, 14254, section, 0, kEntryError);
}

// One static table of a component: its test and message.
struct StaticTable {
    const TemperatureTable* table;
    Sign sign;
    int32_t message;
};

constexpr int32_t kStrengthMessage = 14053;
constexpr int32_t kModulusMessage = 14054;
constexpr int32_t kProportionalMessage = 14055;
constexpr int32_t kElongationMessage = 14061;
constexpr int32_t kInconsistentStrains = 14060;

// Checks tables in order; the strain pair (first, ultimate), when given, is checked for
// |first| < |ultimate| right after the ultimate table (the entry at ultimateIndex).
void CheckStatic(ErrorList& list, const StaticTable* tables, int count, int ultimateIndex) {
    // The mask shows one temperature column for all the tables: each of its faults once.
    TemperatureFaults faults;
    for (int i = 0; i < count; ++i)
        FindTemperatureFaults(*tables[i].table, faults);
    TellTemperatureFaults(list, faults, 0, 0);
    for (int i = 0; i < count; ++i) {
        CheckValues(list, *tables[i].table, tables[i].sign, tables[i].message, 0);
        if (i != ultimateIndex) continue;
        const TemperatureTable& first = *tables[i - 1].table;
        const TemperatureTable& ultimate = *tables[i].table;
        for (int k = 0; k < 13; ++k)
            if (!(std::fabs(first.value[k]) < std::fabs(ultimate.value[k])))
                AddRowError(list, k + 1, kInconsistentStrains, 0);
    }
}

void CheckSectionStatic(ErrorList& list, int32_t section) {
    int32_t code = 0;
    GetCodeGGEO(section, code);
    auto record = std::make_unique<SezGeoRecord>();
    int32_t present = 0;
    LoadSezGeo(*record, code, present);
    if (present != 1) return;
    const TemperatureTable* t = record->tables; // dL/L, fk, fp, E, ec1, ecu1 from index 3
    switch (record->materialKind) {
    case kConcrete: {
        const StaticTable tables[] = {{&t[4], Sign::Positive, kStrengthMessage},
                                      {&t[7], Sign::Negative, 14056},
                                      {&t[8], Sign::Negative, 14057},
                                      {&t[3], Sign::NotNegative, kElongationMessage}};
        CheckStatic(list, tables, 4, 2);
        return;
    }
    case kSteel: {
        const StaticTable tables[] = {{&t[4], Sign::Positive, kStrengthMessage},
                                      {&t[5], Sign::Positive, kProportionalMessage},
                                      {&t[6], Sign::Positive, kModulusMessage},
                                      {&t[3], Sign::NotNegative, kElongationMessage}};
        CheckStatic(list, tables, 4, -1);
        return;
    }
    case kGeneric: {
        const StaticTable tables[] = {{&t[4], Sign::Positive, kStrengthMessage},
                                      {&t[3], Sign::NotNegative, kElongationMessage}};
        CheckStatic(list, tables, 2, -1);
        return;
    }
    default:
        return;
    }
}

void CheckBarsStatic(ErrorList& list, int32_t group) {
    int32_t code = 0;
    GetCodeGARM(group, code);
    auto record = std::make_unique<SezArmRecord>();
    int32_t present = 0;
    LoadSezArm(*record, code, present);
    if (present != 1) return;
    const TemperatureTable* t = record->tables; // dL/L, fsy, fsp, E
    const StaticTable tables[] = {{&t[1], Sign::Positive, kStrengthMessage},
                                  {&t[2], Sign::Positive, kProportionalMessage},
                                  {&t[3], Sign::Positive, kModulusMessage},
                                  {&t[0], Sign::NotNegative, kElongationMessage}};
    CheckStatic(list, tables, 4, -1);
}

void CheckTendonsStatic(ErrorList& list) {
    int32_t code = 0;
    GetCodeGCAV(1, code);
    auto record = std::make_unique<SezCavRecord>();
    int32_t present = 0;
    LoadSezCav(*record, code, present);
    if (present != 1) return;
    const TemperatureTable* t = record->tables; // dL/L, fpy, fpp, E, ept, epu
    const StaticTable tables[] = {{&t[1], Sign::Positive, kStrengthMessage},
                                  {&t[2], Sign::Positive, kProportionalMessage},
                                  {&t[3], Sign::Positive, kModulusMessage},
                                  {&t[4], Sign::Positive, 14058},
                                  {&t[5], Sign::Positive, 14059},
                                  {&t[0], Sign::NotNegative, kElongationMessage}};
    CheckStatic(list, tables, 6, 4);
}

void CheckOneStaticMask(ErrorList& list, int32_t maskId) {
    if (maskId < 10191 || maskId > 10203) {
        Fatal("GetNumSez");
        return;
    }
    int32_t component = 0;
    GetNumSez(component, maskId);
    const int32_t start = list.count;
    ErrorListAdd(list, kBlankLine, kEntryPlain);
    ErrorListAdd(list, maskId, kEntryPlain);
    const int32_t headings = list.count;
    if (component <= 10)
        CheckSectionStatic(list, component);
    else if (component <= 12)
        CheckBarsStatic(list, component - 10);
    else
        CheckTendonsStatic(list);
    DropBareHeadings(list, start, headings);
}

} // namespace

void ControlPTMat(ErrorList& list, const int32_t& section, const int32_t& maskId) {
    const bool table = maskId >= 10171 && maskId <= 10180;
    const bool form = maskId >= 10070 && maskId <= 10073;
    if (!table && !form) {
        Fatal("ControlPTMat");
        return;
    }
    if (section < 1 || section > 10) return;
    int32_t code = 0;
    GetCodeGGEO(section, code);
    auto record = std::make_unique<SezGeoRecord>();
    int32_t present = 0;
    LoadSezGeo(*record, code, present);
    if (present != 1) return;
    const int32_t start = list.count;
    ErrorListAdd(list, kBlankLine, kEntryPlain);
    ErrorListAddValues(list, kSectionHeading, section, 0, kEntryPlain);
    ErrorListAdd(list, maskId, kEntryPlain);
    const int32_t headings = list.count;
    CheckThermal(list, *record, section, maskId);
    DropBareHeadings(list, start, headings);
}

void ControlPSMat(ErrorList& list, const int32_t& maskId) {
    if (maskId != 0) {
        CheckOneStaticMask(list, maskId);
        return;
    }
    for (int32_t id = 10191; id <= 10203; ++id)
        CheckOneStaticMask(list, id);
}
