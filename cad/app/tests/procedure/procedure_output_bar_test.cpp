// The output bar of the running program as procedure runs write to it: a log that each run adds
// to, shown from its tail, in a bar as wide as the user made it, at this start and the next.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <memory>

#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/procedure/tree/output_blocks.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/views/cad_view.h"
#include "cad/views/number_bars.h"
#include "platform/core/message_box.h"

namespace procedure_output_bar_test {

namespace {

constexpr UINT kCmdInputBar = 33051;
constexpr UINT kCmdOutputBar = 32903;

// A procedure module "Calcolo" open in its window whose procedure shows the value of K.
class OutputBar : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        run = std::make_unique<apptest::RunningApp>();
        ASSERT_TRUE(run->started());
        frame = dynamic_cast<CProcessFrame*>(run->OpenModule("Calcolo", kModuloProcedura));
        ASSERT_NE(frame, nullptr);
        document = run->app().EngineDocument();
        module = frame->m_pModule;
        root = frame->root;
    }
    void TearDown() override { run.reset(); }

    void Command(UINT id) { run->frame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    static void Settle() {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    QDockWidget* Dock(QWidget* bar) const { return qobject_cast<QDockWidget*>(bar->parentWidget()); }
    QDockWidget* OutputDock() const { return Dock(run->frame().OutputBar()); }
    QDockWidget* InputDock() const {
        return Dock(reinterpret_cast<QWidget*>(run->frame().SendMessage(WM_CAD_NOTIFY, 20, 0)));
    }
    // Both bars shown, side by side at the bottom.
    void ShowBothBars() {
        if (!run->frame().OutputBar()->isVisible()) Command(kCmdOutputBar);
        if (!run->frame().SendMessage(WM_CAD_NOTIFY, 20, 0)) Command(kCmdInputBar);
        Settle();
    }

    std::unique_ptr<apptest::RunningApp> run;
    CProcessFrame* frame = nullptr;
};

TEST_F(OutputBar, EachRedrawAddsItsLinesToTheLog) {
    const int32_t k = IntVariable(u"K", 7);
    auto* show = Make<CCADPOutput>(*root, kNodoOutput);
    show->varCode = k;
    show->text = "passo";
    frame->InitialUpdateViews();
    Settle();
    QPlainTextEdit* edit = run->frame().OutputBar()->Edit();
    const QString line = QStringLiteral("passo K = 7\r\n");
    for (int redraw = 1; redraw <= 3; ++redraw) {
        Command(kCmdRedraw);
        Settle();
        QFile log(run->frame().LogPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(log.readAll()), line.repeated(redraw)) << redraw;
        EXPECT_EQ(edit->toPlainText(), QString(line).remove('\r').repeated(redraw)) << redraw;
    }
}

TEST_F(OutputBar, TheBarIsAsWideAsTheUserMadeItAtThisStartAndTheNext) {
    ShowBothBars();
    QDockWidget* output = OutputDock();
    QDockWidget* input = InputDock();
    ASSERT_TRUE(output && input && output->isVisible() && input->isVisible());
    EXPECT_GE(output->width(), 380) << "room for a line of a run's output";

    // The user drags the separator between the bars to the right.
    CMainFrame& main = run->frame();
    const QPoint separator((input->geometry().right() + output->geometry().left()) / 2,
                           output->geometry().center().y());
    const int before = output->width();
    // The window system's mouse, so that the main window sees the button held while it moves.
    QWindow* window = main.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, separator);
    QTest::mouseMove(window, separator + QPoint(50, 0));
    QTest::mouseMove(window, separator + QPoint(100, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, separator + QPoint(100, 0));
    Settle();
    const int chosen = output->width();
    EXPECT_NEAR(chosen, before - 100, 10);

    // Another window and back, or the bar hidden and shown again: it keeps that width.
    run->OpenModule("Pianta");
    frame->MDIActivate();
    run->frame().SendMessage(WM_CAD_NOTIFY, 38, 0);
    Settle();
    EXPECT_EQ(output->width(), chosen);
    Command(kCmdOutputBar);
    Settle();
    Command(kCmdOutputBar);
    Settle();
    EXPECT_EQ(output->width(), chosen);

    main.SendMessage(WM_CLOSE);
    run->Exit();
    EXPECT_EQ(run->Profile().value("CADToolbar/OutputBarWidth").toInt(), chosen);

    // The next start of the program.
    CCADApp next;
    ASSERT_TRUE(next.InitInstance());
    auto* nextMain = dynamic_cast<CMainFrame*>(next.m_pMainWnd);
    ASSERT_NE(nextMain, nullptr);
    ModuleChoice choice;
    choice.name = QStringLiteral("Calcolo");
    choice.kind = kModuloProcedura;
    ASSERT_NE(nextMain->OpenModuleFrame(choice), nullptr);
    nextMain->SendMessage(WM_CAD_NOTIFY, 38, 0);
    if (!nextMain->OutputBar()->isVisible())
        nextMain->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdOutputBar, 0), 0);
    if (!nextMain->SendMessage(WM_CAD_NOTIFY, 20, 0))
        nextMain->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdInputBar, 0), 0);
    Settle();
    EXPECT_EQ(Dock(nextMain->OutputBar())->width(), chosen);
    next.ExitInstance();
}

// A question about the changes of the document it replaces: the user answers No.
int32_t AnswerNo(const platform::MessageBoxRequest&) {
    return platform::kMessageNo;
}

TEST_F(OutputBar, ANewDocumentsDrawingWindowHasTheInputBarAtItsOwnHeightAndNoOldLog) {
    // The procedure window with the output bar on, showing a line of a run.
    if (!run->frame().OutputBar()->isVisible()) Command(kCmdOutputBar);
    Settle();
    ASSERT_TRUE(OutputDock()->isVisible());
    run->frame().AppendOutputText("passo K = 7\r\n");
    ASSERT_FALSE(run->frame().OutputBar()->Edit()->toPlainText().isEmpty());

    // File > Nuovo, a drawing module in its window, a drawing command.
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(&AnswerNo);
    apptest::OpenMenuItem(run->frame().GetMenu(), ID_FILE_NEW)->trigger();
    Settle();
    platform::SetMessageBoxHandler(previous);
    CCADFrame* drawing = run->OpenModule("Pianta");
    ASSERT_NE(drawing, nullptr);
    run->frame().SendMessage(WM_CAD_NOTIFY, 38, 0);
    if (!run->frame().SendMessage(WM_CAD_NOTIFY, 20, 0)) Command(kCmdInputBar);
    drawing->GetDrawingView()->SendMessage(WM_COMMAND, MAKEWPARAM(32831, 0), 0); // Inserisci > Linea
    Settle();

    QDockWidget* input = InputDock();
    ASSERT_TRUE(input && input->isVisible());
    EXPECT_FALSE(OutputDock()->isVisible());
    const int own = input->widget()->sizeHint().height();
    EXPECT_LE(input->height(), own + 8) << "the input bar keeps its own height, not the output bar's";
    for (const QLineEdit* field : input->widget()->findChildren<QLineEdit*>())
        EXPECT_LE(field->height(), field->sizeHint().height()) << "a number box one row high";

    // The output bar of the new document starts empty, and turning it on and off leaves the
    // input bar at its height.
    Command(kCmdOutputBar);
    Settle();
    ASSERT_TRUE(OutputDock()->isVisible());
    EXPECT_TRUE(run->frame().OutputBar()->Edit()->toPlainText().isEmpty());
    Command(kCmdOutputBar);
    Settle();
    EXPECT_FALSE(OutputDock()->isVisible());
    EXPECT_LE(input->height(), own + 8);
}

} // namespace

} // namespace procedure_output_bar_test
