/*
 * Drives the Properties command from menu to drawing: a line is added, picked with simulated
 * pointer input, edited in the modal dialog, and read back from the drawing's own record. The
 * fixture readies the units, the resource strings and the pick aperture before a test adds its
 * line. One test confirms the dialog and expects the new length with one notification to the
 * frame; the other cancels and expects the old length with none.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/ties.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/unit_records.h"
#include "cad/views/property_dialog.h"
#include "cad/views/tests/modal_guard.h"
#include "cad/views/tests/view_fixture.h"
#include "testsupport/dialog_test_support.h"

namespace property_view_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::TypeInto;
using viewtest::ViewTest;

constexpr UINT kMenuProprieta = 32887;
constexpr int kOk = 101;
constexpr int kCancel = 1564;
constexpr int kValueX2 = 11006; // the line's "X2-X1" row

// The Properties command from the view's menu, on a line picked with the pointer.
class PropertyView : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        InitUnitSettings();
        InstallCADResourceStrings();
        ValoriPRO().aperturaPick = 0.002;
    }
    // Two moves come before the click, from 3 pixels off to the exact pixel, so the pointer
    // changes position even if it already rested on the target.
    void ClickAt(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint p = PixelOf(x, y);
        QTest::mouseMove(view, p + QPoint(3, 3));
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, button, {}, p);
    }
    // Picks the line at (x, y) for the Properties command; the dialog opens once the selection
    // is closed with the right button, and handler answers it.
    void Properties(double x, double y, std::function<void(CInputPropertyDlg&)> handler) {
        view->OnCmdMsg(kMenuProprieta, nullptr);
        view->HideCursor();
        ClickAt(x, y);
        // The handler has to be in place before the right click, because that click opens the
        // modal dialog and control stays inside it until it closes.
        modalguard::WhenModal<CInputPropertyDlg>(std::move(handler));
        ClickAt(0.2, 0.2, Qt::RightButton);
    }
    // Expands the stored object into a temporary and copies 8 bytes out of its fixed part. The
    // result is a difference from the start point, not a coordinate: a line from 0.01 to 0.05
    // gives 0.04.
    double EndX(int32_t code) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*d.drawing, BoxElementFind(d.drawing->oggetti, code), o);
        double dx = 0;
        std::memcpy(&dx, o.fissa + kDimRiferimento, 8);
        TerminateOggetto(o);
        return dx;
    }
    dialogtest::MessageRecorder messages;
};

TEST_F(PropertyView, ChangingTheLengthOfAPickedLineIsOneUndoStep) {
    const int32_t line = AddLine(0.01, 0.01, 0.05, 0.01);
    Repaint();
    bool shown = false;
    Properties(0.03, 0.01, [&](CInputPropertyDlg& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Proprietà Retta"));
        TypeInto(dialog, kValueX2, "0.06");
        ClickControl(dialog, kOk);
    });
    EXPECT_TRUE(shown);
    EXPECT_NEAR(EndX(line), 0.06, 1e-12);
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 1) << "one undo step went to the frame";
    EXPECT_EQ(static_cast<int32_t>(SendMessage(view, WM_CAD_NOTIFY, 1, 0)), 0) << "the command has ended";
}

TEST_F(PropertyView, CancelLeavesThePickedLineAsItWas) {
    const int32_t line = AddLine(0.01, 0.01, 0.05, 0.01);
    Repaint();
    Properties(0.03, 0.01, [](CInputPropertyDlg& dialog) {
        TypeInto(dialog, kValueX2, "0.06");
        ClickControl(dialog, kCancel);
    });
    EXPECT_NEAR(EndX(line), 0.04, 1e-12);
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 0);
}

} // namespace

} // namespace property_view_test
