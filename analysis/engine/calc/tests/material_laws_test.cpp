/*
 * Checks the stress and tangent modulus that the material laws return for a given strain and
 * temperature factors. Concrete and generic materials have their values written straight into the
 * block, while steels and tendons start from defaults and pass through the GetMat routines,
 * because the laws read design values. The law itself is chosen in the project record before each
 * call. Tables of cases walk along the branches of a curve, and Check compares both outputs with
 * the expected numbers. Stress has the sign of the strain, with compression negative.
 */
#include "analysis/engine/calc/material_laws.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/engine/calc/design_values.h"
#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace material_laws_test {

namespace {

constexpr double kMPa = 1e6;

// One law evaluated at one strain with the factors of a temperature.
struct LawCase {
    // The full code for concrete and tendons, the last digit alone for steels, and 0 for the
    // generic diagram, which has no law to choose.
    int32_t law;
    double strain;
    double f1, f2, f3; // concrete k, epsC1, epsCu1; steels ky, kp, kE
    double epsT, epsU; // tendons, law 504
    double stress;     // expected, Pa
    double modulus;
    const char* what;
};

class MaterialLaws : public pxrtest::EngineTest {
  protected:
    static void* Block(MaterialElement& m) { return reinterpret_cast<uint8_t*>(&m) + kBlockStart; }

    void Check(const LawCase& c, double stress, double modulus) {
        // The absolute part lets an expected zero be compared, and the relative part allows for
        // rounding: 351 MPa may differ by about 0.35 Pa.
        const double tolerance = 1e-9 * std::fabs(c.stress) + 1e-6;
        EXPECT_NEAR(stress, c.stress, tolerance) << c.law << " " << c.what;
        EXPECT_NEAR(modulus, c.modulus, 1e-9 * std::fabs(c.modulus) + 1e-6) << c.law << " " << c.what;
    }
};

// Design values set directly: Fcd −20 MPa, rising branch to −0.2 %, exponent 1.5. The strength
// factor 0.6 is that of siliceous concrete at 500 °C, so a = −12 MPa.
TEST_F(MaterialLaws, ConcreteLawsAtTemperature) {
    MaterialElement m{};
    SetBlockValue(Block(m), kClsFcd, -20 * kMPa);
    SetBlockValue(Block(m), kClsEpsCLim, -0.002);
    SetBlockValue(Block(m), kClsEsponenteN, 1.5);
    const double a = -12 * kMPa;
    // Halfway up the rising branch, law 101 gives 1 - 0.5² = 0.75 of the strength, law 102 gives 1
    // - 0.5^1.5 = 0.646 and law 103 gives 0.5. Law 104 takes its strains from f2 and f3 instead of
    // the block: with b = 0.5 it gives 3b / (2 + b³) = 1.5 / 2.125, and it reports a zero modulus
    // even while rising.
    const LawCase cases[] = {
        {101, -0.001, 0.6, 0, 0, 0, 0, 0.75 * a, a / -0.002, "half the rising branch"},
        {101, -0.002, 0.6, 0, 0, 0, 0, a, 0, "end of the rising branch"},
        {101, -0.005, 0.6, 0, 0, 0, 0, a, 0, "plateau"},
        {101, 0.001, 0.6, 0, 0, 0, 0, 0, 0, "tension"},
        {101, -0.001, 1.0, 0, 0, 0, 0, -15 * kMPa, 10000 * kMPa, "ambient"},
        {102, -0.001, 0.6, 0, 0, 0, 0, a * (1 - std::pow(0.5, 1.5)), a * std::sqrt(0.5) * 1.5 / -0.002,
         "exponent"},
        {102, -0.003, 0.6, 0, 0, 0, 0, a, 0, "plateau"},
        {103, -0.001, 0.6, 0, 0, 0, 0, 0.5 * a, a / -0.002, "triangle"},
        {103, -0.004, 0.6, 0, 0, 0, 0, a, 0, "rectangle"},
        // Law 104 at 500 °C: epsC1 −1.5 %, epsCu1 −3.25 %.
        {104, -0.0075, 0.6, -0.015, -0.0325, 0, 0, 1.5 * a / 2.125, 0, "rising, b = 0.5"},
        {104, -0.015, 0.6, -0.015, -0.0325, 0, 0, a, 0, "peak"},
        {104, -0.02375, 0.6, -0.015, -0.0325, 0, 0, 0.5 * a, 0, "half the falling branch"},
        {104, -0.04, 0.6, -0.015, -0.0325, 0, 0, 0, 0, "beyond the ultimate strain"},
        {104, 0.0001, 0.6, -0.015, -0.0325, 0, 0, 0, 0, "tension"},
    };
    for (const LawCase& c : cases) {
        DOC().concreteLaw = c.law;
        // Neither output is expected to be -1, so one that the law does not write is noticed.
        double stress = -1, modulus = -1;
        TensioneCls(Block(m), c.strain, stress, modulus, c.f1, c.f2, c.f3);
        Check(c, stress, modulus);
    }
}

TEST_F(MaterialLaws, UnknownConcreteLawWritesNothing) {
    MaterialElement m{};
    DOC().concreteLaw = 99;
    // Concrete differs here from steels and tendons, which return zeros for a law they do not
    // know: the caller's own values remain, so they must be set before the call.
    double stress = 7, modulus = 8;
    TensioneCls(Block(m), -0.001, stress, modulus, 1, 0, 0);
    EXPECT_EQ(stress, 7);
    EXPECT_EQ(modulus, 8);
}

// B450C with partial factor 1 as reinforcing steel and as structural steel; the factors are those
// of structural steel at 500 °C (ky 0.78, kp 0.36, kE 0.6): fy 351 MPa, E 120 GPa, εy 0.2925 %.
TEST_F(MaterialLaws, SteelLawsAtTemperature) {
    MaterialElement m{};
    InitMatArm(Block(m), 2);
    const double fy = 351 * kMPa, e = 120000 * kMPa, epsY = fy / e;
    // Hardening runs from yield to the ultimate point, both reduced by ky: (421.2 - 351) / (0.075
    // - 0.002925) is about 974 MPa. Law 2 at a strain of 0.01 therefore gives about 357.9 MPa.
    const double eh = (540 * kMPa * 0.78 - fy) / (0.075 - epsY);
    // For law 3 the proportional limit is 0.36 × 450 = 162 MPa, reached at 162 / 120000 = 0.135 %,
    // so 0.1 % is still elastic and 1 % lies on the ellipse. Beyond the elastic part this law
    // reports a zero modulus, on the falling branch too.
    const LawCase cases[] = {
        {1, -0.001, 0.78, 0.36, 0.6, 0, 0, -120 * kMPa, e, "elastic, compression"},
        {1, 0.01, 0.78, 0.36, 0.6, 0, 0, fy, 0, "plastic"},
        {1, 0.01, 0.0, 0.36, 0.6, 0, 0, 0, 0, "no strength left"},
        {2, 0.01, 0.78, 0.36, 0.6, 0, 0, fy + (0.01 - epsY) * eh, eh, "hardening"},
        {2, -0.1, 0.78, 0.36, 0.6, 0, 0, -(fy + (0.1 - epsY) * eh), eh, "beyond EpsUk, still rising"},
        {3, 0.001, 0.78, 0.36, 0.6, 0, 0, 120 * kMPa, e, "below the proportional limit"},
        {3, -0.01, 0.78, 0.36, 0.6, 0, 0, -318841331.60873103, 0, "elliptic branch"},
        {3, 0.05, 0.78, 0.36, 0.6, 0, 0, fy, 0, "plateau"},
        {3, 0.175, 0.78, 0.36, 0.6, 0, 0, 0.5 * fy, 0, "falling branch"},
        {3, 0.25, 0.78, 0.36, 0.6, 0, 0, 0, 0, "beyond the ultimate strain"},
        {3, 0.05, 0.78, 0.0, 0.6, 0, 0, 0, 0, "no proportional limit left"},
        // 1200 °C: the default tables end at 0.001, not 0, so a little strength remains.
        {3, 0.05, 0.001, 0.001, 0.001, 0, 0, 0.45 * kMPa, 0, "last table point"},
        {3, 0.0, 0.78, 0.36, 0.6, 0, 0, 0, e, "zero strain"},
        {9, 0.01, 0.78, 0.36, 0.6, 0, 0, 0, 0, "unknown law"},
    };
    for (const LawCase& c : cases) {
        // The same digit selects the matching law for both steels, and 9 is passed on unchanged as
        // a code that neither knows.
        DOC().reinforcingSteelLaw = c.law == 9 ? 9 : 400 + c.law;
        DOC().structuralSteelLaw = c.law == 9 ? 9 : 200 + c.law;
        int32_t err = 0;
        // One call prepares both checks, since reinforcing and structural steel read the same
        // design slots.
        GetMatArmSLU(Block(m), err);
        double stress = -1, modulus = -1;
        TensioneArm(Block(m), c.strain, stress, modulus, c.f1, c.f2, c.f3);
        Check(c, stress, modulus);
        TensioneAcc(Block(m), c.strain, stress, modulus, c.f1, c.f2, c.f3);
        Check(c, stress, modulus);
    }
}

// Strands 1860 with partial factor 1: Fp0d 0.82, Fp01d 0.90, Fp02d 0.91, Fp1d 0.96 of 1860 MPa,
// Ep 195 GPa, EpsUk 3.5 %.
TEST_F(MaterialLaws, TendonLawsAtTemperature) {
    MaterialElement m{};
    InitMatCav(Block(m), 3);
    const double e = 195000 * kMPa, fpyd = 1670 * kMPa, fp01d = 0.9 * 1860 * kMPa;
    // (1860 - 1670) / (0.035 - 0.008564) is about 7187 MPa, the slope of law 502 after yield.
    const double eh = (1860 * kMPa - fpyd) / (0.035 - fpyd / e);
    // The law 503 numbers lie on straight lines between Fp0d, Fp01d, Fp02d, Fp1d and the ultimate
    // point, at strains of stress / Ep plus 0, 0.1, 0.2 and 1 %, then 3.5 %. Strain 0.012 falls
    // between 1692.6 MPa at 1.068 % and 1785.6 MPa at 1.916 %, hence a modulus of 10971 MPa. In
    // law 504, strain 0.08 keeps (0.11 - 0.08) / (0.11 - 0.06) = 0.6 of the plateau, that is 0.3
    // of Fp01d.
    const LawCase cases[] = {
        {501, 0.005, 1, 0, 1, 0, 0, 975 * kMPa, e, "elastic"},
        {501, -0.02, 1, 0, 1, 0, 0, -fpyd, 0, "plastic"},
        {502, 0.02, 1, 0, 1, 0, 0, fpyd + (0.02 - fpyd / e) * eh, eh, "hardening"},
        {503, 0.005, 1, 0, 1, 0, 0, 975 * kMPa, e, "elastic"},
        {503, 0.009, 1, 0, 1, 0, 0, 1624659685.8638742, 84397905759.16223, "first segment"},
        {503, 0.012, 1, 0, 1, 0, 0, 1707081669.6914701, 10970961887.477312, "second segment"},
        {503, 0.03, 1, 0, 1, 0, 0, 1836519712.5655468, 4696057486.890657, "last segment"},
        {503, -0.04, 1, 0, 1, 0, 0, -1860 * kMPa, 0, "beyond EpsUk"},
        {503, 0.03, 1, 0, 0, 0, 0, 0, 0, "no modulus left"},
        // Wires and strands at 400 °C: ky 0.5, kp 0.13, kE 0.81, εt 6 %, εu 11 %.
        {504, 0.01, 0.5, 0.13, 0.81, 0.06, 0.11, 715077356.3798842, 0, "elliptic branch"},
        {504, -0.03, 0.5, 0.13, 0.81, 0.06, 0.11, -0.5 * fp01d, 0, "plateau"},
        {504, 0.08, 0.5, 0.13, 0.81, 0.06, 0.11, 0.3 * fp01d, 0, "falling branch"},
        {504, 0.2, 0.5, 0.13, 0.81, 0.06, 0.11, 0, 0, "beyond the ultimate strain"},
        {505, 0.01, 1, 1, 1, 0.06, 0.11, 0, 0, "unknown law"},
    };
    for (const LawCase& c : cases) {
        // GetMatCavSLU zeroes the design values for a law it does not know. They are therefore
        // computed under 503 and the code is switched to 505 afterwards, so that the zero stress
        // comes from TensioneCav and not from missing strengths.
        DOC().tendonLaw = c.law == 505 ? 503 : c.law;
        int32_t err = 0;
        GetMatCavSLU(Block(m), err);
        DOC().tendonLaw = c.law;
        double stress = -1, modulus = -1;
        TensioneCav(Block(m), c.strain, stress, modulus, c.f1, c.f2, c.f3, c.epsT, c.epsU);
        Check(c, stress, modulus);
    }
}

// A generic material's diagram: (−0.35 %, −20), (−0.2 %, −20), (0, 0), (0.1 %, 2), (0.2 %, 2),
// (1 %, 0) MPa, at strength factor 0.5.
TEST_F(MaterialLaws, GenericDiagramIsScaledByTheStrengthFactor) {
    MaterialElement m{};
    const double points[6][2] = {{-0.0035, -20}, {-0.002, -20}, {0, 0}, {0.001, 2}, {0.002, 2}, {0.01, 0}};
    // The diagram's points count from 1, the array from 0.
    for (int32_t i = 1; i <= 6; ++i) {
        SetBlockValue(Block(m), GenEps(i), points[i - 1][0]);
        SetBlockValue(Block(m), GenSigma(i), points[i - 1][1] * kMPa);
    }
    // The factor scales stresses and slopes but not strains. At -0.001 the diagram gives -10 MPa
    // with a slope of 10000 MPa, and half of each is expected. At 0.006, midway between 2 MPa and
    // 0, it gives 1 MPa, halved to 0.5. Before the first point the stress stays at that point's
    // value with zero modulus.
    const LawCase cases[] = {
        {0, -0.005, 0.5, 0, 0, 0, 0, -10 * kMPa, 0, "below the first point"},
        {0, -0.0035, 0.5, 0, 0, 0, 0, -10 * kMPa, 0, "at the first point"},
        {0, -0.001, 0.5, 0, 0, 0, 0, -5 * kMPa, 5000 * kMPa, "third segment"},
        {0, 0.0005, 0.5, 0, 0, 0, 0, 0.5 * kMPa, 1000 * kMPa, "fourth segment"},
        {0, 0.006, 0.5, 0, 0, 0, 0, 0.5 * kMPa, -125 * kMPa, "falling segment"},
        {0, 0.02, 0.5, 0, 0, 0, 0, 0, 0, "beyond the last point"},
    };
    for (const LawCase& c : cases) {
        double stress = -1, modulus = -1;
        TensioneGen(Block(m), c.strain, stress, modulus, c.f1);
        Check(c, stress, modulus);
    }
}

} // namespace

} // namespace material_laws_test
