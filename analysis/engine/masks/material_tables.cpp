#include "analysis/engine/masks/material_tables.h"

#include <array>
#include <cmath>
#include <memory>

#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/resistance_class_masks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/texts.h"

namespace {

using Row = std::array<double, 13>;

constexpr double kKelvin = 273.15;

// Table indices of the records.
enum SectionTable { kConductivity, kSpecificHeat, kDensity, kSectionStrain, kSectionStrength, kSectionProportional,
                    kSectionModulus, kPeakStrain, kUltimateStrain };
enum ComponentTable { kStrain, kStrength, kProportional, kModulus, kTendonLimitStrain, kTendonUltimateStrain };

constexpr Row kT1 = {20, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};

// A table of the values at the temperatures (°C) of row, stored in kelvin.
TemperatureTable MakeTable(const Row& celsius, const Row& values) {
    TemperatureTable table{};
    for (size_t k = 0; k < 13; ++k) {
        table.temperature[k] = celsius[k] + kKelvin;
        table.value[k] = values[k];
    }
    return table;
}

template <typename Law> TemperatureTable TableOf(const Row& celsius, Law law) {
    Row values{};
    for (size_t k = 0; k < 13; ++k) values[k] = law(celsius[k]);
    return MakeTable(celsius, values);
}

Row Negated(Row row) {
    for (double& value : row) value = -value;
    return row;
}

double SiliceousStrain(double t) {
    return t <= 700 ? -1.8e-4 + 9e-6 * t + 2.3e-11 * t * t * t : 0.014;
}
double CalcareousStrain(double t) {
    return t <= 805 ? -1.2e-4 + 6e-6 * t + 1.4e-11 * t * t * t : 0.012;
}
// The steel laws are zero at 20 °C: written about 20 °C they give 0 there exactly, where the sum
// of their terms would leave a rounding residue of 1e-20.
double SteelStrain(double t) {
    if (t <= 750) return (t - 20) * (1.2e-5 + 4e-9 * (t + 20)); // -2.416e-4 + 1.2e-5 t + 4e-9 t²
    if (t <= 860) return 0.011;
    return 2e-5 * t - 0.0062;
}
double TendonStrain(double t) {
    return (t - 20) * (1e-5 + 4e-9 * (t + 20)); // -2.016e-4 + 1e-5 t + 4e-9 t²
}

// Strength, proportional-limit and modulus factors of a steel.
struct SteelRows {
    Row strength;
    Row proportional;
    Row modulus;
};

constexpr SteelRows kStructuralSteel = {
    {1, 1, 1, 1, 1, 0.78, 0.47, 0.23, 0.11, 0.06, 0.04, 0.02, 0.001},
    {1, 1, 0.807, 0.613, 0.42, 0.36, 0.18, 0.075, 0.05, 0.0375, 0.025, 0.0125, 0.001},
    {1, 1, 0.9, 0.8, 0.7, 0.6, 0.31, 0.13, 0.09, 0.0675, 0.045, 0.0225, 0.001}};
constexpr SteelRows kRebar[2] = {
    {{1, 1, 1, 1, 1, 0.78, 0.47, 0.23, 0.11, 0.06, 0.04, 0.02, 0.001},
     {1, 1, 0.81, 0.61, 0.42, 0.36, 0.18, 0.07, 0.05, 0.04, 0.02, 0.01, 0.001},
     {1, 1, 0.9, 0.8, 0.7, 0.6, 0.31, 0.13, 0.09, 0.07, 0.04, 0.02, 0.001}},
    {{1, 1, 1, 1, 0.94, 0.67, 0.4, 0.12, 0.11, 0.08, 0.05, 0.03, 0.001},
     {1, 0.96, 0.92, 0.81, 0.63, 0.44, 0.26, 0.08, 0.06, 0.05, 0.03, 0.02, 0.001},
     {1, 1, 0.87, 0.72, 0.56, 0.4, 0.24, 0.08, 0.06, 0.05, 0.03, 0.02, 0.001}}};
constexpr SteelRows kTendon[2] = {
    {{1, 0.98, 0.87, 0.7, 0.5, 0.3, 0.14, 0.06, 0.04, 0.02, 0.001, 0.001, 0.001},
     {1, 0.68, 0.51, 0.32, 0.13, 0.07, 0.05, 0.03, 0.02, 0.01, 0.001, 0.001, 0.001},
     {1, 0.98, 0.95, 0.88, 0.81, 0.54, 0.41, 0.1, 0.07, 0.03, 0.001, 0.001, 0.001}},
    {{1, 0.98, 0.92, 0.86, 0.69, 0.26, 0.21, 0.15, 0.09, 0.04, 0.001, 0.001, 0.001},
     {1, 0.77, 0.62, 0.58, 0.52, 0.14, 0.11, 0.09, 0.06, 0.03, 0.001, 0.001, 0.001},
     {1, 0.76, 0.61, 0.52, 0.41, 0.2, 0.15, 0.1, 0.06, 0.03, 0.001, 0.001, 0.001}}};

// Writes strength, proportional and modulus tables at first, first + 1, first + 2.
template <size_t N> void PutSteelRows(TemperatureTable (&tables)[N], size_t first, const SteelRows& rows) {
    tables[first] = MakeTable(kT1, rows.strength);
    tables[first + 1] = MakeTable(kT1, rows.proportional);
    tables[first + 2] = MakeTable(kT1, rows.modulus);
}

// Kind 1 or 2 of a two-kind set (anything else reads as kind 1; the callers pass 1 or 2).
size_t KindIndex(int32_t kind) {
    return kind == 2 ? 1 : 0;
}

} // namespace

void DefaultConcreteThermalTables(SezGeoRecord& record) {
    const Row conductivityAt = {20, 140, 160, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};
    record.tables[kConductivity] = TableOf(conductivityAt, [](double t) {
        const double u = t / 100;
        if (t <= 140) return 2 - 0.2451 * u + 0.0107 * u * u;
        // The constant of the joining segment is a single-precision value.
        if (t < 160) return static_cast<double>(5.324f) - 0.02604 * t;
        return 1.36 - 0.136 * u + 0.0057 * u * u;
    });
    record.tables[kSpecificHeat] = TableOf(kT1, [](double t) {
        if (t <= 100) return 900.0;
        if (t <= 200) return 900 + (t - 100);
        if (t <= 400) return 1000 + (t - 200) / 2;
        return 1100.0;
    });
    const Row densityAt = {20, 115, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};
    record.tables[kDensity] = TableOf(densityAt, [](double t) {
        if (t <= 115) return 2400.0;
        if (t <= 200) return 2400 * (1 - 0.02 * (t - 115) / 85);
        if (t <= 400) return 2400 * (0.98 - 0.03 * (t - 200) / 200);
        return 2400 * (0.95 - 0.07 * (t - 400) / 800);
    });
}

void DefaultSteelThermalTables(SezGeoRecord& record) {
    record.tables[kConductivity] = TableOf(kT1, [](double t) { return t < 800 ? 54 - 0.0333 * t : 27.3; });
    const Row heatAt = {20, 200, 400, 500, 600, 650, 700, 735, 770, 800, 850, 900, 1200};
    record.tables[kSpecificHeat] = TableOf(heatAt, [](double t) {
        if (t < 600) return 425 + 0.773 * t - 0.00169 * t * t + 2.22e-6 * t * t * t;
        if (t < 735) return 666 + 13002 / (738 - t);
        if (t < 900) return 545 + 17820 / (t - 731);
        return 650.0;
    });
    record.tables[kDensity] = TableOf(kT1, [](double) { return 7850.0; });
}

void DefaultConcreteStaticTables(SezGeoRecord& record, int32_t aggregates, int32_t highStrength) {
    static constexpr Row kSiliceous = {1, 1, 0.95, 0.85, 0.75, 0.6, 0.45, 0.3, 0.15, 0.08, 0.04, 0.01, 0.001};
    static constexpr Row kCalcareous = {1, 1, 0.97, 0.91, 0.85, 0.74, 0.6, 0.43, 0.27, 0.15, 0.06, 0.02, 0.001};
    static constexpr Row kHighStrength = {1, 0.75, 0.75, 0.75, 0.75, 0.6, 0.45, 0.3, 0.15, 0.08, 0.04, 0.01, 0.001};
    static constexpr Row kPeak = {0.0025, 0.004, 0.0055, 0.007, 0.01, 0.015, 0.025,
                                  0.025,  0.025, 0.025,  0.025, 0.025, 0.025};
    static constexpr Row kUltimate = {0.02, 0.0225, 0.025, 0.0275, 0.03, 0.0325, 0.035,
                                      0.0375, 0.04, 0.0425, 0.045, 0.0475, 0.0475};
    const bool calcareous = aggregates == kAggregatesCalcareous;
    const Row& strength = highStrength == 1 ? kHighStrength : calcareous ? kCalcareous : kSiliceous;
    record.tables[kSectionStrength] = MakeTable(kT1, strength);
    record.tables[kSectionStrain] = TableOf(kT1, calcareous ? CalcareousStrain : SiliceousStrain);
    record.tables[kPeakStrain] = MakeTable(kT1, Negated(kPeak));
    record.tables[kUltimateStrain] = MakeTable(kT1, Negated(kUltimate));
}

void DefaultSteelStaticTables(SezGeoRecord& record) {
    PutSteelRows(record.tables, kSectionStrength, kStructuralSteel);
    record.tables[kSectionStrain] = TableOf(kT1, SteelStrain);
}

void DefaultRebarStaticTables(SezArmRecord& record, int32_t kind) {
    PutSteelRows(record.tables, kStrength, kRebar[KindIndex(kind)]);
    record.tables[kStrain] = TableOf(kT1, SteelStrain);
}

void DefaultTendonStaticTables(SezCavRecord& record, int32_t kind) {
    static constexpr Row kLimit = {0.05, 0.05, 0.05, 0.055, 0.06, 0.065, 0.07, 0.075, 0.08, 0.085, 0.09, 0.095, 0.1};
    static constexpr Row kUltimate = {0.1, 0.1, 0.1, 0.105, 0.11, 0.115, 0.12, 0.125, 0.13, 0.135, 0.14, 0.145, 0.15};
    PutSteelRows(record.tables, kStrength, kTendon[KindIndex(kind)]);
    record.tables[kStrain] = TableOf(kT1, TendonStrain);
    record.tables[kTendonLimitStrain] = MakeTable(kT1, kLimit);
    record.tables[kTendonUltimateStrain] = MakeTable(kT1, kUltimate);
}

namespace {

constexpr int32_t kNotUpdated = 14062; // "Parametri non aggiornati"

// Asks the automatic-data mask; true when it was confirmed with a setting that selects defaults.
bool AskInitMode(int32_t maskId, bool (*selects)()) {
    int32_t result = 0;
    InputInitMode(maskId, result);
    if (result == 1 && selects()) return true;
    MessageBoxIds(kNotUpdated, 2);
    return false;
}

bool OneOrTwo(int32_t value) {
    return value == 1 || value == 2;
}

// Stores a record back with its presence; a switched-off component is never written (its data
// are kept for when it is switched on again).
template <typename Record> void Store(const Record& record, int32_t code, int32_t present) {
    if (present != 0) PutBoxPacket(&record, static_cast<int32_t>(sizeof(Record)), 0, code, present);
}

} // namespace

void InitPSMat(const int32_t& maskId, int32_t& mode) {
    int32_t component = 0;
    GetNumSez(component, maskId);
    if (component < 1 || component > 13) return;
    // Bar groups and tendons always have defaults.
    if (component > 10 && mode == 0) {
        mode = 1;
        return;
    }
    if (component <= 10) {
        auto record = std::make_unique<SezGeoRecord>();
        int32_t code = 0, present = 0;
        GetCodeGGEO(component, code);
        LoadSezGeo(*record, code, present);
        const int32_t kind = record->materialKind;
        if (mode == 0) {
            if (kind == 1 || kind == 2) mode = 1;
            return;
        }
        if (kind == 1) {
            if (!AskInitMode(10212, [] { return OneOrTwo(MaterialModeValue(kAutoSetAggregatiCls)); })) return;
            DefaultConcreteStaticTables(*record, MaterialModeValue(kAutoSetAggregatiCls),
                                        MaterialModeValue(kAutoSetClsAltaRes));
        } else if (kind == 2) {
            if (!AskInitMode(10214, [] { return MaterialModeValue(kAutoSetResAcc) == 1; })) return;
            DefaultSteelStaticTables(*record);
        } else if (kind >= 3 && kind <= 5) {
            MaskFatal("InitPSMat");
            return;
        }
        Store(*record, code, present);
    } else if (component <= 12) {
        auto record = std::make_unique<SezArmRecord>();
        int32_t code = 0, present = 0;
        GetCodeGARM(component - 10, code);
        LoadSezArm(*record, code, present);
        if (!AskInitMode(10215, [] { return OneOrTwo(MaterialModeValue(kAutoSetTipoArm)); })) return;
        DefaultRebarStaticTables(*record, MaterialModeValue(kAutoSetTipoArm));
        Store(*record, code, present);
    } else {
        auto record = std::make_unique<SezCavRecord>();
        int32_t code = 0, present = 0;
        GetCodeGCAV(1, code);
        LoadSezCav(*record, code, present);
        if (!AskInitMode(10216, [] { return OneOrTwo(MaterialModeValue(kAutoSetTipoCav)); })) return;
        DefaultTendonStaticTables(*record, MaterialModeValue(kAutoSetTipoCav));
        Store(*record, code, present);
    }
}

void InitPTMat(const int32_t& maskId) {
    if (maskId < 10171 || maskId > 10180) {
        MaskFatal("InitPTMat");
        return;
    }
    auto record = std::make_unique<SezGeoRecord>();
    int32_t code = 0, present = 0;
    GetCodeGGEO(maskId - 10170, code);
    LoadSezGeo(*record, code, present);
    const int32_t kind = record->materialKind;
    if (kind == 1) {
        if (!AskInitMode(10211, [] { return MaterialModeValue(kAutoSetTermCls) == 1; })) return;
        DefaultConcreteThermalTables(*record);
    } else if (kind == 2) {
        if (!AskInitMode(10213, [] { return MaterialModeValue(kAutoSetTermAcc) == 1; })) return;
        DefaultSteelThermalTables(*record);
    } else if (kind >= 3 && kind <= 5) {
        MaskFatal("InitPTMat");
        return;
    }
    Store(*record, code, present);
}
