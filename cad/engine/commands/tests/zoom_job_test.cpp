/*
 * Drives InputZoom through the job fixture and checks the view it leaves behind: scale, visible
 * window and stored eye point. Zooming in, out and to the extents finishes within the start event,
 * while window zoom, dynamic zoom and rotation go on to take points until a click, a confirmed
 * number, a right click or the end event closes them. The parameter kJobParamViewChanged in the
 * answer reports that the view is a new one. Expected drag results are worked out from pixel
 * distances, jobtest::kPixel and the paper size in the view record.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/commands/zoom_job.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/rotation.h"
#include "testsupport/fatal_recorder.h"

namespace zoom_job_test {

namespace {

class ZoomJob : public jobtest::JobFixture {
  protected:
    // Positions are whole pixels here, while SendAt takes view coordinates. The last argument
    // selects the kind of rotation.
    int32_t Zoom(int32_t event, int32_t param, int32_t x = 0, int32_t y = 0, int32_t sub = 0) {
        return Send(InputZoom, event, param, x, y, sub);
    }
    // A line from a to b stored in the module.
    void AddLine(Vettore3 a, Vettore3 b) {
        OggettoEspanso o;
        CreateOggettoTipo(o, kTipoRetta);
        std::memcpy(o.fissa + kOffOrigine, &a, sizeof a);
        const MatriceRotazione identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        std::memcpy(o.fissa + kOffMatrice, &identity, sizeof identity);
        // A line is stored as its start, a frame and the vector to its end. From (0.01, 0.02) to
        // (0.03, 0.025) that vector is (0.02, 0.005); the end point itself is not kept.
        const Vettore3 d{b.x - a.x, b.y - a.y, b.z - a.z};
        std::memcpy(o.fissa + kDimRiferimento, &d, sizeof d);
        AccessMDOgg(document, *module, o, 0, 13, 3, 0);
        TerminateOggetto(o);
    }
    // tol: how far the window may fall short (a window given in pixels is rounded to them).
    void ExpectFits(double x0, double y0, double x1, double y1, double margin, double tol = 1e-9) {
        // The margin is a fraction of the box's size and is added on both sides: a box 4 wide with
        // a margin of 0.1 needs a window 4.8 wide.
        const double dx = (x1 - x0) * margin, dy = (y1 - y0) * margin;
        double wx0, wy0, wx1, wy1;
        Window(wx0, wy0, wx1, wy1);
        EXPECT_LE(wx0, x0 - dx + tol);
        EXPECT_LE(wy0, y0 - dy + tol);
        EXPECT_GE(wx1, x1 + dx - tol);
        EXPECT_GE(wy1, y1 + dy - tol);
        // Tight on one side at least: the window is no larger than it must be.
        const bool widthFits = std::fabs((wx1 - wx0) - (x1 - x0 + 2 * dx)) < 2 * tol + 1e-9;
        // Both edges may be off by tol, so a size may be off by twice that. The window keeps the
        // paper's proportions, which is why usually only one of the two directions can fit
        // tightly.
        const bool heightFits = std::fabs((wy1 - wy0) - (y1 - y0 + 2 * dy)) < 2 * tol + 1e-9;
        EXPECT_TRUE(widthFits || heightFits);
    }
};

TEST_F(ZoomJob, InAndOutAreOneCallAboutTheWindowCentre) {
    double x0, y0, x1, y1;
    Window(x0, y0, x1, y1);
    const double s = Scale();
    EXPECT_EQ(Zoom(kJobEventStart, kZoomIn), kJobAnswerFinished);
    EXPECT_EQ(job.param, kJobParamViewChanged);
    EXPECT_DOUBLE_EQ(Scale(), 2 * s);
    EXPECT_EQ(record().pointBuffer, nullptr) << "the work buffers are freed";
    EXPECT_EQ(Zoom(kJobEventStart, kZoomOut), kJobAnswerFinished);
    // Out must undo in exactly: the scale goes from s to 2s and back to s.
    EXPECT_DOUBLE_EQ(Scale(), s);
    double a0, b0, a1, b1;
    Window(a0, b0, a1, b1);
    // The centre pixel is a whole pixel: the centre stays within one pixel.
    EXPECT_NEAR((a0 + a1) / 2, (x0 + x1) / 2, jobtest::kPixel / s);
    EXPECT_NEAR((b0 + b1) / 2, (y0 + y1) / 2, jobtest::kPixel / s);
}

TEST_F(ZoomJob, ExtentsLandInsideTheWindowWithTheirMargin) {
    AddLine({0.01, 0.02, 0}, {0.03, 0.025, 0});
    // This line reaches lower than the first, so the expected box mixes both: y starts at 0.018
    // from this one, while x from 0.01 to 0.03 and the top at 0.025 come from the other.
    AddLine({0.015, 0.018, 0}, {0.02, 0.021, 0});
    EXPECT_EQ(Zoom(kJobEventStart, kZoomEsteso), kJobAnswerFinished);
    ExpectFits(0.01, 0.018, 0.03, 0.025, kMargineEsteso);
    // Starts from the view the previous zoom left; the result must depend on the objects alone and
    // differ only by its margin.
    EXPECT_EQ(Zoom(kJobEventStart, kZoomTutto), kJobAnswerFinished);
    ExpectFits(0.01, 0.018, 0.03, 0.025, kMargineTutto);
}

TEST_F(ZoomJob, ExtentsOfAFlatModuleTakeTheOtherSidesMargin) {
    AddLine({1, 2, 0}, {5, 2, 0});
    Zoom(kJobEventStart, kZoomEsteso);
    double x0, y0, x1, y1;
    Window(x0, y0, x1, y1);
    // The line is 4 long and a tenth of that is 0.4, so x must show 0.6 to 5.4. The height is 0
    // and would give no margin of its own; with the borrowed 0.4, y must show 1.6 to 2.4.
    // ExpectFits would work out a zero margin for y, hence the separate checks.
    EXPECT_LE(x0, 0.6 + 1e-9);
    EXPECT_GE(x1, 5.4 - 1e-9);
    EXPECT_LE(y0, 1.6 + 1e-9) << "the zero height takes the width's margin";
    EXPECT_GE(y1, 2.4 - 1e-9);
}

TEST_F(ZoomJob, AnEmptyModuleFitsTheDefaultExtents) {
    Zoom(kJobEventStart, kZoomEsteso);
    // Without objects the box runs from -1 to 1 on both axes and gets the same margin as real
    // extents.
    ExpectFits(-1, -1, 1, 1, kMargineEsteso);
}

TEST_F(ZoomJob, WindowZoomShowsTheDraggedRectangle) {
    EXPECT_EQ(Zoom(kJobEventStart, kZoomFinestra), kJobAnswerGoOn);
    EXPECT_EQ(record().promptId, 11473);
    SendAt(InputZoom, kJobEventMouse, kMouseLeft, 0.02, 0.01);
    EXPECT_EQ(record().promptId, 11474);
    SendAt(InputZoom, kJobEventMouse, kMouseMove, 0.05, 0.04);
    EXPECT_EQ(record().linesShown, 1);
    // The click lies further right than the last move, 0.06 against 0.05; the window must follow
    // the click and not the rectangle last drawn.
    EXPECT_EQ(SendAt(InputZoom, kJobEventMouse, kMouseLeft, 0.06, 0.04), kJobAnswerFinished);
    EXPECT_EQ(job.param, kJobParamViewChanged);
    // No margin is added to a dragged window; the tolerance of one pixel covers the rounding of
    // the two clicks.
    ExpectFits(0.02, 0.01, 0.06, 0.04, 0.0, jobtest::kPixel);
}

TEST_F(ZoomJob, RightClickEndsTheWindowZoomWithoutChange) {
    const double s = Scale();
    Zoom(kJobEventStart, kZoomFinestra);
    SendAt(InputZoom, kJobEventMouse, kMouseLeft, 0.02, 0.01);
    EXPECT_EQ(SendAt(InputZoom, kJobEventMouse, kMouseRight, 0.05, 0.05), kJobAnswerFinished);
    EXPECT_EQ(Scale(), s);
}

TEST_F(ZoomJob, DynamicZoomScalesFromTheStartByTheDragDistance) {
    const double s0 = Scale();
    Zoom(kJobEventStart, kZoomDinamico);
    EXPECT_EQ(Zoom(kJobEventMouse, kMouseLeft, 200, 150), kJobAnswerGoOn);
    EXPECT_EQ(job.param, kJobParamViewChanged) << "centred on the point";
    EXPECT_EQ(record().numericInput, kNumericInputLive);
    EXPECT_EQ(record().numericSubMode, 701);
    const double paper = grc::Real(grc, kGRCCartaX);
    Zoom(kJobEventMouse, kMouseMove, 300, 150);
    // The factor grows with the distance from the first click: 100 pixels here. A drag over a
    // twentieth of the paper would make 20 * d / paper equal to 1 and so double the scale.
    const double f = 1 + 20 * 100 * jobtest::kPixel / paper;
    EXPECT_NEAR(Scale(), f * s0, 1e-9 * s0) << "a drag to the right enlarges";
    // This move only reports the changed view: the scale stays at the value computed for 300
    // although the pointer is at 310.
    Zoom(kJobEventMouse, kMouseMove, 310, 150);
    EXPECT_EQ(job.param, kJobParamViewChanged) << "every second move asks for a repaint";
    EXPECT_NEAR(Scale(), f * s0, 1e-9 * s0);
    // 100 pixels to the left of the first click at 200, the same distance as the drag to the
    // right, so the factor is the inverse and not 1 minus the distance term.
    Zoom(kJobEventMouse, kMouseMove, 100, 150);
    EXPECT_NEAR(Scale(), s0 / f, 1e-9 * s0) << "to the left it reduces, from the start's scale";
    EXPECT_EQ(Zoom(kJobEventMouse, kMouseRight, 100, 150), kJobAnswerFinished);
    EXPECT_EQ(Scale(), s0) << "the right button restores the view of the start";
}

TEST_F(ZoomJob, DynamicZoomTakesATypedScale) {
    Zoom(kJobEventStart, kZoomDinamico);
    SendAt(InputZoom, kJobEventMouse, kMouseLeft, 0.05, 0.04);
    // The bar commits 4 in the scale mode and confirms.
    record().barState = 121;
    record().barSystem = 121;
    record().numericValues[0] = 4;
    int32_t message = -1;
    // The number events carry no value themselves; the bar has to process the typed 4 into the
    // record before the job is told about it.
    InputNumeric(nullptr, grc, record(), message);
    EXPECT_EQ(message, 0);
    Zoom(kJobEventNumbers, kNumbersCommitted);
    EXPECT_EQ(Zoom(kJobEventNumbers, kNumbersConfirmed), kJobAnswerFinished);
    // The typed number is the divisor of the scale: 4 means one to four, hence 0.25.
    EXPECT_DOUBLE_EQ(Scale(), 0.25);
    double x0, y0, x1, y1;
    Window(x0, y0, x1, y1);
    EXPECT_NEAR((x0 + x1) / 2, 0.05, 1e-3);
    EXPECT_NEAR((y0 + y1) / 2, 0.04, 1e-3);
}

TEST_F(ZoomJob, MovingTheEyeAwayAndRotatingA3DView) {
    grc::SetInt(grc, grc::Stored(kGRCModoVista), 3);
    // The projection is derived from the stored view settings and must be set again after the mode
    // is changed.
    ProiezioneSet(grc);
    const auto eye = grc::Get<Vettore3>(grc, grc::Stored(kGRCPuntoVista));
    Zoom(kJobEventStart, kRotazione, 0, 0, kRotazioneAllontana);
    Zoom(kJobEventMouse, kMouseLeft, 200, 150);
    Zoom(kJobEventMouse, kMouseMove, 300, 150);
    // The drag is measured against half the paper: a quarter of the paper's width gives h = 0.5
    // and puts the eye at 1.5 times its coordinates.
    const double h = 100 * jobtest::kPixel / (grc::Real(grc, kGRCCartaX) / 2);
    const auto moved = grc::Get<Vettore3>(grc, grc::Stored(kGRCPuntoVista));
    EXPECT_NEAR(moved.x, eye.x * (1 + h), 1e-9);
    EXPECT_NEAR(moved.z, eye.z * (1 + h), 1e-9);
    EXPECT_EQ(Zoom(kJobEventMouse, kMouseLeft, 300, 150), kJobAnswerFinished);

    // A turn about world z keeps the eye's height and its distance from the centre.
    bytes.assign(sizeof(RecordInput), 0);
    Zoom(kJobEventStart, kRotazione, 0, 0, kRotazioneZMondo);
    Zoom(kJobEventMouse, kMouseLeft, 200, 150);
    // The turn goes about the first accepted point. It is copied because the buffer belongs to the
    // job.
    const Vettore3 c = record().pointBuffer[0].puntoModello;
    Zoom(kJobEventMouse, kMouseMove, 250, 150);
    const auto turned = grc::Get<Vettore3>(grc, grc::Stored(kGRCPuntoVista));
    EXPECT_NEAR(turned.z, moved.z, 1e-9);
    EXPECT_NEAR(std::hypot(turned.x - c.x, turned.y - c.y), std::hypot(moved.x - c.x, moved.y - c.y), 1e-9);
    // The checks above would also hold for an eye that had not moved at all; this one rules that
    // out.
    EXPECT_NE(turned.x, moved.x);
    Zoom(kJobEventEnd, 0);
}

TEST_F(ZoomJob, RotationChangesNothingInA2DView) {
    const auto eye = grc::Get<Vettore3>(grc, grc::Stored(kGRCPuntoVista));
    Zoom(kJobEventStart, kRotazione, 0, 0, kRotazioneXMondo);
    Zoom(kJobEventMouse, kMouseLeft, 200, 150);
    // The pointer moves in both directions, so a rotation tied to either of them would show.
    Zoom(kJobEventMouse, kMouseMove, 300, 200);
    const auto after = grc::Get<Vettore3>(grc, grc::Stored(kGRCPuntoVista));
    EXPECT_EQ(after.x, eye.x);
    EXPECT_EQ(Zoom(kJobEventEnd, 0), kJobAnswerFinished);
}

TEST_F(ZoomJob, FeedbackDrawnAndErasedLeavesTheBufferAsItWas) {
    Zoom(kJobEventStart, kZoomFinestra);
    SendAt(InputZoom, kJobEventMouse, kMouseLeft, 0.02, 0.01);
    const auto before = Pixels(); // the accepted-point cross stays until the repaint
    // The pointer runs from (150, 100) to (230, 60). Each move has to erase the previous rectangle
    // before drawing its own, or remains would still be there after the end event.
    for (int i = 0; i < 5; ++i)
        Zoom(kJobEventMouse, kMouseMove, 150 + 20 * i, 100 - 10 * i);
    EXPECT_NE(Pixels(), before);
    Zoom(kJobEventEnd, 0);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(ZoomJob, AnUnknownCommandGoesToTheFatalPath) {
    // Has to exist before the command is sent, since the test reads the error from it afterwards.
    testsupport::FatalErrorRecorder fatal;
    Zoom(kJobEventStart, 100700);
    EXPECT_EQ(fatal.last(), "InputZoom_Comandi");
    Zoom(kJobEventEnd, 0);
}

} // namespace

} // namespace zoom_job_test
