// The drawing pane of a procedure window in the running program keeps showing what the procedure
// draws: after each change of the tree and each thing that makes the window paint again, the pane's
// picture is the procedure's drawing, without the user asking for a redraw.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/procedure_cad_view.h"
#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/procedure/control_flow_dialogs.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/core/message_box.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/dialog_cad.h"
#include "testsupport/dialog_test_support.h"

namespace procedure_window_repaint_test {

namespace {

// The heights of the lines A, B and C (m), all from x = 0.01 to 0.05.
constexpr double kHeights[] = {0.01, 0.03, 0.05};

int32_t Answer(const platform::MessageBoxRequest&) {
    return platform::kMessageOk;
}

// A procedure module "Calcolo" open in its window, whose procedure draws lines A, B and C drawn in
// its drawing pane, and an assignment before them.
class DrawingPane : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = platform::SetMessageBoxHandler(&Answer);
        run = std::make_unique<apptest::RunningApp>();
        ASSERT_TRUE(run->started());
        frame = Open("Calcolo");
        ASSERT_NE(frame, nullptr);
        document = run->app().EngineDocument();
        for (double y : kHeights)
            AddLine(y);
        ASSERT_EQ(Blocks(),
                  (std::vector<int32_t>{kNodoDisegno, kNodoDisegno, kNodoDisegno, kNodoFineBlocco}));
        Settle();
    }
    void TearDown() override {
        run.reset();
        platform::SetMessageBoxHandler(previous);
    }

    CProcessFrame* Open(const QString& name) {
        auto* window = dynamic_cast<CProcessFrame*>(run->OpenModule(name, kModuloProcedura));
        if (window) {
            window->resize(700, 400);
            const double origin[3] = {0.0, 0.0, 1.0};
            SetVistaGRC(window->m_pModule->grc, origin, 11);
        }
        return window;
    }
    // A line drawn in the pane as the line command stores it: the window makes its Drawing block.
    void AddLine(double y) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, 0.01, y, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, 0.04);
        accesstest::SetStyle(line.o, kIndiceLinea, 1);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        frame->AddRecentCommand(moduletest::kCmdLine, moduletest::kCmdLine, moduletest::kCmdLine);
        AccessMDOgg(*document, *frame->m_pModule, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        moduletest::ReportEdit(*frame);
    }
    std::vector<int32_t> Blocks() const {
        std::vector<int32_t> kinds;
        for (const CCADPNode* block : frame->root->children)
            kinds.push_back(block->GetKind());
        return kinds;
    }
    // A command as the menu or its key sends it.
    void Command(UINT id) { run->frame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // The window system's and the program's posted work is done, as when the user looks.
    static void Settle() {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    CCADView& Pane() const { return *frame->GetDrawingView(); }
    void Click(const CCADPNode* block) {
        CProcessView* tree = frame->GetTreeView();
        const QRect rect = tree->visualItemRect(CProcessView::ItemOf(block));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 30, rect.center().y()));
    }
    // Which of the lines A, B and C a picture of the pane shows: any pixel along the line that is
    // not the background (an inverted line is drawn dashed).
    std::vector<bool> ShownIn(const QImage& image) const {
        std::vector<bool> shown;
        const QRgb background = image.pixel(2, 2);
        for (double y : kHeights) {
            int32_t from[2], to[2];
            const double start[3] = {0.01, y, 0}, end[3] = {0.05, y, 0};
            TrasMondoPixel(frame->m_pModule->grc, from, start);
            TrasMondoPixel(frame->m_pModule->grc, to, end);
            bool any = false;
            for (int x = from[0] + 1; x < to[0] && !any; ++x)
                any = image.rect().contains(x, from[1]) && image.pixel(x, from[1]) != background;
            shown.push_back(any);
        }
        return shown;
    }
    // What the pane's back buffer holds.
    std::vector<bool> Shown() const {
        const QImage* image = RasterDCImage(Pane().BackBufferDC());
        return image ? ShownIn(*image) : std::vector<bool>{};
    }
    // What the window on the screen shows of the pane, once the window system has painted.
    std::vector<bool> OnScreen() const {
        QCoreApplication::processEvents();
        QWidget* window = Pane().window();
        const QPoint at = Pane().mapTo(window, QPoint(0, 0));
        const QPixmap shot =
            Pane().screen()->grabWindow(window->winId(), at.x(), at.y(), Pane().width(), Pane().height());
        return ShownIn(shot.toImage());
    }

    std::unique_ptr<apptest::RunningApp> run;
    CProcessFrame* frame = nullptr;
    RecordDocumento* document = nullptr;
    platform::MessageBoxHandler previous = nullptr;
};

const std::vector<bool> kAll{true, true, true};

TEST_F(DrawingPane, ShowsTheProcedureAfterEachEditOfTheTree) {
    EXPECT_EQ(Shown(), kAll) << "a new procedure module repaints by running its procedure";

    // Delete the Drawing block of B: its object goes, A and C stay.
    Click(frame->root->children[1]);
    Command(kCmdElimina);
    Settle();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true})) << "delete";
    Command(kCmdUndo);
    Settle();
    EXPECT_EQ(Shown(), kAll) << "undo";
    Command(kCmdRedo);
    Settle();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true})) << "redo";
    Command(kCmdUndo);
    Settle();

    // An IF inserted before C, through its dialog: the procedure draws as before.
    Click(frame->root->children[2]);
    modalguard::WhenModal<CProcEditIfThenDlg>([](CProcEditIfThenDlg& d) {
        dialogtest::TypeInto(d, 1280, "1 > 0");
        dialogtest::ClickControl(d, IDC_CAD_OK);
    });
    Command(kCmdInserisciPrimo + 4);
    Settle();
    ASSERT_EQ(frame->root->children.size(), 5u);
    EXPECT_EQ(Shown(), kAll) << "OK in a block dialog";

    // Its properties, through the dialog again.
    Click(frame->root->children[2]);
    modalguard::WhenModal<CProcEditIfThenDlg>([](CProcEditIfThenDlg& d) {
        dialogtest::TypeInto(d, 1280, "2 > 0");
        dialogtest::ClickControl(d, IDC_CAD_OK);
    });
    Command(kCmdProprieta);
    Settle();
    EXPECT_EQ(Shown(), kAll) << "OK in the properties dialog";
}

TEST_F(DrawingPane, ShowsTheProcedureWheneverTheWindowPaintsAgain) {
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    CCADFrame* other = nullptr;
    const Step steps[] = {
        {"tree at the right", [&] { Command(kCmdTreeAtRight); }},
        {"tree back at the left", [&] { Command(kCmdTreeAtRight); }},
        {"a larger window", [&] { frame->resize(800, 500); }},
        {"a smaller window", [&] { frame->resize(500, 300); }},
        {"back from another window",
         [&] {
             other = run->OpenModule("Pianta");
             Settle();
             frame->MDIActivate();
         }},
        {"back after closing the other window", [&] { other->SendMessage(WM_CLOSE); }},
    };
    for (const Step& step : steps) {
        step.act();
        Settle();
        EXPECT_EQ(Shown(), kAll) << step.what;
    }
}

TEST_F(DrawingPane, AReopenedDocumentShowsTheProcedureInTheReopenedWindow) {
    const QString path = QString::fromStdString(run->folder()) + QStringLiteral("/Disegni.grc");
    ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(path));
    Command(ID_FILE_NEW);
    Settle();
    ASSERT_TRUE(run->frame().GetModuleFrames().empty());
    Command(ID_FILE_MRU_FILE1);
    Settle();
    const std::vector<CCADFrame*> frames = run->frame().GetModuleFrames();
    ASSERT_EQ(frames.size(), 1u);
    frame = dynamic_cast<CProcessFrame*>(frames[0]);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Blocks(), (std::vector<int32_t>{kNodoDisegno, kNodoDisegno, kNodoDisegno, kNodoFineBlocco}));
    EXPECT_EQ(Shown(), kAll);
}

} // namespace

namespace {

// F8 steps through the procedure: each Drawing block reached so far shows in the pane, the one
// the run waits at inverted (dashed over the picture, and taken away again when the run goes on).
TEST_F(DrawingPane, StepsDrawIntoThePaneAsTheRunGoes) {
    struct Pause {
        CCADPNode* block;
        std::vector<bool> buffer, screen;
        QRgb a;
    };
    std::vector<Pause> pauses;
    const auto colourOfA = [this] {
        int32_t pixel[2];
        const double world[3] = {0.03, kHeights[0], 0};
        TrasMondoPixel(frame->m_pModule->grc, pixel, world);
        return RasterDCImage(Pane().BackBufferDC())->pixel(pixel[0], pixel[1]);
    };
    const QRgb drawn = colourOfA();
    QTimer user;
    user.setInterval(1);
    CCADPNode* seen = nullptr;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (frame->debugState != kDebugPausa || frame->pausedNode == seen) return;
        seen = frame->pausedNode;
        pauses.push_back({seen, Shown(), OnScreen(), colourOfA()});
        QTest::keyClick(frame->GetTreeView(), Qt::Key_F8);
    });
    user.start();
    frame->MDIActivate();
    run->frame().activateWindow();
    QTest::keyClick(frame->GetTreeView(), Qt::Key_F8);
    user.stop();
    ASSERT_EQ(pauses.size(), 4u);
    const std::vector<std::vector<bool>> expected = {
        {true, false, false}, {true, true, false}, {true, true, true}, {true, true, true}};
    for (size_t n = 0; n < pauses.size(); ++n) {
        EXPECT_EQ(pauses[n].block, frame->root->children[n]) << n;
        EXPECT_EQ(pauses[n].buffer, expected[n]) << n;
        EXPECT_EQ(pauses[n].screen, expected[n]) << n;
    }
    EXPECT_NE(pauses[0].a, drawn) << "inverted while the run waits at its block";
    EXPECT_EQ(pauses[1].a, drawn);
    EXPECT_EQ(OnScreen(), kAll);
    Command(kCmdDebugStop);
}

} // namespace

} // namespace procedure_window_repaint_test
