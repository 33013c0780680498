#include "analysis/engine/calc/section_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/engine/calc/design_values.h"
#include "analysis/engine/calc/domain_sweep.h"
#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/plane_row_sums.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/calc/temperature_tables.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace section_response_test {

namespace {

constexpr double kAmbient = 293.15;
constexpr double kBarArea = std::numbers::pi * 0.01 * 0.01; // Ø20

void* Block(MaterialElement& m) {
    return reinterpret_cast<uint8_t*>(&m) + kBlockStart;
}

// A section placed at its centroid: a 0.3 m square of C25/30 (partial factor 1, default
// siliceous tables) meshed in 10 × 10 elements, and 8 Ø20 B450C bars at ±0.1 m.
class SectionResponse : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        rec = std::make_unique<SezioneSLU>();
        SezGeoRecord& geo = rec->Geo[0];
        geo.materialKind = 1;
        InitMatCls(Block(geo.material), 5);
        DefaultConcreteStaticTables(geo, kAggregatesSiliceous, 0);
        int32_t err = -1;
        GetMatClsSLU(Block(geo.material), err);
        ASSERT_EQ(err, 0);
        for (int32_t i = 0; i < 10; ++i) {
            for (int32_t j = 0; j < 10; ++j) {
                ElementoMesh e{};
                e.sezione = 1;
                e.xg = -0.135 + 0.03 * i;
                e.yg = -0.135 + 0.03 * j;
                e.area = 0.03 * 0.03;
                e.temp = kAmbient;
                mesh.push_back(e);
            }
        }
        Attach();
        const double at[8][2] = {{-0.1, -0.1}, {0, -0.1}, {0.1, -0.1}, {0.1, 0},
                                 {0.1, 0.1},   {0, 0.1},  {-0.1, 0.1}, {-0.1, 0}};
        SezArmRecord& arm = rec->Arm[0];
        InitMatArm(Block(arm.material), 2);
        DefaultRebarStaticTables(arm, 1);
        GetMatArmSLU(Block(arm.material), err);
        ASSERT_EQ(err, 0);
        arm.element.barCount = 8;
        for (int32_t b = 0; b < 8; ++b) {
            arm.element.bars[b][0] = at[b][0];
            arm.element.bars[b][1] = at[b][1];
            arm.element.bars[b][2] = kBarArea;
        }
        BarTemperatures(std::vector<double>(8, kAmbient));
    }

    void Attach() {
        rec->Mesh = mesh.data();
        rec->NumMesh = static_cast<int32_t>(mesh.size());
    }

    static void BarTemperatures(const std::vector<double>& t) {
        const auto n = static_cast<int32_t>(t.size());
        PutBoxPacket(t.data(), 8 * n, n, kTempBarrePacket, 0);
    }

    // A heated section: every element at its own temperature, a steel core, a generic strip,
    // both bar groups and an inclined tendon, with initial planes and the default laws.
    void HeatMixedSection() {
        for (size_t i = 0; i < mesh.size(); ++i) {
            mesh[i].temp = 293.15 + 9.7 * static_cast<double>(i);
            if (i % 10 == 4 || i % 10 == 5) mesh[i].sezione = 2;
            if (i < 10) mesh[i].sezione = 3;
        }
        SezGeoRecord& steel = rec->Geo[1];
        steel.materialKind = 2;
        InitMatAcc(Block(steel.material), 3);
        DefaultSteelStaticTables(steel);
        steel.initialStrain[1] = 0.0003;
        SezGeoRecord& generic = rec->Geo[2];
        generic.materialKind = 3;
        const double diagram[6][2] = {{-0.003, -10e6}, {-0.001, -8e6}, {0, 0},
                                      {0.001, 1e6},    {0.002, 1e6},   {0.01, 0}};
        for (int32_t p = 1; p <= 6; ++p) {
            SetBlockValue(Block(generic.material), GenEps(p), diagram[p - 1][0]);
            SetBlockValue(Block(generic.material), GenSigma(p), diagram[p - 1][1]);
        }
        DefaultConcreteStaticTables(generic, kAggregatesCalcareous, 0);
        rec->Geo[0].initialStrain[0] = -0.0002;
        rec->Arm[1] = rec->Arm[0];
        rec->Arm[1].element.barCount = 3;
        rec->Arm[1].initialStrain[2] = 0.001;
        BarTemperatures({300, 450, 600, 750, 900, 1000, 1100, 1200, 350, 650, 950});
        SezCavRecord& cav = rec->Cav[0];
        InitMatCav(Block(cav.material), 3);
        DefaultTendonStaticTables(cav, 1);
        cav.element.tendonCount = 2;
        const double rows[2][5] = {{0.0, -0.05, 1e-4, 0.1, 900e6}, {0.05, 0.05, 1e-4, 0.0, 1100e6}};
        std::memcpy(cav.element.tendons, rows, sizeof rows);
        const double tendonTemps[2] = {500, 800};
        PutBoxPacket(tendonTemps, 16, 2, kTempCaviPacket, 0);
        int32_t err = -1;
        GetMatAccSLU(Block(steel.material), err);
        GetMatCavSLU(Block(cav.material), err);
        Attach();
    }

    RisultatoSezione At(double e0, double ky) {
        RisultatoSezione r{};
        RispostaSezione(*rec, r, e0, ky);
        return r;
    }

    std::unique_ptr<SezioneSLU> rec;
    std::vector<ElementoMesh> mesh;
};

// −0.25 % lies just past the peak of the concrete curve at 20 °C (−0.25 %), moved by the thermal
// strain 1.84e-7 onto the falling branch towards −2 %; the bars yield at 450 MPa.
TEST_F(SectionResponse, HandComputedSquareAtAmbientTemperature) {
    const double epsTh = -1.8e-4 + 9e-6 * 20 + 2.3e-11 * 8000;
    const double concrete = -24.9e6 * (1 - (-epsTh) / (-0.02 + 0.0025)) * 0.09;
    const double bars = 8 * 450e6 * kBarArea;
    const RisultatoSezione squeezed = At(-0.0025, 0);
    EXPECT_NEAR(squeezed.N, concrete - bars, 1.0);
    EXPECT_NEAR(squeezed.N / 1e6, -3.37195, 5e-6);
    EXPECT_NEAR(squeezed.Mx, 0, 1e-6);
    EXPECT_NEAR(squeezed.My, 0, 1e-6);
    EXPECT_EQ(squeezed.E0, -0.0025);
    EXPECT_EQ(squeezed.Kx, 0);
    EXPECT_EQ(squeezed.Ky, 0);

    const RisultatoSezione pulled = At(0.04, 0);
    EXPECT_NEAR(pulled.N / 1e6, 1.130973, 5e-7); // the bars alone: concrete carries no tension
    EXPECT_NEAR(pulled.Mx, 0, 1e-6);
    EXPECT_NEAR(pulled.My, 0, 1e-6);
}

TEST_F(SectionResponse, BendingGivesMomentOfTheCompressedSide) {
    // Only the upper half is compressed: the moment about y is negative (compression at y > 0).
    const RisultatoSezione r = At(0, -0.02);
    EXPECT_LT(r.N, 0);
    EXPECT_LT(r.My, 0);
    EXPECT_NEAR(r.Mx, 0, 1e-6);
}

TEST_F(SectionResponse, NonResistingSectionsCarryNothing) {
    for (int32_t kind : {4, 5, 0}) {
        rec->Geo[0].materialKind = kind;
        const RisultatoSezione r = At(-0.0025, 0);
        EXPECT_NEAR(r.N, -8 * 450e6 * kBarArea, 1e-6) << kind;
    }
}

TEST_F(SectionResponse, ConcreteUnderTensionGivesNoForceAndNoStiffness) {
    rec->Arm[0].element.barCount = 0;
    const RisultatoSezione r = At(0.001, 0);
    EXPECT_EQ(r.N, 0);
    EXPECT_EQ(r.KN, 0);
    EXPECT_EQ(r.KMy, 0);
}

TEST_F(SectionResponse, ComponentInitialPlaneIsAddedToTheTrialPlane) {
    rec->Arm[0].element.barCount = 0;
    const RisultatoSezione plain = At(-0.0015, 0.001);
    rec->Geo[0].initialStrain[0] = -0.001;
    rec->Geo[0].initialStrain[2] = 0.001;
    const RisultatoSezione shifted = At(-0.0005, 0);
    EXPECT_EQ(shifted.N, plain.N);
    EXPECT_EQ(shifted.My, plain.My);
}

TEST_F(SectionResponse, BarsTakeTheirTemperaturesGroupByGroup) {
    // Group 1 with 3 bars, group 2 with 2: temperatures 1-3 and 4-5 of the packet.
    SezArmRecord& first = rec->Arm[0];
    first.element.barCount = 3;
    rec->Arm[1] = first;
    rec->Arm[1].element.barCount = 2;
    const std::vector<double> t = {400 + 273.15, 500 + 273.15, 550 + 273.15, 600 + 273.15, 700 + 273.15};
    BarTemperatures(t);
    std::vector<FibraSLU> fibres;
    FibreSezioneSLU(*rec, fibres);
    ASSERT_EQ(fibres.size(), 100u + 5u);
    for (size_t i = 0; i < 5; ++i) {
        const FibraSLU& bar = fibres[100 + i];
        EXPECT_EQ(bar.famiglia, kFibraArm);
        EXPECT_EQ(bar.k1, InterpolaTabella(first.tables[1], t[i])) << i;
        EXPECT_EQ(bar.k3, InterpolaTabella(first.tables[3], t[i])) << i;
    }
    EXPECT_DOUBLE_EQ(fibres[102].k1, (0.78 + 0.47) / 2); // 550 °C, hot-rolled bars
}

// σ0 / Ep plus cos²α times the plane strain, and the stress projected by cos α.
TEST_F(SectionResponse, TendonAddsItsPrestrainAndItsInclination) {
    rec->NumMesh = 0;
    rec->Arm[0].element.barCount = 0;
    SezCavRecord& cav = rec->Cav[0];
    InitMatCav(Block(cav.material), 3);
    DefaultTendonStaticTables(cav, 1);
    DOC().tendonLaw = 501;
    int32_t err = -1;
    GetMatCavSLU(Block(cav.material), err);
    cav.element.tendonCount = 1;
    const double area = 1.4e-4, sigma0 = 1000e6, ep = 195000e6;
    double row[5] = {0.05, 0.1, area, 0, sigma0};
    std::memcpy(cav.element.tendons[0], row, sizeof row);
    const double temperature = kAmbient;
    PutBoxPacket(&temperature, 8, 1, kTempCaviPacket, 0);

    RisultatoSezione r = At(0.001, 0);
    const double stress = (sigma0 / ep + 0.001) * ep;
    EXPECT_NEAR(r.N, stress * area, 1e-3);
    EXPECT_NEAR(r.Mx, stress * area * 0.05, 1e-3);
    EXPECT_NEAR(r.My, stress * area * 0.1, 1e-3);
    EXPECT_NEAR(r.KN, ep * area, 1e-3);

    row[3] = std::numbers::pi / 3; // cos α = 0.5
    std::memcpy(cav.element.tendons[0], row, sizeof row);
    r = At(0.001, 0);
    const double inclined = (sigma0 / ep + 0.25 * 0.001) * ep;
    EXPECT_NEAR(r.N, inclined * 0.5 * area, 1e-3);
    EXPECT_NEAR(r.KN, ep * 0.5 * area, 1e-3);
}

// A sweep that prepares the fibres once and integrates plane after plane, each plane with its
// own sums in fibre order, must give exactly the sums of RispostaSezione.
TEST_F(SectionResponse, PreparedFibresGiveTheSameBitsAsTheResponse) {
    HeatMixedSection();

    std::vector<double> e0s, kys;
    for (int32_t i = 0; i < 12; ++i)
        e0s.push_back(-0.004 + 0.004 * i);
    for (int32_t k = 0; k < 7; ++k)
        kys.push_back(-0.15 + 0.05 * k);

    std::vector<FibraSLU> fibres;
    FibreSezioneSLU(*rec, fibres);
    std::vector<RisultatoSezione> swept(e0s.size() * kys.size(), RisultatoSezione{});
    for (const FibraSLU& f : fibres) {
        for (size_t p = 0; p < swept.size(); ++p) {
            double stress = 0, modulus = 0;
            TensioneFibra(f, e0s[p % e0s.size()], kys[p / e0s.size()], stress, modulus);
            const double force = stress * f.area, stiffness = modulus * f.area;
            RisultatoSezione& r = swept[p];
            r.N += force;
            r.Mx += force * f.x;
            r.My += force * f.y;
            r.KN += stiffness;
            r.KMx += stiffness * f.x;
            r.KMy += stiffness * f.y;
        }
    }
    for (size_t p = 0; p < swept.size(); ++p) {
        const RisultatoSezione direct = At(e0s[p % e0s.size()], kys[p / e0s.size()]);
        swept[p].E0 = direct.E0;
        swept[p].Ky = direct.Ky;
        EXPECT_EQ(std::memcmp(&swept[p], &direct, sizeof direct), 0) << p;
        EXPECT_NE(direct.N, 0);
    }
}

// The sums of the program's own response over every plane, in fibre order, one plane at a time.
struct PlaneSums {
    double N = 0, Mx = 0, My = 0;
};
PlaneSums SumPlaneByPlane(const std::vector<FibraSLU>& fibres, double e0, double ky) {
    PlaneSums sums;
    for (const FibraSLU& f : fibres) {
        double stress = 0, modulus = 0;
        TensioneFibra(f, e0, ky, stress, modulus);
        const double force = stress * f.area;
        sums.N += force;
        sums.Mx += force * f.x;
        sums.My += force * f.y;
    }
    return sums;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A row of planes summed fibre by fibre, each concrete fibre over its band only, must give every
// plane the bits of the plane-by-plane sums: with the sweep's own lists, with a concrete plane
// that also varies along x, with planes that put fibres exactly on their limits, under a concrete
// law without bands, with E0 not ascending, and with the finest sweep's list, whose long runs the
// eight-lane sums take in stages. Three fibres carry odd limits: an ultimate strain that is not a
// number, an ultimate strain above the peak, and no strength left.
TEST_F(SectionResponse, RowSumsGiveEveryPlaneTheBitsOfThePlaneByPlaneSums) {
    struct Case {
        const char* name;
        int32_t concreteLaw, steelLaw, barLaw;
        bool gradientAlongX;
        bool planesOnTheLimits;
        bool descending;
        int32_t planes = 80;
        int32_t everyKth = 1; // the curvatures summed: every k-th of the list
    };
    const Case cases[] = {
        {"sweep lists", 104, 203, 403, false, false, false},
        {"concrete plane varying along x", 104, 203, 403, true, false, false},
        {"planes on the limits", 104, 203, 403, false, true, false},
        {"law without bands, bilinear steels", 101, 201, 402, false, false, false},
        {"descending E0", 104, 202, 401, false, false, true},
        {"finest sweep lists", 104, 203, 403, false, false, false, 400, 25},
    };
    HeatMixedSection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DOC().concreteLaw = c.concreteLaw;
        DOC().structuralSteelLaw = c.steelLaw;
        DOC().reinforcingSteelLaw = c.barLaw;
        rec->Geo[0].initialStrain[1] = c.gradientAlongX ? 0.0004 : 0.0;
        std::vector<FibraSLU> fibres;
        FibreSezioneSLU(*rec, fibres);
        ASSERT_GT(fibres.size(), 40u);
        fibres[20].k3 = std::numeric_limits<double>::quiet_NaN();
        fibres[30].k3 = fibres[30].k2 / 2;
        fibres[40].k1 = 0;

        std::vector<double> e0(size_t(c.planes)), ky(size_t(c.planes));
        DomainSweepPlanes(c.planes, 0.3, e0.data(), ky.data());
        std::vector<double> kept;
        for (size_t k = 0; k < ky.size(); k += size_t(c.everyKth))
            kept.push_back(ky[k]);
        ky = kept;
        ky.push_back(0.0);
        int32_t onALimit = 0;
        if (c.planesOnTheLimits) {
            // With no curvature and no initial plane a fibre's strain is E0 - epsTh.
            rec->Geo[0].initialStrain[0] = 0;
            FibreSezioneSLU(*rec, fibres);
            for (const FibraSLU& f : fibres) {
                if (f.famiglia != kFibraCls) continue;
                for (double limit : {0.0, f.k2, f.k3}) {
                    const double at = limit + f.epsTh;
                    if (((at + f.e0s) + (0.0 + f.kxs) * f.x) - f.epsTh == limit) ++onALimit;
                    for (double plane : {std::nextafter(at, -1.0), at, std::nextafter(at, 1.0)})
                        e0.push_back(plane);
                }
            }
            std::sort(e0.begin(), e0.end());
            e0.erase(std::unique(e0.begin(), e0.end()), e0.end());
            ASSERT_GT(onALimit, 20);
        }
        if (c.descending) std::reverse(e0.begin(), e0.end());

        const auto n = static_cast<int32_t>(e0.size());
        // Eight-lane vectors where the processor has them, and the portable loops.
        for (bool wide : {true, false}) {
            SCOPED_TRACE(wide ? "wide vectors" : "portable loops");
            PlaneRowSums sums(fibres, e0.data(), n);
            if (!wide) sums.LeaveWideVectors();
            std::vector<double> N(e0.size()), My(e0.size());
            int32_t compressed = 0;
            for (double k : ky) {
                sums.Sum(k, N.data(), My.data());
                for (int32_t i = 0; i < n; ++i) {
                    const PlaneSums expected = SumPlaneByPlane(fibres, e0[size_t(i)], k);
                    ASSERT_TRUE(SameBits(N[size_t(i)], expected.N)) << "E0 " << e0[size_t(i)] << " K " << k;
                    ASSERT_TRUE(SameBits(My[size_t(i)], expected.My)) << "E0 " << e0[size_t(i)] << " K " << k;
                    ASSERT_TRUE(SameBits(sums.MomentX(e0[size_t(i)], k), expected.Mx))
                        << "E0 " << e0[size_t(i)] << " K " << k;
                    compressed += expected.N < 0 ? 1 : 0;
                }
            }
            EXPECT_GT(compressed, n);
        }
        rec->Geo[0].initialStrain[0] = -0.0002;
    }
    DOC().concreteLaw = 104;
    DOC().structuralSteelLaw = 203;
    DOC().reinforcingSteelLaw = 403;
}

} // namespace

} // namespace section_response_test
