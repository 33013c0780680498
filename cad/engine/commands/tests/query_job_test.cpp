/*
 * Plays an interactive query into InputQuery as events: a start event with the command, one
 * confirmed-numbers event for each point, mouse events, then an end event. The answer to each
 * event tells whether the job goes on, has a result or is finished. The measured values are read
 * from the job's result block before the end event, after which the record's point buffer must be
 * null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cad/engine/commands/query_job.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace query_job_test {

namespace {

class QueryJob : public jobtest::JobFixture {
  protected:
    // Clicks the points (exactly at their pixels' world points) and returns the last answer.
    int32_t Click(const std::vector<Vettore3>& points) {
        int32_t answer = 0;
        for (const Vettore3& p : points) {
            // The event sent next carries no coordinates, so the point has to be in the record
            // first, the same in both fields.
            record().point = record().modelPoint = p;
            answer = Send(InputQuery, kJobEventNumbers, kNumbersConfirmed);
        }
        return answer;
    }
    // The index is not checked: a caller must stay within the values that the command gives, such
    // as 0 to 3 for a distance.
    double Result(int32_t i) const { return static_cast<const double*>(job.resultBlock)[i]; }
};

TEST_F(QueryJob, MeasuresPositionsDistancesAndAreas) {
    struct Case {
        const char* name;
        int32_t command;
        std::vector<Vettore3> points;
        bool rightClick;
        std::vector<double> expected;
    };
    const double pi = std::numbers::pi;
    // A distance gives dx, dy, length and angle: (1, 1) to (4, 5) is 3, 4, 5 and atan2(4, 3). An
    // area gives the perimeter, then the area: the 4-3-5 triangle is 12 and 6 in either direction,
    // and two points count the way there and back, 5 + 5 = 10.
    const Case cases[] = {
        {"position", kQueryPosizione, {{3, 4, 0}}, false, {3, 4}},
        {"distance", kQueryDistanza, {{1, 1, 0}, {4, 5, 0}}, false, {3, 4, 5, std::atan2(4.0, 3.0)}},
        {"distance of equal points", kQueryDistanza, {{2, 2, 0}, {2, 2, 0}}, false, {0, 0, 0, 0}},
        {"distance backwards", kQueryDistanza, {{0, 0, 0}, {-1, 0, 0}}, false, {-1, 0, 1, pi}},
        {"area counter-clockwise", kQueryArea, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, true, {12, 6}},
        {"area clockwise", kQueryArea, {{0, 0, 0}, {4, 3, 0}, {4, 0, 0}}, true, {12, 6}},
        {"area of two points", kQueryArea, {{0, 0, 0}, {3, 4, 0}}, true, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes.assign(sizeof(RecordInput), 0);
        EXPECT_EQ(Send(InputQuery, kJobEventStart, c.command), kJobAnswerGoOn);
        EXPECT_EQ(record().numericInput, kNumericInputLive);
        int32_t answer = Click(c.points);
        // An area takes any number of points, so only the right click closes it; position and
        // distance answer with their result at the last point.
        if (c.rightClick) {
            EXPECT_EQ(answer, kJobAnswerGoOn);
            Send(InputQuery, kJobEventMouse, kMouseMove, 10, 10); // a provisional point, dropped
            answer = Send(InputQuery, kJobEventMouse, kMouseRight, 10, 10);
        }
        // An assertion, because the result block is read next.
        ASSERT_EQ(answer, kJobAnswerResult);
        EXPECT_EQ(job.param, c.command);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(Result(static_cast<int32_t>(i)), c.expected[i], 1e-12) << i;
        EXPECT_EQ(record().inputKind, 0) << "idle until the application ends it";
        EXPECT_EQ(Send(InputQuery, kJobEventEnd, 0), kJobAnswerFinished);
        EXPECT_EQ(record().pointBuffer, nullptr);
    }
}

TEST_F(QueryJob, ARightClickBeforeTheEndCancels) {
    Send(InputQuery, kJobEventStart, kQueryDistanza);
    Click({{1, 1, 0}});
    // With one of two points given, the answer is finished and not result.
    EXPECT_EQ(Send(InputQuery, kJobEventMouse, kMouseRight, 5, 5), kJobAnswerFinished);
}

TEST_F(QueryJob, TheStepsProposeReferencesAndShowTheirFeedback) {
    Send(InputQuery, kJobEventStart, kQueryArea);
    EXPECT_EQ(record().promptId, 11451);
    EXPECT_EQ(record().proposedSystem, 11);
    // Ctrl held in a point step applies the document's common point options.
    EXPECT_EQ(record().inputModes, document.liste[0].codici);
    EXPECT_EQ(record().inputModeCount, document.liste[0].numero);
    Click({{0.01, 0.01, 0}});
    EXPECT_EQ(record().promptId, 11581);
    EXPECT_EQ(record().proposedSystem, 21);
    EXPECT_EQ(record().referencePoint1, 1);
    Click({{0.05, 0.01, 0}});
    EXPECT_EQ(record().promptId, 11478);
    EXPECT_EQ(record().proposedSystem, 31);
    EXPECT_EQ(record().referencePoint2, 2);
    // Taken with both points already placed, so the comparison covers just what the mouse move
    // draws.
    const auto before = Pixels();
    Send(InputQuery, kJobEventMouse, kMouseMove, 200, 50);
    EXPECT_EQ(record().polygonShown, 1);
    EXPECT_EQ(record().cursorShown, 1);
    Send(InputQuery, kJobEventEnd, 0);
    EXPECT_EQ(Pixels(), before) << "the polygon and the cross-hair are erased exactly";
}

TEST_F(QueryJob, AnUnknownCommandGoesToTheFatalPath) {
    // Must exist before the start event, whose error it records by name.
    testsupport::FatalErrorRecorder fatal;
    Send(InputQuery, kJobEventStart, 100804);
    EXPECT_EQ(fatal.last(), "InputQuery_Comandi");
    Send(InputQuery, kJobEventEnd, 0);
}

} // namespace

} // namespace query_job_test
