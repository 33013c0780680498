/*
 * Drives the view's jobs as a user would, with mouse moves and clicks at pixels computed from
 * world points. A job is started on the view, takes its points from the events and leaves the job
 * stack when it ends. Results are read from the view record, from the back buffer or, for the
 * distance query, from the dialog that the last click opens.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/query_job.h"
#include "cad/engine/commands/window_job.h"
#include "cad/engine/commands/zoom_job.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/grc_access.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/unit_records.h"
#include "cad/views/jobs.h"
#include "cad/views/tests/view_fixture.h"
#include "cad/views/value_dialogs.h"
#include "cad/views/view_history.h"

namespace view_zoom_jobs_test {

namespace {

// Zoom and window jobs driven through a real view with mouse events.
class ViewZoomJobs : public viewtest::ViewTest {
  protected:
    // The world window the view shows: lower-left and upper-right corners.
    void Window(double& x0, double& y0, double& x1, double& y1) const {
        // The record holds the paper size of the window, so dividing by the scale gives world
        // metres: doubling the scale halves the width shown.
        const double scale = Origin(33);
        x0 = Origin(31);
        y0 = Origin(32);
        x1 = x0 + grc::Real(Grc(), kGRCCartaX) / scale;
        y1 = y0 + grc::Real(Grc(), kGRCCartaY) / scale;
    }
    // Passes when the visible window contains the given rectangle, with tol as slack on each side;
    // it sets no upper limit on the window, so tests of tightness need a check of their own.
    void ExpectInside(double x0, double y0, double x1, double y1, double tol = 1e-9) const {
        double wx0, wy0, wx1, wy1;
        Window(wx0, wy0, wx1, wy1);
        EXPECT_LE(wx0, x0 + tol);
        EXPECT_LE(wy0, y0 + tol);
        EXPECT_GE(wx1, x1 - tol);
        EXPECT_GE(wy1, y1 - tol);
    }
    void Move(QPoint p) { QTest::mouseMove(view, p); }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(view, button, {}, p); }
};

TEST_F(ViewZoomJobs, ExtentsLandInsideTheWindowWithTheirMarginAndPreviousComesBack) {
    AddLine(1, 1, 3, 2);
    AddLine(2, 0.5, 2.5, 3);
    const double before[3] = {Origin(31), Origin(32), Origin(33)};
    view->PushViewHistory(kViewHistoryZoom, 0); // what the menu command does before a zoom
    view->StartZoomJob(kZoomEsteso);
    EXPECT_TRUE(view->jobs.IsEmpty()) << "zoom extents needs no input";
    // Extents 1..3 x 0.5..3 with a tenth of their size around them.
    ExpectInside(0.8, 0.25, 3.2, 3.25);
    double x0, y0, x1, y1;
    Window(x0, y0, x1, y1);
    // Height is the limiting side: 2.5 m plus 0.25 m at each end is 3 m, while the 2.4 m of width
    // leaves room in a 320 x 240 window.
    EXPECT_NEAR(y1 - y0, 3.0, 1e-6) << "the taller side fits exactly";
    Repaint();
    const QImage picture = Buffer();
    int inked = 0;
    // (2, 1.5) is the middle of the first line. A 5 x 5 pixel square is searched so that rounding
    // to pixels cannot miss it.
    const QPoint on = PixelOf(2, 1.5);
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if ((picture.pixel(on + QPoint(dx, dy)) & 0xFFFFFF) != 0xFFFFFF) ++inked;
    EXPECT_GT(inked, 0) << "the repaint shows the lines";

    view->OnZoomPrevious();
    // Exact comparison is meant: the earlier view is restored from its record, not calculated
    // again.
    EXPECT_EQ(Origin(31), before[0]);
    EXPECT_EQ(Origin(32), before[1]);
    EXPECT_EQ(Origin(33), before[2]);
}

TEST_F(ViewZoomJobs, AWindowDraggedWithTheMouseFillsTheView) {
    view->StartZoomJob(kZoomFinestra);
    ASSERT_FALSE(view->jobs.IsEmpty());
    // The corners run from upper left to lower right, so y falls while x grows; the job has to put
    // them in order.
    const QPoint a = PixelOf(0.01, 0.05), b = PixelOf(0.05, 0.02);
    Move(a);
    Click(a);
    // Taken after the first click, so a later difference comes from the moves alone.
    const QImage before = Buffer();
    Move(PixelOf(0.03, 0.03));
    Move(b);
    EXPECT_NE(Buffer(), before) << "the rubber band follows the pointer";
    Click(b);
    EXPECT_TRUE(view->jobs.IsEmpty());
    // The tolerance covers corners rounded to whole pixels. The 0.04 x 0.03 m window has the 4:3
    // shape of the view, so little is added around it.
    ExpectInside(0.01, 0.02, 0.05, 0.05, 0.001);
    double x0, y0, x1, y1;
    Window(x0, y0, x1, y1);
    EXPECT_LT(x1 - x0, 0.06) << "zoomed in";
}

TEST_F(ViewZoomJobs, DynamicZoomFollowsTheDragAndTheRightButtonRestores) {
    const double scale = Origin(33);
    view->StartZoomJob(kZoomDinamico);
    const QPoint centre(160, 120);
    Move(centre);
    Click(centre);
    Move(centre + QPoint(40, 0));
    EXPECT_GT(Origin(33), scale) << "dragged to the right: enlarged";
    Move(centre + QPoint(-40, 0));
    Move(centre + QPoint(-42, 0));
    EXPECT_LT(Origin(33), scale) << "to the left: reduced";
    // The right button cancels, so the scale must be exactly the one from before the job, although
    // the drag has already changed it.
    Click(centre + QPoint(-42, 0), Qt::RightButton);
    EXPECT_TRUE(view->jobs.IsEmpty());
    EXPECT_EQ(Origin(33), scale);
}

// The direction of the drag chooses the selection mode. Pixel y grows downwards, so (40, 40) to
// (200, 150) goes down and right and gives kFinestraInterna; the reverse gives kFinestraTocca.
TEST_F(ViewZoomJobs, WindowAndCrossingFollowTheDragDirection) {
    struct Case {
        const char* name;
        QPoint from, to;
        int32_t mode;
    };
    const Case cases[] = {{"dragged down and right", {40, 40}, {200, 150}, kFinestraInterna},
                          {"dragged up", {200, 150}, {40, 40}, kFinestraTocca}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that the mode left by the previous one cannot satisfy the
        // check.
        grc::SetInt(Grc(), kGRCModoFinestraSelezione, 0);
        // The job is started by hand: pushed first so that mouse events reach it, then run once
        // with the start event, which is set after the record has been reset.
        view->jobs.Push(&view->inputWindowJob);
        view->inputWindowJob.ResetEventRecord();
        view->inputWindowJob.eventRecord.event = kJobEventStart;
        view->inputWindowJob.Run();
        Move(c.from);
        Click(c.from);
        const QImage marked = Buffer(); // the accepted corner's cross stays until the repaint
        Move((c.from + c.to) / 2);
        Move(c.to);
        EXPECT_NE(Buffer(), marked);
        Click(c.to);
        EXPECT_EQ(grc::Int(Grc(), kGRCModoFinestraSelezione), c.mode);
    }
}

TEST_F(ViewZoomJobs, Dragging3DViewsTurnsAndMovesTheEye) {
    // The mode must be stored before ProiezioneSet, which works from the record.
    grc::SetInt(Grc(), grc::Stored(kGRCModoVista), 3);
    ProiezioneSet(Grc());
    const auto angles = grc::Get<Vettore3>(Grc(), grc::Stored(kGRCAngoliVista));
    view->StartZoomJob(kRotazione, kRotazioneZMondo);
    const QPoint centre(160, 120);
    Move(centre);
    Click(centre);
    Move(centre + QPoint(30, 0));
    const auto turned = grc::Get<Vettore3>(Grc(), grc::Stored(kGRCAngoliVista));
    EXPECT_NE(turned.z, angles.z) << "the view turned about world z";
    Move(centre + QPoint(31, 0)); // the move after a turn asks for the repaint
    Click(centre + QPoint(31, 0));
    EXPECT_TRUE(view->jobs.IsEmpty());

    view->StartZoomJob(kRotazione, kRotazioneAllontana);
    Move(centre);
    Click(centre);
    // Read after the click and before the drag, so the comparison covers only the movement.
    const auto before = grc::Get<Vettore3>(Grc(), grc::Stored(kGRCPuntoVista));
    Move(centre - QPoint(40, 0));
    const auto closer = grc::Get<Vettore3>(Grc(), grc::Stored(kGRCPuntoVista));
    // Absolute values compare the distance whichever side of zero the eye is on.
    EXPECT_LT(std::fabs(closer.z), std::fabs(before.z)) << "a drag to the left brings the eye closer";
    Click(centre - QPoint(40, 0), Qt::RightButton);
}

TEST_F(ViewZoomJobs, AMeasuredDistanceIsShownInTheQueryDialog) {
    // The dialog's title and the unit after the number need the strings and unit settings
    // installed first.
    InitUnitSettings();
    InstallCADResourceStrings();
    view->StartQueryJob(kQueryDistanza);
    const QPoint a = PixelOf(0.01, 0.01), b = PixelOf(0.04, 0.05);
    Move(a);
    Click(a);
    Move(b);
    QString title, distance;
    QTimer poll;
    // The last click opens a modal dialog and does not return until it closes, so a timer running
    // in the dialog's event loop has to read the controls and close it. Ticks without a modal
    // dialog do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        title = dialog->windowTitle();
        for (QWidget* control : dialog->findChildren<QWidget*>())
            if (::GetDlgCtrlID(control) == 1576) distance = GetWindowText(control);
        dialog->done(IDOK);
    });
    poll.start(10);
    Click(b);
    poll.stop();
    EXPECT_EQ(title, QStringLiteral("Distanza"));
    // The points are those of the clicked pixels: 0.05 m within a pixel or two.
    EXPECT_TRUE(distance.endsWith(QStringLiteral(" m"))) << distance.toStdString();
    // The points differ by 0.03 and 0.04 m, so the distance is 0.05 m; chopped(2) removes the "
    // m".
    EXPECT_NEAR(distance.chopped(2).toDouble(), 0.05, 0.001);
    EXPECT_TRUE(view->jobs.IsEmpty()) << "the job ends once the result was shown";
}

} // namespace

} // namespace view_zoom_jobs_test
