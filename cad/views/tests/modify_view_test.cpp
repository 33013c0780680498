#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <utility>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/surface_cleanup.h"
#include "cad/views/tests/view_fixture.h"

namespace modify_view_test {

namespace {

using viewtest::ViewTest;

// Modifications driven through a real view with the engine's own modification routine: pointer
// clicks in; the module, the undo step handed to the frame and the back buffer out.
class ModifyView : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        ValoriPRO().aperturaPick = 0.002;
    }
    int32_t Running() { return static_cast<int32_t>(SendMessage(view, WM_CAD_NOTIFY, 1, 0)); }
    // Modifica > Trasla from the view's menu.
    void StartMove() {
        view->OnCmdMsg(kMenuTrasla, nullptr);
        view->HideCursor();
    }
    static constexpr UINT kMenuTrasla = 32940;
    static constexpr UINT kMenuCambia = 32993;
    static constexpr UINT kMenuCancella = 32880;
    static constexpr UINT kMenuQuotaLineare = 32970;
    void ClickAt(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        // The pointer comes from elsewhere, so the view hands the engine the move to the point.
        const QPoint p = PixelOf(x, y);
        QTest::mouseMove(view, p + QPoint(3, 3));
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, button, {}, p);
    }
    Vettore3 Origin(int32_t code) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*d.drawing, BoxElementFind(d.drawing->oggetti, code), o);
        const Vettore3 origin = VettoreFissa(o.fissa, kOffOrigine);
        TerminateOggetto(o);
        return origin;
    }
};

TEST_F(ModifyView, MoveOfAPickedLineIsOneUndoStepAndTheViewShowsOnlyItsNewPlace) {
    const int32_t line = AddLine(0.01, 0.01, 0.05, 0.01);
    Repaint();
    const QPoint oldMiddle = PixelOf(0.03, 0.01);
    StartMove();
    ASSERT_EQ(Running(), 1);
    EXPECT_EQ(view->editJob.GetPromptId(), 10302);
    ClickAt(0.03, 0.01);
    ClickAt(0.09, 0.07, Qt::RightButton);
    EXPECT_EQ(view->editJob.GetPromptId(), 11454);
    ClickAt(0.03, 0.01);
    EXPECT_EQ(view->editJob.GetPromptId(), 11459);
    QTest::mouseMove(view, PixelOf(0.05, 0.04));
    ClickAt(0.03, 0.04);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 1) << "one undo step went to the frame";
    const Vettore3 origin = Origin(line);
    const double pixel = 0.0254 / 96;
    EXPECT_NEAR(origin.x, 0.01, pixel);
    EXPECT_NEAR(origin.y, 0.04, pixel);
    // The old and new areas repaint when the view gets to them.
    QCoreApplication::processEvents();
    view->UpdateWindow();
    EXPECT_EQ(At(oldMiddle), 0xFFFFFFu) << "the old place is clear";
    EXPECT_NE(At(PixelOf(0.03, 0.04)), 0xFFFFFFu) << "the line shows at its new place";
    const QImage shown = Buffer();
    Repaint();
    EXPECT_EQ(Buffer(), shown) << "no feedback is left behind";
}

// A dimension erased or moved leaves nothing of its old picture: its marks and texts reach
// beyond the points its extents hold.
TEST_F(ModifyView, ADimensionErasedOrMovedLeavesNoneOfItsOldPicture) {
    struct Case {
        const char* name;
        UINT command;
        std::vector<std::pair<double, double>> points; // after the pick and its confirmation
        int32_t objects;
    } cases[] = {
        {"Cancella", kMenuCancella, {}, 0},
        {"Trasla", kMenuTrasla, {{0.03, 0.02}, {0.03, 0.05}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(d.drawing->oggetti.count, 0);
        Repaint();
        const QImage empty = Buffer();
        view->OnCmdMsg(kMenuQuotaLineare, nullptr);
        view->HideCursor();
        ClickAt(0.01, 0.02);
        ClickAt(0.05, 0.02);
        ClickAt(0.015, 0.04);
        ClickAt(0.045, 0.04);
        ClickAt(0.07, 0.06, Qt::RightButton);
        ASSERT_EQ(Running(), 0);
        ASSERT_EQ(d.drawing->oggetti.count, 1);
        Repaint();
        ASSERT_NE(Buffer(), empty) << "the dimension shows";
        view->OnCmdMsg(c.command, nullptr);
        view->HideCursor();
        ASSERT_EQ(view->editJob.GetPromptId(), 10302);
        ClickAt(0.03, 0.02);
        ClickAt(0.09, 0.07, Qt::RightButton);
        for (const auto& [x, y] : c.points)
            ClickAt(x, y);
        QTest::mouseMove(view, PixelOf(0.08, 0.05));
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(Running(), 0);
        EXPECT_EQ(d.drawing->oggetti.count, c.objects);
        QCoreApplication::processEvents();
        view->UpdateWindow();
        const QImage shown = Buffer();
        Repaint();
        const QImage expected = Buffer();
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                wrong += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(wrong, 0) << "pixels that differ from a repaint of the module";
    }
}

// A window closed while a move waits for its base point: the command never gets its end event, so
// its work buffers, object and selection list go with the view's job (a leak check sees them).
TEST_F(ModifyView, AViewClosedDuringAMoveTakesTheCommandsBuffersWithIt) {
    AddLine(0.01, 0.01, 0.05, 0.01);
    Repaint();
    StartMove();
    ClickAt(0.03, 0.01);
    ClickAt(0.09, 0.07, Qt::RightButton);
    ASSERT_EQ(Running(), 1);
    ASSERT_NE(view->editJob.inputRecord, nullptr);
    EXPECT_EQ(view->editJob.inputRecord->selCount, 1);
    EXPECT_NE(view->editJob.inputRecord->pointBuffer, nullptr);
    delete frame;
    frame = nullptr;
    view = nullptr;
}

TEST_F(ModifyView, EscDuringAMoveLeavesModuleAndPictureAsTheyWere) {
    AddLine(0.01, 0.01, 0.05, 0.01);
    Repaint();
    StartMove();
    ClickAt(0.03, 0.01);
    ClickAt(0.09, 0.07, Qt::RightButton);
    ClickAt(0.03, 0.01);
    QTest::mouseMove(view, PixelOf(0.05, 0.05));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 0);
    QCoreApplication::processEvents();
    view->UpdateWindow();
    const QImage shown = Buffer();
    Repaint();
    EXPECT_EQ(Buffer(), shown) << "the selection highlight and the feedback are gone";
}

// Two squares of side 0.02 side by side, joined by Modifica > Cambia ogg. from the view's menu.
TEST_F(ModifyView, JoinFromTheMenuMergesThePickedSurfacesInOneUndoStep) {
    std::vector<int32_t> codes;
    for (double x : {0.02, 0.04}) {
        accesstest::Oggetto s(kTipoSuperficie);
        accesstest::SetFrame(s.o, x, 0.02, 0);
        ASSERT_TRUE(ScriviMeshSuperficie(
            s.o, {{{0, 0, 0}, {0.02, 0, 0}, {0.02, 0.02, 0}, {0, 0.02, 0}}, {{1, 2, 3, 4}}}));
        accesstest::SetStyle(s.o, kIndiceLinea, 1);
        accesstest::SetStyle(s.o, kIndiceColore, 1);
        codes.push_back(d.Insert(*d.drawing, s.o));
    }
    Repaint();
    view->OnCmdMsg(kMenuCambia, nullptr);
    view->HideCursor();
    ASSERT_EQ(Running(), 1);
    ClickAt(0.02, 0.03);
    ClickAt(0.06, 0.03);
    ClickAt(0.09, 0.07, Qt::RightButton);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 1) << "one undo step went to the frame";
    ASSERT_EQ(d.drawing->oggetti.count, 1);
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(*d.drawing, 1, o);
    MeshSuperficie mesh;
    EXPECT_TRUE(LeggiMeshSuperficie(o, mesh));
    EXPECT_EQ(o.codice, codes[0]);
    TerminateOggetto(o);
    EXPECT_EQ(mesh.vertici.size(), 6u) << "the shared edge's two vertices are merged";
    EXPECT_EQ(mesh.facce.size(), 2u);
}

} // namespace

} // namespace modify_view_test
