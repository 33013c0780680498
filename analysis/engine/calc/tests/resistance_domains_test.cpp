#include "analysis/engine/calc/resistance_domains.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "domain_stand_in.h"

namespace resistance_domains_test {

namespace {

using calctest::StandIn;

// The level N = 5 crosses two edges halfway. Between (0, 5) and (10, 0) My is 2.5 and E0 is (0.2 +
// 0.4) / 2 = 0.3; between (10, 0) and (0, -5) My is -2.5 and E0 is (0.4 + 0.6) / 2 = 0.5.
TEST(TagliaDominio, DiamondCutGivesBothMomentsWithInterpolatedPlanes) {
    const PuntoDominio diamond[4] = {
        {-10, 0, 0, 0.0, 0, 0}, {0, 0, 5, 0.2, 1, 2}, {10, 0, 0, 0.4, 3, 4}, {0, 0, -5, 0.6, 5, 6}};
    PuntoDominio least{}, greatest{};
    TagliaDominio(5.0, diamond, least, greatest, 4, 2);
    EXPECT_EQ(greatest.N, 5.0);
    EXPECT_DOUBLE_EQ(greatest.My, 2.5);
    EXPECT_DOUBLE_EQ(greatest.E0, 0.3);
    EXPECT_DOUBLE_EQ(greatest.Kx, 2.0);
    EXPECT_DOUBLE_EQ(greatest.Ky, 3.0);
    EXPECT_DOUBLE_EQ(least.My, -2.5);
    EXPECT_DOUBLE_EQ(least.E0, 0.5);
}

TEST(TagliaDominio, LevelOutsideTheBoundaryMarksBothPointsMissing) {
    const PuntoDominio diamond[4] = {
        {-10, 0, 0, 0, 0, 0}, {0, 0, 5, 0, 0, 0}, {10, 0, 0, 0, 0, 0}, {0, 0, -5, 0, 0, 0}};
    // With 4 points the level 20 lies beyond the greatest N of 10; with 0 points there is no
    // boundary to cut. The points start filled with ones, so the zero My has to come from the cut.
    for (const int32_t count : {4, 0}) {
        PuntoDominio least{1, 1, 1, 1, 1, 1}, greatest{1, 1, 1, 1, 1, 1};
        TagliaDominio(20.0, diamond, least, greatest, count, 2);
        EXPECT_TRUE(IsDomainPointMissing(least)) << count;
        EXPECT_TRUE(IsDomainPointMissing(greatest)) << count;
        EXPECT_EQ(least.My, 0.0);
    }
}

// Indices count from 1, so 0 is free to mean an empty list. The second call reuses the variables,
// which shows that an empty list also clears the earlier maximum of 7.
TEST(MinMaxReal8Index, KeepsTheFirstIndexOfEachExtreme) {
    const double values[] = {3, 1, 1, 7, 7};
    double min = 0, max = 0;
    int32_t imin = 0, imax = 0;
    MinMaxReal8Index(values, 5, min, max, imin, imax, 8);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(imin, 2);
    EXPECT_EQ(max, 7);
    EXPECT_EQ(imax, 4);
    MinMaxReal8Index(values, 0, min, max, imin, imax, 8);
    EXPECT_EQ(imin, 0);
    EXPECT_EQ(max, 0);
}

class ResistanceDomains : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        rec_ = std::make_unique<SezioneSLU>();
        const double diamond[4][2] = {{1.0, 0.0}, {0.0, 0.5}, {-1.0, 0.0}, {0.0, -0.5}};
        rec_->Geo[0].element.vertexCount = 4;
        std::memcpy(rec_->Geo[0].element.vertices, diamond, sizeof diamond);
        // The call counts expected below, multiples of 80 · 80, are taken with this setting.
        DOC().domainPrecision = 1;
        StandIn::nCompression = -3.0e6;
        StandIn::nTension = 4.5e5;
    }
    // Stores one row per force with the value in its first 8 bytes and the rest zero. The order
    // matters, as messages name a force by its position counted from 1.
    void PutForces(const std::vector<double>& forces) {
        std::vector<uint8_t> rows(forces.size() * kAxialForceRowBytes);
        for (size_t j = 0; j < forces.size(); ++j)
            std::memcpy(&rows[j * kAxialForceRowBytes], &forces[j], 8);
        PutBoxPacket(rows.data(), int32_t(rows.size()), int32_t(forces.size()), 4004, 0);
    }
    // Copies the packet out as rows of T. The number of rows follows from the size in bytes, not
    // from the stored count, so T must have the layout of the stored row.
    template <typename T> std::vector<T> Packet(int32_t code) {
        int32_t size = 0, count = 0, flag = 0;
        const auto* data = reinterpret_cast<const T*>(GetBoxPacket(size, count, code, flag));
        return {data, data + size / int32_t(sizeof(T))};
    }
    std::unique_ptr<SezioneSLU> rec_;
    calctest::StandInResponse standIn_;
};

TEST_F(ResistanceDomains, ThreeDimensionalLevelsSpreadOverTheRange) {
    StandIn::nCompression = -3.0e6;
    StandIn::nTension = 4.5e5;
    DOC().domainType = 7;
    int32_t err = 1;
    DomiSLU(*rec_, err);
    ASSERT_EQ(err, 0);
    const std::vector<double> levels = Packet<double>(6005);
    ASSERT_EQ(levels.size(), 20u);
    const std::vector<PuntoDominio> first = Packet<PuntoDominio>(6003);
    double nmin = 1e300, nmax = -1e300;
    for (const PuntoDominio& row : first) {
        nmin = std::min(nmin, row.N);
        nmax = std::max(nmax, row.N);
    }
    EXPECT_NEAR(nmin, -3.0e6, 1e-6);
    EXPECT_NEAR(nmax, 4.5e5, 1e-6);
    // The range of 3.45e6 is split into 23 steps of 1.5e5 and level i lies i + 1 steps above the
    // minimum: the first at -3.0e6 + 2 · 1.5e5 = -2.7e6, the twentieth at -3.0e6 + 21 · 1.5e5 =
    // 1.5e5.
    for (int32_t i = 1; i <= 20; ++i)
        EXPECT_DOUBLE_EQ(levels[size_t(i - 1)], nmin + (i + 1) * (nmax - nmin) / 23) << i;
    EXPECT_NEAR(levels.front(), -2.7e6, 1e-3);
    EXPECT_NEAR(levels.back(), 1.5e5, 1e-3);
    EXPECT_EQ(Packet<PuntoDominio>(6004).size(), 20u * 60u);
    const std::vector<double> poles = Packet<double>(6006);
    ASSERT_EQ(poles.size(), 6u);
    EXPECT_EQ(poles[0], nmin);
    EXPECT_EQ(poles[3], nmax);
    // Thirty orientations of 80 · 80 responses each; the 60 rows of a level are therefore two per
    // orientation.
    EXPECT_EQ(StandIn::calls, 30 * 80 * 80);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ResistanceDomains, ForceBeyondTheRangeIsNamedBeforeAnyCut) {
    StandIn::nCompression = -5.0e6;
    StandIn::nTension = 8.0e5;
    DOC().domainType = 6;
    // The first force lies within -5.0e6 to 8.0e5 and the second below it, so the message has to
    // name number 2.
    PutForces({-5.0e5, -6.0e6});
    int32_t err = 0;
    DomiSLU(*rec_, err);
    EXPECT_EQ(err, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("n. 2 oltre"), std::string::npos) << boxes[0].text;
    for (const PuntoDominio& row : Packet<PuntoDominio>(6004))
        EXPECT_EQ(row.N, 0.0);
    EXPECT_EQ(StandIn::calls, 80 * 80); // stopped after the first orientation
}

// No force packet is stored here, and the run has to stop before it asks for a single response.
TEST_F(ResistanceDomains, TwoDimensionalDomainsWithoutForcesSaySo) {
    DOC().domainType = 6;
    int32_t err = 0;
    DomiSLU(*rec_, err);
    EXPECT_EQ(err, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("non assegnate"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(StandIn::calls, 0);
}

TEST_F(ResistanceDomains, LevelMissedByALaterOrientationIsMarkedAndNamed) {
    // The tension range shrinks with cos² of the turn: 400 kN lies within the first orientation's
    // range and beyond that of the orientations past about 19°.
    StandIn::shrinkTension = true;
    // The limit follows from 4.5e5 · cos² = 4.0e5, at about 19.5°. With 15 rows to 90° the step is
    // 6°, so 18° still reaches 400 kN (about 407 kN) and 24° does not (about 376 kN).
    DOC().domainType = 6;
    PutForces({-1.0e6, 4.0e5});
    int32_t err = 1;
    DomiSLU(*rec_, err);
    // A level missed by some orientations is reported in a box but does not fail the run, unlike a
    // force outside the range of the first orientation.
    ASSERT_EQ(err, 0);
    const std::vector<PuntoDominio> blocks = Packet<PuntoDominio>(6004);
    ASSERT_EQ(blocks.size(), 120u);
    int missing = 0;
    // Rows are grouped by force, 60 to each: the first block belongs to -1.0e6, which every
    // orientation reaches, the second to 4.0e5.
    for (size_t k = 0; k < 60; ++k)
        EXPECT_FALSE(IsDomainPointMissing(blocks[k])) << k;
    for (size_t k = 60; k < 120; ++k)
        missing += IsDomainPointMissing(blocks[k]) ? 1 : 0;
    EXPECT_GT(missing, 0);
    EXPECT_FALSE(IsDomainPointMissing(blocks[60]));     // orientation 0°
    EXPECT_TRUE(IsDomainPointMissing(blocks[60 + 15])); // 90°: no tension at all
    EXPECT_TRUE(IsDomainPointMissing(blocks[60 + 45]));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("n. 2:"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(double{rec_->Geo[0].element.vertices[0][0]}, 1.0); // the section is left unturned
}

// This domain type runs without any axial forces stored.
TEST_F(ResistanceDomains, NMxDomainIsTurnedBackToTheCentroidAxes) {
    DOC().domainType = 4;
    int32_t err = 1;
    DomiSLU(*rec_, err);
    ASSERT_EQ(err, 0);
    const std::vector<PuntoDominio> rows = Packet<PuntoDominio>(6003);
    // Without this check an empty packet would pass the loop below unnoticed.
    ASSERT_FALSE(rows.empty());
    for (const PuntoDominio& row : rows) {
        EXPECT_NEAR(row.My, 0.0, 1e-9); // the stand-in's moment lies in the swept plane
        EXPECT_NEAR(row.Ky, 0.0, 1e-15);
    }
}

} // namespace

} // namespace resistance_domains_test
