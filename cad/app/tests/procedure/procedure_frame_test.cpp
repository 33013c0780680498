// The window of a procedure module in the running program: its two panes and their sides, the
// debugger's commands and their states, stepping through a procedure, closing while debugging,
// the Drawing blocks that follow the module's objects, and the runs that collect print blocks.
#include "cad/app/procedure_frame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/cad_status_bar.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/app/tests/program_process.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/file_block.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/engine/procedure/tree/tree_edits.h"
#include "cad/procedure/control_flow_dialogs.h"
#include "cad/procedure/io_block_editors.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/procedure/program_confirm.h"
#include "cad/procedure/watch_window.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_view.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/core/message_box.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/menu.h"
#include "platform/ui/print_preview.h"
#include "platform/ui/splitter.h"
#include "platform/ui/window_title_width.h"
#include "testsupport/dialog_test_support.h"
#include "uilib/profile_cache.h"

namespace procedure_frame_test {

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

CCADPNodeArray Nodes(std::initializer_list<CCADPNode*> blocks) {
    CCADPNodeArray nodes;
    nodes.assign(blocks);
    return nodes;
}

// The blocks of the procedure without its end block.
CCADPNodeArray Statements(const CCADPNode& root) {
    CCADPNodeArray nodes;
    nodes.assign(root.children.begin(), root.children.end() - 1);
    return nodes;
}

QLineEdit* Edit(CDialog& dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
}

// Replaces a field's text by keys that each type one character, accented letters included.
void TypeLetters(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

std::string Text(int32_t id) {
    return ShellString(id).toStdString();
}

// What a menu shows of each command item, its sub-menus' included.
struct ItemState {
    bool enabled;
    bool checked;
    bool operator==(const ItemState&) const = default;
};
using MenuStates = std::map<UINT, ItemState>;

void CollectStates(const QMenu& menu, MenuStates& states) {
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            CollectStates(*action->menu(), states);
        } else if (const UINT id = CommandIdOf(action); id != 0) {
            states[id] = {action->isEnabled(), action->isChecked()};
        }
    }
}

// The block menu as the tree pane last opened it, and the command the user then picks there.
MenuStates g_blockMenu;
UINT g_blockMenuChoice = 0;

QAction* LookAtBlockMenu(QMenu* popup, const QPoint&) {
    g_blockMenu.clear();
    CollectStates(*popup, g_blockMenu);
    QAction* chosen = nullptr;
    std::function<void(QMenu*)> find = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu())
                find(action->menu());
            else if (g_blockMenuChoice != 0 && CommandIdOf(action) == g_blockMenuChoice)
                chosen = action;
        }
    };
    find(popup);
    return chosen;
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
    // The document at path opened, and its procedure module "Calcolo" of code in its window.
    void Reopen(const QString& path, int32_t code) {
        frame = nullptr;
        ASSERT_NE(run->app().OpenDocumentFile(path), nullptr);
        ModuleChoice choice;
        choice.name = QStringLiteral("Calcolo");
        choice.code = code;
        choice.kind = kModuloProcedura;
        frame = dynamic_cast<CProcessFrame*>(run->frame().OpenModuleFrame(choice));
        ASSERT_NE(frame, nullptr);
        run->Idle();
    }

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
    // The drawing may gain objects: the tree's end block is selected, where a Drawing block fits.
    EXPECT_TRUE(frame->GetDrawingView()->CanInsertObjects());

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
    // The closed window goes before the repaint it had asked for, as when the program's event
    // loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
        {kDebugGo, kCmdDebugGo, kDebugGo},
        {kDebugStep, kCmdDebugGo, kDebugGo},
        {kDebugPausa, kCmdDebugGo, kDebugGo},
        {kDebugGo, kCmdDebugStep, kDebugStep},
        {kDebugPausa, kCmdDebugStep, kDebugStep},
        {kDebugGo, kCmdDebugBreak, kDebugStep},
        {kDebugGo, kCmdDebugStop, kDebugInattivo},
        {kDebugPausa, kCmdDebugStop, kDebugInattivo},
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
        {kCmdDebugGo, true, true, true, true},           {kCmdDebugStep, true, true, true, true},
        {kCmdDebugStop, true, true, true, true},         {kCmdDebugBreak, false, true, false, false},
        {kCmdDebugWatch, false, true, true, true},       {kCmdTreeAtRight, true, true, true, true},
        {kCmdRegenDataInput, true, false, false, false}, {kCmdCloseModule, true, false, false, false},
    };
    for (const Case& c : cases) {
        const bool expected[] = {c.idle, c.running, c.stepping, c.paused};
        for (int32_t state = 0; state < 4; ++state) {
            frame->debugState = state;
            EXPECT_EQ(Item(c.command).m_bEnabled != FALSE, expected[state])
                << c.command << " in state " << state;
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
        EXPECT_EQ(pauses[n].selection, Nodes({expected[n]})) << n;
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

TEST_F(ProcedureWindow, ARunWhoseRealResultOverflowsStopsWithItsErrorAsDivisionByZeroDoes) {
    const int32_t r = Variable(treetest::VariableEntry(kVariabileReale), u"R");
    const int32_t k = IntVariable(u"K");
    const struct {
        const char* value;
        int32_t error;
    } cases[] = {
        {"1 / 0", kRunDivisioneZero},
        {"1e400", kRunOverflowReale},
        {"1e300 * 1e300", kRunOverflowReale},
        {"10.0 ^ 400", kRunOverflowReale},
        {"R * 1e300 * 1e300", kRunOverflowReale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        root->ResetToEmpty();
        Assign(*root, r, "2");
        Assign(*root, r, c.value);
        Assign(*root, k, "1");
        ShowTree();
        SetInt(k, 0);
        Shown().clear();
        Command(kCmdDebugGo);
        Command(kCmdDebugStop);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0], Text(RunResultStringId(c.error)));
        // The run ends at the failing assignment: R keeps its value and the next block never runs.
        EXPECT_EQ(Real(r), 2.0);
        EXPECT_EQ(Int(k), 0);
    }
    EXPECT_EQ(Text(RunResultStringId(kRunOverflowReale)), "overflow reale");
}

// A repaint whose run overflowed leaves its error in the status bar until the next run: a debug
// run started after it, or Debug > Stop, takes it away. Paused at a block that has not run, the
// status bar never blames that block for the old error.
TEST_F(ProcedureWindow, ANewDebugRunOrStopEndsTheLastRunsError) {
    const int32_t r = Variable(treetest::VariableEntry(kVariabileReale), u"R");
    const int32_t k = IntVariable(u"K");
    const auto messagePane = [&] {
        run->Idle();
        CCADStatusBar& bar = run->statusBar();
        const int index = bar.CommandToIndex(kPaneMessage);
        return index >= 0 ? bar.GetPaneText(index).toStdString() : std::string("<no message pane>");
    };
    const auto quotesAnError = [](const std::string& shown) { return shown.rfind("Errore in ", 0) == 0; };
    const struct {
        const char* name;
        UINT command;
    } cases[] = {{"Stop", kCmdDebugStop}, {"Step", kCmdDebugStep}, {"Go", kCmdDebugGo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->ResetToEmpty();
        Assign(*root, k, "1");
        Assign(*root, r, "10.0 ^ 400");
        Assign(*root, k, "2");
        ShowTree();
        Command(kCmdRedraw);
        frame->GetDrawingView()->UpdateWindow();
        ASSERT_EQ(messagePane(), "Errore in R = 10.0 ^ 400: overflow reale");

        std::vector<std::string> paused;
        QTimer user;
        user.setInterval(1);
        CCADPNode* seen = nullptr;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (frame->debugState != kDebugPausa || frame->pausedNode == seen) return;
            seen = frame->pausedNode;
            paused.push_back(messagePane());
            run->frame().PostMessage(WM_COMMAND, MAKEWPARAM(kCmdDebugStep, 0), 0);
        });
        user.start();
        Command(c.command);
        user.stop();
        for (const std::string& shown : paused)
            EXPECT_FALSE(quotesAnError(shown)) << "while paused: " << shown;
        EXPECT_FALSE(quotesAnError(messagePane())) << "after the run: " << messagePane();
        Command(kCmdDebugStop);
        EXPECT_FALSE(quotesAnError(messagePane())) << "after Stop: " << messagePane();
        if (c.command == kCmdDebugStep)
            EXPECT_EQ(paused.size(), 2u) << "paused before each block up to the overflow";
    }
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

// The file prompt of the paused-run test: it records that it was shown and answers with a real
// document, which must never be opened.
QStringList g_prompts;
QString g_promptAnswer;
bool RecordPrompt(const FileDialogRequest& request, FileDialogAnswer& answer) {
    g_prompts.push_back(request.title);
    answer.path = g_promptAnswer;
    return true;
}

// While a debug run is paused, every command that would put another document in place of the open
// one, and a file a second start hands over, is refused with the debugger's one message, before
// the save question or a file prompt; the changed document, its window and the paused run stay,
// and the run goes on afterwards.
TEST_F(ProcedureWindow, CommandsThatWouldReplaceTheDocumentWhileARunIsPausedAreRefusedBeforeAnyQuestion) {
    const int32_t k = IntVariable(u"K");
    Assign(*root, k, "1");
    Assign(*root, k, "K + 1");
    ShowTree();
    const QString other = QString::fromStdString(run->folder()) + QStringLiteral("/Altro.grc");
    {
        docfiletest::Document document;
        ASSERT_TRUE(docfiletest::WriteDocumentAt(other.toStdString(), document));
    }
    run->app().AddToRecentFileList(other);
    // Unsaved changes: replacing the document would first ask about them.
    run->frame().SendMessage(WM_CAD_NOTIFY, 29, 0);
    CCADDoc* open = run->app().m_pCurrentDoc;
    ASSERT_TRUE(open->IsModified());
    g_prompts.clear();
    g_promptAnswer = other;
    const FileDialogRunner previousRunner = SetFileDialogRunner(&RecordPrompt);

    struct Way {
        const char* name;
        std::function<void()> choose;
    };
    const Way ways[] = {
        {"File > Nuovo", [this] { apptest::OpenMenuItem(run->frame().GetMenu(), ID_FILE_NEW)->trigger(); }},
        {"Ctrl+N",
         [this] {
             QTest::keyPress(&run->frame(), Qt::Key_Control, Qt::ControlModifier);
             QTest::keyClick(&run->frame(), Qt::Key_N, Qt::ControlModifier);
             QTest::keyRelease(&run->frame(), Qt::Key_Control, Qt::NoModifier);
         }},
        {"File > Apri", [this] { apptest::OpenMenuItem(run->frame().GetMenu(), ID_FILE_OPEN)->trigger(); }},
        {"recent file",
         [this] { apptest::OpenMenuItem(run->frame().GetMenu(), ID_FILE_MRU_FILE1)->trigger(); }},
        {"second start",
         [this, &other] {
             apptest::Program second(QString::fromStdString(run->folder()), {other});
             EXPECT_TRUE(second.Ends(20000));
             // The running copy takes the file handed over and tells why it keeps its document.
             EXPECT_TRUE(QTest::qWaitFor([] { return !Shown().empty(); }, 10000));
         }},
    };
    struct Seen {
        std::vector<std::string> shown;
        QStringList prompts;
        bool sameDocument = false;
        bool modified = false;
        bool windowOpen = false;
        int32_t state = -1;
    };
    std::vector<Seen> seen;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (frame->debugState != kDebugPausa || !seen.empty()) return;
        for (const Way& way : ways) {
            Shown().clear();
            g_prompts.clear();
            way.choose();
            run->Idle();
            CCADDoc* now = run->app().m_pCurrentDoc;
            seen.push_back(
                {Shown(), g_prompts, now == open, now == open && open->IsModified(),
                 !run->frame().GetModuleFrames().empty() && frame->isVisible() && run->frame().isVisible(),
                 frame->debugState});
        }
        run->frame().PostMessage(WM_COMMAND, MAKEWPARAM(kCmdDebugGo, 0), 0);
    });
    user.start();
    Command(kCmdDebugStep);
    user.stop();
    SetFileDialogRunner(previousRunner);

    ASSERT_EQ(seen.size(), std::size(ways));
    for (size_t n = 0; n < seen.size(); ++n) {
        SCOPED_TRACE(ways[n].name);
        EXPECT_EQ(seen[n].shown, std::vector<std::string>{Text(kMsgDebuggerAttivo)});
        EXPECT_TRUE(seen[n].prompts.isEmpty());
        EXPECT_TRUE(seen[n].sameDocument);
        EXPECT_TRUE(seen[n].modified);
        EXPECT_TRUE(seen[n].windowOpen);
        EXPECT_EQ(seen[n].state, kDebugPausa);
    }
    // The run went on to its end in the same document.
    EXPECT_EQ(Int(k), 2);
    EXPECT_EQ(Shown().back(), Text(293));
    EXPECT_EQ(run->app().m_pCurrentDoc, open);
    Command(kCmdDebugStop);
}

// "Albero a destra" chosen in the menu while a run is paused: the panes the run draws into and
// marks its blocks in change sides as they are, and the run goes on from its pause.
TEST_F(ProcedureWindow, TheTreeChangesSidesWhileARunIsPausedAndThePauseGoesOn) {
    const int32_t k = IntVariable(u"K");
    CCADPNode* first = Assign(*root, k, "1");
    Assign(*root, k, "K + 1");
    ShowTree();
    auto* splitter = frame->splitter;
    QWidget* tree = Tree();
    QWidget* drawing = frame->GetDrawingView();
    struct Seen {
        bool enabled = false;
        int32_t column = -1;
        QWidget* left = nullptr;
        QWidget* right = nullptr;
        int32_t state = -1;
        CCADPNode* paused = nullptr;
        CCADPNodeArray selection;
    } seen;
    bool swapped = false;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (frame->debugState != kDebugPausa || swapped) return;
        swapped = true;
        QAction* item = apptest::OpenMenuItem(run->frame().GetMenu(), kCmdTreeAtRight);
        ASSERT_NE(item, nullptr);
        seen.enabled = item->isEnabled();
        item->trigger();
        seen.column = frame->treeColumn;
        seen.left = splitter->GetPane(0);
        seen.right = splitter->GetPane(1);
        seen.state = frame->debugState;
        seen.paused = frame->pausedNode;
        seen.selection = Tree()->selection;
        run->frame().PostMessage(WM_COMMAND, MAKEWPARAM(kCmdDebugGo, 0), 0);
    });
    user.start();
    Command(kCmdDebugStep);
    user.stop();
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(seen.enabled);
    EXPECT_EQ(seen.column, 1);
    EXPECT_EQ(seen.left, drawing);
    EXPECT_EQ(seen.right, tree);
    EXPECT_EQ(seen.state, kDebugPausa);
    EXPECT_EQ(seen.paused, first);
    EXPECT_EQ(seen.selection, Nodes({first}));
    // The run went on to its end.
    EXPECT_EQ(Int(k), 2);
    EXPECT_EQ(Shown().back(), Text(293));
    EXPECT_EQ(Tree()->topLevelItem(0)->childCount(), 3);
    Command(kCmdDebugStop);
    // Without a run the tree goes back to the left as a new pane.
    Command(kCmdTreeAtRight);
    EXPECT_EQ(frame->treeColumn, 0);
    EXPECT_EQ(splitter->GetPane(0), static_cast<QWidget*>(Tree()));
    EXPECT_EQ(splitter->GetPane(1), static_cast<QWidget*>(frame->GetDrawingView()));
}

TEST_F(ProcedureWindow, SwitchingToAnotherWindowWhilePausedEndsTheDebugging) {
    const int32_t k = IntVariable(u"K");
    Assign(*root, k, "1");
    ShowTree();
    CCADFrame* other = run->OpenModule("Pianta");
    frame->MDIActivate();
    bool switched = false;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (frame->debugState != kDebugPausa || switched) return;
        switched = true;
        other->MDIActivate();
    });
    user.start();
    Command(kCmdDebugStep);
    user.stop();
    EXPECT_TRUE(switched);
    EXPECT_EQ(frame->debugState, kDebugInattivo);
    EXPECT_EQ(frame->watchWindow, nullptr);
    EXPECT_EQ(Shown().back(), Text(307));
    EXPECT_EQ(Int(k), 0);
}

TEST_F(ProcedureWindow, TheWatchWindowComesAndGoesWithItsCommandAndItsCloseBox) {
    frame->debugState = kDebugGo;
    Command(kCmdDebugWatch);
    ASSERT_NE(frame->watchWindow, nullptr);
    EXPECT_TRUE(frame->watchWindow->isVisible());
    // Over the tree pane, but never narrower than its caption on a fresh profile.
    EXPECT_GE(frame->watchWindow->width(), WindowTitleWidth(frame->watchWindow->windowTitle()));
    EXPECT_EQ(Item(kCmdDebugWatch).m_nCheck, 1);
    Command(kCmdDebugWatch);
    EXPECT_EQ(frame->watchWindow, nullptr);
    EXPECT_EQ(Item(kCmdDebugWatch).m_nCheck, 0);
    Command(kCmdDebugWatch);
    ASSERT_NE(frame->watchWindow, nullptr);
    frame->watchWindow->close();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame->watchWindow, nullptr);
    frame->debugState = kDebugInattivo;
}

TEST_F(ProcedureWindow, TogglingTheSideInOneWindowLeavesTheOtherAsItIs) {
    CProcessFrame* second = Open("Secondo");
    ASSERT_NE(second, nullptr);
    QWidget* tree = second->GetTreeView();
    QWidget* drawing = second->GetDrawingView();
    frame->MDIActivate();
    Command(kCmdTreeAtRight);
    EXPECT_EQ(frame->treeColumn, 1);
    EXPECT_EQ(second->treeColumn, 0);
    EXPECT_EQ(second->splitter->GetPane(0), tree);
    EXPECT_EQ(second->splitter->GetPane(1), drawing);
    EXPECT_EQ(second->SendMessage(WM_CAD_NOTIFY, 21, 0), reinterpret_cast<LRESULT>(drawing));
}

// The document goes while procedure windows show its trees: File > Nuovo, a document opened from
// the recent files, the open document opened again, and the program's end. The modules and their
// trees go with the document, before the windows are deleted.
TEST_F(ProcedureWindow, DocumentsGoAndComeWhileProcedureWindowsAreOpen) {
    const int32_t k = IntVariable(u"K");
    auto* loop = Do(*root, k, "1", "2");
    Assign(*loop, k, "K + 1");
    Assign(*root, k, "0");
    ShowTree();
    ASSERT_NE(Open("Secondo"), nullptr);
    const QString path = QString::fromStdString(run->folder()) + QStringLiteral("/Procedure.grc");
    ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(path));
    const auto deleted = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // The procedure windows open now, with the blocks of their trees (the end blocks included).
    const auto shown = [this] {
        std::vector<int> blocks;
        for (CCADFrame* module : run->frame().GetModuleFrames()) {
            auto* window = dynamic_cast<CProcessFrame*>(module);
            if (!window || !window->root || !window->GetTreeView()) return std::vector<int>{-1};
            blocks.push_back(window->GetTreeView()->topLevelItem(0)->childCount());
        }
        std::sort(blocks.begin(), blocks.end());
        return blocks;
    };

    Command(ID_FILE_NEW);
    frame = nullptr;
    deleted();
    EXPECT_TRUE(run->frame().GetModuleFrames().empty());

    // The saved document comes back with its windows; opened again, it replaces itself.
    for (int pass = 0; pass < 2; ++pass) {
        Command(ID_FILE_MRU_FILE1);
        deleted();
        EXPECT_EQ(run->app().m_pCurrentDoc->GetPathName(), path) << pass;
        EXPECT_EQ(shown(), (std::vector<int>{1, 3})) << pass;
    }

    Command(ID_FILE_NEW);
    deleted();
    EXPECT_TRUE(run->frame().GetModuleFrames().empty());
    // The program ends with a procedure window open.
    frame = Open("Terzo");
    ASSERT_NE(frame, nullptr);
    run.reset();
    frame = nullptr;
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

    const int32_t number = root->children[2]->number;
    moduletest::RemoveFirst(*frame, *document); // the object of a
    EXPECT_EQ(Codes(), (std::vector<int32_t>{c, b}));
    EXPECT_EQ(Tree()->topLevelItem(0)->childCount(), 4);
    frame->OnCmdMsg(kCmdUndo, nullptr);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{c, a, b}));
    CCADPNode* back = nullptr;
    root->FindDrawingNode(a, back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetIndexInParent(), 2);
    EXPECT_EQ(back->number, number);
    EXPECT_NE(CProcessView::ItemOf(back), nullptr);
}

// A circle of radius 5 mm stored at the origin, drawn by a loop five times with its centre at
// x = I * 5 cm: Zoom > Esteso and Zoom > Tutto bring all five into view, as the run draws them.
TEST_F(DrawingBlocks, ZoomEstesoAndTuttoFitWhatTheLoopDraws) {
    const int32_t x = Variable(treetest::VariableEntry(kVariabileReale), u"X");
    const int32_t i = IntVariable(u"I");
    CCADPBloccoDO* loop = Do(*root, i, "1", "5");
    Assign(*loop, x, "I * 0.05");
    ShowTree();
    Tree()->SelectNode(loop->children.back());
    frame->AddRecentCommand(moduletest::kCmdLine, moduletest::kCmdLine, moduletest::kCmdLine);
    accesstest::Oggetto circle(kTipoCerchio);
    accesstest::SetFrame(circle.o, 0, 0, 0);
    accesstest::PutReal(circle.o.fissa + 96, 0.005);
    accesstest::SetStyle(circle.o, kIndiceLinea, 1);
    accesstest::SetStyle(circle.o, kIndiceColore, 1);
    std::vector<int32_t> parameters(3, 0);
    parameters[0] = x; // the origin's x
    accesstest::SetParameters(circle.o, parameters);
    AccessMDOgg(*document, *module, circle.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    moduletest::ReportEdit(*frame);
    ASSERT_EQ(loop->children.size(), 3u);
    ASSERT_EQ(loop->children[1]->GetKind(), kNodoDisegno);

    CCADView& view = *frame->GetDrawingView();
    frame->resize(800, 500);
    QCoreApplication::processEvents();
    for (UINT zoom : {32826u /* Esteso */, 32823u /* Tutto */}) {
        SCOPED_TRACE(zoom);
        // Zoomed in on the stored circle first, as a user may have left the view.
        const double corners[4] = {-0.001, -0.001, 0.001, 0.001};
        SetVistaGRC(module->grc, corners, 12);
        Command(zoom);
        view.InvalidateView();
        view.UpdateWindow();
        const QImage* image = RasterDCImage(view.BackBufferDC());
        ASSERT_NE(image, nullptr);
        const QRgb background = image->pixel(2, 2);
        for (int32_t n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            // The circle's leftmost and rightmost points lie in the view, and the drawing shows
            // its outline there (within a pixel).
            for (double side : {-0.005, 0.005}) {
                int32_t pixel[2];
                const double world[3] = {n * 0.05 + side, 0, 0};
                TrasMondoPixel(module->grc, pixel, world);
                ASSERT_TRUE(image->rect().adjusted(1, 1, -1, -1).contains(pixel[0], pixel[1]))
                    << pixel[0] << "," << pixel[1];
                bool drawn = false;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        drawn = drawn || image->pixel(pixel[0] + dx, pixel[1] + dy) != background;
                EXPECT_TRUE(drawn);
            }
        }
    }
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
    EXPECT_EQ(frame->printBlocks, Nodes({print, print, print, once}));
}

// Print and preview: the drawing view's print commands are recorded instead of printing, each
// with the value of K at the point where a drawing run stops for that entry.
class PrintBlocks : public ProcedureWindow {
  protected:
    void SetUp() override {
        ProcedureWindow::SetUp();
        const int32_t i = IntVariable(u"I");
        k = IntVariable(u"K");
        loop = Do(*root, i, "1", "3");
        Assign(*loop, k, "K + 1");
        print = Make<CCADPStampa>(*loop, kNodoStampa);
        ShowTree();
        for (UINT command : {kCmdViewPrintDirect, kCmdViewPrintPreview})
            frame->GetDrawingView()->MapCommand(command, [this, command] { Record(command); });
    }
    void Record(UINT command) {
        EXPECT_EQ(frame->stopNode, print);
        SetInt(k, 0);
        RunRecord drawing;
        drawing.mode = kRunDisegna;
        drawing.drawContext = document;
        drawing.module = module;
        EXPECT_EQ(root->Execute(drawing), kRunStopBlocco);
        jobs.push_back({command, Int(k)});
        if (command == kCmdViewPrintPreview && closeFirstPreview)
            run->frame().SendMessage(WM_CAD_NOTIFY, 61, 0);
    }
    struct Job {
        UINT command;
        int32_t passes;
        bool operator==(const Job&) const = default;
    };
    std::vector<Job> jobs;
    bool closeFirstPreview = false;
    int32_t k = 0;
    CCADPBloccoDO* loop = nullptr;
    CCADPStampa* print = nullptr;
};

TEST_F(PrintBlocks, APrintBlockInALoopOfThreePassesPrintsThreeTimesEachUpToItsPass) {
    Command(kCmdRegenPrint);
    EXPECT_EQ(jobs, (std::vector<Job>{
                        {kCmdViewPrintDirect, 1}, {kCmdViewPrintDirect, 2}, {kCmdViewPrintDirect, 3}}));
    EXPECT_EQ(frame->stopNode, nullptr);
}

TEST_F(PrintBlocks, ClosingThePreviewSkipsTheRemainingOnes) {
    Command(kCmdRegenPreview);
    EXPECT_EQ(jobs.size(), 3u);
    jobs.clear();
    closeFirstPreview = true;
    Command(kCmdRegenPreview);
    EXPECT_EQ(jobs, (std::vector<Job>{{kCmdViewPrintPreview, 1}}));
}

// The real previews: "next" goes on to the next print block, the close button ends them all.
TEST_F(ProcedureWindow, APreviewGoesOnToTheNextPrintBlockAndItsCloseEndsThem) {
    const int32_t i = IntVariable(u"I");
    auto* loop = Do(*root, i, "1", "3");
    Make<CCADPStampa>(*loop, kNodoStampa);
    ShowTree();
    struct Shown {
        bool print, next, previous, pages;
        QString pagesText;
    };
    std::vector<Shown> previews;
    size_t nextClicks = 2;
    // The user looks at each preview as it shows and presses "next" or the close button.
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* preview = dynamic_cast<CPreviewWnd*>(QApplication::activeModalWidget());
        // Each preview is a new window, possibly at the address of the one before.
        if (!preview || preview->property("seen").toBool()) return;
        preview->setProperty("seen", true);
        const auto enabled = [&](int id) { return preview->Button(id)->isEnabled(); };
        previews.push_back({enabled(kPreviewPrintButton), enabled(kPreviewNextButton),
                            enabled(kPreviewPreviousButton), enabled(kPreviewPagesButton),
                            preview->Button(kPreviewPagesButton)->text()});
        preview->Button(previews.size() <= nextClicks ? kPreviewNextButton : kPreviewCloseButton)->click();
    });
    user.start();
    Command(kCmdRegenPreview);
    ASSERT_EQ(previews.size(), 3u);
    for (const Shown& shown : previews) {
        EXPECT_FALSE(shown.print);
        EXPECT_TRUE(shown.next);
        EXPECT_FALSE(shown.previous);
        EXPECT_FALSE(shown.pages);
        EXPECT_EQ(shown.pagesText, ShellString(61505));
    }
    EXPECT_FALSE(frame->m_bProcedurePreview);

    previews.clear();
    nextClicks = 0;
    Command(kCmdRegenPreview);
    EXPECT_EQ(previews.size(), 1u);
}

// The right button on a block opens the block menu; its items are enabled and checked as the
// same commands of the Debug menu are.
TEST_F(ProcedureWindow, TheBlockMenuOfTheTreeFollowsTheRulesOfTheDebugMenu) {
    const int32_t i = IntVariable(u"I");
    CCADPNode* top = Assign(*root, i, "1");
    CCADPBloccoDO* loop = Do(*root, i, "1", "3");
    CCADPNode* inner = Assign(*loop, i, "I + 1");
    loop->flags |= kFlagNodoEspanso;
    root->flags |= kFlagNodoEspanso;
    CCADPNode* loopEnd = loop->children.back();
    CCADPNode* processEnd = root->children.back();
    ShowTree();
    CProcessView* tree = Tree();
    ASSERT_EQ(CProcessView::ItemOf(processEnd)->text(0), ShellString(913));

    const auto rightClick = [&](CCADPNode* block) {
        QTreeWidgetItem* item = CProcessView::ItemOf(block);
        const QRect rect = tree->visualItemRect(item);
        const QPoint at(rect.left() + 30, rect.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
        QCoreApplication::sendPostedEvents();
    };
    // The Debug menu of the main window as it opens now.
    const auto debugMenu = [&] {
        MenuStates states;
        const CMenu bar = run->frame().GetMenu();
        for (int k = 0; k < bar.GetMenuItemCount(); ++k) {
            if (bar.GetMenuString(k) != QStringLiteral("&Debug")) continue;
            const CMenu debug = bar.GetSubMenu(k);
            run->frame().OnInitMenuPopup(debug, static_cast<UINT>(k), FALSE);
            // Its "Inserisci" pop-up is asked when it opens in turn.
            for (int n = 0; n < debug.GetMenuItemCount(); ++n)
                if (debug.GetSubMenu(n).IsValid())
                    run->frame().OnInitMenuPopup(debug.GetSubMenu(n), 0, FALSE);
            CollectStates(*bar.GetSubMenu(k).Popup(), states);
        }
        return states;
    };

    struct Runner {
        Runner() { SetPopupMenuRunner(&LookAtBlockMenu); }
        ~Runner() { SetPopupMenuRunner(nullptr); }
    } runner;
    g_blockMenuChoice = 0;
    const UINT exitLoop = 34002, cycle = 34003, elseIf = 34005, elseBlock = 34006, caseBlock = 34009;
    struct Case {
        CCADPNode* block;
        const char* name;
        std::vector<UINT> enabled, disabled;
    };
    const Case cases[] = {
        {top,
         "top-level assignment",
         {34000, 34001, 34004, kCmdProprieta, kCmdElimina},
         {exitLoop, cycle, elseIf, elseBlock, caseBlock}},
        {inner, "assignment in the loop", {exitLoop, cycle, kCmdProprieta}, {elseIf, elseBlock, caseBlock}},
        {loopEnd,
         "end of the loop",
         {exitLoop, cycle},
         {elseIf, elseBlock, caseBlock, kCmdProprieta, kCmdElimina}},
        {processEnd,
         "end of the process",
         {34000},
         {exitLoop, cycle, elseIf, elseBlock, caseBlock, kCmdProprieta, kCmdElimina}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_blockMenu.clear();
        rightClick(c.block);
        ASSERT_FALSE(g_blockMenu.empty()) << "the block menu opened";
        EXPECT_EQ(tree->selection.front(), c.block);
        for (UINT id : c.enabled)
            EXPECT_TRUE(g_blockMenu[id].enabled) << id;
        for (UINT id : c.disabled)
            EXPECT_FALSE(g_blockMenu[id].enabled) << id;
        const MenuStates debug = debugMenu();
        for (const auto& [id, state] : debug)
            if (g_blockMenu.count(id)) EXPECT_EQ(g_blockMenu[id].enabled, state.enabled) << id;
    }

    // The display items show their marks; a language picked in the menu moves the mark.
    struct Mark {
        UINT id;
        bool checked;
    };
    const auto expectMarks = [&](std::initializer_list<Mark> marks) {
        for (const Mark& mark : marks)
            EXPECT_EQ(g_blockMenu[mark.id].checked, mark.checked) << mark.id;
    };
    rightClick(top);
    expectMarks({{kCmdLinguaggioC, true},
                 {kCmdLinguaggioFortran, false},
                 {kCmdTreeCommenti, false},
                 {kCmdTreeLinee, true},
                 {kCmdTreePulsanti, true},
                 {kCmdTreeImmagini, true}});
    g_blockMenuChoice = kCmdLinguaggioFortran;
    rightClick(top);
    g_blockMenuChoice = kCmdTreeCommenti;
    rightClick(top);
    g_blockMenuChoice = kCmdTreeLinee;
    rightClick(top);
    g_blockMenuChoice = 0;
    rightClick(top);
    expectMarks({{kCmdLinguaggioC, false},
                 {kCmdLinguaggioFortran, true},
                 {kCmdTreeCommenti, true},
                 {kCmdTreeLinee, false}});
    // Lines at the root mean something only with the lines.
    EXPECT_FALSE(g_blockMenu[kCmdTreeLineeRadice].enabled);
    Command(kCmdLinguaggioC);
    Command(kCmdTreeCommenti);
    Command(kCmdTreeLinee);
}

TEST_F(ProcedureWindow, TheMenuOfProcedureWindowsHasTheDebugMenu) {
    const auto hasDebug = [this] {
        const CMenu bar = run->frame().GetMenu();
        for (int i = 0; i < bar.GetMenuItemCount(); ++i)
            if (bar.GetMenuString(i) == QStringLiteral("&Debug")) return true;
        return false;
    };
    EXPECT_TRUE(hasDebug());
    run->OpenModule("Pianta");
    EXPECT_FALSE(hasDebug());
    frame->MDIActivate();
    run->Idle();
    EXPECT_TRUE(hasDebug());
}

// The IF THEN block editor, opened with a double click on the block: its expression and comment
// take what the document keeps of them (255 characters each) and say so of what is typed beyond;
// after Salva and reopening the block holds them whole, and OK on it accepts the expression.
TEST_F(ProcedureWindow, AnIfBlocksTextsTakeWhatTheDocumentKeepsAndComeBackWholeAfterSalva) {
    auto* block = If(*root, "1 > 0");
    ShowTree();
    // A condition of exactly 255 characters, then more of it typed on.
    std::string condition = "1 > 0";
    for (int k = 0; k < 14; ++k)
        condition += " .OR. 1 > 0";
    for (int k = 0; k < 8; ++k)
        condition += " .OR. 12 > 0";
    ASSERT_EQ(condition.size(), 255u);
    const QString typedCondition = QString::fromStdString(condition) + QString(" .OR. 1 > 0").repeated(5);
    const QString comment = QStringLiteral("Verifica è già così: perché là più «ç» Ñ ÀÉÎÕÜ ß ").repeated(6);
    ASSERT_GT(comment.size(), 255);
    const std::string said = "ATTENZIONE! Il campo accetta al massimo 255 caratteri.";

    const auto edit = [&](CCADPNode* target, const std::function<void(CProcEditIfThenDlg&)>& user) {
        modalguard::WhenModal<CProcEditIfThenDlg>(user);
        QTreeWidgetItem* item = CProcessView::ItemOf(target);
        ASSERT_NE(item, nullptr);
        const QRect rect = Tree()->visualItemRect(item);
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(rect.left() + 30, rect.center().y()));
        run->Idle();
    };
    Shown().clear();
    edit(block, [&](CProcEditIfThenDlg& dialog) {
        dialogtest::TypeInto(dialog, 1280, typedCondition);
        EXPECT_EQ(Edit(dialog, 1280)->text().toStdString(), condition);
        TypeLetters(Edit(dialog, 1283), comment);
        EXPECT_EQ(Edit(dialog, 1283)->text(), comment.left(255));
        EXPECT_EQ(Shown(), (std::vector<std::string>{said, said}));
        dialogtest::ClickControl(dialog, IDC_CAD_OK);
    });
    EXPECT_EQ(block->exprText, condition);
    EXPECT_EQ(QString::fromStdString(block->comment), comment.left(255));

    const QString path = QDir(QString::fromStdString(run->folder())).filePath(QStringLiteral("Testi.grc"));
    const int32_t code = frame->m_nModuleCode;
    ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(path));
    frame = nullptr;
    run->app().OnFileNew();
    Reopen(path, code);
    ASSERT_NE(frame, nullptr);
    root = frame->root;
    ASSERT_GE(root->children.size(), 2u);
    auto* reopened = dynamic_cast<CCADPIfThen*>(root->children.front());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->exprText, condition);
    EXPECT_EQ(QString::fromStdString(reopened->comment), comment.left(255));

    // OK on the reopened block takes the expression as it is.
    Shown().clear();
    edit(reopened, [&](CProcEditIfThenDlg& dialog) {
        EXPECT_EQ(Edit(dialog, 1280)->text().toStdString(), condition);
        dialogtest::ClickControl(dialog, IDC_CAD_OK);
        if (dialog.isVisible()) dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(Shown().empty()) << Shown().front();
}

// The editors of the input and output blocks, each opened with a double click on its block: every
// text that ends in the block takes what the document keeps of it and says so of what is typed
// beyond; after Salva and reopening the blocks hold what the fields held.
TEST_F(ProcedureWindow, TheInputAndOutputBlocksTextsTakeWhatTheDocumentKeepsAndComeBackAfterSalva) {
    const int32_t k = IntVariable(u"K");
    const int32_t p = IntVariable(u"P");
    const int32_t v = Variable(database_test::VariableEntry(kVariabileIntera, 1, 1, 3), u"V");
    using Text = std::function<std::string(CCADPNode&)>;
    struct Field {
        int id;
        int limit;
        Text stored;
    };
    const auto comment = [](CCADPNode& n) { return static_cast<IOBlock&>(n).comment; };
    const struct Case {
        const char* what;
        int32_t kind;
        std::function<void(CCADPNode&)> prepare; // what OK needs besides the texts
        std::vector<Field> fields;
        std::vector<Field> rowFields = {}; // of the first row, in the row editor
    } cases[] = {
        {"mostra valori",
         kNodoOutput,
         [k](CCADPNode& n) { static_cast<CCADPOutput&>(n).varCode = k; },
         {{1613, 255, [](CCADPNode& n) { return static_cast<CCADPOutput&>(n).text; }}, {1614, 255, comment}}},
        {"assegna vettore",
         kNodoDlgArray,
         [v](CCADPNode& n) { static_cast<CCADPDlgArray&>(n).varCode = v; },
         {{1616, 255, [](CCADPNode& n) { return static_cast<CCADPDlgArray&>(n).title; }},
          {1617, 255, comment}}},
        {"assegna variabili",
         kNodoDialog,
         [k](CCADPNode& n) {
             CCADPDlgItem item;
             item.varCode = k;
             static_cast<CCADPDialog&>(n).items.push_back(item);
         },
         {{1637, 255, [](CCADPNode& n) { return static_cast<CCADPDialog&>(n).title; }}, {1636, 255, comment}},
         {{1642, 32, [](CCADPNode& n) { return static_cast<CCADPDialog&>(n).items.at(0).prefix; }},
          {1643, 32, [](CCADPNode& n) { return static_cast<CCADPDialog&>(n).items.at(0).suffix; }}}},
        {"file",
         kNodoFile,
         [k, p](CCADPNode& n) {
             auto& file = static_cast<CCADPFile&>(n);
             CCADPFile::Item item;
             item.varCode = k;
             file.items.push_back(item);
             file.pointerVar = p;
         },
         {{1619, 255, [](CCADPNode& n) { return static_cast<CCADPFile&>(n).fileName; }},
          {1629, 255, comment}}},
        {"esegui programma",
         kNodoExecute,
         [](CCADPNode&) {},
         {{1631, 255, [](CCADPNode& n) { return static_cast<CCADPExecute&>(n).fileName; }},
          {1633, 255, [](CCADPNode& n) { return static_cast<CCADPExecute&>(n).commandLine; }},
          {1634, 255, comment}}},
        {"controllo disegno", kNodoDrawControl, [](CCADPNode&) {}, {{1651, 255, comment}}},
    };
    const QString typed = QStringLiteral("Verifica è già così: perché là più «ç» Ñ ÀÉÎÕÜ ß ").repeated(6);
    ASSERT_GT(typed.size(), 255);

    std::vector<CCADPNode*> blocks;
    for (const Case& c : cases) {
        CCADPNode* block = Make<CCADPNode>(*root, c.kind);
        c.prepare(*block);
        block->UpdateVarCounters(*module, true);
        blocks.push_back(block);
    }
    ShowTree();
    for (size_t b = 0; b < std::size(cases); ++b) {
        const Case& c = cases[b];
        SCOPED_TRACE(c.what);
        Shown().clear();
        std::vector<std::string> said;
        const auto type = [&](CIOBlockDlg& dialog, const std::vector<Field>& fields) {
            for (const Field& f : fields) {
                TypeLetters(Edit(dialog, f.id), typed);
                EXPECT_EQ(Edit(dialog, f.id)->text(), typed.left(f.limit)) << f.id;
                said.push_back("ATTENZIONE! Il campo accetta al massimo " + std::to_string(f.limit) +
                               " caratteri.");
            }
        };
        modalguard::WhenModal<CIOBlockDlg>([&](CIOBlockDlg& dialog) {
            type(dialog, c.fields);
            if (!c.rowFields.empty()) {
                // Modifica on the first row opens its editor.
                auto& rows = dynamic_cast<CProcEditDialogDlg&>(dialog);
                rows.List()->setCurrentRow(0);
                modalguard::WhenModal<CEditVarValidateDlg>([&](CEditVarValidateDlg& row) {
                    type(row, c.rowFields);
                    dialogtest::ClickControl(row, IDC_CAD_OK);
                    if (row.isVisible()) {
                        ADD_FAILURE() << "OK refused";
                        row.EndDialog(IDCANCEL);
                    }
                });
                dialogtest::ClickControl(dialog, 1481);
            }
            dialogtest::ClickControl(dialog, IDC_CAD_OK);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "OK refused";
                dialog.EndDialog(IDCANCEL);
            }
        });
        QTreeWidgetItem* item = CProcessView::ItemOf(blocks[b]);
        ASSERT_NE(item, nullptr);
        const QRect rect = Tree()->visualItemRect(item);
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(rect.left() + 30, rect.center().y()));
        run->Idle();
        EXPECT_EQ(Shown(), said);
        for (const std::vector<Field>* fields : {&c.fields, &c.rowFields})
            for (const Field& f : *fields)
                EXPECT_EQ(QString::fromStdString(f.stored(*blocks[b])), typed.left(f.limit)) << f.id;
    }

    const QString path = QDir(QString::fromStdString(run->folder())).filePath(QStringLiteral("Blocchi.grc"));
    const int32_t code = frame->m_nModuleCode;
    ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(path));
    frame = nullptr;
    run->app().OnFileNew();
    ASSERT_NE(run->app().OpenDocumentFile(path), nullptr);
    ModuleChoice choice;
    choice.name = QStringLiteral("Calcolo");
    choice.code = code;
    choice.kind = kModuloProcedura;
    frame = dynamic_cast<CProcessFrame*>(run->frame().OpenModuleFrame(choice));
    ASSERT_NE(frame, nullptr);
    run->Idle();
    root = frame->root;
    ASSERT_GE(root->children.size(), std::size(cases) + 1);
    for (size_t b = 0; b < std::size(cases); ++b) {
        SCOPED_TRACE(cases[b].what);
        CCADPNode& reopened = *root->children[b];
        ASSERT_EQ(reopened.GetKind(), cases[b].kind);
        for (const std::vector<Field>* fields : {&cases[b].fields, &cases[b].rowFields})
            for (const Field& f : *fields)
                EXPECT_EQ(QString::fromStdString(f.stored(reopened)), typed.left(f.limit)) << f.id;
    }
}

// Every text a block's editor takes, each editor opened with a double click on its block: the
// comments, titles, labels, file names and command lines keep Greek, Cyrillic and Japanese letters
// through OK, Salva, closing and opening again, and the editor shows them again; with comments
// shown, the tree shows the comment as typed. An expression is read in the code page that the
// parser and the values know: its field refuses a letter beyond it by name, with the letter
// selected so that typing replaces it, and takes the expression once the letter is gone.
TEST_F(ProcedureWindow, EveryBlockTextKeepsGreekCyrillicAndJapaneseThroughSalvaOrItsFieldSaysSo) {
    const int32_t k = IntVariable(u"K");
    const int32_t p = IntVariable(u"P");
    const int32_t v = Variable(database_test::VariableEntry(kVariabileIntera, 1, 1, 3), u"V");
    const QString scripts[] = {QStringLiteral("Città Ωμέγα λόγος ά end"),
                               QStringLiteral("Città Жёлтый дом щи end"),
                               QStringLiteral("Città 東京駅の地図 end")};
    int next = 0;
    const auto letters = [&] { return scripts[next++ % 3]; };
    struct Field {
        int id;
        QString text;
    };
    struct Walk {
        const char* what;
        CCADPNode* block;
        std::vector<Field> texts; // the comment last
        std::vector<Field> rowTexts = {};
        int expression = 0; // typed first with a letter it refuses
        QString expressionText = {};
        QString refusal = {};
    };
    auto* selector = Selector(*root, "K");
    auto* caseBlock = Case(*selector, {1});
    const auto make = [&](int32_t kind, const std::function<void(CCADPNode&)>& prepare) {
        CCADPNode* block = Make<CCADPNode>(*root, kind);
        prepare(*block);
        block->UpdateVarCounters(*module, true);
        return block;
    };
    const QString refused = QStringLiteral("ATTENZIONE! Il carattere Ж non è ammesso in un'espressione.");
    std::vector<Walk> cases;
    cases.push_back({"assegnazione",
                     Assign(*root, k, "1"),
                     {{1278, letters()}},
                     {},
                     1277,
                     "2",
                     "Espressione: " + refused});
    cases.push_back({"DO", Do(*root, k, "1", "2"), {{1282, letters()}}, {}, 1279, "1", "Inizio: " + refused});
    cases.push_back(
        {"IF", If(*root, "1 > 0"), {{1283, letters()}}, {}, 1280, "2 > 1", "Espressione logica: " + refused});
    cases.push_back(
        {"selettore", selector, {{1283, letters()}}, {}, 1280, "K + 1", "Espressione intera: " + refused});
    cases.push_back({"caso", caseBlock, {{1302, letters()}}});
    cases.push_back({"mostra valori",
                     make(kNodoOutput, [k](CCADPNode& n) { static_cast<CCADPOutput&>(n).varCode = k; }),
                     {{1613, letters()}, {1614, letters()}}});
    cases.push_back({"assegna vettore",
                     make(kNodoDlgArray, [v](CCADPNode& n) { static_cast<CCADPDlgArray&>(n).varCode = v; }),
                     {{1616, letters()}, {1617, letters()}}});
    cases.push_back({"assegna variabili",
                     make(kNodoDialog,
                          [k](CCADPNode& n) {
                              CCADPDlgItem item;
                              item.varCode = k;
                              static_cast<CCADPDialog&>(n).items.push_back(item);
                          }),
                     {{1637, letters()}, {1636, letters()}},
                     {{1642, scripts[1].left(32)}, {1643, scripts[2]}}});
    cases.push_back({"file",
                     make(kNodoFile,
                          [k, p](CCADPNode& n) {
                              auto& file = static_cast<CCADPFile&>(n);
                              CCADPFile::Item item;
                              item.varCode = k;
                              file.items.push_back(item);
                              file.pointerVar = p;
                          }),
                     {{1619, letters()}, {1629, letters()}}});
    cases.push_back({"esegui programma",
                     make(kNodoExecute, [](CCADPNode&) {}),
                     {{1631, letters()}, {1633, letters()}, {1634, letters()}}});
    cases.push_back({"controllo disegno", make(kNodoDrawControl, [](CCADPNode&) {}), {{1651, letters()}}});
    ShowTree();
    SetProcedureShowComments(true);
    const std::unique_ptr<void, void (*)(void*)> commentsHidden(
        this, [](void*) { SetProcedureShowComments(false); });

    const auto open = [&](CCADPNode* block) {
        QTreeWidgetItem* item = CProcessView::ItemOf(block);
        ASSERT_NE(item, nullptr);
        Tree()->expandAll();
        Tree()->scrollToItem(item);
        const QRect rect = Tree()->visualItemRect(item);
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(rect.left() + 30, rect.center().y()));
        run->Idle();
    };
    for (const Walk& c : cases) {
        SCOPED_TRACE(c.what);
        Shown().clear();
        modalguard::WhenModal<CCADDialog>([&](CCADDialog& dialog) {
            for (const Field& f : c.texts)
                TypeLetters(Edit(dialog, f.id), f.text);
            if (!c.rowTexts.empty()) {
                auto& rows = dynamic_cast<CProcEditDialogDlg&>(dialog);
                rows.List()->setCurrentRow(0);
                modalguard::WhenModal<CEditVarValidateDlg>([&](CEditVarValidateDlg& row) {
                    for (const Field& f : c.rowTexts)
                        TypeLetters(Edit(row, f.id), f.text);
                    dialogtest::ClickControl(row, IDC_CAD_OK);
                    if (row.isVisible()) {
                        ADD_FAILURE() << "OK refused";
                        row.EndDialog(IDCANCEL);
                    }
                });
                dialogtest::ClickControl(dialog, 1481);
            }
            if (c.expression) {
                QLineEdit* expression = Edit(dialog, c.expression);
                TypeLetters(expression, c.expressionText + QStringLiteral(" + Ж"));
                dialogtest::ClickControl(dialog, IDC_CAD_OK);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(Shown(), std::vector<std::string>{c.refusal.toStdString()});
                EXPECT_EQ(expression->selectedText(), QStringLiteral("Ж"));
                // Typing replaces the refused letter.
                QTest::keyClick(expression, Qt::Key_Backspace);
                EXPECT_EQ(expression->text(), c.expressionText + QStringLiteral(" + "));
                TypeLetters(expression, c.expressionText);
            }
            dialogtest::ClickControl(dialog, IDC_CAD_OK);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "OK refused";
                dialog.EndDialog(IDCANCEL);
            }
        });
        open(c.block);
        if (HasFatalFailure()) return;
        const QTreeWidgetItem* item = CProcessView::ItemOf(c.block);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->text(0).endsWith(QStringLiteral("// ") + c.texts.back().text))
            << item->text(0).toStdString();
    }

    // Where each block is: its index in the procedure, and in its selector for the case.
    std::vector<std::pair<int32_t, int32_t>> places;
    std::vector<int32_t> kinds;
    for (const Walk& c : cases)
        kinds.push_back(c.block->GetKind());
    for (const Walk& c : cases)
        places.emplace_back(c.block->parent == root ? c.block->GetIndexInParent()
                                                    : c.block->parent->GetIndexInParent(),
                            c.block->parent == root ? -1 : c.block->GetIndexInParent());
    const QString path =
        QDir(QString::fromStdString(run->folder())).filePath(QStringLiteral("Scritture.grc"));
    const int32_t code = frame->m_nModuleCode;
    ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(path));
    frame = nullptr;
    run->app().OnFileNew();
    Reopen(path, code);
    if (HasFatalFailure()) return;
    root = frame->root;
    std::vector<CCADPNode*> reopened;
    for (const auto& [top, inner] : places) {
        CCADPNode* block = root->children.at(static_cast<size_t>(top));
        reopened.push_back(inner < 0 ? block : block->children.at(static_cast<size_t>(inner)));
    }
    for (size_t b = 0; b < cases.size(); ++b) {
        const Walk& c = cases[b];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(reopened[b]->GetKind(), kinds[b]);
        Shown().clear();
        modalguard::WhenModal<CCADDialog>([&](CCADDialog& dialog) {
            for (const Field& f : c.texts)
                EXPECT_EQ(Edit(dialog, f.id)->text(), f.text) << f.id;
            if (c.expression) {
                EXPECT_EQ(Edit(dialog, c.expression)->text(), c.expressionText);
            }
            if (!c.rowTexts.empty()) {
                auto& rows = dynamic_cast<CProcEditDialogDlg&>(dialog);
                rows.List()->setCurrentRow(0);
                modalguard::WhenModal<CEditVarValidateDlg>([&](CEditVarValidateDlg& row) {
                    for (const Field& f : c.rowTexts)
                        EXPECT_EQ(Edit(row, f.id)->text(), f.text) << f.id;
                    row.EndDialog(IDCANCEL);
                });
                dialogtest::ClickControl(dialog, 1481);
            }
            dialog.EndDialog(IDCANCEL);
        });
        open(reopened[b]);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Shown().empty()) << Shown().front();
    }
}

// Moving and copying blocks (sub-code 13) and the undo of the move.
TEST_F(DrawingBlocks, CopyingDrawingBlocksAsksFirstAndLeavesThemOut) {
    const int32_t k = IntVariable(u"K");
    auto* loop = Do(*root, k, "1", "2");
    CCADPNode* last = Assign(*root, k, "5");
    ShowTree();
    Tree()->SelectNode(loop->children.back());
    AddLine(1);
    const int32_t code = CodeAt(1);
    ASSERT_EQ(Codes(), std::vector<int32_t>{code});

    // Cancel: nothing changes.
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
        Shown().emplace_back(request.text);
        return platform::kMessageCancel;
    });
    CCADPNodeArray nodes = Nodes({loop});
    NodeMoveRecord copy{&nodes, PositionOf(*last), 1};
    Shown().clear();
    EXPECT_EQ(frame->SendMessage(WM_CAD_NOTIFY, 13, reinterpret_cast<LPARAM>(&copy)), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{Text(kMsgCopiaNodiDisegno)});
    EXPECT_EQ(root->children.size(), 3u);
    EXPECT_EQ(nodes, Nodes({loop}));

    // OK: the copy draws nothing and becomes the selection.
    platform::SetMessageBoxHandler(&Answer);
    EXPECT_EQ(frame->SendMessage(WM_CAD_NOTIFY, 13, reinterpret_cast<LPARAM>(&copy)), 1);
    ASSERT_EQ(root->children.size(), 4u);
    EXPECT_EQ(root->children[1], nodes.front());
    EXPECT_NE(nodes.front(), loop);
    EXPECT_EQ(Codes(), std::vector<int32_t>{code});
    CCADPNodeArray copied;
    nodes.front()->CollectDrawingNodes(copied);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(static_cast<CCADPDisegno*>(copied[0])->objectCode, 0);
    EXPECT_FALSE(copied[0]->GetComment().empty());
}

TEST_F(DrawingBlocks, AMoveIsUndoneAndRedoneThroughTheModulesUndo) {
    const int32_t k = IntVariable(u"K");
    CCADPNode* a = Assign(*root, k, "1");
    CCADPNode* b = Assign(*root, k, "2");
    CCADPNode* c = Assign(*root, k, "3");
    ShowTree();
    CCADPNodeArray nodes = Nodes({a, b});
    NodeMoveRecord move{&nodes, PositionOf(*root->children.back()), 0};
    frame->SendMessage(WM_CAD_NOTIFY, 13, reinterpret_cast<LPARAM>(&move));
    const CCADPNodeArray moved = Nodes({c, a, b});
    EXPECT_EQ(Statements(*root), moved);
    Command(kCmdUndo);
    EXPECT_EQ(Statements(*root), Nodes({a, b, c}));
    Command(kCmdRedo);
    EXPECT_EQ(Statements(*root), moved);
    // A target that is no longer in the tree changes nothing.
    NodeMoveRecord stale{&nodes, CNodePosition(root->number, 99), 0};
    frame->SendMessage(WM_CAD_NOTIFY, 13, reinterpret_cast<LPARAM>(&stale));
    EXPECT_EQ(Statements(*root), moved);
}

} // namespace

namespace {

// The questions the program asks before a document acts outside its folder: the real runs of a
// procedure window, the real question answered as the user answers it, and the permission kept
// through saving and opening the document again.
class ActionPermissions : public ProcedureWindow {
  protected:
    void SetUp() override {
        ProcedureWindow::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("progetto")));
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("altrove")));
        folder = base.filePath(QStringLiteral("progetto"));
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            auto* question = dynamic_cast<CProgramConfirmDlg*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible()) return;
            asked.push_back({question->windowTitle(), question->text()});
            (allow ? question->AllowButton() : question->RefuseButton())->click();
        });
        watcher.start();
    }
    void TearDown() override {
        watcher.stop();
        ProcedureWindow::TearDown();
    }

    struct Question {
        QString title, text;
    };

    // A script in the document's folder that writes its arguments into args.txt beside itself,
    // whatever folder it is started in.
    void WriteScript() {
        QFile file(folder + QStringLiteral("/eco.sh"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }
    CCADPFile* WriteBlock(const QString& path, int32_t value) {
        const int32_t pointer = IntVariable(u"P", 0);
        const int32_t v = IntVariable(u"V", value);
        auto* block = Make<CCADPFile>(*root, kNodoFile);
        block->direction = kFileScrittura;
        block->format = kFileSequenziale;
        block->fileName = path.toStdString();
        block->pointerVar = pointer;
        block->items.push_back(CCADPFile::Item{v, 8, {}});
        return block;
    }
    bool Save() { return run->app().m_pCurrentDoc->DoSave(folder + QStringLiteral("/progetto.grc")); }
    // View > Ridisegna: the drawing is drawn again by running the procedure.
    void Redraw() {
        Command(kCmdRedraw);
        frame->GetDrawingView()->UpdateWindow();
    }

    QTemporaryDir base;
    QString folder;
    QTimer watcher;
    bool allow = true;
    std::vector<Question> asked;
};

TEST_F(ActionPermissions, EveryRunAsksBeforeWritingOutsideTheDocumentFolderWithAFileQuestion) {
    ASSERT_TRUE(Save());
    const QString outside = base.filePath(QStringLiteral("altrove/dati.txt"));
    WriteBlock(outside, 7);
    ShowTree();

    // A data-input run asks at once; refused, nothing is written.
    allow = false;
    Command(kCmdRegenDataInput);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Scrittura file"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("chiede di scrivere nel file")));
    EXPECT_TRUE(asked[0].text.contains(outside));
    EXPECT_FALSE(QFile::exists(outside));
    // The refusal holds while the document is open: the next run does not ask again.
    Command(kCmdRegenDataInput);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(QFile::exists(outside));

    // A drawing run writes nothing and asks once the repaint is over, with the same question.
    const QString other = base.filePath(QStringLiteral("altrove/disegno.txt"));
    static_cast<CCADPFile*>(root->children.front())->fileName = other.toStdString();
    allow = true;
    Redraw();
    EXPECT_FALSE(QFile::exists(other));
    ASSERT_TRUE(QTest::qWaitFor([this] { return asked.size() == 2; }, 5000));
    EXPECT_EQ(asked[1].title, QStringLiteral("Scrittura file"));
    EXPECT_TRUE(asked[1].text.contains(other));
    // Allowed, the next drawing writes it.
    Redraw();
    ASSERT_TRUE(QFile::exists(other));
    EXPECT_EQ(Read(other), QStringLiteral("7\r\n"));
    Command(kCmdRegenDataInput);
    EXPECT_EQ(asked.size(), 2u) << "a data-input run takes the answer the drawing run got";
}

TEST_F(ActionPermissions, AProgramAllowedOnceIsNotAskedForAgainAfterSaveAndReopen) {
    WriteScript();
    // Allowed while the document has no file yet.
    auto* block = Make<CCADPExecute>(*root, kNodoExecute);
    block->fileName = (folder + QStringLiteral("/eco.sh")).toStdString();
    block->commandLine = "uno";
    block->runFlags = kExecuteAttendi;
    ShowTree();
    Command(kCmdRegenDataInput);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Esecuzione programma"));
    EXPECT_EQ(Read(folder + QStringLiteral("/args.txt")), QStringLiteral("uno\n"));
    const int32_t code = frame->m_nModuleCode;

    // Saved, closed and opened again, then saved under another name and opened again: the
    // program starts without a question each time.
    for (const QString name : {QStringLiteral("progetto.grc"), QStringLiteral("copia.grc")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + QLatin1Char('/') + name;
        ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(path));
        Reopen(path, code);
        if (HasFatalFailure()) return;
        QFile::remove(folder + QStringLiteral("/args.txt"));
        Command(kCmdRegenDataInput);
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(Read(folder + QStringLiteral("/args.txt")), QStringLiteral("uno\n"));
    }
    // Another command line is another command: asked for.
    ASSERT_EQ(frame->root->children.size(), 2u);
    static_cast<CCADPExecute*>(frame->root->children.front())->commandLine = "due";
    Command(kCmdRegenDataInput);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(Read(folder + QStringLiteral("/args.txt")), QStringLiteral("due\n"));
}

} // namespace

} // namespace procedure_frame_test
