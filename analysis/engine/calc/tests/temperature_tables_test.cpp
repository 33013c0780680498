/*
 * Checks the linear interpolation in 13-point temperature tables, first on bare tables and then
 * through the lookups that pick conductivity, specific heat or density from a section record.
 * Temperatures are in kelvin. Outside its range a table holds its end values, and at a point it
 * must return that point's value with no rounding.
 */
#include "analysis/engine/calc/temperature_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/component_records.h"

namespace temperature_tables_test {

namespace {

// Each list must hold as many doubles as the table's array, 13, because memcpy takes its length
// from the array and not from the list.
TemperatureTable Table(std::initializer_list<double> temperatures, std::initializer_list<double> values) {
    TemperatureTable table{};
    std::memcpy(table.temperature, std::data(temperatures), sizeof table.temperature);
    std::memcpy(table.value, std::data(values), sizeof table.value);
    return table;
}

// The concrete conductivity defaults (20, 140, 160, 300 ... 1200 °C in kelvin), rounded.
const TemperatureTable kConductivity =
    Table({293.15, 413.15, 433.15, 573.15, 673.15, 773.15, 873.15, 973.15, 1073.15, 1173.15, 1273.15, 1373.15, 1473.15},
          {1.95, 1.68, 1.16, 1.0, 0.93, 0.85, 0.79, 0.73, 0.67, 0.61, 0.56, 0.52, 0.48});

struct LookupCase {
    const char* what;
    double t;
    double expected;
};

// The inner case lies 10 K into a 20 K interval: 1.68 + 10 × (1.16 - 1.68) / 20 = 1.42. Results
// start at -1, a value absent from the table, so a lookup that writes nothing fails.
TEST(Interpola13, FollowsTheTableAndHoldsItsEnds) {
    const LookupCase cases[] = {
        {"below the first point", 200.0, 1.95},
        {"at the first point", 293.15, 1.95},
        {"at an inner point", 573.15, 1.0},
        {"at the point before the last", 1373.15, 0.52},
        {"at the last point", 1473.15, 0.48},
        {"above the last point", 5000.0, 0.48},
        {"between the second and third points", 423.15, 1.68 + 10.0 * (1.16 - 1.68) / (433.15 - 413.15)},
    };
    for (const auto& c : cases) {
        double result = -1;
        Interpola13(kConductivity.temperature, kConductivity.value, c.t, result);
        EXPECT_DOUBLE_EQ(result, c.expected) << c.what;
    }
}

// Uses exact equality: interpolating towards a point from either side must not leave a rounding
// error in the tabulated value.
TEST(Interpola13, ReturnsEachPointsValueExactly) {
    for (int k = 0; k < 13; ++k) {
        double result = -1;
        Interpola13(kConductivity.temperature, kConductivity.value, double{kConductivity.temperature[k]}, result);
        EXPECT_EQ(result, double{kConductivity.value[k]}) << k;
    }
}

// All 13 temperatures are equal, so each interval has zero width and a division by it would give
// no usable number. Below 500 the first value, 0, holds; from 500 on the last one, 12.
TEST(Interpola13, TableOfOneTemperatureStepsThere) {
    TemperatureTable flat{};
    for (int k = 0; k < 13; ++k) {
        flat.temperature[k] = 500.0;
        flat.value[k] = k;
    }
    EXPECT_EQ(InterpolaTabella(flat, 499.0), 0.0);
    EXPECT_EQ(InterpolaTabella(flat, 500.0), 12.0);
    EXPECT_EQ(InterpolaTabella(flat, 900.0), 12.0);
}

// The tables sit in the order conductivity, specific heat, density. Density is made twice the
// specific heat so that a lookup reading the wrong table shows: 523.15 is midway between 1000 and
// 1050, giving 1025 for heat and 2050 for density.
TEST(ThermalLookups, ReadTheSectionsThreeTables) {
    auto record = std::make_unique<SezGeoRecord>();
    *record = {};
    record->tables[0] = kConductivity;
    record->tables[1] = Table({293.15, 393.15, 473.15, 573.15, 673.15, 773.15, 873.15, 973.15, 1073.15, 1173.15,
                               1273.15, 1373.15, 1473.15},
                              {900, 900, 1000, 1050, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100});
    record->tables[2] = record->tables[1];
    for (int k = 0; k < 13; ++k) record->tables[2].value[k] *= 2;
    double conductivity = 0, heat = 0, density = 0;
    InterpolaConducibilita(*record, 573.15, conductivity);
    InterpolaCaloreSpecifico(*record, 523.15, heat);
    InterpolaDensita(*record, 523.15, density);
    EXPECT_EQ(conductivity, 1.0);
    EXPECT_DOUBLE_EQ(heat, 1025.0);
    EXPECT_DOUBLE_EQ(density, 2050.0);
}

// The default concrete conductivity has a kink between 140 and 160 °C: 150 °C lies on the
// straight segment that joins them.
TEST(ThermalLookups, DefaultConcreteConductivityBetweenItsKinks) {
    auto record = std::make_unique<SezGeoRecord>();
    *record = {};
    DefaultConcreteThermalTables(*record);
    double at140 = 0, at150 = 0, at160 = 0;
    InterpolaConducibilita(*record, 413.15, at140);
    InterpolaConducibilita(*record, 423.15, at150);
    InterpolaConducibilita(*record, 433.15, at160);
    EXPECT_NEAR(at140, 1.677832, 1e-12);
    EXPECT_NEAR(at150, (at140 + at160) / 2, 1e-12);
    double heat = 0;
    // Replaces the concrete tables in the same record. Steel's specific heat has a narrow peak at
    // 735 °C, which interpolation would cut short if the table's points missed it.
    DefaultSteelThermalTables(*record);
    InterpolaCaloreSpecifico(*record, 735 + 273.15, heat);
    EXPECT_NEAR(heat, 5000.0, 1e-9);
}

} // namespace

} // namespace temperature_tables_test
