/*
 * Checks the step from characteristic to design values for concrete, structural steel, reinforcing
 * steel and tendons. A test fills the material block with characteristic values, by hand or
 * through the InitMat defaults, chooses a law code in the project record, calls the matching
 * GetMat routine and reads the results back from the same block. Both the block and the record
 * keep their contents between calls, so a loop over laws has to restore whatever it relies on. The
 * last test covers refusal: a law code that is not known gives an error flag, one message box and
 * zeroed design slots.
 */
#include "analysis/engine/calc/design_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace design_values_test {

namespace {

// The block holds stresses in Pa, while the cases are written in MPa.
constexpr double kMPa = 1e6;

class DesignValues : public pxrtest::EngineTest {
  protected:
    // The routines take the address of the block inside the element, not of the element itself,
    // and the offsets given to At and Set count from there.
    void* Block() { return reinterpret_cast<uint8_t*>(&material) + kBlockStart; }
    double At(int32_t offset) { return BlockValue(Block(), offset); }
    void Set(int32_t offset, double value) { SetBlockValue(Block(), offset, value); }

    // Writes characteristic values and leaves the design slots alone, so these still hold the
    // previous call's results until a routine runs. Compressive strains are negative.
    void Concrete(double rck, double fck, double cs) {
        Set(kClsRck, rck * kMPa);
        Set(kClsFck, fck * kMPa);
        Set(kClsCs, cs);
        Set(kClsEpsC2, -0.002);
        Set(kClsEpsCu2, -0.0035);
        Set(kClsEpsC3, -0.00175);
        Set(kClsEpsCu3, -0.0035);
    }

    MaterialElement material{};
    // Has to exist before a routine runs, so that a fatal error is recorded for the test to check.
    testsupport::FatalErrorRecorder fatal;
};

TEST_F(DesignValues, ConcreteExponentAndTensileStrengthFollowTheirOwnThresholds) {
    struct Case {
        double rck, fck, n, fctm;
    };
    // fck is 0.83 × rck. The second case sits barely past the exponent threshold, where the
    // formula gives about 2.011 instead of 2, a gap that the 1e-12 tolerance easily tells apart.
    const Case cases[] = {
        // 60 MPa exactly: parabola exponent 2 and the power law for fctm.
        {60.0, 49.8, 2.0, 0.3 * std::pow(49.8, 2.0 / 3.0)},
        // Just above the exponent threshold, still below the tensile one.
        {60.005, 49.80415, 1.4 + 23.4 * std::pow((90 - 49.80415) / 100, 4),
         0.3 * std::pow(49.80415, 2.0 / 3.0)},
        {75.0, 62.25, 1.4 + 23.4 * std::pow(0.2775, 4), 2.12 * std::log(1 + (62.25 + 8) / 10)},
    };
    DOC().concreteLaw = 101;
    for (const Case& c : cases) {
        Concrete(c.rck, c.fck, 1.5);
        int32_t err = -1;
        GetMatClsSLU(Block(), err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(At(kClsEsponenteN), c.n, 1e-12) << c.rck;
        // The design tensile strength is 0.7 of the mean one over the partial factor: for fck
        // 49.8, fctm is about 4.061 MPa and Fctd about 1.895 MPa.
        EXPECT_NEAR(At(kClsFctd), 0.7 * c.fctm * kMPa / 1.5, 1e-3) << c.rck;
        EXPECT_DOUBLE_EQ(At(kClsEpsTLim), 0.15);
    }
    // The block still holds the last case of the loop, rck 75.
    EXPECT_NEAR(At(kClsEsponenteN), 1.5389, 2e-4); // 1.4 + 23.4 × 0.2775⁴ = 1.53876
}

TEST_F(DesignValues, ConcreteDesignStrengthTakesAlphaAndPartialFactor) {
    DOC().concreteLaw = 104;
    Concrete(30, 25, 1.5);
    int32_t err = -1;
    GetMatClsSLU(Block(), err);
    // -25 / 1.5 = -16.667, so the factor in the project record is 1 until the test changes it. The
    // second call then reuses the same block, which shows that the first left Fck as it was.
    EXPECT_NEAR(At(kClsFcd) / kMPa, -16.667, 5e-4);
    DOC().concreteFactor = 0.85;
    GetMatClsSLU(Block(), err);
    EXPECT_DOUBLE_EQ(At(kClsFcd), -25 * kMPa * 0.85 / 1.5);
}

TEST_F(DesignValues, ZeroPartialFactorActsAsOne) {
    DOC().concreteLaw = 101;
    int32_t err = -1;
    Concrete(30, 24.9, 0);
    GetMatClsSLU(Block(), err);
    // Saved before the second run, which overwrites the same slots. The match is exact because
    // dividing by 1 changes nothing.
    const double fcd = At(kClsFcd), fctd = At(kClsFctd);
    Concrete(30, 24.9, 1);
    GetMatClsSLU(Block(), err);
    EXPECT_EQ(At(kClsFcd), fcd);
    EXPECT_EQ(At(kClsFctd), fctd);
    EXPECT_EQ(At(kClsCs), 1.0);

    InitMatArm(Block(), 2);
    Set(kAccCs, 0);
    GetMatArmSLU(Block(), err);
    EXPECT_EQ(At(kAccFyd), 450 * kMPa);
    EXPECT_EQ(At(kAccCs), 0.0); // the stored factor stays as entered
}

TEST_F(DesignValues, ConcreteStrainLimitsFollowTheLaw) {
    struct Case {
        int32_t law;
        double epsCLim, epsCuLim, epsC2Lim;
    };
    // Laws 101 and 102 take the limits from EpsC2 and EpsCu2. Law 103 takes EpsCLim from EpsC3 but
    // still reports EpsC2 in EpsC2Lim. Law 104 uses fixed numbers.
    const Case cases[] = {
        {101, -0.002, -0.0035, -0.002},
        {102, -0.002, -0.0035, -0.002},
        {103, -0.00175, -0.0035, -0.002},
        {104, 100.0, -0.004, -0.004}, // whatever the user's strains
    };
    for (const Case& c : cases) {
        DOC().concreteLaw = c.law;
        Concrete(30, 24.9, 1);
        int32_t err = -1;
        GetMatClsSLU(Block(), err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(At(kClsEpsCLim), c.epsCLim) << c.law;
        EXPECT_EQ(At(kClsEpsCuLim), c.epsCuLim) << c.law;
        EXPECT_EQ(At(kClsEpsC2Lim), c.epsC2Lim) << c.law;
    }
}

TEST_F(DesignValues, SteelUltimateStrainFollowsTheLaw) {
    struct Case {
        int32_t law;
        double epsUdLim;
    };
    const Case rebar[] = {{401, 0.15}, {402, 0.0675}, {403, 0.05}};
    for (const Case& c : rebar) {
        DOC().reinforcingSteelLaw = c.law;
        // Filled again for each law, so no case starts from the results of the one before.
        InitMatArm(Block(), 2); // B450C: EpsUd = 0.9 × 0.075
        Set(kAccCs, 1.15);
        int32_t err = -1;
        GetMatArmSLU(Block(), err);
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(At(kAccEpsUdLim), c.epsUdLim) << c.law;
        EXPECT_DOUBLE_EQ(At(kAccFyd), 450 * kMPa / 1.15);
        EXPECT_DOUBLE_EQ(At(kAccFtd), 540 * kMPa / 1.15);
    }
    const Case steel[] = {{201, 0.15}, {202, 0.9 * 0.025}, {203, 0.05}};
    for (const Case& c : steel) {
        DOC().structuralSteelLaw = c.law;
        // The partial factor is left at its default, which must divide by 1 for Fyd to come out at
        // the full 355 MPa. Both steels use the same kAcc offsets.
        InitMatAcc(Block(), 3); // S355
        int32_t err = -1;
        GetMatAccSLU(Block(), err);
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(At(kAccEpsUdLim), c.epsUdLim) << c.law;
        EXPECT_EQ(At(kAccFyd), 355 * kMPa);
    }
}

TEST_F(DesignValues, TendonDesignStrengthsAreDividedByTheirOwnPartialFactor) {
    const double epsUd = 0.9 * 0.035;
    // Laws 502 and 503 stop at 0.9 × 0.035 = 0.0315, while 501 and 504 have fixed limits. The six
    // strengths do not depend on the law: Fp0d, for instance, is 0.82 × 1860 / 1.15 = 1326.3 MPa
    // in all four cases.
    const std::pair<int32_t, double> laws[] = {{501, 0.15}, {502, epsUd}, {503, epsUd}, {504, 0.05}};
    for (const auto& [law, epsUdLim] : laws) {
        DOC().tendonLaw = law;
        InitMatCav(Block(), 3); // strands 1860
        Set(kCavCs, 1.15);
        int32_t err = -1;
        GetMatCavSLU(Block(), err);
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(At(kCavEpsUdLim), epsUdLim) << law;
        EXPECT_DOUBLE_EQ(At(kCavFptd), 1860 * kMPa / 1.15);
        EXPECT_DOUBLE_EQ(At(kCavFpyd), 1670 * kMPa / 1.15);
        EXPECT_DOUBLE_EQ(At(kCavFp0d), 0.82 * 1860 * kMPa / 1.15);
        EXPECT_DOUBLE_EQ(At(kCavFp01d), 0.90 * 1860 * kMPa / 1.15);
        EXPECT_DOUBLE_EQ(At(kCavFp02d), 0.91 * 1860 * kMPa / 1.15);
        EXPECT_DOUBLE_EQ(At(kCavFp1d), 0.96 * 1860 * kMPa / 1.15);
    }
}

// A file can carry any law code: the calculation is refused with the law mask's own message, the
// program goes on, and no design value is left that looks computed.
TEST_F(DesignValues, UnknownLawIsReportedAndLeavesTheDesignValuesUnset) {
    // The four routines share one signature, so a table can pair each with the address of the law
    // field it reads and the message it must show.
    struct Case {
        void (*routine)(void*, int32_t&);
        int32_t* law;
        const char* message;
    };
    RecordDOC& doc = DOC();
    const Case cases[] = {
        {GetMatClsSLU, &doc.concreteLaw,
         "Tipo curva resistenza materiale calcestruzzo non selezionata o errata"},
        {GetMatAccSLU, &doc.structuralSteelLaw,
         "Tipo curva resistenza materiale acciaio per carpenteria non selezionata o errata"},
        {GetMatArmSLU, &doc.reinforcingSteelLaw,
         "Tipo curva resistenza materiale acciaio per armature non selezionata o errata"},
        {GetMatCavSLU, &doc.tendonLaw,
         "Tipo curva resistenza materiale armature di precompressione non selezionata o errata"},
    };
    for (const Case& c : cases) {
        // Without this the count below would include the boxes of earlier cases. Law codes broken
        // by those cases stay at 7, so a single box also shows that a routine looks at its own law
        // alone.
        boxes.clear();
        *c.law = 7;
        Concrete(30, 24.9, 1);
        for (int32_t slot = 0; slot < kDesignSlotCount; ++slot)
            Set(kDesignSlotsStart + 8 * slot, 123.0); // stale values from a stored packet
        // Starts at 0, the success value, so the 1 expected below must come from the routine.
        int32_t err = 0;
        c.routine(Block(), err);
        EXPECT_EQ(err, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        for (int32_t slot = 0; slot < kDesignSlotCount; ++slot)
            EXPECT_EQ(At(kDesignSlotsStart + 8 * slot), 0.0);
        EXPECT_EQ(At(kClsFck), 24.9 * kMPa); // the characteristic values stay
    }
    EXPECT_TRUE(fatal.empty());
}

} // namespace

} // namespace design_values_test
