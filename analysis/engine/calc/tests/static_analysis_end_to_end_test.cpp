// The static analysis from the stored components to the stored domain, through the real design
// values and section response: a 0.3 m square of C25/30 with 8 Ø20 B450C bars at 20 °C.
#include "analysis/engine/calc/static_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/engine/calc/domain_sweep.h"
#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/section_response.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "section_fixture.h"

namespace static_analysis_end_to_end_test {

namespace {

constexpr double kAmbient = 293.15;
constexpr double kBarArea = std::numbers::pi * 0.01 * 0.01; // Ø20

void* Block(MaterialElement& m) {
    return reinterpret_cast<uint8_t*>(&m) + kBlockStart;
}

// The square at (1.0, 2.0)-(1.3, 2.3), away from the origin so that the run must place it at its
// centroid and move the domain back; the mesh of 10 × 10 elements all at 20 °C stands for a
// thermal analysis that has not heated the section.
class StaticAnalysisEndToEnd : public pxrtest::EngineTest {
  protected:
    static constexpr double kX0 = 1.0, kY0 = 2.0, kXBar = 1.15, kYBar = 2.15;

    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        DOC().domainType = 4;
        DOC().domainPrecision = 1;

        auto geo = std::make_unique<SezGeoRecord>();
        geo->materialKind = kSectionConcrete;
        geo->element.shapeType = 1001;
        const std::vector<double> square = calctest::Rectangle(kX0, kY0, kX0 + 0.3, kY0 + 0.3);
        geo->element.vertexCount = 4;
        std::memcpy(geo->element.vertices, square.data(), square.size() * sizeof(double));
        InitMatCls(Block(geo->material), 5); // C25/30, partial factor 1
        DefaultConcreteStaticTables(*geo, kAggregatesSiliceous, 0);
        PutBoxPacket(geo.get(), int32_t(sizeof(SezGeoRecord)), 0, 1001, 1);

        auto arm = std::make_unique<SezArmRecord>();
        InitMatArm(Block(arm->material), 2); // B450C
        DefaultRebarStaticTables(*arm, 1);
        const double at[8][2] = {{-0.1, -0.1}, {0, -0.1}, {0.1, -0.1}, {0.1, 0},
                                 {0.1, 0.1},   {0, 0.1},  {-0.1, 0.1}, {-0.1, 0}};
        arm->element.barCount = 8;
        for (int32_t b = 0; b < 8; ++b) {
            arm->element.bars[b][0] = kXBar + at[b][0];
            arm->element.bars[b][1] = kYBar + at[b][1];
            arm->element.bars[b][2] = kBarArea;
        }
        PutBoxPacket(arm.get(), int32_t(sizeof(SezArmRecord)), 0, 2001, 1);

        std::vector<ElementoMesh> mesh;
        for (int32_t i = 0; i < 10; ++i) {
            for (int32_t j = 0; j < 10; ++j) {
                ElementoMesh e{};
                e.sezione = 1;
                e.bordo = kElementBoundary; // takes its own temperature everywhere
                e.xg = kX0 + 0.015 + 0.03 * i;
                e.yg = kY0 + 0.015 + 0.03 * j;
                e.area = 0.03 * 0.03;
                e.temp = kAmbient;
                mesh.push_back(e);
            }
        }
        PutBoxPacket(mesh.data(), int32_t(mesh.size() * sizeof(ElementoMesh)), int32_t(mesh.size()), 6101, 0);
    }

    // The stored domain with Mx back about the centroid.
    static std::vector<PuntoDominio> DomainAboutCentroid() {
        int32_t size = 0, count = 0, flag = 0;
        const auto* rows = reinterpret_cast<const PuntoDominio*>(GetBoxPacket(size, count, 6003, flag));
        std::vector<PuntoDominio> domain(rows, rows + count);
        for (PuntoDominio& p : domain) {
            p.Mx -= kXBar * p.N;
            p.My -= kYBar * p.N;
        }
        return domain;
    }
};

TEST_F(StaticAnalysisEndToEnd, SquareDomainReachesPureCompressionAndBarsAloneAndIsSymmetric) {
    int32_t err = 1;
    CalcoloDominiSLU(err);
    ASSERT_EQ(err, 0);
    const std::vector<PuntoDominio> domain = DomainAboutCentroid();
    ASSERT_GT(domain.size(), 10u);

    auto byN = [](const PuntoDominio& a, const PuntoDominio& b) { return a.N < b.N; };
    auto byMx = [](const PuntoDominio& a, const PuntoDominio& b) { return a.Mx < b.Mx; };
    const auto [least, greatest] = std::minmax_element(domain.begin(), domain.end(), byN);
    const auto [lowM, highM] = std::minmax_element(domain.begin(), domain.end(), byMx);

    // Pure compression: the concrete at its peak strain (-0.25 %) and the bars yielded, -3.37195 MN
    // by hand. The sweep reaches it only on its grid of E0 (steps of 0.004 / 39 at level 1), whose
    // nearest plane lies at most half a step from the peak: on the falling branch (down to -2 %)
    // that costs at most 0.5 · 1.03e-4 / 0.0175 of the concrete's 2.24 MN, about 6.6 kN, and the
    // domain can never go beyond the peak.
    const double pureCompression = -3.37195e6;
    EXPECT_GT(least->N, pureCompression - 100.0);
    EXPECT_LT(least->N, pureCompression + 7.0e3);
    // Pure tension: the concrete carries none and the bars stay at their yield stress.
    EXPECT_NEAR(greatest->N, 8 * 450e6 * kBarArea, 1.0);

    // The bars and the square are symmetric about the centroid's y axis: the greatest moments each
    // way agree up to the sweep's grids, whose two halves of curvatures have different steps
    // (b / 39 and b / 40) and whose kept points fall in sectors not mirrored about M = 0; 1 % of the
    // peak moment bounds that. Nothing bends the section about the other axis.
    EXPECT_GT(highM->Mx, 150e3);
    EXPECT_NEAR(highM->Mx, -lowM->Mx, 0.01 * highM->Mx);
    for (const PuntoDominio& p : domain)
        EXPECT_NEAR(p.My, 0.0, 1e-3) << p.N;
}

// The program's own response goes through fibres prepared once per sweep and sums whole rows of
// planes; any other installed routine is called plane by plane. Both give the same stored packets,
// bit for bit: the N-Mx domain of the square at 20 °C, and the whole surface (domain, level
// curves, levels and poles) of the square heated from its faces.
void ResponsePlaneByPlane(const SezioneSLU& rec, RisultatoSezione& result, const double& e0,
                          const double& ky) {
    RispostaSezione(rec, result, e0, ky);
}

TEST_F(StaticAnalysisEndToEnd, PreparedFibresGiveThePacketsOfThePlaneByPlaneResponse) {
    struct Case {
        const char* name;
        int32_t type;
        bool heated;
        std::vector<int32_t> packets;
    };
    const Case cases[] = {
        {"N-Mx at 20 °C", 4, false, {6003}},
        {"surface of the heated square", 7, true, {6003, 6004, 6005, 6006}},
    };
    auto stored = [](int32_t code) {
        int32_t size = 0, count = 0, flag = 0;
        const auto* bytes = reinterpret_cast<const char*>(GetBoxPacket(size, count, code, flag));
        return std::string(bytes, bytes ? size_t(size) : 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DOC().domainType = c.type;
        if (c.heated) {
            // Up to some 1000 °C at the faces, with no two elements alike.
            int32_t size = 0, count = 0, flag = 0;
            const auto* bytes = GetBoxPacket(size, count, 6101, flag);
            std::vector<ElementoMesh> mesh(static_cast<size_t>(count));
            std::memcpy(mesh.data(), bytes, mesh.size() * sizeof(ElementoMesh));
            for (size_t i = 0; i < mesh.size(); ++i) {
                const double x = mesh[i].xg - kXBar, y = mesh[i].yg - kYBar;
                const double depth = 0.15 - std::max(std::fabs(x), std::fabs(y));
                mesh[i].temp = kAmbient + 1000.0 * std::exp(-depth / 0.03) + 0.01 * double(i);
            }
            PutBoxPacket(mesh.data(), size, count, 6101, flag);
        }
        int32_t err = 1;
        CalcoloDominiSLU(err);
        ASSERT_EQ(err, 0);
        std::vector<std::string> prepared;
        for (int32_t code : c.packets) {
            prepared.push_back(stored(code));
            ASSERT_FALSE(prepared.back().empty()) << code;
        }
        const SectionResponseRoutine previous = SetSectionResponseRoutine(&ResponsePlaneByPlane);
        CalcoloDominiSLU(err);
        SetSectionResponseRoutine(previous);
        ASSERT_EQ(err, 0);
        for (size_t p = 0; p < c.packets.size(); ++p)
            EXPECT_TRUE(prepared[p] == stored(c.packets[p])) << c.packets[p];
    }
}

} // namespace

} // namespace static_analysis_end_to_end_test
