// The points of the measuring commands and of the print window's corners, picked with the mouse
// in a real view: they take the view's object snap, and while Ctrl is held they follow the
// document's Ctrl options of a point step (by default: no snap, no grid, no ortho).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "cad/engine/commands/query_job.h"
#include "cad/engine/commands/snap.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/print_settings.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/keyboard_hook.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/unit_records.h"
#include "cad/views/print_dialog.h"
#include "cad/views/tests/view_fixture.h"

namespace point_options_view_test {

namespace {

// The line the points are picked near: from A to B, in metres.
constexpr double kAx = 0.01, kAy = 0.01, kBx = 0.05, kBy = 0.03;
// Where the pointer is, in pixels from each end: inside the snap aperture, outside the end.
const QPoint kOffA(4, -4), kOffB(-4, 4);

class PointOptions : public viewtest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        InitValuePRO(nullptr);
        InitUnitSettings();
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
        InstallKeyboardHook();
        AddLine(kAx, kAy, kBx, kBy);
        int32_t endpoints = kSnapFinale;
        StoreValueGRC(*d.drawing, &endpoints, 251);
        Repaint();
    }
    void TearDown() override {
        QTest::keyRelease(view, Qt::Key_Control);
        ViewTest::TearDown();
    }
    // Picks the two points near A and B as the user does: a move, then a click, each with Ctrl
    // held when ctrl is set.
    void PickNearTheEnds(bool ctrl, const std::function<void()>& beforeLastClick = {}) {
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        if (ctrl) QTest::keyPress(view, Qt::Key_Control);
        const QPoint a = PixelOf(kAx, kAy) + kOffA, b = PixelOf(kBx, kBy) + kOffB;
        QTest::mouseMove(view, a + QPoint(20, 20));
        QTest::mouseMove(view, a);
        QTest::mouseClick(view, Qt::LeftButton, modifiers, a);
        QTest::mouseMove(view, b);
        if (beforeLastClick) beforeLastClick();
        QTest::mouseClick(view, Qt::LeftButton, modifiers, b);
        if (ctrl) QTest::keyRelease(view, Qt::Key_Control);
    }
    static double Length(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
};

TEST_F(PointOptions, AMeasuredDistanceSnapsToTheEndsUnlessCtrlIsHeld) {
    struct Case {
        const char* what;
        bool ctrl;
        bool snapped;
    } const cases[] = {{"free", false, true}, {"Ctrl held", true, false}};
    const double line = Length(kAx, kAy, kBx, kBy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->StartQueryJob(kQueryDistanza);
        QString distance;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            for (QWidget* control : dialog->findChildren<QWidget*>())
                if (::GetDlgCtrlID(control) == 1576) distance = GetWindowText(control);
            dialog->done(IDOK);
        });
        PickNearTheEnds(c.ctrl, [&poll] { poll.start(10); });
        poll.stop();
        ASSERT_TRUE(distance.endsWith(QStringLiteral(" m"))) << distance.toStdString();
        const double shown = distance.chopped(2).toDouble();
        // The dialog shows millimetres: the snapped length rounded, the free one 2.8 mm shorter.
        if (c.snapped)
            EXPECT_NEAR(shown, line, 6e-4) << "both points snapped to the ends";
        else
            EXPECT_GT(std::fabs(shown - line), 2e-3) << "the points are where the pointer was";
        EXPECT_TRUE(view->jobs.IsEmpty());
    }
}

TEST_F(PointOptions, ThePrintWindowsCornersSnapToTheEndsUnlessCtrlIsHeld) {
    PrinterChoice pdf;
    pdf.pageSize = QPageSize(QPageSize::A4);
    ASSERT_TRUE(SetPrinterHandles(EncodePrinterNames(pdf), EncodePrinterMode(pdf)));
    struct Case {
        const char* what;
        bool ctrl;
        bool snapped;
    } const cases[] = {{"free", false, true}, {"Ctrl held", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog: "Ri&quadro    ==>", then "&Seleziona" hands the view over for the corners.
        bool picking = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CStampaCAD*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll.stop();
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("Ri&quadro    ==>")) button->click();
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("&Seleziona")) button->click();
            picking = true;
        });
        poll.start(10);
        view->StartPrintJob(0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return picking && view->printJob.dialogResult == kPrintResultSelect; }, 10000));
        ASSERT_EQ(view->jobs.Top(), &view->printJob);
        // Once both corners are picked the dialog comes back: the rectangle is read there, and
        // "Annulla" ends the print.
        PrintSettingsBlock picked{};
        bool back = false;
        QTimer again;
        QObject::connect(&again, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CStampaCAD*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            again.stop();
            picked = LoadPrintSettings(*d.drawing);
            back = true;
            dialog->EndDialog(IDCANCEL);
        });
        again.start(10);
        PickNearTheEnds(c.ctrl);
        ASSERT_TRUE(QTest::qWaitFor([&] { return back && view->jobs.IsEmpty(); }, 10000));
        EXPECT_EQ(picked.windowMode, 2);
        const double expected[4] = {kAx, kAy, kBx, kBy};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            if (c.snapped)
                EXPECT_NEAR(picked.printRect[i], expected[i], 1e-9) << "the corner snapped to the end";
            else
                EXPECT_GT(std::fabs(picked.printRect[i] - expected[i]), 5e-4)
                    << "the corner is the pointer's";
        }
    }
}

} // namespace

} // namespace point_options_view_test
