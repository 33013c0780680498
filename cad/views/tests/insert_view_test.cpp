/*
 * Runs insert commands against a view and checks the job's state, the objects stored in the module
 * and the pixels of the back buffer. A test sends a menu id, clicks at drawing coordinates that
 * PixelOf turns into pixels, and follows the job through its prompt ids and Running(). Stored
 * objects are read back by expanding the module's last one. Picture checks compare the buffer with
 * one taken after a full repaint or before the command, so leftover feedback shows up as a
 * difference.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <cstring>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/views/tests/view_fixture.h"

namespace insert_view_test {

namespace {

using viewtest::ViewTest;

// Insertions driven through a real view with the engine's own insertion routine: menu command,
// pointer clicks and keys in; the module and the back buffer out.
class InsertView : public ViewTest {
  protected:
    int32_t Running() { return static_cast<int32_t>(SendMessage(view, WM_CAD_NOTIFY, 1, 0)); }
    void Command(UINT id) {
        view->OnCmdMsg(id, nullptr);
        // The job hides the pointer: the engine draws its own cross-hair.
        view->HideCursor();
    }
    // The move goes first, so the job has already tracked the pointer to this pixel when the
    // button arrives.
    void ClickAt(double x, double y) {
        const QPoint p = PixelOf(x, y);
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
    }
    int32_t Objects() const { return d.drawing->oggetti.count; }
    // Objects are numbered from 1, so the count is also the index of the last one; call this only
    // once something is stored. The type is copied out before TerminateOggetto ends the expanded
    // record.
    int32_t LastType() {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*d.drawing, d.drawing->oggetti.count, o);
        const int32_t type = o.tipo;
        TerminateOggetto(o);
        return type;
    }
    // A 32-bit field of the last object's fixed part.
    int32_t LastField(int32_t offset) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*d.drawing, d.drawing->oggetti.count, o);
        int32_t value = 0;
        std::memcpy(&value, o.fissa + offset, 4);
        TerminateOggetto(o);
        return value;
    }
};

TEST_F(InsertView, ALineFromTheMenuIsStoredAsOneUndoStepAndShownAsARedrawShowsIt) {
    Command(32831); // Inserisci > Linea
    ASSERT_EQ(Running(), 1);
    EXPECT_EQ(view->editJob.GetPromptId(), 11452);
    ClickAt(0.01, 0.01);
    EXPECT_EQ(view->editJob.GetPromptId(), 11582);
    ClickAt(0.05, 0.04);
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(LastType(), kTipoRetta);
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 1) << "the undo step went to the frame";
    for (const viewtest::Message& m : frame->messages)
        if (m.message == WM_CAD_NOTIFY && m.wParam == 3) EXPECT_NE(m.lParam, 0);
    // The command goes on from the stored end until the right button.
    EXPECT_EQ(Running(), 1);
    QTest::mouseClick(view, Qt::RightButton, {}, PixelOf(0.07, 0.02));
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(Objects(), 1);
    const QImage shown = Buffer();
    // The pixel tested is the midpoint of the line from (0.01, 0.01) to (0.05, 0.04).
    EXPECT_NE(At(PixelOf(0.03, 0.025)), 0xFFFFFFu) << "the line is drawn";
    Repaint();
    EXPECT_EQ(Buffer(), shown) << "no feedback is left behind";
}

TEST_F(InsertView, EscDuringARectangleLeavesModuleAndPictureAsTheyWere) {
    // The line at y = 0.03 runs through the area the rectangle will cover, so erasing the feedback
    // has to restore existing pixels and not just a blank background.
    AddLine(0.01, 0.03, 0.06, 0.03);
    Repaint();
    const QImage before = Buffer();
    Command(32838); // Inserisci > Rettangolo
    ClickAt(0.02, 0.01);
    QTest::mouseMove(view, PixelOf(0.05, 0.05));
    EXPECT_NE(Buffer(), before) << "the rectangle follows the pointer";
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(Buffer(), before);
}

TEST_F(InsertView, APolylineCommandDuringAPolylineChangesTheNextElement) {
    Command(32920); // Polilinea > Retta
    ClickAt(0.01, 0.01);
    ClickAt(0.04, 0.01);
    // Sent while the polyline is running: the job stays the same and only its subcommand changes,
    // so both elements end up in one object.
    view->OnCmdMsg(32926, nullptr); // Arco di cerchio
    ASSERT_EQ(Running(), 1);
    EXPECT_EQ(view->editJob.GetSubCommand(), 203201);
    // The arc takes two clicks where the straight element needed one more after its start, giving
    // the two elements counted below.
    ClickAt(0.06, 0.03);
    ClickAt(0.05, 0.02);
    QTest::mouseClick(view, Qt::RightButton, {}, PixelOf(0.07, 0.07));
    EXPECT_EQ(Running(), 0);
    ASSERT_EQ(Objects(), 1);
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(*d.drawing, 1, o);
    EXPECT_EQ(o.tipo, kTipoPolilinea);
    int32_t count = 0;
    std::memcpy(&count, o.fissa + 96, 4);
    EXPECT_EQ(count, 2);
    TerminateOggetto(o);
}

TEST_F(InsertView, AnotherInsertCommandEndsTheRunningOne) {
    Command(32831);
    // Only the first end is given, so the interrupted line stores nothing and the single object at
    // the end is the circle.
    ClickAt(0.01, 0.01);
    Command(32843); // Cerchio > Centro, Raggio
    ASSERT_EQ(Running(), 1);
    EXPECT_EQ(view->editJob.inputRecord->command, 202200);
    ClickAt(0.03, 0.03);
    // The second click sets a radius of 0.01 and finishes the command by itself, without a right
    // click.
    ClickAt(0.04, 0.03);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(LastType(), kTipoCerchio);
}

TEST_F(InsertView, ADimensionAndAHatchFromTheMenuAreStoredWithNoFeedbackLeft) {
    Command(32970); // Quota > Lineare
    EXPECT_EQ(view->editJob.GetPromptId(), 11463);
    ClickAt(0.01, 0.01);
    ClickAt(0.05, 0.01);
    EXPECT_EQ(view->editJob.GetPromptId(), 11470);
    ClickAt(0.01, 0.03);
    ClickAt(0.05, 0.03);
    EXPECT_EQ(view->editJob.GetPromptId(), 11583) << "the chain asks its next point";
    // Moving on gives the chain another element under the pointer, which the right click must not
    // store.
    QTest::mouseMove(view, PixelOf(0.07, 0.05));
    QTest::mouseClick(view, Qt::RightButton, {}, PixelOf(0.07, 0.05));
    EXPECT_EQ(Running(), 0);
    ASSERT_EQ(Objects(), 1);
    EXPECT_EQ(LastType(), kTipoQuota);
    EXPECT_EQ(LastField(kOffQuotaNumElementi), 2) << "the element under the pointer is dropped";

    // A rectangle, then a hatch whose boundary is the rectangle.
    Command(32838);
    ClickAt(0.01, 0.04);
    ClickAt(0.06, 0.06);
    Command(32986); // Riempimento > Tratteggio
    EXPECT_EQ(view->editJob.GetPromptId(), 10301);
    // x = 0.01 is the rectangle's left edge and y = 0.05 lies between its corners at 0.04 and
    // 0.06, so the click picks the rectangle; the right click then closes the boundary selection.
    ClickAt(0.01, 0.05);
    QTest::mouseClick(view, Qt::RightButton, {}, PixelOf(0.01, 0.05));
    EXPECT_EQ(view->editJob.GetPromptId(), 11463);
    ClickAt(0.02, 0.045);
    EXPECT_EQ(view->editJob.GetPromptId(), 11466);
    ClickAt(0.04, 0.045);
    EXPECT_EQ(Running(), 0);
    ASSERT_EQ(Objects(), 3);
    EXPECT_EQ(LastType(), kTipoRiempimento);
    EXPECT_EQ(LastField(kOffRiempimentoNumBordi), 1);
    // The frame's messages add up over the whole test: dimension, rectangle and hatch.
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 3) << "one undo step per object";
    const QImage shown = Buffer();
    Repaint();
    EXPECT_EQ(Buffer(), shown) << "no feedback is left behind";
}

} // namespace

} // namespace insert_view_test
