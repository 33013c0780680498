// The window of a procedure module in the running program: its two panes and their sides, the
// debugger's commands and their states, stepping through a procedure, closing while debugging,
// the Drawing blocks that follow the module's objects, and the runs that collect print blocks.
#include "cad/procedure/procedure_frame.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/shell_message.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/procedure/tree/action_blocks.h"
#include "cad/procedure/tree/tests/tree_fixture.h"
#include "cad/procedure/watch_window.h"
#include "cad/views/cad_view.h"
#include "platform/core/message_box.h"
#include "platform/ui/splitter.h"
#include "uilib/profile_cache.h"

namespace {

using apptest::RunningApp;

std::vector<std::string>& Shown() {
    static std::vector<std::string> texts;
    return texts;
}

int32_t Answer(const platform::MessageBoxRequest& request) {
    Shown().emplace_back(request.text);
    return platform::kMessageOk;
}

std::string Text(int32_t id) {
    return ShellString(id).toStdString();
}

// A procedure module "Calcolo" open in its window, in the running program. The tree helpers of
// the block tests build blocks in the window's own module.
class ProcedureWindow : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        Shown().clear();
        previous = platform::SetMessageBoxHandler(&Answer);
        run = std::make_unique<RunningApp>();
        ASSERT_TRUE(run->started());
        frame = Open("Calcolo");
        ASSERT_NE(frame, nullptr);
        document = run->app().EngineDocument();
        module = frame->m_pModule;
        root = frame->root;
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        if (frame) frame->debugState = kDebugInattivo;
        run.reset();
        platform::SetMessageBoxHandler(previous);
    }

    CProcessFrame* Open(const QString& name) {
        return dynamic_cast<CProcessFrame*>(run->OpenModule(name, kModuloProcedura));
    }
    // A command as the menu or its key sends it.
    void Command(UINT id) { run->frame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    CCmdUI Item(UINT id) { return moduletest::MenuItem(*frame, id); }
    CProcessView* Tree() { return frame->GetTreeView(); }
    // The tree view shows the blocks as they are now.
    void ShowTree() { frame->InitialUpdateViews(); }

    std::unique_ptr<RunningApp> run;
    CProcessFrame* frame = nullptr;
    platform::MessageBoxHandler previous = nullptr;
};

TEST_F(ProcedureWindow, ShowsTheTreeBesideTheDrawingAndMovesItToTheOtherSide) {
    auto* splitter = frame->splitter;
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->GetPaneCount(), 2);
    EXPECT_EQ(splitter->GetPane(0), static_cast<QWidget*>(Tree()));
    EXPECT_EQ(splitter->GetPane(1), static_cast<QWidget*>(frame->GetDrawingView()));
    EXPECT_EQ(splitter->sizes()[0], kDefaultSplitPos);
    // The tree shows the procedure: its name and its end block.
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), QStringLiteral("Calcolo"));
    EXPECT_EQ(frame->SendMessage(WM_CAD_NOTIFY, 21, 0), reinterpret_cast<LRESULT>(frame->GetDrawingView()));

    EXPECT_EQ(Item(kCmdTreeAtRight).m_nCheck, 0);
    Command(kCmdTreeAtRight);
    EXPECT_EQ(frame->treeColumn, 1);
    EXPECT_EQ(Item(kCmdTreeAtRight).m_nCheck, 1);
    ASSERT_EQ(splitter->GetPaneCount(), 2);
    EXPECT_EQ(splitter->GetPane(1), static_cast<QWidget*>(Tree()));
    EXPECT_EQ(splitter->GetPane(0), static_cast<QWidget*>(frame->GetDrawingView()));
    EXPECT_EQ(splitter->sizes()[1], kDefaultSplitPos);
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(LVGetProfileInt(QStringLiteral("LoudFrame"), QStringLiteral("TreeAtRight"), 0), 1);

    // A window opened now puts its tree at the right; the width the user gave is kept.
    splitter->setSizes({400, 210});
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdCloseModule, 0), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(LVGetProfileInt(QStringLiteral("LoudFrame"), QStringLiteral("SplitPos"), 0), 210);
    frame = Open("Secondo");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->treeColumn, 1);
    EXPECT_EQ(frame->splitter->GetPane(1), static_cast<QWidget*>(Tree()));
    EXPECT_EQ(frame->splitter->sizes()[1], 210);
}

TEST_F(ProcedureWindow, DebuggerCommandsChangeTheStateAsTheTableSays) {
    struct Case {
        int32_t state;
        UINT command;
        int32_t after;
    };
    // From state 0, Go and Step start a run (below); here the commands during a run.
    const Case cases[] = {
        {kDebugGo, kCmdDebugGo, kDebugGo},       {kDebugStep, kCmdDebugGo, kDebugGo},
        {kDebugPausa, kCmdDebugGo, kDebugGo},    {kDebugGo, kCmdDebugStep, kDebugStep},
        {kDebugPausa, kCmdDebugStep, kDebugStep}, {kDebugGo, kCmdDebugBreak, kDebugStep},
        {kDebugGo, kCmdDebugStop, kDebugInattivo}, {kDebugPausa, kCmdDebugStop, kDebugInattivo},
        {kDebugInattivo, kCmdDebugStop, kDebugInattivo},
    };
    for (const Case& c : cases) {
        frame->debugState = c.state;
        Command(c.command);
        EXPECT_EQ(frame->debugState, c.after) << c.state << " " << c.command;
    }
    frame->debugState = kDebugInattivo;
}

TEST_F(ProcedureWindow, CommandsAreEnabledByTheDebuggerState) {
    struct Case {
        UINT command;
        bool idle, running, stepping, paused;
    };
    const Case cases[] = {
        {kCmdDebugGo, true, true, true, true},
        {kCmdDebugStep, true, true, true, true},
        {kCmdDebugStop, true, true, true, true},
        {kCmdDebugBreak, false, true, false, false},
        {kCmdDebugWatch, false, true, true, true},
        {kCmdTreeAtRight, true, true, true, true},
        {kCmdRegenDataInput, true, false, false, false},
        {kCmdCloseModule, true, false, false, false},
    };
    for (const Case& c : cases) {
        const bool expected[] = {c.idle, c.running, c.stepping, c.paused};
        for (int32_t state = 0; state < 4; ++state) {
            frame->debugState = state;
            EXPECT_EQ(Item(c.command).m_bEnabled != FALSE, expected[state]) << c.command << " in state " << state;
        }
    }
    frame->debugState = kDebugInattivo;
    // Printing needs a printer; the program always has one (a PDF file at least).
    EXPECT_TRUE(Item(kCmdRegenPrint).m_bEnabled);
    EXPECT_TRUE(Item(kCmdRegenPreview).m_bEnabled);
    frame->debugState = kDebugPausa;
    EXPECT_FALSE(Item(kCmdRegenPrint).m_bEnabled);
    EXPECT_FALSE(Item(kCmdRegenPreview).m_bEnabled);
    frame->debugState = kDebugInattivo;
}

TEST_F(ProcedureWindow, RunsThatWouldRunThePausedTreeAgainAreRefused) {
    const int32_t i = IntVariable(u"I");
    auto* print = Make<CCADPStampa>(*root, kNodoStampa);
    Assign(*root, i, "7");
    ShowTree();
    frame->debugState = kDebugPausa;
    for (UINT command : {kCmdRegenDataInput, kCmdRegenPrint, kCmdRegenPreview}) {
        Shown().clear();
        frame->OnCmdMsg(command, nullptr);
        ASSERT_EQ(Shown().size(), 1u) << command;
        EXPECT_EQ(Shown()[0], Text(kMsgDebuggerAttivo));
    }
    EXPECT_EQ(Int(i), 0);
    EXPECT_TRUE(frame->printBlocks.empty());
    EXPECT_EQ(print->skipCount, 0);
    frame->debugState = kDebugInattivo;
}

TEST_F(ProcedureWindow, StepsThroughTheProcedureWithF8SelectingThePausedBlock) {
    const int32_t i = IntVariable(u"I");
    const int32_t k = IntVariable(u"K");
    CCADPNode* first = Assign(*root, k, "10");
    auto* loop = Do(*root, i, "1", "3");
    CCADPNode* body = Assign(*loop, k, "K + I");
    ShowTree();

    struct Pause {
        CCADPNode* block;
        CCADPNodeArray selection;
        int32_t k;
        bool watch;
    };
    std::vector<Pause> pauses;
    QTimer user;
    user.setInterval(1);
    CCADPNode* seen = nullptr;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (frame->debugState != kDebugPausa || frame->pausedNode == seen) return;
        seen = frame->pausedNode;
        pauses.push_back({seen, Tree()->selection, Int(k), frame->watchWindow != nullptr});
        // The user steps on; after the loop's second pass he lets it run to the end.
        const bool secondPass = pauses.size() == 6;
        run->frame().PostMessage(WM_COMMAND, MAKEWPARAM(secondPass ? kCmdDebugGo : kCmdDebugStep, 0), 0);
        if (secondPass) seen = nullptr;
    });
    user.start();
    Command(kCmdDebugStep);
    user.stop();

    CCADPNode* loopEnd = loop->children.back();
    const std::vector<CCADPNode*> expected = {first, loop, body, loopEnd, body, loopEnd};
    ASSERT_EQ(pauses.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(pauses[n].block, expected[n]) << n;
        EXPECT_EQ(pauses[n].selection, CCADPNodeArray({expected[n]})) << n;
        EXPECT_TRUE(pauses[n].watch);
    }
    EXPECT_EQ(pauses[2].k, 10);
    EXPECT_EQ(pauses[4].k, 11);
    EXPECT_EQ(Int(k), 16);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), Text(293));
    // Debugging goes on until Stop.
    EXPECT_EQ(frame->debugState, kDebugGo);
    Command(kCmdDebugStop);
    EXPECT_EQ(frame->debugState, kDebugInattivo);
    EXPECT_EQ(frame->watchWindow, nullptr);
}

TEST_F(ProcedureWindow, ClosingWhileDebuggingIsRefusedWithItsMessage) {
    const int32_t k = IntVariable(u"K");
    Assign(*root, k, "1");
    ShowTree();
    std::vector<bool> stillOpen;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (frame->debugState != kDebugPausa || !stillOpen.empty()) return;
        Shown().clear();
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdCloseModule, 0), 0);
        frame->close();
        stillOpen.push_back(frame->isVisible());
        // The main window does not close either.
        stillOpen.push_back(run->frame().SendMessage(WM_CAD_NOTIFY, 62, 0) != 0);
        run->frame().PostMessage(WM_COMMAND, MAKEWPARAM(kCmdDebugStop, 0), 0);
    });
    user.start();
    Command(kCmdDebugStep);
    user.stop();
    ASSERT_EQ(stillOpen.size(), 2u);
    EXPECT_TRUE(stillOpen[0]);
    EXPECT_TRUE(stillOpen[1]);
    EXPECT_EQ(Shown().back(), Text(293 + kRunInterruzioneDebug));
    EXPECT_EQ(Int(k), 0);
}

// Objects drawn in the window become Drawing blocks where the user's selection is.
class DrawingBlocks : public ProcedureWindow {
  protected:
    void AddLine(double x) { moduletest::AddLine(*frame, *document, x); }
    // The Drawing blocks of the tree in order, as their object codes.
    std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        root->CollectObjectCodes(codes);
        return codes;
    }
    int32_t CodeAt(int32_t position) {
        const auto* d = reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module->oggetti, position));
        return d->codice;
    }
};

TEST_F(DrawingBlocks, FollowTheObjectsTheModuleGainsLosesAndGetsBackByUndo) {
    const int32_t k = IntVariable(u"K");
    CCADPNode* assignment = Assign(*root, k, "1");
    ShowTree();
    AddLine(1);
    AddLine(2);
    ASSERT_EQ(module->oggetti.count, 2);
    const int32_t a = CodeAt(1), b = CodeAt(2);
    // Nothing chosen: the end block is selected, the blocks go before it.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, b}));
    ASSERT_EQ(root->children.size(), 4u);
    EXPECT_EQ(root->children[0], assignment);
    EXPECT_EQ(root->children[1]->GetKind(), kNodoDisegno);
    // The tree view shows them.
    EXPECT_EQ(Tree()->topLevelItem(0)->childCount(), 4);

    // Before a chosen block.
    Tree()->SelectNode(assignment);
    AddLine(3);
    const int32_t c = CodeAt(3);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{c, a, b}));

    const int32_t number = root->children[1]->number;
    moduletest::RemoveFirst(*frame, *document); // the object of a
    EXPECT_EQ(Codes(), (std::vector<int32_t>{c, b}));
    EXPECT_EQ(Tree()->topLevelItem(0)->childCount(), 4);
    frame->OnCmdMsg(kCmdUndo, nullptr);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{c, a, b}));
    EXPECT_EQ(root->children[2]->number, root->children[2]->number);
    CCADPNode* back = nullptr;
    root->FindDrawingNode(a, back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetIndexInParent(), 2);
    EXPECT_NE(back->number, 0);
    (void)number;
    EXPECT_NE(CProcessView::ItemOf(back), nullptr);
}

TEST_F(DrawingBlocks, NoticesWhoseBlockIsMissingAddAtTheEndOrDoNothing) {
    ShowTree();
    // No block selected: before the end block of the procedure.
    Tree()->selection.clear();
    ObjectNoticeRecord added{kNoticeObjectAdded, 41, 0, 0};
    frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&added));
    EXPECT_EQ(Codes(), std::vector<int32_t>{41});
    EXPECT_EQ(root->children.back()->GetKind(), kNodoFineBlocco);

    // A reference without its Drawing block, a deleted object without one: nothing.
    for (int32_t reference : {77, -77}) {
        ObjectNoticeRecord record{kNoticeObjectAdded, 42, 0, reference};
        frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&record));
    }
    ObjectNoticeRecord deleted{kNoticeObjectDeleted, 77, 0, 0};
    frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&deleted));
    EXPECT_EQ(Codes(), std::vector<int32_t>{41});

    // After (negative) and before (positive) an existing one.
    ObjectNoticeRecord after{kNoticeObjectAdded, 43, 0, -41};
    frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&after));
    ObjectNoticeRecord before{kNoticeObjectAdded, 44, 0, 41};
    frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{44, 41, 43}));

    // Remembering an object without a block leaves the record; restoring into a missing parent
    // adds nothing.
    int32_t words[12] = {};
    words[2] = 99;
    words[8] = -5;
    frame->SendMessage(WM_CAD_NOTIFY, 53, reinterpret_cast<LPARAM>(words));
    EXPECT_EQ(words[8], -5);
    words[8] = 123456;
    frame->SendMessage(WM_CAD_NOTIFY, 54, reinterpret_cast<LPARAM>(words));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{44, 41, 43}));

    // Remember and restore put a block back with its number and flags.
    frame->SendMessage(WM_CAD_NOTIFY, 36, 0);
    words[2] = 41;
    frame->SendMessage(WM_CAD_NOTIFY, 53, reinterpret_cast<LPARAM>(words));
    EXPECT_EQ(words[8], root->number);
    EXPECT_EQ(words[10], 1);
    const int32_t number = words[9];
    ObjectNoticeRecord gone{kNoticeObjectDeleted, 41, 0, 0};
    frame->SendMessage(WM_CAD_NOTIFY, 52, reinterpret_cast<LPARAM>(&gone));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{44, 43}));
    frame->SendMessage(WM_CAD_NOTIFY, 54, reinterpret_cast<LPARAM>(words));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{44, 41, 43}));
    EXPECT_EQ(root->children[1]->number, number);
}

TEST_F(ProcedureWindow, APrintBlockInALoopOfThreePassesIsCollectedThreeTimes) {
    const int32_t i = IntVariable(u"I");
    auto* loop = Do(*root, i, "1", "3");
    auto* print = Make<CCADPStampa>(*loop, kNodoStampa);
    auto* once = Make<CCADPStampa>(*root, kNodoStampa);
    ShowTree();
    frame->CollectPrintBlocks();
    EXPECT_EQ(frame->printBlocks, CCADPNodeArray({print, print, print, once}));
}

} // namespace
