/*
 * Fills whole component records with the default tables and compares chosen points of them with
 * temperature laws written out by hand. Every expectation is given in °C, while the records hold
 * kelvin, so the shared helper adds 273.15 and checks both temperature and value at a given index.
 * The table numbers differ between record types: strength is table 4 of a section but table 1 of
 * bars and tendons. Each test starts from zeroed records, so a zero left behind shows a table the
 * defaults did not write.
 */
#include "analysis/engine/masks/material_tables.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis/engine/store/component_records.h"

namespace material_tables_test {

namespace {

struct Point {
    const char* what;
    int table;
    int index;
    double celsius;
    double value;
};

// Checks temperature and value at the same index, because two tables of one record may put the
// same temperature at different rows. The value tolerance is relative above 1 and absolute below
// it: 2400 may be off by 2.4e-6, a strain of 0.014 by 1e-9. Each table is copied first, so the
// assertions work on a local.
void ExpectPoints(const TemperatureTable* tables, std::initializer_list<Point> points) {
    for (const Point& p : points) {
        const TemperatureTable table = tables[p.table];
        EXPECT_DOUBLE_EQ(table.temperature[p.index], p.celsius + 273.15) << p.what;
        EXPECT_NEAR(table.value[p.index], p.value, 1e-9 * std::max(1.0, std::abs(p.value))) << p.what;
    }
}

std::unique_ptr<SezGeoRecord> Section() {
    auto record = std::make_unique<SezGeoRecord>();
    *record = {};
    return record;
}

TEST(DefaultThermalTables, ConcreteFollowsItsConductivityHeatAndDensityLaws) {
    auto record = Section();
    DefaultConcreteThermalTables(*record);
    ExpectPoints(record->tables, {{"conductivity at 20", 0, 0, 20, 2 - 0.2451 * 0.2 + 0.0107 * 0.04},
                                  {"conductivity at 140", 0, 1, 140, 1.677832},
                                  {"conductivity at 160", 0, 2, 160, 1.36 - 0.2176 + 0.0057 * 2.56},
                                  {"specific heat at 100", 1, 1, 100, 900},
                                  {"specific heat at 200", 1, 2, 200, 1000},
                                  {"specific heat at 300", 1, 3, 300, 1050},
                                  {"specific heat at 1200", 1, 12, 1200, 1100},
                                  {"density at 115", 2, 1, 115, 2400},
                                  {"density at 200", 2, 2, 200, 2352},
                                  {"density at 400", 2, 4, 400, 2280},
                                  {"density at 1200", 2, 12, 1200, 2400 * 0.88}});
}

// Specific heat needs closer rows around its peak, so 700 is row 6 there but row 7 for
// conductivity. At 735 the law gives 545 + 17820 / (735 - 731) = 5000, and at 700 it gives 666 +
// 13002 / (738 - 700), about 1008.
TEST(DefaultThermalTables, StructuralSteelHasItsPeakOfSpecificHeatAt735) {
    auto record = Section();
    DefaultSteelThermalTables(*record);
    ExpectPoints(record->tables, {{"conductivity at 700", 0, 7, 700, 54 - 0.0333 * 700},
                                  {"conductivity at 800", 0, 8, 800, 27.3},
                                  {"specific heat at 20", 1, 0, 20, 425 + 15.46 - 0.676 + 0.01776},
                                  {"specific heat at 700", 1, 6, 700, 666 + 13002.0 / 38},
                                  {"specific heat at 735", 1, 7, 735, 5000},
                                  {"specific heat at 900", 1, 11, 900, 650},
                                  {"density", 2, 5, 500, 7850}});
}

TEST(DefaultStaticTables, ConcreteTakesTheAggregatesAndTheHighStrengthRow) {
    struct Case {
        int32_t aggregates;
        int32_t highStrength;
        double strengthAt200;
        double strainAt900;
    };
    // The high strength row replaces the strength of either aggregate with 0.75, but the thermal
    // strain still depends on the aggregate alone.
    const Case cases[] = {{kAggregatesSiliceous, 0, 0.95, 0.014},
                          {kAggregatesCalcareous, 0, 0.97, 0.012},
                          {kAggregatesCalcareous, 1, 0.75, 0.012},
                          {kAggregatesSiliceous, 1, 0.75, 0.014}};
    for (const auto& c : cases) {
        auto record = Section();
        record->tables[5].value[0] = 0.5; // proportional limit: not a concrete default
        DefaultConcreteStaticTables(*record, c.aggregates, c.highStrength);
        ExpectPoints(record->tables, {{"strength at 200", 4, 2, 200, c.strengthAt200},
                                      {"thermal strain at 900", 3, 9, 900, c.strainAt900},
                                      {"peak strain at 20", 7, 0, 20, -0.0025},
                                      {"ultimate strain at 1200", 8, 12, 1200, -0.0475}});
        // The concrete defaults must leave tables 5 and 6 as they were: the 0.5 put there
        // beforehand survives and the zeroed temperature stays zero.
        EXPECT_EQ(double{record->tables[5].value[0]}, 0.5);
        EXPECT_EQ(double{record->tables[6].temperature[0]}, 0.0);
    }
}

TEST(DefaultStaticTables, SteelsTakeTheirKindsRows) {
    auto section = Section();
    DefaultSteelStaticTables(*section);
    ExpectPoints(section->tables, {{"steel strength at 500", 4, 5, 500, 0.78},
                                   {"steel proportional at 200", 5, 2, 200, 0.807},
                                   {"steel modulus at 900", 6, 9, 900, 0.0675},
                                   {"steel strain at 800", 3, 8, 800, 0.011},
                                   {"steel strain at 900", 3, 9, 900, 2e-5 * 900 - 0.0062}});

    auto rebar = std::make_unique<SezArmRecord>();
    *rebar = {};
    DefaultRebarStaticTables(*rebar, 2);
    ExpectPoints(rebar->tables, {{"cold worked strength at 400", 1, 4, 400, 0.94},
                                 {"cold worked proportional at 100", 2, 1, 100, 0.96},
                                 {"cold worked modulus at 200", 3, 2, 200, 0.87},
                                 {"rebar strain at 20", 0, 0, 20, 0.0}});

    auto tendons = std::make_unique<SezCavRecord>();
    *tendons = {};
    DefaultTendonStaticTables(*tendons, 1);
    ExpectPoints(tendons->tables, {{"strand strength at 300", 1, 3, 300, 0.7},
                                   {"strand proportional at 1000", 2, 10, 1000, 0.001},
                                   {"strand modulus at 500", 3, 5, 500, 0.54},
                                   {"tendon strain at 1200", 0, 12, 1200, -2.016e-4 + 0.012 + 4e-9 * 1.44e6},
                                   {"limiting strain at 300", 4, 3, 300, 0.055},
                                   {"ultimate strain at 1200", 5, 12, 1200, 0.15}});
    // The same record is filled again with the other kind, so the bar strength has to overwrite
    // the strand strength already there.
    DefaultTendonStaticTables(*tendons, 2);
    ExpectPoints(tendons->tables, {{"bar strength at 500", 1, 5, 500, 0.26}});
}

// The steel laws of thermal strain are zero at 20 °C: the tables hold 0 there, which the masks
// and the reports show as 0, never as a rounding residue.
TEST(MaterialTables, SteelStrainIsExactlyZeroAt20Degrees) {
    auto steel = Section();
    DefaultSteelStaticTables(*steel);
    auto rebar = std::make_unique<SezArmRecord>();
    *rebar = {};
    DefaultRebarStaticTables(*rebar, 1);
    auto tendons = std::make_unique<SezCavRecord>();
    *tendons = {};
    DefaultTendonStaticTables(*tendons, 1);
    const struct {
        const char* what;
        // The references point into the three records above, which must outlive the loop.
        const TemperatureTable& table;
    } cases[] = {
        {"structural steel", steel->tables[3]}, {"rebar", rebar->tables[0]}, {"tendons", tendons->tables[0]}};
    for (const auto& c : cases) {
        const TemperatureTable table = c.table;
        // The comparison is exact on purpose. ExpectPoints would accept anything below 1e-9 here,
        // so a tiny residue of, say, 2.016e-4 - 2e-4 - 1.6e-6 would go unnoticed.
        EXPECT_EQ(table.temperature[0], 293.15) << c.what;
        EXPECT_EQ(table.value[0], 0.0) << c.what;
    }
}

} // namespace

} // namespace material_tables_test
