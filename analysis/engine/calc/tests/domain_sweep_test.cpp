#include "analysis/engine/calc/domain_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "domain_stand_in.h"
#include "progress_recorder.h"

namespace domain_sweep_test {

namespace {

using calctest::StandIn;

class DomainSweep : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        rec_ = std::make_unique<SezioneSLU>();
        // A base section 1 m high, its first vertex at (1, 0).
        const double diamond[4][2] = {{1.0, 0.0}, {0.0, 0.5}, {-1.0, 0.0}, {0.0, -0.5}};
        rec_->Geo[0].element.vertexCount = 4;
        std::memcpy(rec_->Geo[0].element.vertices, diamond, sizeof diamond);
    }
    std::vector<PuntoDominio> DomainRows() {
        int32_t size = 0, count = 0, flag = 0;
        const auto* rows = reinterpret_cast<const PuntoDominio*>(GetBoxPacket(size, count, 6003, flag));
        return {rows, rows + count};
    }
    std::unique_ptr<SezioneSLU> rec_;
    calctest::StandInResponse standIn_;
};

TEST(DomainSweepPlanes, CountsAndListsFollowThePrecisionAndTheHeight) {
    const std::pair<int32_t, int32_t> counts[] = {{1, 80},  {2, 120}, {3, 200}, {4, 300},
                                                  {5, 400}, {0, 80},  {9, 80}};
    for (const auto& [level, n] : counts)
        EXPECT_EQ(DomainPrecisionCount(level), n) << level;

    std::vector<double> e0(200), k(200);
    DomainSweepPlanes(200, 0.5, e0.data(), k.data());
    EXPECT_EQ(e0[0], -0.004);
    EXPECT_DOUBLE_EQ(e0[1], -0.004 + 0.004 / 99);
    EXPECT_NEAR(e0[99], 0.0, 1e-17);
    EXPECT_DOUBLE_EQ(e0[100], 0.0004);
    EXPECT_DOUBLE_EQ(e0[101], 0.0008);
    EXPECT_NEAR(e0[199], 0.04, 1e-15);
    EXPECT_DOUBLE_EQ(k[0], -0.088);
    EXPECT_DOUBLE_EQ(k[100], 0.00088);
    EXPECT_NEAR(k[199], 0.088, 1e-15);

    DomainSweepPlanes(200, 0.0, e0.data(), k.data()); // a flat base section counts as 1 m
    EXPECT_DOUBLE_EQ(k[0], -0.044);
}

TEST_F(DomainSweep, BoundaryKeepsOnePointPerSectorClockwise) {
    DOC().domainPrecision = 1;
    int32_t err = 9;
    DominioNM(*rec_, err);
    ASSERT_EQ(err, 0);
    const std::vector<PuntoDominio> rows = DomainRows();
    ASSERT_GT(rows.size(), 30u);
    ASSERT_LE(rows.size(), 60u);
    EXPECT_EQ(StandIn::calls, 80 * 80);
    for (const PuntoDominio& row : rows)
        EXPECT_EQ(row.Kx, 0.0);
    // Clockwise from the compression side: the moments rise first.
    EXPECT_GT(rows[1].My, rows[0].My);
}

TEST_F(DomainSweep, PureCompressionPointJustBelowHalfTurnIsKept) {
    // The least N of the whole cloud is the plane E0 = -0.004 with the least |K|, whose moment is a
    // little positive: at θ just below π, in the sector around ±π.
    DOC().domainPrecision = 1;
    int32_t err = 0;
    DominioNM(*rec_, err);
    ASSERT_EQ(err, 0);
    const std::vector<PuntoDominio> rows = DomainRows();
    const auto least = std::min_element(
        rows.begin(), rows.end(), [](const PuntoDominio& a, const PuntoDominio& b) { return a.N < b.N; });
    EXPECT_EQ(least->E0, -0.004);
    EXPECT_NEAR(least->N, -3.0e6, 1e-6);
    EXPECT_GT(least->My, 0.0);
    EXPECT_EQ(rows.back().E0, least->E0); // the last slot is the sector around ±π
}

TEST_F(DomainSweep, CancelAtFirstStepLeavesSixtyZeroRows) {
    calctest::ProgressRecorder progress;
    progress.cancelAtStep = 1;
    int32_t err = 0;
    DominioNM(*rec_, err);
    EXPECT_EQ(err, 1);
    int32_t size = 0, count = 0, flag = 0;
    const uint8_t* data = GetBoxPacket(size, count, 6003, flag);
    EXPECT_EQ(size, 2880);
    EXPECT_EQ(count, 60);
    EXPECT_TRUE(std::all_of(data, data + size, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(StandIn::calls, 0);
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back().code, 3); // the window is closed after a cancel too
}

TEST_F(DomainSweep, WithoutASectionResponseTheUserIsToldAndNothingIsSwept) {
    const SectionResponseRoutine previous = SetSectionResponseRoutine(nullptr);
    std::vector<PuntoDominio> rows(60);
    int32_t S = 60, err = 0;
    InviluppoDominio(*rec_, rows.data(), S, 80, err);
    SetSectionResponseRoutine(previous);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(S, 60);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Funzione non abilitata");
}

TEST_F(DomainSweep, EnvelopeWritesNoMoreRowsThanSectors) {
    std::vector<PuntoDominio> rows(12, PuntoDominio{7, 7, 7, 7, 7, 7});
    int32_t S = 12, err = 0;
    InviluppoDominio(*rec_, rows.data(), S, 80, err);
    EXPECT_EQ(err, 0);
    EXPECT_LE(S, 12);
    EXPECT_GE(S, 8);
}

// A response that is not a number (a section read with broken values) gives planes that no
// sector keeps; the boundary is that of the other planes.
void StandInWithoutNumbersInTension(const SezioneSLU& rec, RisultatoSezione& result, const double& e0,
                                    const double& ky) {
    StandIn::Response(rec, result, e0, ky);
    if (e0 > 0.02) result.N = result.My = std::nan("");
}

TEST_F(DomainSweep, PlanesWithoutANumberAreLeftOutOfTheBoundary) {
    const SectionResponseRoutine previous = SetSectionResponseRoutine(&StandInWithoutNumbersInTension);
    std::vector<PuntoDominio> rows(60);
    int32_t S = 60, err = 9;
    InviluppoDominio(*rec_, rows.data(), S, 80, err);
    SetSectionResponseRoutine(previous);
    EXPECT_EQ(err, 0);
    ASSERT_GT(S, 10);
    for (int32_t j = 0; j < S; ++j) {
        EXPECT_FALSE(std::isnan(rows[size_t(j)].N)) << j;
        EXPECT_LE(rows[size_t(j)].E0, 0.02) << j;
    }
}

} // namespace

} // namespace domain_sweep_test
