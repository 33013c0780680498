// The drawing pane of a procedure window in the running program: it shows what the procedure's
// drawing blocks draw, reports a run-time error in the output log, the status text and the tree's
// selection, can leave repainting to "Ridisegna", keeps the debug run's picture, enables the
// insert commands where the tree takes a drawing block, and picks objects for the block dialogs.
#include "cad/app/procedure_cad_view.h"

#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/procedure/control_flow_dialogs.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/views/cad_messages.h"
#include "cad/views/print_job.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/gdi/raster_dc.h"

namespace procedure_cad_view_test {

namespace {

// The size of one pane; the window that holds both is twice as wide.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr UINT kCmdInsertLine = 32830;
// The heights of the lines A, B and C (m), all from x = 0.01 to 0.05.
constexpr double kHeights[] = {0.01, 0.03, 0.05};

// The window that holds the tree pane and the drawing pane, as the procedure frame does: it
// answers the drawing pane's questions and hands the tree's notices to the tree pane.
class TwoPaneFrame : public CWnd, public ProcessFrameLink {
  public:
    // Keeps a reference, so the frame has to go before the document that owns the module.
    explicit TwoPaneFrame(RecordModulo& module) : module_(module) {}
    RecordModulo* Module() const override { return &module_; }
    void NotifyDebugger(int32_t) override {}
    // No run is ever broken off from the keyboard in these tests.
    bool EscapePressed() override { return false; }
    // Ends a pause at once by making the debugger inactive, since nobody is there to resume the
    // run.
    void PumpWhilePaused() override { debugState = kDebugInattivo; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_CAD_NOTIFY) return CWnd::WindowProc(message, wParam, lParam);
        // Recorded before it is answered, so Count also sees the notices that get the default 0.
        notices.push_back(static_cast<int32_t>(wParam));
        switch (wParam) {
        case 7:
            return reinterpret_cast<LRESULT>(module_.grc);
        case 8:
            return reinterpret_cast<LRESULT>(&module_);
        case 11:
            return module_.codice;
        case 17:
            return module_.tipo;
        case 21:
            return reinterpret_cast<LRESULT>(drawing);
        case kNotifyPuoInserireDisegno:
        case kNotifyPrimoSelezionato:
        case kNotifySelezionaNodo:
            // These three concern the tree's selection and what it accepts, so the tree pane
            // answers them. Until Open has linked the pane the answer is 0, as notices may come
            // while the views are being built.
            return tree ? tree->OnAppNotify(static_cast<int32_t>(wParam), lParam) : 0;
        default:
            return 0;
        }
    }
    int Count(int32_t code) const {
        // Counts from the frame's construction on, so an expected 1 also rules out the same notice
        // during opening.
        return static_cast<int>(std::count(notices.begin(), notices.end(), code));
    }

    CProcessView* tree = nullptr;
    CProcCADView* drawing = nullptr;
    std::vector<int32_t> notices;

  private:
    RecordModulo& module_;
};

// A process module of the running program's document with lines A, B and C; the procedure draws what its
// drawing blocks name.
class ProcCADViewTest : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        // The running program comes first, because the module, the variables and the lines all
        // live in its document.
        app = std::make_unique<apptest::RunningApp>();
        ASSERT_TRUE(app->started());
        document = app->app().EngineDocument();
        ASSERT_NE(document, nullptr);
        InsertNewModulo(*document, module, kModuloProcesso, u"Disegno");
        ASSERT_NE(module, nullptr);
        root = ProcessoTree(*module);
        ASSERT_NE(root, nullptr);
        i = IntVariable(u"I");
        for (double y : kHeights)
            lines.push_back(AddLine(y));
    }
    void TearDown() override {
        // Taken down in reverse: the tree lets go of the frame while the frame still exists, then
        // the frame goes while the module it refers to still exists, and the program last.
        if (root) treetest::ShowIn(*root, nullptr);
        frame.reset();
        app.reset();
    }

    int32_t AddLine(double y) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, 0.01, y, 0);
        // The length, measured from the frame's origin: 0.01 + 0.04 ends the line at x = 0.05.
        accesstest::PutReal(line.o.fissa + kDimRiferimento, 0.04);
        accesstest::SetStyle(line.o, kIndiceLinea, 1);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        AccessMDOgg(*document, *module, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        // Read after the insert, which gives the object its code.
        return line.o.codice;
    }
    CCADPDisegno* Draw(CCADPNode& parent, int32_t object) {
        auto* block = Make<CCADPDisegno>(parent, kNodoDisegno);
        // The block refers to the object by code alone, so giving it another code changes what the
        // next run draws.
        block->objectCode = object;
        return block;
    }
    void SetPaintFlag(bool on) {
        int32_t flags = on ? kFlagPaintAbilitato : 0;
        // Writes the whole four-byte flag value, so any other flag in it is cleared. The tests
        // call this before Open, and the view's paintEnabled then follows it.
        StoreValueMD(*module, &flags, 4);
    }

    // Opens the window on the procedure built so far.
    void Open() {
        // Expands the root so that the blocks' lines are laid out in the tree pane, where Click
        // needs their rectangles.
        root->flags |= kFlagNodoEspanso;
        frame = std::make_unique<TwoPaneFrame>(*module);
        frame->resize(2 * kWidth, kHeight);
        tree = new CProcessView(frame.get());
        tree->setGeometry(0, 0, kWidth, kHeight);
        tree->root = root;
        tree->frame = frame.get();
        view = new CProcCADView(frame.get());
        view->setGeometry(kWidth, 0, kWidth, kHeight);
        view->SetProcessFrame(frame.get(), root);
        frame->tree = tree;
        frame->drawing = view;
        // A change of selection in the tree reaches the drawing through this callback, with no
        // repaint asked for by the test.
        tree->highlighter = [this] { view->HighlightSelection(); };
        // The tree is attached only now that the frame knows both panes and can forward its
        // notices.
        treetest::ShowIn(*root, frame.get());
        frame->show();
        // The pixel checks need a window that has really been painted. A failure here leaves Open,
        // not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        tree->OnInitialUpdate();
        view->OnInitialUpdate();
        const double origin[3] = {0.0, 0.0, 1.0};
        // Fixes the view for all the tests. At and PixelOf convert through the same module->grc,
        // so the points they give follow it.
        SetVistaGRC(module->grc, origin, 11);
        // What the window's first paints reported is not the test's.
        QCoreApplication::sendPostedEvents();
        // Cleared after the posted events have been delivered, so that a late report from opening
        // cannot slip into the test's log.
        app->frame().ClearOutputText();
    }
    // A click on the block's line in the tree pane.
    void Click(CCADPNode* block) {
        QTreeWidgetItem* item = CProcessView::ItemOf(block);
        ASSERT_NE(item, nullptr);
        // The rectangle is in the viewport's coordinates, which is why the click is sent to the
        // viewport and not to the tree widget.
        const QRect rect = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 30, rect.center().y()));
    }
    void Repaint() {
        // Invalidating only marks the view; UpdateWindow paints before returning, so the pixels
        // read next are the new ones.
        view->InvalidateView();
        view->UpdateWindow();
    }
    QRgb At(double x, double y) const {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(module->grc, pixel, world);
        // Reads the back buffer, not the screen, so other windows cannot disturb it. The mask
        // drops the alpha byte: 0xFF102030 becomes 0x102030.
        return RasterDCImage(view->BackBufferDC())->pixel(pixel[0], pixel[1]) & 0xFFFFFF;
    }
    QPoint PixelOf(double x, double y) const {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(module->grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
    // The pixels along line A.
    using Pixels = std::vector<QRgb>;
    Pixels LineA() const {
        Pixels pixels;
        const QPoint from = PixelOf(0.01, kHeights[0]);
        const QPoint to = PixelOf(0.05, kHeights[0]);
        // The line is horizontal, so one pixel row covers it; both end pixels are included.
        for (int x = from.x(); x <= to.x(); ++x)
            pixels.push_back(RasterDCImage(view->BackBufferDC())->pixel(x, from.y()) & 0xFFFFFF);
        return pixels;
    }
    // Takes a pixel near the corner, away from the lines, so no colour has to be written into the
    // tests.
    QRgb Background() const { return RasterDCImage(view->BackBufferDC())->pixel(2, 2) & 0xFFFFFF; }
    // Which of the lines A, B, C the view shows.
    std::vector<bool> Shown() const {
        // One entry per height, in the order A, B, C: {true, false, true} would mean that A and C
        // show. Each line is sampled at x = 0.03, halfway between 0.01 and 0.05.
        std::vector<bool> shown;
        for (double y : kHeights)
            shown.push_back(At(0.03, y) != Background());
        return shown;
    }
    QByteArray Log() const {
        // Opened anew on each call, so it holds what has been written up to now; a file that
        // cannot be opened reads as an empty log.
        QFile file(app->frame().LogPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::vector<CCADPNode*> Selection() const { return tree->selection; }
    bool Enabled(UINT id) {
        // With a CCmdUI the message only asks for the command's state; with nullptr, as elsewhere
        // in these tests, it carries the command out.
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnCmdMsg(id, &ui));
        return ui.m_bEnabled != FALSE;
    }
    int Checked(UINT id) {
        CCmdUI ui(id);
        view->OnCmdMsg(id, &ui);
        return ui.m_nCheck;
    }

    std::unique_ptr<apptest::RunningApp> app;
    std::unique_ptr<TwoPaneFrame> frame;
    CProcessView* tree = nullptr;
    CProcCADView* view = nullptr;
    int32_t i = 0;
    // The object codes in the order of kHeights: lines[0] is A, lines[1] is B, lines[2] is C.
    std::vector<int32_t> lines;
};

TEST_F(ProcCADViewTest, ARepaintShowsWhatTheDrawingBlocksDrawNotTheStoredObjects) {
    SetPaintFlag(true);
    Draw(*root, lines[0]);
    // C is stored in the module like the others, but its block is disabled: painting the stored
    // objects would show it, running the procedure does not.
    Draw(*root, lines[2])->flags |= kFlagNodoDisabilitato;
    // The loop draws B for I = 1 and I = 2, the second time over the first, so the picture shows
    // it once.
    CCADPBloccoDO* loop = Do(*root, i, "1", "2");
    Draw(*loop, lines[1]);
    Open();
    Repaint();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(view->lastError, 0);
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(ProcCADViewTest, AnErrorInAnIfConditionIsReportedOnceAndSelectsTheIf) {
    SetPaintFlag(true);
    Draw(*root, lines[0]);
    CCADPIfThen* branch = If(*root, "1 / I > 0");
    Draw(*branch, lines[1]);
    Draw(*root, lines[2]);
    Open();
    Repaint();
    // The drawing ends where the error occurred.
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(view->lastError, kRunDivisioneZero);
    const QByteArray line = "Errore in if (1 / I > 0) {: Divisione per zero";
    // Comparing the whole log, not searching in it, is what proves the error was written only
    // once.
    EXPECT_EQ(Log().toStdString(), (line + "\r\n").toStdString());

    // After the repaint the tree shows the failing block, and the status bar its error.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Selection(), (std::vector<CCADPNode*>{branch}));
    CADPromptRecord record{57345, nullptr};
    // Notice 2 lets the view replace the status prompt. After an error it sets stringId to 0 and
    // points text at the message; with no error text stays null, as the second request shows.
    EXPECT_EQ(view->SendMessage(WM_CAD_NOTIFY, 2, reinterpret_cast<LPARAM>(&record)), 0);
    EXPECT_EQ(record.stringId, 0u);
    ASSERT_NE(record.text, nullptr);
    EXPECT_EQ(QByteArray(record.text), line);

    // Mended, the procedure draws whole and the status bar has the command's prompt again.
    branch->exprText = "1 / (I + 1) > 0";
    // The parsed tree is replaced together with the text, so that the two agree. With I = 0 the
    // condition is now 1 / (0 + 1) = 1 > 0, so B is drawn and the run goes on to C.
    branch->exprTree = Parse(branch->exprText);
    view->RunViewCommand(kCmdRedraw);
    view->UpdateWindow();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(view->lastError, 0);
    EXPECT_EQ(Log().toStdString(), (line + "\r\n").toStdString())
        << "the log keeps what the runs before wrote";
    // Reset before it is used again, since the first answer left its text in the record.
    record = {57345, nullptr};
    view->SendMessage(WM_CAD_NOTIFY, 2, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(record.text, nullptr);
}

TEST_F(ProcCADViewTest, WithRepaintingOffOnlyRidisegnaDrawsTheProcedure) {
    SetPaintFlag(false);
    Draw(*root, lines[0]);
    Open();
    EXPECT_EQ(view->paintEnabled, 0);
    EXPECT_EQ(Checked(kCmdAbilitaPaint), 0);
    // The block for A is enabled and ready to draw, so an empty picture shows that the paint did
    // not run the procedure.
    Repaint();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));

    view->RunViewCommand(kCmdRedraw);
    view->UpdateWindow();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // A resize clears the window without running the procedure.
    view->resize(kWidth - 10, kHeight);
    view->UpdateWindow();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));

    // A printed page is the procedure's drawing all the same.
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    // A marker that no successful run leaves behind: finding 0 afterwards shows that printing ran
    // the procedure.
    view->lastError = -99;
    {
        // The inner scope ends the painter before the checks, while the image it paints on still
        // exists.
        QPainter painter(&page);
        DrawPrintPage(*view, painter, 1, false);
    }
    EXPECT_EQ(view->lastError, 0) << "the procedure ran for the page";
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false})) << "the window stays as it was";

    // Turned on, the choice is the module's and the document is modified.
    ASSERT_TRUE(view->OnCmdMsg(kCmdAbilitaPaint, nullptr));
    // There is no InvalidateView before this, so the command itself must have marked the view for
    // repainting.
    view->UpdateWindow();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Checked(kCmdAbilitaPaint), 1);
    // Notice 4 is how the view tells the frame of the modification; the frame only records it.
    EXPECT_EQ(frame->Count(4), 1);
    int32_t flags = 0;
    // Read back from the module rather than from the view, to show that the choice is stored with
    // the procedure.
    LoadValueMD(*module, &flags, 4);
    EXPECT_EQ(flags & kFlagPaintAbilitato, kFlagPaintAbilitato);

    ASSERT_TRUE(view->OnCmdMsg(kCmdAbilitaPaint, nullptr));
    LoadValueMD(*module, &flags, 4);
    EXPECT_EQ(flags & kFlagPaintAbilitato, 0);
    EXPECT_EQ(view->paintEnabled, 0);
}

TEST_F(ProcCADViewTest, WhileTheDebuggerRunsTheViewKeepsItsPictureAndCommands) {
    SetPaintFlag(true);
    CCADPDisegno* first = Draw(*root, lines[0]);
    Open();
    Repaint();
    ASSERT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // Selects a block where inserting is allowed, so that the later refusal can only come from the
    // debugger's state.
    tree->OnAppNotify(kNotifySelezionaNodo, reinterpret_cast<intptr_t>(first));
    ASSERT_TRUE(Enabled(kCmdInsertLine));

    frame->debugState = kDebugPausa;
    // From here any run of the procedure would show B instead of A; the picture staying at A shows
    // that neither the repaint nor the command ran it.
    first->objectCode = lines[1];
    Repaint();
    view->RunViewCommand(kCmdRedraw);
    view->UpdateWindow();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(Enabled(kCmdInsertLine));
    EXPECT_FALSE(view->CanModifyObjects());

    frame->debugState = kDebugInattivo;
    // A plain repaint is enough to catch up with the change made during the pause.
    Repaint();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(view->CanModifyObjects());
}

TEST_F(ProcCADViewTest, InsertCommandsFollowWhetherTheTreeTakesADrawingBlock) {
    Draw(*root, lines[0]);
    CCADPIfThen* branch = If(*root, "I > 0");
    CCADPElse* otherwise = Else(*root);
    Open();
    struct Case {
        CCADPNode* selected;
        bool enabled;
    } cases[] = {
        {root->children[0], true}, {branch, true}, {otherwise, false}, {root->children.back(), true}};
    for (const Case& c : cases) {
        // Selects the node by notice instead of a click. Of the four, only the ELSE refuses a
        // drawing block.
        tree->OnAppNotify(kNotifySelezionaNodo, reinterpret_cast<intptr_t>(c.selected));
        EXPECT_EQ(Enabled(kCmdInsertLine), c.enabled) << c.selected->GetCodeText();
    }
}

TEST_F(ProcCADViewTest, AnInteractiveCommandTakesTheHighlightAwayUntilItEnds) {
    SetPaintFlag(true);
    CCADPDisegno* first = Draw(*root, lines[0]);
    Draw(*root, lines[1]);
    Open();
    Repaint();
    // Taken before anything is selected; the later comparisons need both this row and the
    // highlighted one.
    const Pixels plain = LineA();
    Click(first);
    ASSERT_EQ(Selection(), (std::vector<CCADPNode*>{first}));
    // Read without a repaint, so the click alone must have brought the highlight into the back
    // buffer.
    const Pixels highlighted = LineA();
    ASSERT_NE(highlighted, plain);
    // A repaint draws the highlight again.
    Repaint();
    EXPECT_EQ(LineA(), highlighted);

    ASSERT_TRUE(view->OnCmdMsg(kCmdInsertLine, nullptr));
    ASSERT_TRUE(view->IsCommandRunning());
    // The whole row must match, so no pixel of the highlight may remain while the command runs.
    EXPECT_EQ(LineA(), plain);
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_FALSE(view->IsCommandRunning());
    // Again with no repaint: ending the command has to put the highlight back by itself.
    EXPECT_EQ(LineA(), highlighted);
}

TEST_F(ProcCADViewTest, AnObjectPickGivesTheCodeOfTheObjectClicked) {
    SetPaintFlag(true);
    Draw(*root, lines[0]);
    Draw(*root, lines[1]);
    Open();
    Repaint();
    // The pick is driven through the interface rather than the concrete view.
    ProcedureDrawView& pick = *view;
    EXPECT_EQ(pick.PickWidget(), view);

    ASSERT_TRUE(pick.StartObjectPick(112103));
    EXPECT_TRUE(pick.PickActive());
    // The middle of line B: x = 0.03 lies between 0.01 and 0.05, and 0.03 is B's height.
    const QPoint onB = PixelOf(0.03, 0.03);
    pick.PickMouseEvent(QEvent::MouseMove, Qt::NoButton, onB);
    pick.PickMouseEvent(QEvent::MouseButtonPress, Qt::LeftButton, onB);
    pick.PickMouseEvent(QEvent::MouseButtonRelease, Qt::LeftButton, onB);
    EXPECT_FALSE(pick.PickActive());
    EXPECT_EQ(pick.PickedObjectCode(), lines[1]);

    // A right click ends the pick without an object.
    ASSERT_TRUE(pick.StartObjectPick(112101));
    // Clear of all the lines: x = 0.09 lies beyond their end at 0.05, and y = 0.07 above C at
    // 0.05.
    const QPoint empty = PixelOf(0.09, 0.07);
    pick.PickMouseEvent(QEvent::MouseMove, Qt::NoButton, empty);
    pick.PickMouseEvent(QEvent::MouseButtonPress, Qt::RightButton, empty);
    // The press alone is enough here, whereas the left-button pick is checked only after the
    // release.
    EXPECT_FALSE(pick.PickActive());

    // No pick while the debugger runs.
    frame->debugState = kDebugPausa;
    EXPECT_FALSE(pick.StartObjectPick(112101));
    frame->debugState = kDebugInattivo;
}

TEST_F(ProcCADViewTest, F4InABlockDialogInsertsTheCodeOfTheObjectClickedInTheDrawing) {
    SetPaintFlag(true);
    Draw(*root, lines[0]);
    Draw(*root, lines[1]);
    Open();
    Repaint();
    CProcEditIfThenDlg dialog(false);
    dialog.module = module;
    // F4 picks in this view, so it must be set before the dialog runs.
    dialog.view = view;
    QString typed;
    // Registered before DoModal, which blocks until the handler ends the dialog; d is the dialog
    // on screen.
    modalguard::WhenModal<CProcEditIfThenDlg>([&](CProcEditIfThenDlg& d) {
        auto* field = qobject_cast<QLineEdit*>(d.GetDlgItem(1280));
        ASSERT_NE(field, nullptr);
        d.activateWindow();
        // A field takes the keyboard focus only in an active window, so the test waits for that
        // first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        field->setFocus();
        // The call is left open at the bracket, so the code picked next goes in as its first
        // argument.
        QTest::keyClicks(field, "PosizioneX(");
        QTest::keyClick(field, Qt::Key_F4);
        EXPECT_TRUE(d.Picking());
        EXPECT_TRUE(view->IsCommandRunning());
        // The click goes to the dialog, which holds the mouse, at the screen point of line B.
        const QPoint onB = d.mapFromGlobal(view->mapToGlobal(PixelOf(0.03, kHeights[1])));
        QTest::mouseMove(&d, onB);
        QTest::mouseClick(&d, Qt::LeftButton, {}, onB);
        // The click ends both halves of the pick: the dialog stops holding the mouse and the
        // view's command is over.
        EXPECT_FALSE(d.Picking());
        EXPECT_FALSE(view->IsCommandRunning());
        // Copied while the field still exists; closing with IDCANCEL does not matter, as only the
        // typed text is checked.
        typed = field->text();
        d.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    // With code 12 for line B the field would read "PosizioneX(12".
    EXPECT_EQ(typed, QString("PosizioneX(%1").arg(lines[1]));
}

} // namespace

} // namespace procedure_cad_view_test
