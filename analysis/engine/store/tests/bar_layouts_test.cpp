/*
 * Checks the generators of bar and tendon rows and the mirroring of bar rows against positions
 * worked out by hand. Bar rows hold three doubles (x, y and the area or a carried value), tendon
 * rows five. Each test fills its own buffer with a marker or zeros, calls one routine and reads
 * the buffer back, so a kept marker shows what the routine did not write.
 */
#include "analysis/engine/store/bar_layouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bar_layouts_test {


namespace {

struct Position {
    double x;
    double y;
};

struct BarFieldCase {
    const char* name;
    CampoArm field;
    std::vector<Position> bars;
};

// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// raw bytes.
void PrintTo(const BarFieldCase& c, std::ostream* out) { *out << c.name; }

class BarField : public ::testing::TestWithParam<BarFieldCase> {};

TEST_P(BarField, PlacesEveryBarWithTheAreaOfItsDiameter) {
    const BarFieldCase& c = GetParam();
    // One row more than the field has bars, so that a write past the last bar would change a 7.0.
    std::vector<double> bars(3 * (c.bars.size() + 1), 7.0);
    GeneraArmature(c.field, bars.data());
    const double area = M_PI * c.field.Diametro * c.field.Diametro / 4;
    for (size_t k = 0; k < c.bars.size(); ++k) {
        EXPECT_NEAR(bars[3 * k], c.bars[k].x, 1e-12) << "bar " << k + 1;
        EXPECT_NEAR(bars[3 * k + 1], c.bars[k].y, 1e-12) << "bar " << k + 1;
        EXPECT_DOUBLE_EQ(bars[3 * k + 2], area) << "bar " << k + 1;
    }
    EXPECT_EQ(bars[3 * c.bars.size()], 7.0); // the row after the field is untouched
}

// Already scaled by the radius 0.5 of the circular case: 0.5 · sqrt(3)/2 = 0.4330.
const double kSin60 = std::sqrt(3.0) / 4;

// Linear spacing is 0.4 / (5 - 1) = 0.1. The rectangle is centred and takes 8 / 4 = 2 bars a side,
// each side starting at a corner. The last two values of the ellipse are full axes, so its bars
// lie 0.5 and 1 from the centre (1, 1).
INSTANTIATE_TEST_SUITE_P(
    Kinds, BarField,
    ::testing::Values(
        BarFieldCase{"Linear", {1, 5, 0.02, 0.1, 0.2, 0.4, 0}, {{0.1, 0.2}, {0.2, 0.2}, {0.3, 0.2}, {0.4, 0.2}, {0.5, 0.2}}},
        BarFieldCase{"SingleLinearBarAtTheOrigin", {1, 1, 0.02, 0.1, 0.2, 0.4, 0.3}, {{0.1, 0.2}}},
        BarFieldCase{"Rectangular", {2, 8, 0.016, 0, 0, 0.4, 0.6},
                     {{0.2, 0.3}, {0, 0.3}, {-0.2, 0.3}, {-0.2, 0}, {-0.2, -0.3}, {0, -0.3}, {0.2, -0.3}, {0.2, 0}}},
        BarFieldCase{"Circular", {3, 6, 0.02, 0, 0, 1, 5},
                     {{0.5, 0}, {0.25, kSin60}, {-0.25, kSin60}, {-0.5, 0}, {-0.25, -kSin60}, {0.25, -kSin60}}},
        BarFieldCase{"Elliptic", {4, 4, 0.02, 1, 1, 1, 2}, {{1.5, 1}, {1, 2}, {0.5, 1}, {1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarFieldRows, RectangularFieldOfAnOddCountLeavesTheLastPositionsAsTheyWere) {
    std::vector<double> bars(3 * 6, 7.0);
    GeneraArmature({2, 6, 0.02, 0, 0, 0.4, 0.6}, bars.data());
    EXPECT_DOUBLE_EQ(bars[3 * 3], 0.2); // fourth bar: first of side 4
    // Six bars give 6 / 4 = 1 per side, so rows 5 and 6 get no position, yet row 6 still gets its
    // area.
    EXPECT_EQ(bars[3 * 4], 7.0);
    EXPECT_EQ(bars[3 * 5 + 1], 7.0);
    EXPECT_NEAR(bars[3 * 5 + 2], M_PI * 0.0001, 1e-15);
}

TEST(TendonField, LinearFieldGivesEveryTendonTheFieldsValues) {
    std::vector<double> tendons(5 * 3, 0.0);
    // The ends are included: x advances by 0.4 / 2 = 0.2 and y by 0.1 / 2 = 0.05 per tendon.
    GeneraCavi({1, 3, 0.00014, 0.1, 1.2e9, 0, -0.2, 0.4, 0.1}, tendons.data());
    const std::vector<std::vector<double>> expected = {
        {0, -0.2, 0.00014, 0.1, 1.2e9}, {0.2, -0.15, 0.00014, 0.1, 1.2e9}, {0.4, -0.1, 0.00014, 0.1, 1.2e9}};
    for (size_t k = 0; k < expected.size(); ++k)
        for (size_t v = 0; v < 5; ++v) EXPECT_NEAR(tendons[5 * k + v], expected[k][v], 1e-12) << k << "," << v;
}

TEST(TendonField, OtherKindsPlaceNothing) {
    std::vector<double> tendons(5 * 2, 9.0);
    GeneraCavi({2, 2, 0.5, 0.1, 3, 1, 1, 1, 1}, tendons.data());
    EXPECT_EQ(tendons[0], 9.0);
    // The third value is written even for a kind that sets no positions.
    EXPECT_EQ(tendons[2], 0.5);
}

struct SymmetryCase {
    const char* name;
    int32_t mode;
    std::vector<Position> given;
    std::vector<Position> completed;
};

void PrintTo(const SymmetryCase& c, std::ostream* out) { *out << c.name; }

class Symmetry : public ::testing::TestWithParam<SymmetryCase> {};

// Bar rows carry a third value, which the mirror copies unchanged.
TEST_P(Symmetry, CompletesTheBarListInSequence) {
    const SymmetryCase& c = GetParam();
    std::vector<double> rows(3 * c.completed.size(), 0.0);
    for (size_t i = 0; i < c.given.size(); ++i) {
        rows[3 * i] = c.given[i].x;
        rows[3 * i + 1] = c.given[i].y;
        // The third value marks the source row: 10 for the first, 11 for the second.
        rows[3 * i + 2] = 10.0 + static_cast<double>(i);
    }
    // The count passed is that of the completed list, not of the rows given.
    SimmetriaArmature(rows.data(), static_cast<int32_t>(c.completed.size()), c.mode);
    for (size_t i = 0; i < c.completed.size(); ++i) {
        // Exact comparison holds because mirroring only copies a coordinate or flips its sign.
        EXPECT_EQ(rows[3 * i], c.completed[i].x) << "row " << i + 1;
        EXPECT_EQ(rows[3 * i + 1], c.completed[i].y) << "row " << i + 1;
    }
    // In each case the last row mirrors the first, so it must carry the first row's 10.
    EXPECT_EQ(rows[3 * (c.completed.size() - 1) + 2], 10.0);
}

// Mirrored rows follow in reverse order. With five rows about y, row 3 has no partner and rows 4
// and 5 come from 2 and 1. Mirroring about both axes turns two rows into four about y, then those
// four into eight about x.
INSTANTIATE_TEST_SUITE_P(
    Modes, Symmetry,
    ::testing::Values(SymmetryCase{"AboutX", kMirrorAboutX, {{1, 1.1}, {2, 2.1}}, {{1, 1.1}, {2, 2.1}, {2, -2.1}, {1, -1.1}}},
                      SymmetryCase{"AboutYOddCountKeepsTheMiddle", kMirrorAboutY, {{1, 1.1}, {2, 2.1}, {3, 3.1}},
                                   {{1, 1.1}, {2, 2.1}, {3, 3.1}, {-2, 2.1}, {-1, 1.1}}},
                      SymmetryCase{"Both", kMirrorAboutBoth, {{1, 1.1}, {2, 2.1}},
                                   {{1, 1.1}, {2, 2.1}, {-2, 2.1}, {-1, 1.1}, {-1, -1.1}, {-2, -2.1}, {2, -2.1}, {1, -1.1}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace bar_layouts_test
