/*
 * Checks how a section record and rows of domain points change when the reference axes are moved
 * or turned, and how the record's mesh area is allocated, copied and released. Coordinates,
 * imposed strain planes, moments and curvatures have to change together, so that the strain at a
 * material point stays the same. The tests that use a mesh first store packet 6101, then call
 * AllocWorkSLU, and end with FreeWorkSLU.
 */
#include "analysis/engine/calc/section_slu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace section_slu_test {

namespace {

using SectionSLU = pxrtest::EngineTest;

TEST_F(SectionSLU, QuarterTurnMovesPointsPlanesAndMesh) {
    ElementoMesh element{};
    element.xg = 1.0;
    // Stored before AllocWorkSLU, which takes the element count from this packet.
    PutBoxPacket(&element, int32_t(sizeof element), 1, 6101, 0);
    auto rec = std::make_unique<SezioneSLU>();
    AllocWorkSLU(*rec);
    ASSERT_EQ(rec->NumMesh, 1);
    std::memcpy(static_cast<void*>(rec->Mesh), &element, sizeof element);
    rec->Geo[0].element.vertexCount = 1;
    rec->Geo[0].element.vertices[0][0] = 1.0;
    rec->Geo[0].initialStrain[1] = 1.0;
    rec->Arm[1].initialStrain[1] = 1.0; // a group without bars keeps its plane

    RotoTraslaSezioneSLU(*rec, 0.0, 0.0, std::numbers::pi / 2);

    // The cosine of pi/2 is not exactly zero in double precision, hence the tolerance here and
    // exact comparison for the -1 values.
    EXPECT_NEAR(rec->Geo[0].element.vertices[0][0], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(rec->Geo[0].element.vertices[0][1], -1.0);
    EXPECT_NEAR(rec->Geo[0].initialStrain[1], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(rec->Geo[0].initialStrain[2], -1.0);
    EXPECT_DOUBLE_EQ(rec->Arm[1].initialStrain[1], 1.0);
    EXPECT_DOUBLE_EQ(rec->Mesh[0].yg, -1.0);
    FreeWorkSLU(*rec);
    EXPECT_EQ(rec->Mesh, nullptr);
    EXPECT_EQ(rec->NumMesh, 0);
}

TEST_F(SectionSLU, MovingTheOriginCarriesTheImposedPlane) {
    auto rec = std::make_unique<SezioneSLU>();
    rec->Arm[0].element.barCount = 1;
    rec->Arm[0].element.bars[0][0] = 3.0;
    rec->Arm[0].initialStrain[0] = 0.001;
    rec->Arm[0].initialStrain[1] = 0.002;
    // Strain at the bar before the move is 0.001 + 0.002 * 3 = 0.007; afterwards x is 1, so the
    // constant term must become 0.005.
    RotoTraslaSezioneSLU(*rec, 2.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(rec->Arm[0].element.bars[0][0], 1.0);
    EXPECT_DOUBLE_EQ(rec->Arm[0].initialStrain[0], 0.005); // the same strain at the bar
}

TEST_F(SectionSLU, CopyKeepsTheDestinationsOwnMeshArea) {
    ElementoMesh elements[2]{};
    elements[1].temp = 500.0;
    PutBoxPacket(elements, int32_t(sizeof elements), 2, 6101, 0);
    auto src = std::make_unique<SezioneSLU>();
    auto dest = std::make_unique<SezioneSLU>();
    AllocWorkSLU(*src);
    AllocWorkSLU(*dest);
    std::memcpy(static_cast<void*>(src->Mesh), elements, sizeof elements);
    src->Geo[3].materialKind = 2;
    // The contents must be copied into this area without replacing the pointer, since each record
    // releases its own mesh below.
    ElementoMesh* own = dest->Mesh;
    CopiaSezioneSLU(*dest, *src);
    EXPECT_EQ(dest->Mesh, own);
    EXPECT_EQ(double{dest->Mesh[1].temp}, 500.0);
    EXPECT_EQ(dest->Geo[3].materialKind, 2);
    FreeWorkSLU(*src);
    FreeWorkSLU(*dest);
}

TEST_F(SectionSLU, MovingDomainRowsShiftsMomentsAndPlaneButNotMissingRows) {
    PuntoDominio rows[2] = {{-1000.0, 0.0, 0.0, 0.0, 0.001, 0.0}, {kDomainPointMissing, 0, 0, 0, 0, 0}};
    // With N = -1000, Mx becomes 0 - (-1000) * (-2) = -2000, and E0 becomes 0 + 0.001 * (-2) =
    // -0.002.
    TraslaPuntiDominio(rows, 2, -2.0, 0.0);
    EXPECT_DOUBLE_EQ(rows[0].Mx, -2000.0);
    EXPECT_DOUBLE_EQ(rows[0].E0, -0.002);
    EXPECT_EQ(rows[0].N, -1000.0);
    EXPECT_EQ(rows[1].Mx, 0.0);
    EXPECT_EQ(rows[1].E0, 0.0);
}

TEST_F(SectionSLU, TurningDomainRowsTurnsMomentsAndGradients) {
    PuntoDominio row{5.0, 1.0, 0.0, 0.3, 2.0, 0.0};
    // Moments and curvatures turn like coordinates, (1, 0) to (0, -1), while N and E0 do not
    // depend on direction.
    RuotaPuntiDominio(&row, 1, std::numbers::pi / 2);
    EXPECT_NEAR(row.Mx, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(row.My, -1.0);
    EXPECT_DOUBLE_EQ(row.Ky, -2.0);
    EXPECT_EQ(row.N, 5.0);
    EXPECT_EQ(row.E0, 0.3);
}

} // namespace

} // namespace section_slu_test
