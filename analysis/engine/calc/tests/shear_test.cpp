// The shear verification: resistances by type, the section quantities at ambient temperature and
// at the verification temperature, the masks' exchange and checks, and the driver's masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/calc/shear_quantities.h"
#include "analysis/engine/calc/shear_resistance.h"
#include "analysis/engine/calc/shear_verification.h"
#include "analysis/engine/calc/static_analysis.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "section_fixture.h"

namespace shear_test {

namespace {

using pxrtest::Get;
using pxrtest::Set;

// --- resistances ---

// A section at temperature with the hand example's values: fck 24.9 MPa, bw 0.30 m, d 0.25 m,
// three Ø20 bars in each chord, cs 1.5.
DatiTaglio HandSection() {
    // SI units throughout: pascals and metres. The lever arms are 0.9 d (0.9 · 0.25 = 0.225 m) and
    // AcT is the full 0.30 x 0.50 m rectangle. Expected values further down are worked from these
    // numbers, so a change here moves them.
    DatiTaglio t{};
    t.Fck = 24.9e6;
    t.Fcd = 14.1e6;
    t.Fctd = 1.2e6;
    t.Cs = 1.5;
    t.V = 0.5;
    t.Fyd = 391e6;
    t.AcT = 0.15;
    t.BwT = 0.30;
    t.DPosT = t.DNegT = 0.25;
    t.ZPosT = t.ZNegT = 0.225;
    t.AliT = t.AlsT = 3 * std::numbers::pi * 0.01 * 0.01;
    t.AstT[0] = t.AstT[1] = 5e-4;
    return t;
}

// The member after the shear is value-initialised, so rows built here carry zeros beyond the axial
// force, moment and shear.
AzioneTaglio Action(double n, double m, double v) {
    return AzioneTaglio{n, m, v, {}};
}

// The type-2 resistance written out once, for the cases that vary k and ρ.
double Type2(const DatiTaglio& t, double d, double as) {
    // The formula is in N and mm: MPa for fck, millimetres for the depth, and b·d in mm², so the
    // result comes out in newtons like VRd.
    const double fck = t.Fck / 1e6, dmm = 1000 * d, bd = 1000 * t.BwT * dmm;
    // Both caps matter to the cases: ρ stops at 0.02 and k at 2, which k reaches exactly at d =
    // 200 mm.
    const double rho = std::min(as / (t.BwT * d), 0.02), k = std::min(1 + std::sqrt(200 / dmm), 2.0);
    // The larger of the reinforcement term and the minimum that doesn't depend on steel. With no
    // bars ρ is 0 and only the second term is left.
    return std::max((0.18 * k * std::cbrt(100 * rho * fck) / t.Cs) * bd, (0.035 * k * std::sqrt(k) * std::sqrt(fck)) * bd);
}

// By hand: k = 1 + √(200/250) = 1.894, ρ = 9.425e-4 / 0.075 = 0.01257, so the stress is 0.18 ·
// 1.894 · ∛31.29 / 1.5 = 0.716 MPa. Over 300 x 250 mm that is 53.73 kN, and 53.73 / 50 gives the
// ratio 1.0745.
TEST(ShearResistance, TheHandExampleOfAMemberWithoutStirrups) {
    const DatiTaglio t = HandSection();
    RisultatoTaglio r{};
    ASSERT_TRUE(CalcolaRigaVRd(t, Action(0, 1, 50e3), 2, 0, r));
    EXPECT_NEAR(r.VRd, 53.73e3, 10);
    EXPECT_NEAR(r.Rapporto, 1.0745, 5e-4);
    EXPECT_EQ(double{r.SigmaCp}, 0);
}

// Each case edits a copy of the hand section and checks only the outputs it is about; a negative
// expected value switches that check off. An expected 0 is still checked, as in the crushing case.
TEST(ShearResistance, CasesByType) {
    struct Case {
        const char* name;
        int32_t kind;
        double cotTeta;
        void (*edit)(DatiTaglio&);
        AzioneTaglio action;
        double vrd;      // < 0: not checked
        double ratio;    // < 0: not checked
        double cotShown; // < 0: not checked
    };
    const DatiTaglio base = HandSection();
    // 14.1e6 · 0.5 · 0.30 · 0.225 = 475.9 kN. The strut carries V0 · cot / (1 + cot²), which peaks
    // at V0 / 2 for cot 1, so a shear of V0 / 2 leaves 45° as the only possible angle.
    const double v0 = base.Fcd * base.V * base.BwT * base.ZPosT; // αc 1 without axial force
    // For type 2, d 0.2 m gives k = 1 + √1 = 2 and d 0.8 m gives 1 + √0.25 = 1.5. The ρ case has
    // 0.01 / 0.075 = 0.13, and its expected value uses 0.0015 m² because 0.0015 / 0.075 is exactly
    // 0.02. The hogging case empties the upper chord, so its expected value falls to the minimum
    // term, about 34 kN; reading the lower chord would give 53.7 kN.
    const Case cases[] = {
        {"no shear passes and takes the flattest strut", 1, 0, nullptr, Action(0, 0, 0), -1, 99.99, 2.5},
        {"V0 twice the shear gives cot 1", 1, 0, nullptr, Action(0, 0, v0 / 2), -1, -1, 1.0},
        {"a given cot above 2.5 computes with 2.5", 1, 3.0, nullptr, Action(0, 0, 1e3), -1, -1, 2.5},
        {"compression at fcd leaves no crushing resistance", 1, 0,
         [](DatiTaglio& t) { t.NpdT = t.Fcd * t.AcT; }, Action(0, 0, 1e3), 0, 0, -1},
        {"type 2 at d 0.2 m takes k 2", 2, 0, [](DatiTaglio& t) { t.DPosT = 0.2; }, Action(0, 1, 1e3),
         Type2(base, 0.2, base.AliT), -1, -1},
        {"type 2 at d 0.8 m takes k 1.5", 2, 0, [](DatiTaglio& t) { t.DPosT = 0.8; }, Action(0, 1, 1e3),
         Type2(base, 0.8, base.AliT), -1, -1},
        {"type 2 caps ρ at 0.02", 2, 0, [](DatiTaglio& t) { t.AliT = 0.01; }, Action(0, 1, 1e3),
         Type2(base, 0.25, 0.0015), -1, -1},
        {"hogging uses the upper chord", 2, 0, [](DatiTaglio& t) { t.AlsT = 0; }, Action(0, -1, 1e3),
         Type2(base, 0.25, 0), -1, -1},
        {"type 3 from the tensile strength", 3, 0, nullptr, Action(0, 0, 1e3),
         0.7 * 0.30 * 0.25 * std::sqrt(1.2e6 * 1.2e6), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one edit from leaking into the next.
        DatiTaglio t = base;
        if (c.edit) c.edit(t);
        RisultatoTaglio r{};
        ASSERT_TRUE(CalcolaRigaVRd(t, c.action, c.kind, c.cotTeta, r));
        if (c.vrd >= 0) {
            // The tolerance is relative above 1 N and absolute below it, so an expected resistance
            // of 0 can still be compared.
            EXPECT_NEAR(r.VRd, c.vrd, 1e-6 * std::max(1.0, c.vrd));
        }
        if (c.ratio >= 0) {
            EXPECT_NEAR(r.Rapporto, c.ratio, 1e-12);
        }
        if (c.cotShown >= 0) {
            EXPECT_EQ(double{r.CotTeta}, c.cotShown);
        }
        // These bounds hold for each case, including the one with no shear, where dividing by the
        // shear would otherwise give no finite ratio.
        EXPECT_GE(double{r.Rapporto}, 0);
        EXPECT_LE(double{r.Rapporto}, kShearRatioCap);
    }
}

// Quantities that leave nothing to compute with give a row that is not verified, never a pass.
TEST(ShearResistance, UnusableQuantitiesAreNeverAPass) {
    // A width or stirrup area of 1e100 is the mark left when no mesh row lies between the excluded
    // zones. Taken as a real quantity it would give an enormous resistance, so these rows must be
    // rejected before the formulas.
    struct Case {
        const char* name;
        int32_t kind;
        void (*edit)(DatiTaglio&);
        AzioneTaglio action;
    };
    // In the type 3 tension case 1e6 / 0.15 = 6.67 MPa, against fctd 1.2 MPa: 1.2² − 6.67 · 1.2 is
    // negative and the square root has no value. The last case has zero shear, which passes with a
    // sound section, so the section has to be examined before that shortcut.
    const Case cases[] = {
        {"no concrete area", 2, [](DatiTaglio& t) { t.AcT = 0; }, Action(0, 1, 1e3)},
        {"no level between the excluded zones", 2, [](DatiTaglio& t) { t.BwT = 1e100; }, Action(0, 1, 1e3)},
        {"no effective depth", 2, [](DatiTaglio& t) { t.DPosT = 0; }, Action(0, 1, 1e3)},
        {"undefined width", 3, [](DatiTaglio& t) { t.BwT = std::nan(""); }, Action(0, 1, 1e3)},
        {"stirrups of no level", 1, [](DatiTaglio& t) { t.AstT[0] = 1e100; }, Action(0, 1, 1e3)},
        {"type 3 under more tension than the concrete carries", 3, nullptr, Action(1e6, 1, 1e3)},
        {"no shear but no section either", 1, [](DatiTaglio& t) { t.AcT = -1; }, Action(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatiTaglio t = HandSection();
        if (c.edit) c.edit(t);
        RisultatoTaglio r{};
        // Starting from a nonzero ratio shows that a refused row is cleared, not merely left as it
        // was.
        r.Rapporto = 5;
        EXPECT_FALSE(CalcolaRigaVRd(t, c.action, c.kind, 0, r));
        EXPECT_EQ(double{r.VRd}, 0);
        EXPECT_EQ(double{r.Rapporto}, 0);
    }
}

// --- section quantities ---

// A 0.30 x 0.50 m concrete rectangle (y down from 0 to 0.5) on a 0.1 m mesh of 3 x 5 elements at
// 20 °C, with its bars and the strength tables given.
class ShearSection : public pxrtest::EngineTest {
  protected:
    // Tests start from cold concrete and full strength at every temperature, then change only the
    // elements or table values they study. The base SetUp runs first because the frame and the
    // project settings are written after it.
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        calctest::SetFrame(0, 0, 0.1, 3, 5);
        // In kelvin; the test of a leg outside the concrete expects this as the steel temperature.
        DOC().nominalFireTemperature = 900;
        section_ = std::make_unique<SezioneSLU>();
        SezGeoRecord& base = section_->Geo[0];
        base.materialKind = 1;
        const std::vector<double> outline = calctest::Rectangle(0, 0, 0.3, 0.5);
        base.element.vertexCount = 4;
        std::memcpy(base.element.vertices, outline.data(), outline.size() * sizeof(double));
        Flat(base.tables[4], 1.0);
        Flat(section_->Arm[0].tables[1], 1.0);
        // Elements are stored row by row, so element index = 3 · row + column. Index 7 is row 2,
        // column 1: the centre of the section.
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t column = 0; column < 3; ++column) {
                ElementoMesh e{};
                e.sezione = 1;
                e.bordo = kElementInterior;
                e.numNodi = 4;
                e.xg = 0.05 + 0.1 * column;
                e.yg = 0.05 + 0.1 * row;
                e.area = 0.01;
                e.temp = 293.15;
                mesh_.push_back(e);
            }
        // The section keeps a bare pointer into mesh_. Changing elements in place is fine, but
        // adding any after this point could reallocate the vector and leave the pointer dangling.
        section_->Mesh = mesh_.data();
        section_->NumMesh = static_cast<int32_t>(mesh_.size());
        t_.YMin = 0;
        t_.YMax = 0.5;
        t_.Ha1 = t_.Ha2 = 0.1;
        // With 0.1 m excluded at each end, the rows centred at 0.15, 0.25 and 0.35 remain to be
        // verified.
        t_.He1 = t_.He2 = 0.1;
    }
    // Fills all 13 points, from 273.15 K to 1473.15 K in steps of 100, so point i stands at 273.15
    // + 100 i. Tests rely on this when they lower the values from a given index on.
    static void Flat(TemperatureTable& table, double value) {
        for (int32_t i = 0; i < 13; ++i) {
            table.temperature[i] = 273.15 + 100 * i;
            table.value[i] = value;
        }
    }
    // Each entry is x, y and area. Rows beyond the new count keep their old contents, so barCount
    // alone says which bars exist.
    void Bars(const std::vector<std::array<double, 3>>& bars) {
        SezArmElement& group = section_->Arm[0].element;
        group.barCount = static_cast<int32_t>(bars.size());
        for (size_t i = 0; i < bars.size(); ++i)
            for (int32_t k = 0; k < 3; ++k)
                group.bars[i][k] = bars[i][k];
    }
    // The leading 1 marks the leg as present. The angle is in radians, and x, y is a point the leg
    // passes through.
    BraccioStaffa Leg(double diameter, double pitch, double x, double y = 0, double angle = 0) {
        return BraccioStaffa{1, diameter, pitch, x, y, angle};
    }

    std::unique_ptr<SezioneSLU> section_;
    std::vector<ElementoMesh> mesh_;
    DatiTaglio t_{};
};

// Positive bending is measured to the lower chord and negative bending to the upper one: DPos =
// 0.45 − 0 and DNeg = 0.5 − 0.05, both 0.45 m here. The chord zones end at 0.1 and begin again at
// 0.4, and a bar on the limit counts in neither.
TEST_F(ShearSection, ChordsDepthsAndLeverArms) {
    const double a = 3.14e-4;
    // Two bars at the top, two at the bottom, one exactly on the upper zone's limit (in no chord).
    Bars({{{0.05, 0.05, a}}, {{0.25, 0.05, a}}, {{0.05, 0.45, a}}, {{0.25, 0.45, a}}, {{0.15, 0.1, a}}});
    // Flag 1 also writes the depths at temperature into the record; the second call uses 0 to show
    // the difference.
    CorrentiVTAG(*section_, t_, 1);
    EXPECT_DOUBLE_EQ(t_.Als, 2 * a);
    EXPECT_DOUBLE_EQ(t_.Ali, 2 * a);
    EXPECT_DOUBLE_EQ(t_.YAls, 0.05);
    EXPECT_DOUBLE_EQ(t_.DNeg, 0.45);
    EXPECT_DOUBLE_EQ(t_.DPos, 0.45);
    EXPECT_DOUBLE_EQ(t_.ZNeg, 0.9 * 0.45);
    EXPECT_DOUBLE_EQ(t_.DNegT, 0.45);
    // The working values receive the depth with either flag, as the last check of this test shows
    // for flag 0.
    EXPECT_DOUBLE_EQ(ShearWorkValues().dTempMyPos, 0.45);

    // Without upper bars the hogging depth is the section's less 3 cm.
    Bars({{{0.05, 0.45, a}}});
    // Clearing the record removes the results of the first call, so a DNegT of 0 below proves that
    // the second call didn't write it.
    t_ = DatiTaglio{};
    t_.YMax = 0.5;
    t_.Ha1 = t_.Ha2 = 0.1;
    CorrentiVTAG(*section_, t_, 0);
    EXPECT_DOUBLE_EQ(t_.DNeg, 0.47);
    EXPECT_DOUBLE_EQ(t_.ZNeg, 0.9 * 0.47);
    EXPECT_EQ(double{t_.DNegT}, 0); // flag 0 leaves the record's values at temperature alone
    EXPECT_DOUBLE_EQ(ShearWorkValues().dTempMyNeg, 0.47);
}

TEST_F(ShearSection, WidthsAreasAndStirrupsAtTemperature) {
    // Only one element is hot, which makes its row the narrowest at temperature and fixes the
    // level expected in YBwT.
    mesh_[7].temp = 600; // the middle element of the middle row
    for (int32_t i = 4; i < 13; ++i)
        section_->Geo[0].tables[4].value[i] = 0.5; // 673.15 K and above
    t_.Bracci[0] = Leg(0.01, 0.2, 0.05);
    t_.Bracci[1] = Leg(0.01, 0.0, 0.25); // no pitch: no stirrups, never an end of the program
    PxrVT(*section_, t_);
    EXPECT_NEAR(t_.Ac, 0.15, 1e-15);
    EXPECT_NEAR(t_.Bw, 0.30, 1e-8);
    // Linear interpolation between 573.15 K (1.0) and 673.15 K (0.5): 1 − 0.2685 · 0.5 = 0.86575.
    // The area becomes 0.14865750 m² and the middle row's width 0.2866 m, while the ambient
    // quantities stay at 0.15 and 0.30.
    const double f600 = 1 + (600 - 573.15) / 100 * (0.5 - 1);
    EXPECT_NEAR(t_.AcT, 0.14 + 0.01 * f600, 1e-12);
    EXPECT_NEAR(t_.BwT, 0.2 + 0.1 * f600, 1e-12);
    EXPECT_NEAR(t_.YBwT, 0.25, 1e-12);
    // Area of one leg over its pitch: 7.854e-5 / 0.2 = 3.927e-4 m² per metre.
    const double leg = std::numbers::pi / 4 * 0.01 * 0.01 / 0.2;
    EXPECT_NEAR(t_.Ast, leg, 1e-15);
    // The result carries a factor 1 − T / 1e8, about 0.999997 at 293.15 K. The difference is small
    // for design but far above this tolerance, so the expected value must include it.
    EXPECT_NEAR(t_.AstT[0], leg * (1 - 293.15 / 1e8), 1e-12 * leg);
    EXPECT_EQ(double{t_.AstT[1]}, 0);
    EXPECT_EQ(ShearLevels(t_), 3);
}

// Zones of 0.26 m from each end cross (0.26 against 0.5 − 0.26 = 0.24), so no row qualifies and
// the marks of 1e100 survive.
TEST_F(ShearSection, ExcludedZonesThatLeaveNoRowLeaveNothingToVerify) {
    DOC().shearParameters[kShearAngoloAnima] = 0.5;
    t_.He1 = 0.26;
    t_.He2 = 0.26;
    t_.Bracci[0] = Leg(0.01, 0.2, 0.05);
    PxrVT(*section_, t_);
    EXPECT_EQ(ShearLevels(t_), 0);
    // The web angle scales the mark too: cos 0.5 = 0.878 gives about 8.8e99. Code that looks for
    // an unset width by comparing with 1e100 exactly would miss it. The stirrup mark below isn't
    // scaled.
    EXPECT_EQ(double{t_.BwT}, 1e100 * std::cos(0.5));
    EXPECT_EQ(double{t_.YBwT}, 0);
    EXPECT_EQ(double{t_.AstT[0]}, 1e100);
    // The ambient width ignores the excluded zones and is still found: 0.30 · 0.878 = 0.263 m.
    EXPECT_NEAR(t_.Bw, 0.30 * std::cos(0.5), 1e-8);
}

TEST_F(ShearSection, AnInclinedLegOutsideTheConcreteTakesTheGasTemperatureWithOneWarning) {
    DOC().shearKind = 1;
    // Arms the warning. The first run uses it up, which is why the second PxrVT call adds no box.
    ShearWorkValues().avvisoStaffe = 1;
    // Through (0.29, 0.25) leaning 45°: at y 0.15 it lies at x 0.39, outside the section.
    t_.Bracci[0] = Leg(0.01, 0.2, 0.29, 0.25, std::numbers::pi / 4);
    Flat(section_->Arm[0].tables[1], 1.0);
    // At 900 K the steel keeps 0.2 of its strength. The rows at 0.25 and 0.35 cross the leg inside
    // the cold concrete with factor 1, so the row at 0.15 governs and its temperature and level
    // are the ones reported.
    for (int32_t i = 6; i < 13; ++i)
        section_->Arm[0].tables[1].value[i] = 0.2; // 873.15 K and above
    PxrVT(*section_, t_);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Le staffe non sono completamente interne alla sezione base di calcestruzzo");
    EXPECT_NEAR(t_.TAstT[0], 900, 1e-12);
    EXPECT_NEAR(t_.YAstT[0], 0.15, 1e-12);
    PxrVT(*section_, t_);
    EXPECT_EQ(boxes.size(), 1u);
}

// --- masks ---

class ShearMasks : public pxrtest::EngineTest {
  protected:
    // Masks read and write the shear data through a packet in the store, so it has to exist before
    // any fill or check. Only the depth range is set; everything else starts at zero.
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallShearRoutines();
        NewBoxPacket(sizeof(DatiTaglio), 0, kBoxShearWork, 0);
        DatiTaglio t{};
        t.YMin = 0;
        t.YMax = 0.5;
        Store(t);
    }
    // Returns a copy, so call it again after a mask has written. The packet must exist, since its
    // pointer is used without a null test.
    static DatiTaglio Stored() {
        int32_t size = 0, a = 0, b = 0;
        DatiTaglio t{};
        std::memcpy(&t, GetBoxPacket(size, a, kBoxShearWork, b), sizeof t);
        return t;
    }
    // Overwrites the existing packet in place without creating or resizing it.
    static void Store(const DatiTaglio& t) {
        int32_t size = 0, a = 0, b = 0;
        std::memcpy(GetBoxPacket(size, a, kBoxShearWork, b), &t, sizeof t);
    }
    static std::vector<std::string> Check(int32_t key) {
        return pxrtest::CheckTexts([key](ErrorList& list) { ControlVTAG(list, key); });
    }
};

// 0.0116 m shows as 12 mm, and writing the mask back stores 0.012: the rounding reaches the data,
// not only the display. Each leg takes four fields, so the diameters are fields 2, 6, 10 and so
// on.
TEST_F(ShearMasks, StirrupDiametersShowInWholeMillimetres) {
    DOC().shearKind = 1;
    DatiTaglio t = Stored();
    t.Bracci[0] = {1, 0.012, 0.2, 0.05, 0, 0};
    t.Bracci[1] = {1, 0.0116, 0.2, 0.25, 0, 0};
    Store(t);
    MaskDescriptor d;
    InputVTAG_Mask(d, kShearMaskLegs);
    ASSERT_TRUE(FillMaskValues(d, InputVTAG_Memory));
    EXPECT_EQ(Get<int32_t>(d, 1, 2), 12);
    EXPECT_EQ(Get<int32_t>(d, 1, 6), 12);
    // Mode 2 carries the mask's values back into the packet.
    InputVTAG_Memory(d, 2);
    EXPECT_EQ(double{Stored().Bracci[0].Diametro}, 0.012);
    EXPECT_EQ(double{Stored().Bracci[1].Diametro}, 0.012);
    // A leg that is not there greys its values out.
    EXPECT_EQ(d.checkCodes[8 + 1], 300);
    FreeMaskValues(d);
}

// The two kinds of zone differ at the limit: 0.25 + 0.25 = 0.5 is accepted for the chords but
// refused for the excluded zones, which would leave no depth to verify. Each case starts from a
// record of zeros, so the materials case needs no edit to fail on every strength.
TEST_F(ShearMasks, ChecksOfEachMask) {
    struct Case {
        const char* name;
        int32_t key;
        void (*edit)(DatiTaglio&);
        std::vector<std::string> messages;
    };
    DOC().shearKind = 1;
    const Case cases[] = {
        {"chord zones may fill the depth", kShearMaskChords, [](DatiTaglio& t) { t.Ha1 = t.Ha2 = 0.25; }, {}},
        {"chord zones may not overlap",
         kShearMaskChords,
         [](DatiTaglio& t) { t.Ha1 = 0.3, t.Ha2 = 0.25; },
         {"", "Le zone comprendenti le armature dei correnti lungitudinali si sovrappongono"}},
        {"excluded zones may not fill the depth",
         kShearMaskExcluded,
         [](DatiTaglio& t) { t.He1 = t.He2 = 0.25; },
         {"", "Le zona di esclusione di calcolo di verifica a taglio si sovrappongono"}},
        {"a present leg without pitch",
         kShearMaskLegs,
         [](DatiTaglio& t) { t.Bracci[2] = {1, 0.01, 0, 0, 0, 0}; },
         {"", "3\u00b0 braccio: Passo braccio staffa negativo o nullo"}},
        // One message refusing several fields names each.
        {"two present legs without diameter",
         kShearMaskLegs,
         [](DatiTaglio& t) { t.Bracci[0] = t.Bracci[3] = {1, 0, 0.2, 0, 0, 0}; },
         {"1\u00b0 braccio: Diametro braccio staffa negativo o nullo",
          "4\u00b0 braccio: Diametro braccio staffa negativo o nullo"}},
        {"no chord zones",
         kShearMaskChords,
         [](DatiTaglio& t) { t.Ha1 = t.Ha2 = 0; },
         {"Ha1: Assegnare un valore maggiore di zero", "Ha2: Assegnare un valore maggiore di zero"}},
        {"negative excluded zones",
         kShearMaskExcluded,
         [](DatiTaglio& t) { t.He1 = t.He2 = -0.01; },
         {"He1: Assegnare un valore maggiore o uguale a zero",
          "He2: Assegnare un valore maggiore o uguale a zero"}},
        {"no strengths",
         kShearMaskMaterials,
         [](DatiTaglio&) {},
         {"fck: Resistenza caratteristica negativa o nulla", "fcd: Resistenza di calcolo negativa o nulla",
          "fyk: Resistenza caratteristica negativa o nulla", "fyd: Resistenza di calcolo negativa o nulla",
          "Coefficiente v1 oltre i limiti (0.5 - 0.6)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatiTaglio t{};
        t.YMin = 0;
        t.YMax = 0.5;
        c.edit(t);
        Store(t);
        std::vector<std::string> texts = Check(c.key);
        // Headings appear as empty texts and are dropped from both lists, so only the messages and
        // their order are compared.
        std::erase(texts, std::string{}); // headings are the dialog's
        std::vector<std::string> expected = c.messages;
        std::erase(expected, std::string{});
        EXPECT_EQ(texts, expected);
    }
    // Both ends of the range 1 to 2.5 are allowed, and 0 is accepted as no assigned value. The
    // setting belongs to the project, not to the packet, so nothing is stored between rounds.
    for (const double cot : {0.0, 1.0, 2.5, 0.9, 2.6}) {
        DOC().shearParameters[kShearCotTeta] = cot;
        const bool refused = cot != 0 && (cot < 1 || cot > 2.5);
        EXPECT_EQ(Check(kShearMaskStruts).size(), refused ? 1u : 0u) << cot;
    }
}

TEST_F(ShearMasks, NoLevelBetweenTheExcludedZonesIsAnErrorOfTheQuantitiesAtTemperature) {
    calctest::SetFrame(0, 0, 0.1, 3, 5);
    DatiTaglio t = HandSection();
    t.YMin = 0;
    t.YMax = 0.5;
    t.He1 = 0.26; // the rows' centres are at 0.05 .. 0.45: none in [0.26, 0.34]
    t.He2 = 0.16;
    t.BwT = 1e100;
    Store(t);
    EXPECT_EQ(Check(kShearMaskHot),
              (std::vector<std::string>{"Nessun livello della sezione resta da verificare tra le zone escluse"}));
    // Now [0.2, 0.3] contains the row at 0.25 and the width is a real one, so the same mask
    // passes.
    t.He1 = t.He2 = 0.2;
    t.BwT = 0.3;
    Store(t);
    EXPECT_TRUE(Check(kShearMaskHot).empty());
}

// --- the driver ---

class ShearVerification : public ShearMasks {
  protected:
    void SetUp() override {
        ShearMasks::SetUp();
        // The driver has to start as in a new project, without the work packet that the base
        // fixture made. Stored and Store can't be used until a packet exists again.
        BoxPacketDelete(kBoxShearWork);
        calctest::SetFrame(0, 0, 0.1, 3, 5);
        calctest::PutSection(1, kSectionConcrete, calctest::Rectangle(0, 0, 0.3, 0.5));
        auto bars = std::make_unique<SezArmRecord>();
        bars->element.arrangementType = 2001;
        bars->element.barCount = 2;
        // Both bars lie in the lower part of the section, so the second action, with its negative
        // moment, meets a section without upper bars.
        const double rows[2][3] = {{0.05, 0.45, 3.14e-4}, {0.25, 0.45, 3.14e-4}};
        std::memcpy(bars->element.bars, rows, sizeof rows);
        SetBlockValue(PropertyBlock(*bars), kAccFyk, 450e6);
        SetBlockValue(PropertyBlock(*bars), kAccCs, 1.15);
        PutBoxPacket(bars.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2001, 1);
        const AzioneTaglio actions[2] = {Action(0, 10e3, 50e3), Action(0, -10e3, 20e3)};
        // The row count goes in with the packet and is what Actions reads back to size its vector.
        PutBoxPacket(actions, sizeof actions, 2, kBoxShearActions, 0);
    }
    static std::vector<AzioneTaglio> Actions() {
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, kBoxShearActions, b);
        std::vector<AzioneTaglio> rows(static_cast<size_t>(a));
        if (a > 0) std::memcpy(rows.data(), data, rows.size() * sizeof(AzioneTaglio));
        return rows;
    }
};

// Five presses of Next reach the sixth mask, the results table, where Finish ends the run. The
// mask's own properties are copied out inside the callback, while it is on screen.
TEST_F(ShearVerification, TypeTwoShowsSixMasksAndAFiveColumnTable) {
    DOC().shearKind = 2;
    pxrtest::MaskDialogScript script;
    for (int i = 0; i < 5; ++i)
        script.Press(kMaskButtonNext);
    int32_t columns = 0, title = 0;
    script.Then([&](MaskDescriptor& d) {
        columns = d.columns;
        title = d.maskId;
        return kMaskButtonFinish;
    });
    // Starting from −1 shows that the driver sets the status itself: 0 after Finish, 1 after a
    // cancel or a refusal.
    int32_t status = -1;
    VerificaTaglio(status);
    EXPECT_EQ(status, 0);
    std::vector<int32_t> keys;
    for (const pxrtest::ShownMask& m : script.shown)
        keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{11300, 11304, 11305, 11306, 11307, 11311}));
    EXPECT_EQ(script.shown.front().flags, 10);
    EXPECT_EQ(script.shown[1].flags, 14);
    EXPECT_EQ(script.shown.back().flags, 22);
    EXPECT_TRUE(script.shown.back().grid);
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(title, kShearTitleNoStirrups);
    int32_t size = 0, a = 0, b = 0;
    ASSERT_NE(GetBoxPacket(size, a, kBoxShearData, b), nullptr);
    EXPECT_EQ(size, kShearDataSaved);
}

TEST_F(ShearVerification, CancelOnTheLastMaskPutsTheActionsBack) {
    DOC().shearKind = 2;
    pxrtest::MaskDialogScript script;
    for (int i = 0; i < 5; ++i)
        script.Press(kMaskButtonNext);
    script.Then([](MaskDescriptor& d) {
        Set<double>(d, 1, 3, 99e3);
        int32_t result = 0;
        // Setting the value alone only changes the mask; this call runs the field's handling, as
        // leaving an edited field would. The cancel then has a change of 50 kN to 99 kN to undo.
        InputControlField(d, 1, 3, result);
        return kMaskButtonCancel;
    });
    int32_t status = -1;
    VerificaTaglio(status);
    EXPECT_EQ(status, 1);
    const std::vector<AzioneTaglio> rows = Actions();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(double{rows[0].VEd}, 50e3);
    int32_t size = 0, a = 0, b = 0;
    // A cancelled run leaves no saved shear data either.
    EXPECT_EQ(GetBoxPacket(size, a, kBoxShearData, b), nullptr);
}

TEST_F(ShearVerification, AutoSetFillsTheMaterialValuesAndLocksThem) {
    DOC().shearKind = 1;
    pxrtest::MaskDialogScript script;
    std::vector<double> derived;
    std::vector<int32_t> lockedCodes, freedCodes;
    script.Then([&](MaskDescriptor& d) {
        Set<int32_t>(d, 1, 1, 1);
        int32_t result = 0;
        InputControlField(d, 1, 1, result);
        EXPECT_EQ(result, kFieldRebuilt);
        // Fields count from 1 and checkCodes from 0, hence c − 1. In the collected lists index i
        // is field i + 2, so derived[4] is field 6.
        for (int32_t c = 2; c <= 8; ++c) {
            derived.push_back(Get<double>(d, 1, c));
            lockedCodes.push_back(d.checkCodes[c - 1]);
        }
        // Switching off frees the fields but keeps their numbers as a starting point. Fields 4 and
        // 5 stay at code 300 in both states.
        Set<int32_t>(d, 1, 1, 0);
        InputControlField(d, 1, 1, result);
        for (int32_t c = 2; c <= 8; ++c)
            freedCodes.push_back(d.checkCodes[c - 1]);
        EXPECT_EQ(Get<double>(d, 1, 8), 0.5); // the derived values stay
        return kMaskButtonCancel;
    });
    int32_t status = -1;
    VerificaTaglio(status);
    // Stops here if the callback never ran, before the lists are indexed.
    ASSERT_EQ(derived.size(), 7u);
    EXPECT_EQ(derived[4], 450e6); // fyk of the first bar group
    EXPECT_GT(derived[5], 0);     // fyd
    EXPECT_EQ(derived[6], 0.5);   // v
    EXPECT_EQ(lockedCodes, (std::vector<int32_t>{200, 200, 300, 300, 200, 200, 200}));
    EXPECT_EQ(freedCodes, (std::vector<int32_t>{102, 102, 300, 300, 102, 102, 102}));
}

// The script cancels the first mask, so an accepted section also ends with status 1. What tells
// the two apart is one mask shown for acceptance, against one message box and no mask for refusal.
TEST_F(ShearVerification, SectionsTheMethodCannotTreatAreRefused) {
    struct Case {
        const char* name;
        void (*edit)();
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {"a void inside the base section",
         [] { calctest::PutSection(2, kSectionAir, calctest::Rectangle(0.1, 0.2, 0.2, 0.3)); }, nullptr},
        {"a second concrete section",
         [] { calctest::PutSection(2, kSectionConcrete, calctest::Rectangle(0.1, 0.2, 0.2, 0.3)); },
         "Nella verifica a taglio ammessa solo la sezione base in calcestruzzo ed eventuali vuoti interni"},
        {"a base section of steel", [] { calctest::PutSection(1, 2, calctest::Rectangle(0, 0, 0.3, 0.5)); },
         "Materiale sezione base diverso da calcestruzzo"},
        {"no bars of the first group", [] { BoxPacketDelete(2001); }, "Armature tipo 1 non dichiarate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DOC().shearKind = 2;
        c.edit();
        boxes.clear();
        pxrtest::MaskDialogScript script; // cancels the first mask
        int32_t status = -1;
        VerificaTaglio(status);
        EXPECT_EQ(status, 1);
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_TRUE(script.shown.empty());
        } else {
            EXPECT_EQ(script.shown.size(), 1u);
        }
        // Each round deletes or replaces packets, so the project is rebuilt by hand. The final
        // SetUp is matched by the TearDown that the test framework runs itself.
        TearDown(); // a fresh project for the next case
        SetUp();
    }
}

// A merge that added actions after a verification leaves fewer result rows than actions: the
// results are rebuilt to match before anything writes them.
TEST_F(ShearVerification, ResultsFollowTheNumberOfActions) {
    // One result row against the two actions of the fixture; the packet must end with two rows and
    // a size to match.
    NewBoxPacket(sizeof(RisultatoTaglio), 1, kBoxShearResults, 0);
    DOC().shearKind = 2;
    pxrtest::MaskDialogScript script;
    for (int i = 0; i < 5; ++i)
        script.Press(kMaskButtonNext);
    script.Press(kMaskButtonFinish);
    int32_t status = -1;
    VerificaTaglio(status);
    int32_t size = 0, a = 0, b = 0;
    ASSERT_NE(GetBoxPacket(size, a, kBoxShearResults, b), nullptr);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(size, 2 * static_cast<int32_t>(sizeof(RisultatoTaglio)));
}

} // namespace

} // namespace shear_test
