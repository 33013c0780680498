/*
 * Plays the window job one event at a time and reads the result where a command would read it: the
 * mode word and the two corners in the view record. A run begins with the start event, takes its
 * corners from clicks or number-bar commits, and ends at the second corner or on a cancel. Tests
 * that run the job more than once zero the input record in between, because the job counts its
 * steps from what it finds there. Pictures taken before and after show whether the XOR rectangle
 * was erased.
 */
#include <gtest/gtest.h>

#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/commands/window_job.h"

namespace window_job_test {

namespace {

class WindowJob : public jobtest::JobFixture {
  protected:
    // The fixture passes a document to each routine; the window job needs none, so this adapter
    // drops it.
    static void Routine(RecordDocumento&, RecordModulo& m, RecordInput& r, EventoJob& e) {
        InputWindow(m, r, e);
    }
    int32_t At(int32_t event, int32_t param, double x, double y) {
        return SendAt(Routine, event, param, x, y);
    }
    int32_t Mode() const { return grc::Int(grc, kGRCModoFinestraSelezione); }
    // The first argument is the byte offset of a corner in the view record; i is 0 for x and 1 for
    // y, each a double of 8 bytes.
    double Corner(int32_t at, int32_t i) const { return grc::Real(grc, at + 8 * i); }
};

TEST_F(WindowJob, TheDragDirectionChoosesWindowOrCrossing) {
    struct Case {
        const char* name;
        double y2;
        int32_t mode;
    };
    // Every drag starts at y = 0.03. A level drag counts as a window because the job asks for a
    // second y strictly greater than the first.
    const Case cases[] = {{"dragged downwards", 0.01, kFinestraInterna},
                          {"dragged level", 0.03, kFinestraInterna},
                          {"dragged upwards", 0.05, kFinestraTocca}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases both end in kFinestraInterna; without this reset a job that wrote no
        // mode would still pass the second.
        grc::SetInt(grc, kGRCModoFinestraSelezione, 0);
        bytes.assign(sizeof(RecordInput), 0);
        EXPECT_EQ(Send(Routine, kJobEventStart, 0), kJobAnswerGoOn);
        EXPECT_EQ(record().promptId, 11473);
        At(kJobEventMouse, kMouseLeft, 0.02, 0.03);
        EXPECT_EQ(record().promptId, 11474);
        At(kJobEventMouse, kMouseMove, 0.04, c.y2);
        EXPECT_EQ(At(kJobEventMouse, kMouseLeft, 0.06, c.y2), kJobAnswerFinished);
        EXPECT_EQ(Mode(), c.mode);
        // Clicks reach the job as whole pixels, so a corner can differ from the requested position
        // by up to a pixel.
        EXPECT_NEAR(Corner(kGRCPrimoVerticeSelezione, 0), 0.02, jobtest::kPixel);
        EXPECT_NEAR(Corner(kGRCSecondoVerticeSelezione, 0), 0.06, jobtest::kPixel);
        EXPECT_NEAR(Corner(kGRCSecondoVerticeSelezione, 1), c.y2, jobtest::kPixel);
        EXPECT_EQ(record().pointBuffer, nullptr);
    }
}

TEST_F(WindowJob, AStoredFirstCornerSkipsTheFirstPrompt) {
    grc::SetInt(grc, kGRCModoFinestraSelezione, kFinestraDaPrimoVertice);
    grc::SetReal(grc, kGRCPrimoVerticeSelezione, 0.05);
    grc::SetReal(grc, kGRCPrimoVerticeSelezione + 8, 0.05);
    Send(Routine, kJobEventStart, 0);
    EXPECT_EQ(record().promptId, 11474);
    At(kJobEventMouse, kMouseMove, 0.02, 0.02);
    EXPECT_EQ(record().linesShown, 1) << "the rectangle follows the pointer at once";
    EXPECT_EQ(At(kJobEventMouse, kMouseLeft, 0.02, 0.02), kJobAnswerFinished);
    EXPECT_EQ(Mode(), kFinestraInterna);
    // Compared exactly, unlike the clicked corners: this one comes from the view record and never
    // passes through pixels.
    EXPECT_EQ(Corner(kGRCPrimoVerticeSelezione, 0), 0.05);
}

TEST_F(WindowJob, ANumberBarCommitAcceptsACorner) {
    Send(Routine, kJobEventStart, 0);
    // A number event brings no pixel position; the job takes the point standing in the record, so
    // the test writes it there first.
    record().point = record().modelPoint = {0.01, 0.01, 0};
    Send(Routine, kJobEventNumbers, kNumbersConfirmed);
    EXPECT_EQ(record().promptId, 11474);
    record().point = record().modelPoint = {0.03, 0.04, 0};
    EXPECT_EQ(Send(Routine, kJobEventNumbers, kNumbersConfirmed), kJobAnswerFinished);
    EXPECT_EQ(Mode(), kFinestraTocca);
}

TEST_F(WindowJob, CancellingLeavesTheCornersAndErasesTheRectangle) {
    // 7.0 is a marker value that no click here produces; finding it afterwards shows that a
    // cancelled job stored no corner.
    grc::SetReal(grc, kGRCSecondoVerticeSelezione, 7.0);
    for (int32_t cancel : {kJobEventEnd, kJobEventMouse}) {
        SCOPED_TRACE(cancel);
        grc::SetInt(grc, kGRCModoFinestraSelezione, kFinestraInterna);
        bytes.assign(sizeof(RecordInput), 0);
        Send(Routine, kJobEventStart, 0);
        At(kJobEventMouse, kMouseLeft, 0.02, 0.02);
        // Taken while there is only one corner and hence no rectangle; this is the picture that
        // must come back.
        const auto before = Pixels();
        At(kJobEventMouse, kMouseMove, 0.05, 0.06); // a crossing: dashed
        At(kJobEventMouse, kMouseMove, 0.06, 0.01); // a window: continuous
        Send(Routine, kJobEventRedraw, 0);          // a repaint erased it; it comes back once
        Send(Routine, kJobEventRedraw, 0);
        EXPECT_NE(Pixels(), before);
        EXPECT_EQ(cancel == kJobEventEnd ? Send(Routine, kJobEventEnd, 0)
                                         : At(kJobEventMouse, kMouseRight, 0.06, 0.01),
                  kJobAnswerFinished);
        EXPECT_EQ(Mode(), kFinestraAnnullata);
        EXPECT_EQ(Corner(kGRCSecondoVerticeSelezione, 0), 7.0);
        // The two redraws toggled the rectangle off and on again: exactly the picture it
        // left is erased.
        EXPECT_EQ(Pixels(), before);
    }
}

} // namespace

} // namespace window_job_test
