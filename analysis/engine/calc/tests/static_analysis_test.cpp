#include "analysis/engine/calc/static_analysis.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "domain_stand_in.h"
#include "progress_recorder.h"
#include "section_fixture.h"

namespace static_analysis_test {

namespace {

using calctest::StandIn;

class StaticAnalysis : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because everything after it writes to the project record and
        // the packet store. The square spans 1.0 to 1.3 by 2.0 to 2.3, so its centroid (1.15,
        // 2.15) is off both axes and a missing axis shift shows.
        pxrtest::EngineTest::SetUp();
        DOC().domainPrecision = 1;
        calctest::PutSection(1, kSectionConcrete, calctest::Rectangle(1.0, 2.0, 1.3, 2.3));
        int32_t size = 0, count = 0, flag = 0;
        auto* geo = reinterpret_cast<SezGeoRecord*>(GetBoxPacket(size, count, 1001, flag));
        const double plane[3] = {0.001, 0.002, 0.003};
        // Written through the pointer GetBoxPacket returns, so the stored section changes in place
        // with no second put.
        std::memcpy(geo->initialStrain, plane, sizeof plane);
    }
    std::vector<double> StoredPlane() {
        int32_t size = 0, count = 0, flag = 0;
        const auto* geo = reinterpret_cast<const SezGeoRecord*>(GetBoxPacket(size, count, 1001, flag));
        return {geo->initialStrain[0], geo->initialStrain[1], geo->initialStrain[2]};
    }
    calctest::StandInResponse standIn_;
};

TEST_F(StaticAnalysis, OneAxisDomainsKeepOnlyTheirOwnImposedCurvature) {
    // Type 5 sweeps along y in the centroid axes; type 4 along x, seen turned by a quarter.
    struct Case {
        int32_t type;
        double seen[3];
    };
    // The strain at the centroid adds the kept curvature times its lever arm: type 5 gives 0.001 +
    // 0.003 × 2.15 = 0.00745, type 4 gives 0.001 + 0.002 × 1.15 = 0.0033. The other curvature must
    // reach the solver as zero.
    const Case cases[] = {{5, {0.001 + 0.003 * 2.15, 0.0, 0.003}}, {4, {0.001 + 0.002 * 1.15, 0.0, 0.002}}};
    for (const Case& c : cases) {
        DOC().domainType = c.type;
        StandIn::calls = 0;
        int32_t err = 1;
        CalcoloDominiSLU(err);
        ASSERT_EQ(err, 0) << c.type;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(StandIn::firstPlane[i], c.seen[i], 1e-15) << c.type << i;
        // The shift to the centroid must stay out of the stored input, otherwise the second case
        // would start from a plane already moved.
        EXPECT_EQ(StoredPlane(), (std::vector<double>{0.001, 0.002, 0.003}));
    }
}

TEST_F(StaticAnalysis, CentroidIsRecordedAndResultsReturnToTheInputAxes) {
    DOC().domainType = 5;
    int32_t err = 1;
    CalcoloDominiSLU(err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(DOC().xBar, 1.15, 1e-12);
    EXPECT_NEAR(DOC().yBar, 2.15, 1e-12);
    int32_t size = 0, count = 0, flag = 0;
    const auto* rows = reinterpret_cast<const PuntoDominio*>(GetBoxPacket(size, count, 6003, flag));
    // Without any rows the loop below would pass while checking nothing.
    ASSERT_GT(count, 0);
    // The stand-in has no Mx about the centroid: about the input origin it is -XBar·(-N)... = XBar·N.
    for (int32_t k = 0; k < count; ++k)
        EXPECT_NEAR(rows[k].Mx, 1.15 * rows[k].N, 1e-6 * std::fabs(rows[k].N) + 1e-9);
    // A successful run leaves the bar and tendon temperatures empty.
    GetBoxPacket(size, count, 6102, flag);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(StaticAnalysis, CancelledRunMovesNothingAndKeepsTheTemperatures) {
    SezArmRecord arm{};
    arm.element.barCount = 2;
    arm.element.bars[1][0] = 1.1;
    PutBoxPacket(&arm, int32_t(sizeof arm), 0, 2002, 1);
    calctest::ProgressRecorder progress;
    progress.cancelAtStep = 1;
    DOC().domainType = 5;
    int32_t err = 0;
    CalcoloDominiSLU(err);
    EXPECT_EQ(err, 1);
    int32_t size = 0, count = 0, flag = 0;
    GetBoxPacket(size, count, 6102, flag);
    EXPECT_EQ(count, 2); // group 2's bars alone, from the first place
    EXPECT_EQ(size, 16);
}

} // namespace

} // namespace static_analysis_test
