#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "cad/engine/commands/input_record.h"
#include "cad/views/number_bars.h"
#include "cad/views/tests/view_fixture.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/win_app.h"

namespace cad_view_test {

namespace {

using viewtest::ViewTest;

constexpr QRgb kWhite = 0xFFFFFF;

int InkedInRow(const QImage& image, int row) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, row) & 0xFFFFFF) != kWhite) ++n;
    return n;
}

TEST_F(ViewTest, ShowsItsModuleThroughTheRendererOnItsBackBuffer) {
    AddLine(0.01, 0.03, 0.06, 0.03);
    Repaint();
    const QPoint from = PixelOf(0.01, 0.03), to = PixelOf(0.06, 0.03);
    const QImage image = Buffer();
    EXPECT_NE(At({(from.x() + to.x()) / 2, from.y()}), kWhite);
    EXPECT_GE(InkedInRow(image, from.y()), to.x() - from.x() - 2);
    // Away from the line the background shows.
    EXPECT_EQ(At({(from.x() + to.x()) / 2, from.y() - 20}), kWhite);
    EXPECT_EQ(view->drawingComplete, 1);
}

TEST_F(ViewTest, TheBackgroundTakesTheViewColourAndARepaintRedrawsOnlyTheInvalidPart) {
    int32_t colour = 0x00C08040; // blue 0xC0, green 0x80, red 0x40
    StoreValueGRC(*d.drawing, &colour, 101);
    view->InvalidateView(QRect(0, 0, 10, 10));
    view->UpdateWindow();
    EXPECT_EQ(At({5, 5}), qRgb(0x40, 0x80, 0xC0) & 0xFFFFFF);
    EXPECT_EQ(At({50, 50}), kWhite);
}

TEST_F(ViewTest, APaintStepPostedByAnInvalidationRunsFromTheEventLoop) {
    AddLine(0.01, 0.03, 0.06, 0.03);
    SendMessage(view, WM_CAD_NOTIFY, 5, 0);
    const QPoint p = PixelOf(0.03, 0.03);
    EXPECT_EQ(At(p), kWhite);
    QCoreApplication::processEvents();
    EXPECT_NE(At(p), kWhite);
}

TEST_F(ViewTest, ALeftClickOnAnIdleViewAsksTheFrameToRepeatItsLastCommand) {
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(frame->Count(WM_CAD_FRAMECOMMAND, 1), 1);
    EXPECT_EQ(SendMessage(view, WM_CAD_NOTIFY, 1, 0), 0);
}

// A main window with the number input bar, answering the view's question for it.
class MainWithBar : public CFrameWnd {
  public:
    MainWithBar() : bar(new CInputNumDlg(this)) { setCentralWidget(bar); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CAD_NOTIFY && wParam == 20) return reinterpret_cast<LRESULT>(bar);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    CInputNumDlg* bar;
};

// A command that waits for a point with the number bar live.
void WaitsWithTheBar(RecordDocumento&, RecordModulo&, RecordInput& in, EventoJob& ev) {
    if (ev.event == kJobEventStart) {
        in.command = ev.param;
        in.inputKind = kInputPoint;
        in.numericInput = kNumericInputLive;
    }
    ev.event = ev.event == kJobEventEnd ? kJobAnswerFinished : kJobAnswerGoOn;
}

TEST_F(ViewTest, DigitsTypedOverTheDrawingGoToTheNumberBarsCurrentField) {
    CWinApp app(QStringLiteral("ViewTest"));
    struct Main {
        explicit Main(CWinApp& app) : app(app) { app.m_pMainWnd = window; }
        ~Main() {
            app.m_pMainWnd = nullptr;
            delete window;
        }
        CWinApp& app;
        MainWithBar* window = new MainWithBar;
    } owner(app);
    MainWithBar* main = owner.window;
    main->show();
    JobRoutines().insert = WaitsWithTheBar;
    view->StartEditJob(201100, 0, 0, 1);
    ASSERT_EQ(main->bar->EventRecord(), view->editJob.inputRecord);
    view->setFocus();
    QTest::keyClick(view, '1');
    auto* first = qobject_cast<QLineEdit*>(main->bar->GetDlgItem(kNumInput1));
    ASSERT_NE(first, nullptr);
    // The field has the focus now (in its own window): the next digits go straight to it.
    QTest::keyClick(first, '2');
    EXPECT_EQ(first->text(), QStringLiteral("12"));
    // Tab over the drawing moves the bar to its next field.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(main->bar->CurrentField(), kNumInput2);
    // Shift+Tab and Enter over the drawing are the bar's keys too: back one field, then on.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(main->bar->CurrentField(), kNumInput1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(main->bar->CurrentField(), kNumInput2);
    SendMessage(view, WM_CAD_ENDJOBS, 57601, 0);
    EXPECT_EQ(main->bar->EventRecord(), nullptr);
}

} // namespace

} // namespace cad_view_test
