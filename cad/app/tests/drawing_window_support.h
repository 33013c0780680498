// A module window of the running program, driven as the user drives it: commands chosen from the
// main window's menus, the pointer and the keys on the drawing view. The view shows world metres
// at scale 1 with the origin at its lower-left pixel.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/number_bars.h"
#include "platform/gdi/raster_dc.h"

namespace apptest {

// Drawing commands of the main window's menus, by their command ids.
namespace menus {
constexpr UINT kMenuLinea = 32831;
constexpr UINT kMenuCerchio = 32843;
constexpr UINT kMenuCerchioTangente = 32846;
constexpr UINT kMenuTaglia = 32861;
constexpr UINT kMenuEstendi = 32868;
constexpr UINT kMenuEsplodi = 32870;
constexpr UINT kMenuCancella = 32880;
constexpr UINT kMenuProprieta = 32887;
constexpr UINT kMenuTrasla = 32940;
constexpr UINT kMenuSpecchio = 32942;
constexpr UINT kMenuScala = 32943;
constexpr UINT kMenuOffset = 32944;
constexpr UINT kMenuSequenza = 32960;
} // namespace menus

inline QAction* FindMenuAction(const CMenu& menu, UINT id) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (const CMenu sub = menu.GetSubMenu(i); sub.IsValid()) {
            if (QAction* found = FindMenuAction(sub, id)) return found;
        } else if (menu.GetMenuItemID(i) == id) {
            return menu.ActionAt(i);
        }
    }
    return nullptr;
}

// The module window "Pianta" of the running program, with commands chosen from the main window's
// menu and the pointer driven on the drawing view in the view's pixels.
class PiantaWindow : public ::testing::Test {
  public:
    // Opens "Pianta" and finds its drawing view.
    void OpenPianta() {
        ASSERT_TRUE(run.started());
        frame = run.OpenModule(QStringLiteral("Pianta"));
        ASSERT_NE(frame, nullptr);
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
    }
    // Chooses a command from the main window's menu.
    void ChooseOnView(UINT id) {
        QAction* action = OpenMenuItem(run.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        run.Idle();
        // The pointer over the view of a running command is hidden, which is when clicks count.
        view->HideCursor();
    }
    // The pointer comes from elsewhere to the pixel, then the button is clicked there.
    void ClickOnView(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(view, p + QPoint(3, 3));
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, button, {}, p);
        run.Idle();
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
    CCADView* view = nullptr;
};

class DrawingWindow : public PiantaWindow {
  public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenPianta());
        frame->resize(480, 360);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.frame()));
        ASSERT_GT(view->height(), 150);
        ValoriPRO().aperturaPick = 0.002;
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(frame->m_pModule->grc, origin, 11);
        Repaint();
    }
    void TearDown() override {
        while (view && !view->jobs.IsEmpty()) {
            CJob* top = view->jobs.Top();
            if (!top->OnEndJobs(57600, 0) || view->jobs.Top() == top) break;
        }
    }

    // Chooses a command from the main window's menu.
    void Choose(UINT id) {
        QAction* action = FindMenuAction(run.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        run.Idle();
    }
    QPoint PixelOf(double x, double y) const {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(frame->m_pModule->grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
    // The pointer comes from elsewhere to the point, then the button is clicked there.
    void ClickAt(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint p = PixelOf(x, y);
        QTest::mouseMove(view, p + QPoint(3, 3));
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, button, {}, p);
        run.Idle();
    }
    void MoveTo(double x, double y) {
        QTest::mouseMove(view, PixelOf(x, y));
        run.Idle();
    }
    bool Running() const { return view->IsCommandRunning(); }
    // The number bar under the drawing, and one of its fields.
    CInputNumDlg* Bar() {
        return reinterpret_cast<CInputNumDlg*>(run.frame().SendMessage(WM_CAD_NOTIFY, 20, 0));
    }
    QLineEdit* Field(int id) { return qobject_cast<QLineEdit*>(Bar()->GetDlgItem(id)); }
    // Lets pending repaints run, as the event loop does between the user's actions.
    void Settle() {
        run.Idle();
        QCoreApplication::processEvents();
        view->UpdateWindow();
        QCoreApplication::processEvents();
        run.Idle();
    }
    QString MessagePane() {
        CCADStatusBar& bar = run.statusBar();
        const int index = bar.CommandToIndex(kPaneMessage);
        return index >= 0 ? bar.GetPaneText(index) : QStringLiteral("<no message pane>");
    }

    // Objects placed straight into the module, then shown.
    int32_t Insert(OggettoEspanso& o) {
        accesstest::SetStyle(o, kIndiceLinea, 1);
        accesstest::SetStyle(o, kIndiceColore, 1);
        AccessMDOgg(*run.app().EngineDocument(), *frame->m_pModule, o, 0, kAccessoInserisci,
                    kInserisciInFondo, 0);
        Repaint();
        return o.codice;
    }
    int32_t AddLine(double x1, double y1, double x2, double y2) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x1, y1, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, x2 - x1);
        accesstest::PutReal(line.o.fissa + kDimRiferimento + 8, y2 - y1);
        return Insert(line.o);
    }
    int32_t AddCircle(double x, double y, double radius) {
        accesstest::Oggetto circle(kTipoCerchio);
        accesstest::SetFrame(circle.o, x, y, 0);
        accesstest::PutReal(circle.o.fissa + kDimRiferimento, radius);
        return Insert(circle.o);
    }
    // An arc from the angle 0 of its centre, counter-clockwise over the sweep.
    int32_t AddArc(double x, double y, double radius, double sweep) {
        accesstest::Oggetto arc(kTipoArcoCerchio);
        accesstest::SetFrame(arc.o, x, y, 0);
        accesstest::PutReal(arc.o.fissa + kDimRiferimento, radius);
        accesstest::PutReal(arc.o.fissa + kDimRiferimento + 16, sweep);
        return Insert(arc.o);
    }
    int32_t Objects() const { return frame->m_pModule->oggetti.count; }

    void Repaint() {
        view->InvalidateView();
        view->UpdateWindow();
        run.Idle();
    }
    // What the view holds in its back buffer.
    QImage Buffer() const {
        return RasterDCImage(view->BackBufferDC())->convertToFormat(QImage::Format_RGB32);
    }
    // What the screen shows of the view: the window's contents as last put on the screen.
    QImage Screen() const {
        QCoreApplication::processEvents();
        const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            view->window()->winId(), at.x(), at.y(), view->width(), view->height());
        return shot.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The picture a full repaint gives, the view left as it was.
    QImage Redrawn() {
        Repaint();
        return Buffer();
    }

};

// Pixels where two pictures of one size differ.
inline int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++n;
    return n;
}

} // namespace apptest
