// Edita > Copia and Edita > Incolla in one module window of the running program: the objects are
// picked and copied around a base point, the paste asks for the names of what it brings (the
// name wizard), the pasted objects follow the pointer until a click places them, and the whole
// paste is one undo step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <QWizard>

#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/views/cad_view.h"
#include "cad/views/jobs.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"

namespace edit_paste_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdPaste = 57637;

using apptest::FindAction;

class EditPaste : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run_.started());
        frame_ = run_.OpenModule(QStringLiteral("Pianta"));
        ASSERT_NE(frame_, nullptr);
        frame_->resize(400, 300);
        run_.Idle();
        view_ = frame_->GetDrawingView();
        ASSERT_NE(view_, nullptr);
        ValoriPRO().aperturaPick = 0.002;
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(Module().grc, origin, 11);
        line_ = AddLine(0.01, 0.01, 0.03, 0.0);
        AddLine(0.01, 0.05, 0.0, 0.02);
        Redraw();
    }

    RecordDocumento& Document() { return *run_.app().EngineDocument(); }
    RecordModulo& Module() { return *frame_->m_pModule; }
    void Redraw() {
        view_->InvalidateView();
        view_->UpdateWindow();
    }

    // A line from (x, y) along (dx, dy), in metres of the drawing; its code.
    int32_t AddLine(double x, double y, double dx, double dy) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x, y, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, dx);
        accesstest::PutReal(line.o.fissa + kDimRiferimento + 8, dy);
        accesstest::SetStyle(line.o, kIndiceLinea, 1);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        AccessMDOgg(Document(), Module(), line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        return line.o.codice;
    }
    QPoint PixelOf(double x, double y) {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(Module().grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
    // Whether the back buffer shows anything but the white background at the point.
    bool Drawn(double x, double y) {
        return (RasterDCImage(view_->BackBufferDC())->pixel(PixelOf(x, y)) & 0xFFFFFF) != 0xFFFFFF;
    }
    void Choose(UINT id) {
        QAction* action = FindAction(run_.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        run_.Idle();
    }
    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint p = PixelOf(x, y);
        QTest::mouseMove(view_, p + QPoint(3, 3));
        QTest::mouseMove(view_, p);
        QTest::mouseClick(view_, button, {}, p);
        run_.Idle();
    }
    bool Running() { return view_->IsCommandRunning() != FALSE; }
    Vettore3 Origin(int32_t position) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(Module(), position, o);
        const Vettore3 origin = VettoreFissa(o.fissa, kOffOrigine);
        TerminateOggetto(o);
        return origin;
    }
    // Edita > Copia of the first line around the point (0.01, 0.01).
    void CopyFirstLine() {
        Choose(kCmdCopy);
        ASSERT_TRUE(Running());
        view_->HideCursor();
        Click(0.025, 0.01);
        Click(0.09, 0.09, Qt::RightButton);
        EXPECT_EQ(view_->editJob.GetPromptId(), 11463) << "Punto di origine";
        Click(0.01, 0.01);
        ASSERT_FALSE(Running());
    }

    RunningApp run_;
    dialogtest::MessageRecorder messages_;
    CCADFrame* frame_ = nullptr;
    CCADView* view_ = nullptr;
    int32_t line_ = 0;
};

TEST_F(EditPaste, PasteAfterCopyInTheSameModuleFollowsThePointerAndIsOneUndoStep) {
    CopyFirstLine();
    ASSERT_EQ(Module().oggetti.count, 2);

    // The styles the copy brings match the module's own: the wizard shows them and is finished
    // as it comes.
    bool wizardShown = false;
    modaltest::WhenModal<QWizard>([&wizardShown](QWizard& wizard) {
        wizardShown = true;
        // The window the paste started in stays as it was while the wizard asks.
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
    });
    Choose(kCmdPaste);
    EXPECT_TRUE(wizardShown);
    ASSERT_TRUE(Running()) << "the paste waits for its insertion point";
    EXPECT_EQ(view_->editJob.GetPromptId(), 11464) << "Punto di inserimento";
    EXPECT_EQ(Module().oggetti.count, 2) << "nothing is pasted before the point";

    // The copied line follows the pointer: the line from (0.01, 0.01) to (0.04, 0.01) copied
    // around (0.01, 0.01) shows from the pointer on.
    view_->HideCursor();
    QTest::mouseMove(view_, PixelOf(0.05, 0.03) + QPoint(3, 3));
    QTest::mouseMove(view_, PixelOf(0.05, 0.03));
    run_.Idle();
    EXPECT_TRUE(Drawn(0.07, 0.03)) << "the pasted line is drawn at the pointer";
    QTest::mouseMove(view_, PixelOf(0.05, 0.07));
    run_.Idle();
    EXPECT_FALSE(Drawn(0.07, 0.03)) << "and follows it";
    EXPECT_TRUE(Drawn(0.07, 0.07));

    Click(0.05, 0.07);
    EXPECT_FALSE(Running());
    ASSERT_EQ(Module().oggetti.count, 3);
    const Vettore3 placed = Origin(3);
    const double pixel = 0.0254 / 96;
    EXPECT_NEAR(placed.x, 0.05, pixel);
    EXPECT_NEAR(placed.y, 0.07, pixel);
    EXPECT_TRUE(messages_.Texts().empty());

    // One undo step takes the whole paste back.
    EXPECT_TRUE(moduletest::MenuItem(*frame_, kCmdUndo).m_bEnabled);
    frame_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdUndo, 0), 0);
    run_.Idle();
    EXPECT_EQ(Module().oggetti.count, 2);
    EXPECT_FALSE(moduletest::MenuItem(*frame_, kCmdUndo).m_bEnabled) << "the copy is no undo step";
}

TEST_F(EditPaste, CancellingTheNameWizardEndsThePasteWithoutChange) {
    CopyFirstLine();
    modaltest::WhenModal<QWizard>(
        [](QWizard& wizard) { QTest::mouseClick(wizard.button(QWizard::CancelButton), Qt::LeftButton); });
    Choose(kCmdPaste);
    EXPECT_FALSE(Running());
    EXPECT_EQ(Module().oggetti.count, 2);
    EXPECT_FALSE(moduletest::MenuItem(*frame_, kCmdUndo).m_bEnabled);
}

TEST_F(EditPaste, EscWhilePlacingEndsThePasteWithoutChange) {
    CopyFirstLine();
    modaltest::WhenModal<QWizard>(
        [](QWizard& wizard) { QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton); });
    Choose(kCmdPaste);
    ASSERT_TRUE(Running());
    view_->HideCursor();
    QTest::mouseMove(view_, PixelOf(0.05, 0.03));
    run_.Idle();
    QTest::keyClick(view_, Qt::Key_Escape);
    run_.Idle();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Module().oggetti.count, 2);
    Redraw();
    EXPECT_FALSE(Drawn(0.07, 0.03)) << "no preview is left behind";
}

} // namespace

} // namespace edit_paste_test
