/*
 * Checks the routines that fill a material's property block with defaults from a strength class,
 * for concrete, structural steel, rebar and tendons. Each test fills a Material with markers, sets
 * the few slots that class 0 reads, calls a routine on the block and compares slots by their byte
 * offset in the element. A slot that still holds its marker shows what a routine leaves alone.
 * Concrete results also depend on a factor in the shared document, which the fixture sets and
 * restores.
 */
#include "analysis/engine/masks/material_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "testsupport/fatal_recorder.h"

namespace material_defaults_test {

namespace {

constexpr double kMPa = 1e6;

// A material element whose property block holds a marker in every slot.
struct Material {
    MaterialElement element{};
    Material() {
        // The last slot starts at 268 + 8 * 22 = 444. No default expected below is 777, so a
        // skipped slot can't pass for a filled one.
        for (int i = 0; i < 23; ++i) Set(268 + 8 * i, 777.0);
    }
    void* block() { return reinterpret_cast<uint8_t*>(&element) + 268; }
    // Offsets count from the start of the element, not of the block. 268 is no multiple of 8, so a
    // double here may be unaligned; memcpy reads it without relying on alignment.
    double At(int offset) const {
        double value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(&element) + offset, sizeof value);
        return value;
    }
    void Set(int offset, double value) { std::memcpy(reinterpret_cast<uint8_t*>(&element) + offset, &value, 8); }
};

class MaterialDefaults : public ::testing::Test {
  protected:
    void SetUp() override {
        // The document is shared, so the old factor is saved before the change; without TearDown
        // putting it back, later tests would run with 0.83.
        saved_ = DOC().cubeCylinderFactor;
        // The fck column of the concrete cases rests on this value: 0.83 * 30 MPa = 24.9 MPa for
        // class 5.
        DOC().cubeCylinderFactor = 0.83;
    }
    void TearDown() override { DOC().cubeCylinderFactor = saved_; }
    double saved_ = 0;
};

struct ConcreteCase {
    int32_t strengthClass;
    double rck;   // MPa
    double fck;   // MPa
    double ec;    // MPa, to the nearest unit
    double epsC2; // stored (negative)
    double epsCu;
    double epsC3;
};

TEST_F(MaterialDefaults, ConcreteClassesGiveStrengthModulusAndStrains) {
    // Class 12, at fck 49.8 MPa, still has the strains of class 5, while classes 14 and 17 have
    // their own, so the rows cover both sides of that change.
    const ConcreteCase cases[] = {
        {5, 30, 24.9, 31447, -0.002, -0.0035, -0.00175},
        {12, 60, 49.8, 37239, -0.002, -0.0035, -0.00175},
        {14, 75, 62.25, 39484, -0.00232, -0.00281, -0.00192},
        {17, 105, 87.15, 43246, -0.00258, -0.0026, -0.00226},
    };
    for (const auto& c : cases) {
        Material m;
        InitMatCls(m.block(), c.strengthClass);
        EXPECT_DOUBLE_EQ(m.At(268), c.rck * kMPa) << c.strengthClass;
        EXPECT_NEAR(m.At(276), c.fck * kMPa, 1e-6) << c.strengthClass;
        EXPECT_NEAR(m.At(284) / kMPa, c.ec, 0.5) << c.strengthClass;
        EXPECT_EQ(m.At(292), 1.0);
        EXPECT_NEAR(m.At(316), c.epsC2, 1e-12) << c.strengthClass;
        EXPECT_NEAR(m.At(324), c.epsCu, 1e-12) << c.strengthClass;
        EXPECT_NEAR(m.At(332), c.epsC3, 1e-12) << c.strengthClass;
        EXPECT_EQ(m.At(340), m.At(324));
        EXPECT_EQ(m.At(300), 777.0); // unused slots keep their bytes
        EXPECT_EQ(m.At(308), 777.0);
        EXPECT_EQ(m.At(348), 777.0);
    }
}

TEST_F(MaterialDefaults, ConcreteClassZeroDerivesFromTheCubeStrengthAlreadyThere) {
    Material byClass, byStrength;
    InitMatCls(byClass.block(), 5);
    byStrength.Set(268, 30 * kMPa);
    InitMatCls(byStrength.block(), 0);
    // Comparing the whole element also shows that both calls leave the same bytes untouched.
    EXPECT_EQ(std::memcmp(&byClass.element, &byStrength.element, sizeof(MaterialElement)), 0);
}

TEST_F(MaterialDefaults, ConcreteClassOutsideTheListClearsTheCubeStrength) {
    Material m;
    InitMatCls(m.block(), 18);
    // Unlike the steel and tendon routines, which leave the first slot alone for an unknown class,
    // this one overwrites it with 0.
    EXPECT_EQ(m.At(268), 0.0);
    EXPECT_EQ(m.At(276), 0.0);
}

struct SteelCase {
    const char* what;
    void (*init)(void*, const int32_t&);
    int32_t strengthClass;
    double keptFyk; // MPa, in the block before the call
    std::vector<double> expected; // Fyk, Ftk, Es (MPa), Cs, EpsUd, EpsUk, EpsYT, EpsTT, EpsUT
    std::vector<double> hotBefore = {}; // EpsYT, EpsTT, EpsUT in the block before the call, else markers
};

TEST_F(MaterialDefaults, SteelClassesGiveStrengthsAndStrains) {
    // With class 0, Ftk follows from the kept Fyk: 1.1 * 300 = 330 MPa for structural steel, 1.05
    // * 450 = 472.5 MPa for rebar. EpsUd is 0.9 of EpsUk, as in 0.9 * 0.075 = 0.0675.
    const SteelCase cases[] = {
        {"S235", InitMatAcc, 1, 0, {235, 360, 210000, 1, 0.0153, 0.017, 0.02, 0.15, 0.2}},
        {"S450", InitMatAcc, 4, 0, {440, 550, 210000, 1, 0.027, 0.03, 0.02, 0.15, 0.2}},
        // Grade and class 0 keep hot strains that hold together, and give the ductile ones for
        // any others, zeros included.
        {"structural grade 0", InitMatAcc, 0, 300, {300, 330, 210000, 1, 0.018, 0.02, 0.02, 0.15, 0.2}},
        {"structural grade 0 with hot strains",
         InitMatAcc,
         0,
         300,
         {300, 330, 210000, 1, 0.018, 0.02, 0.01, 0.05, 0.1},
         {0.01, 0.05, 0.1}},
        {"B450A", InitMatArm, 1, 0, {450, 540, 200000, 1, 0.0225, 0.025, 0.02, 0.05, 0.1}},
        {"B450C", InitMatArm, 2, 0, {450, 540, 200000, 1, 0.0675, 0.075, 0.02, 0.15, 0.2}},
        {"rebar class 0", InitMatArm, 0, 500, {500, 525, 200000, 1, 0.045, 0.05, 0.02, 0.15, 0.2}},
        {"rebar class 0 with zero hot strains",
         InitMatArm,
         0,
         450,
         {450, 472.5, 200000, 1, 0.045, 0.05, 0.02, 0.15, 0.2},
         {0, 0, 0}},
        {"rebar class 0 with class A hot strains",
         InitMatArm,
         0,
         450,
         {450, 472.5, 200000, 1, 0.045, 0.05, 0.02, 0.05, 0.1},
         {0.02, 0.05, 0.1}},
        {"rebar class 0 with hot strains out of order",
         InitMatArm,
         0,
         450,
         {450, 472.5, 200000, 1, 0.045, 0.05, 0.02, 0.15, 0.2},
         {0.02, 0.2, 0.15}},
        {"B450C over hot strains of its own",
         InitMatArm,
         2,
         0,
         {450, 540, 200000, 1, 0.0675, 0.075, 0.02, 0.15, 0.2},
         {0.01, 0.05, 0.1}},
    };
    for (const auto& c : cases) {
        Material m;
        // Rows with a real class put 0 here, so their Fyk can only come from the class.
        m.Set(268, c.keptFyk * kMPa);
        for (size_t i = 0; i < c.hotBefore.size(); ++i)
            m.Set(316 + 8 * static_cast<int>(i), c.hotBefore[i]);
        c.init(m.block(), c.strengthClass);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // The first three values are stresses, stored in Pa. The tolerance scales with them:
            // 0.001 Pa for a stress, 1e-9 for a strain.
            const double scale = i < 3 ? kMPa : 1.0;
            EXPECT_NEAR(m.At(268 + 8 * static_cast<int>(i)), c.expected[i] * scale, 1e-9 * scale) << c.what << " " << i;
        }
        // The nine values end at 268 + 8 * 9 = 340, so this is the first slot the steel routines
        // must not touch.
        EXPECT_EQ(m.At(340), 777.0) << c.what;
    }
}

TEST_F(MaterialDefaults, TendonClassesGiveStressesAndStrains) {
    Material strands, braids, kept;
    InitMatCav(strands.block(), 3);
    InitMatCav(braids.block(), 4);
    EXPECT_EQ(std::memcmp(&strands.element, &braids.element, sizeof(MaterialElement)), 0);
    // Entry 10 lands at 268 + 80 = 348, the hot yield strain, and the first slot past the thirteen
    // values is 372.
    const std::vector<double> expected = {1860e6, 1670e6, 0.82 * 1860e6, 0.9 * 1860e6, 0.91 * 1860e6, 0.96 * 1860e6,
                                          195000e6, 1, 0.0315, 0.035, 0.02, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(strands.At(268 + 8 * static_cast<int>(i)), expected[i]) << i;
    EXPECT_EQ(strands.At(372), 777.0);

    kept.Set(268, 1600e6);
    // Class 0 takes the strength already in the first slot, 0.9 * 1600 = 1440 MPa for the second,
    // and a modulus of 190000 MPa instead of 195000.
    InitMatCav(kept.block(), 0);
    EXPECT_DOUBLE_EQ(kept.At(276), 1440e6);
    EXPECT_DOUBLE_EQ(kept.At(316), 190000e6);
    // The marker is no hot yield strain its check takes: the default replaces it.
    EXPECT_EQ(kept.At(348), 0.02);
}

// Class 0 of a tendon keeps a hot yield strain its check takes (above 0, below 5 %) and gives
// 2 % for any other.
TEST_F(MaterialDefaults, TendonClassZeroKeepsOnlyAHotYieldStrainItsCheckTakes) {
    // Both limits are excluded: 0 and 0.05 give the default, 0.0499 stays.
    const struct {
        double before;
        double after;
    } cases[] = {{0.03, 0.03}, {0.0499, 0.0499}, {0, 0.02}, {-0.01, 0.02}, {0.05, 0.02}, {0.2, 0.02}};
    for (const auto& c : cases) {
        Material m;
        m.Set(268, 1600e6);
        m.Set(348, c.before);
        InitMatCav(m.block(), 0);
        EXPECT_EQ(m.At(348), c.after) << c.before;
    }
}

TEST_F(MaterialDefaults, SteelClassOutsideTheListEndsTheProgramWithTheRoutinesName) {
    // The recorder must exist before the calls. It notes the name of each fatal error and lets the
    // test go on, so three failures fit in one test.
    testsupport::FatalErrorRecorder fatal;
    Material m;
    InitMatAcc(m.block(), 5);
    InitMatArm(m.block(), 3);
    InitMatCav(m.block(), -1);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"InitMatAcc", "InitMatArm", "InitMatCav"}));
    EXPECT_EQ(m.At(268), 777.0);
}

} // namespace

} // namespace material_defaults_test
