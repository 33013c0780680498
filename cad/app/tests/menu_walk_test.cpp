// Every menu item and key of the program, chosen once in each kind of window the user can have
// active: an item or key that is enabled must do something the user can see or that changes the
// document. What counts as doing something: a message, a file prompt, a dialog or menu shown, a
// job that waits for the pointer, a beep, a change of the document, its modules, the windows, the
// menu, the bars, the checked items, the status bar, the view or the clipboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/file_dialog.h"
#include "cad/views/cad_view.h"
#include "cad/views/value_dialogs.h"
#include "platform/core/message_box.h"
#include "platform/ui/beep.h"

namespace menu_walk_test {

namespace {

using apptest::RunningApp;

// Items that are enabled although choosing them in the walk shows nothing and changes nothing,
// each with the reason.
const std::map<UINT, const char*> kQuietOnPurpose = {
    // The procedure's insert list keeps a place for drawing blocks, which come from the drawing
    // view: the item is enabled where such a block may go and creates nothing.
    {34007, "Debug > Inserisci > Disegno: creates nothing by design"},
    // After Go has run the empty procedure the debugger stays active until Stop: Step then only
    // sets the state that the next block entered will pause in.
    {33081, "Debug > Step while the debugger is active: sets the step state"},
    // These run the procedure for its data input and print blocks; the walk's procedure has none
    // (the procedure window's tests run them with blocks).
    {33070, "Debug > Inserimento Dati: the walk's procedure has no input block"},
    {33084, "Debug > Anteprima di Stampa: the walk's procedure has no print block"},
    {33085, "Debug > Stampa: the walk's procedure has no print block"},
};

// While alive: every message is answered with its most cautious button, every file prompt is
// cancelled, every modal window and pop-up menu is closed as it shows; each is counted.
class Watch {
  public:
    Watch() {
        Count() = 0;
        Seen().clear();
        previousBox_ = platform::SetMessageBoxHandler(&Box);
        previousPrompt_ = SetFileDialogRunner(&Prompt);
        closer_.setInterval(5);
        QObject::connect(&closer_, &QTimer::timeout, [] { CloseShown(); });
        closer_.start();
    }
    ~Watch() {
        closer_.stop();
        platform::SetMessageBoxHandler(previousBox_);
        SetFileDialogRunner(previousPrompt_);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    static int& Count() {
        static int count = 0;
        return count;
    }
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    static void CloseShown() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++Count();
            Seen().push_back("popup");
            popup->close();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++Count();
            Seen().push_back(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

  private:
    static int32_t Box(const platform::MessageBoxRequest& request) {
        ++Count();
        Seen().push_back("message: " + std::string(request.text));
        switch (request.buttons) {
        case platform::MessageButtons::YesNo:
            return platform::kMessageNo;
        case platform::MessageButtons::OkCancel:
        case platform::MessageButtons::YesNoCancel:
            return platform::kMessageCancel;
        default:
            return platform::kMessageOk;
        }
    }
    static bool Prompt(const FileDialogRequest&, FileDialogAnswer&) {
        ++Count();
        Seen().push_back("file prompt");
        return false;
    }
    QTimer closer_;
    platform::MessageBoxHandler previousBox_ = nullptr;
    FileDialogRunner previousPrompt_ = nullptr;
};

// Counts the paint events of a widget (a redraw of an unchanged view shows only as one).
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The kinds of window a user has active, and none.
struct Situation {
    const char* name;
    int32_t kind; // 0: no module window
};
const Situation kSituations[] = {
    {"no window", 0},
    {"drawing window", kModuloDisegno},
    {"block window", kModuloBlocco},
    {"process window", kModuloProcesso},
    {"procedure window", kModuloProcedura},
};

// A command id with where the user finds it, and whether it shows checked.
struct Entry {
    UINT id;
    QString where;
    bool enabled;
    bool checked;
    bool treeMenu = false; // an item of the procedure tree's context menu
};

// The items of a menu as the user meets them: each pop-up is filled and brought up to date as
// opening it does.
void CollectItems(const CMenu& menu, const QString& path, std::vector<Entry>& items) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (CMenu sub = menu.GetSubMenu(i); sub.IsValid()) {
            Q_EMIT sub.Popup()->aboutToShow();
            CollectItems(sub, path + menu.GetMenuString(i).remove('&') + " > ", items);
            continue;
        }
        const UINT id = menu.GetMenuItemID(i);
        QAction* action = menu.ActionAt(i);
        if (id != 0)
            items.push_back(
                {id, path + menu.GetMenuString(i).remove('&'), action->isEnabled(), action->isChecked()});
    }
}

// The procedure tree's context menu, opened through the program's pop-up runner: its items as it
// shows them, and the item to choose when it opens (0: none).
std::vector<Entry>& TreeMenuItems() {
    static std::vector<Entry> items;
    return items;
}
UINT& TreeMenuChoice() {
    static UINT choice = 0;
    return choice;
}
QAction* FindItem(QMenu* menu, UINT id) {
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = FindItem(action->menu(), id)) return found;
        } else if (CommandIdOf(action) == id) {
            return action;
        }
    }
    return nullptr;
}
QAction* RunTreeMenu(QMenu* popup, const QPoint&) {
    TreeMenuItems().clear();
    std::vector<Entry> items;
    CollectItems(CMenu(popup), QStringLiteral("tree menu > "), items);
    for (Entry& item : items)
        item.treeMenu = true;
    TreeMenuItems() = items;
    return TreeMenuChoice() != 0 ? FindItem(popup, TreeMenuChoice()) : nullptr;
}

class Program {
  public:
    explicit Program(const Situation& situation) : situation_(situation) { Start(); }

    void Start() {
        run_.reset();
        run_ = std::make_unique<RunningApp>();
        ASSERT_TRUE(run_->started());
        window_ = situation_.kind != 0 ? run_->OpenModule(QStringLiteral("Walk"), situation_.kind) : nullptr;
        run_->frame().resize(900, 700);
        run_->frame().show();
        run_->Idle();
        run_->app().m_pCurrentDoc->SetModifiedFlag(FALSE);
    }
    // True while the program is still as the walk set it up.
    bool Intact() {
        if (!run_ || !run_->frame().isVisible() || !run_->app().m_pCurrentDoc) return false;
        const std::vector<CCADFrame*> frames = run_->frame().GetModuleFrames();
        if (situation_.kind == 0) return frames.empty();
        return frames.size() == 1 && frames[0] == window_ && run_->frame().ActiveModuleFrame() == window_ &&
               !window_->isMinimized();
    }

    // The menu items and keys of the situation that the user can choose, each id once: an item
    // enabled in its menu, a key whose command is enabled (a key of a disabled one does nothing).
    std::vector<Entry> EnabledCommands() {
        std::vector<Entry> items;
        CollectItems(run_->frame().GetMenu(), QString(), items);
        const bool process = situation_.kind == kModuloProcesso || situation_.kind == kModuloProcedura;
        const auto key = [this](const AccelDef& accel) {
            CCmdUI ui(accel.id);
            const bool enabled = run_->frame().OnCmdMsg(accel.id, &ui) && ui.m_bEnabled;
            return Entry{accel.id, QStringLiteral("key ") + accel.keys, enabled, ui.m_nCheck != 0};
        };
        for (int i = 0; i < kAcceleratorCount; ++i)
            items.push_back(key(kAccelerators[i]));
        for (int i = 0; process && i < kProcessAcceleratorCount; ++i)
            items.push_back(key(kProcessAccelerators[i]));
        if (CProcessView* tree = TreeView()) {
            TreeMenuChoice() = 0;
            SetPopupMenuRunner(&RunTreeMenu);
            tree->contextMenu(QPoint());
            SetPopupMenuRunner(nullptr);
            EXPECT_FALSE(TreeMenuItems().empty());
            items.insert(items.end(), TreeMenuItems().begin(), TreeMenuItems().end());
        }
        std::vector<Entry> enabled;
        std::set<std::pair<UINT, bool>> seen;
        for (const Entry& item : items)
            if (item.enabled && seen.insert({item.id, item.treeMenu}).second) enabled.push_back(item);
        return enabled;
    }

    // What the user can see of the program and what its document holds, as text.
    std::string State() {
        CMainFrame& frame = run_->frame();
        QStringList parts;
        CCADDoc* doc = run_->app().m_pCurrentDoc;
        parts << QStringLiteral("modified %1 path %2").arg(doc->IsModified()).arg(doc->GetPathName());
        RecordDocumento* engine = run_->app().EngineDocument();
        for (int32_t kind :
             {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura, kModuloVariabili}) {
            int32_t count = 0;
            if (engine) GetNumModuli(*engine, count, kind);
            parts << QStringLiteral("modules %1: %2").arg(kind).arg(count);
        }
        for (QMdiSubWindow* sub : frame.MDIClient()->subWindowList())
            parts << QStringLiteral("window %1 %2 %3,%4 %5x%6 %7")
                         .arg(sub->windowTitle())
                         .arg(sub->isVisible())
                         .arg(sub->x())
                         .arg(sub->y())
                         .arg(sub->width())
                         .arg(sub->height())
                         .arg(int(sub->windowState()));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                parts << QStringLiteral("top %1 %2").arg(top->metaObject()->className(), top->windowTitle());
        const CMenu bar = frame.GetMenu();
        for (int i = 0; i < bar.GetMenuItemCount(); ++i)
            parts << QStringLiteral("menu %1").arg(bar.GetMenuString(i));
        for (QToolBar* toolbar : frame.findChildren<QToolBar*>())
            parts << QStringLiteral("toolbar %1 %2").arg(toolbar->windowTitle()).arg(toolbar->isVisible());
        for (QDockWidget* dock : frame.findChildren<QDockWidget*>())
            parts << QStringLiteral("dock %1 %2").arg(dock->objectName()).arg(dock->isVisible());
        for (QAction* action : frame.findChildren<QAction*>())
            if (action->isChecked()) parts << QStringLiteral("checked %1").arg(action->text());
        CCADStatusBar& status = run_->statusBar();
        for (int i = 0; i < status.GetCount(); ++i)
            parts << QStringLiteral("pane %1 %2").arg(status.GetItemID(i)).arg(status.GetPaneText(i));
        parts << QStringLiteral("status %1").arg(status.currentMessage());
        if (const QMimeData* clip = QGuiApplication::clipboard()->mimeData())
            parts << QStringLiteral("clipboard %1 %2").arg(clip->formats().join(',')).arg(clip->text());
        if (window_ && Intact()) {
            parts << QStringLiteral("running %1").arg(window_->SendMessage(WM_CAD_NOTIFY, 1, 0));
            // The window's panes and where they are (the procedure tree moves from one side to
            // the other).
            for (QWidget* pane : window_->findChildren<QWidget*>())
                if (pane->isVisible() && dynamic_cast<CView*>(pane))
                    parts << QStringLiteral("view %1 at %2,%3")
                                 .arg(typeid(*pane).name())
                                 .arg(pane->mapTo(window_, QPoint()).x())
                                 .arg(pane->mapTo(window_, QPoint()).y());
            double view[3] = {};
            for (int32_t i = 0; i < 3; ++i)
                LoadValueGRC(*window_->m_pModule, &view[i], 31 + i);
            parts << QStringLiteral("view %1 %2 %3").arg(view[0]).arg(view[1]).arg(view[2]);
            const std::vector<uint8_t> bytes = moduletest::Stored(*window_->m_pModule);
            parts << QStringLiteral("module %1")
                         .arg(qHash(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size()))));
            // The tree menu's check marks (the tree's language, its comments shown).
            if (CProcessView* tree = TreeView()) {
                TreeMenuChoice() = 0;
                SetPopupMenuRunner(&RunTreeMenu);
                tree->contextMenu(QPoint());
                SetPopupMenuRunner(nullptr);
                for (const Entry& item : TreeMenuItems())
                    if (item.checked) parts << QStringLiteral("tree menu checked %1").arg(item.where);
            }
            if (CCADUndoMD* stacks =
                    run_->app().m_undo.FindModuleUndo(window_->m_nModuleCode, window_->m_nModuleKind))
                parts
                    << QStringLiteral("undo %1 redo %2").arg(stacks->m_undo.Top()).arg(stacks->m_redo.Top());
        }
        return parts.join('\n').toStdString();
    }

    CProcessView* TreeView() {
        auto* process = dynamic_cast<CProcessFrame*>(window_);
        return process && Intact() ? process->GetTreeView() : nullptr;
    }

    // Chooses the command as its menu sends it; what it did, or nothing.
    std::string Choose(const Entry& entry) {
        if (!Intact()) Start();
        const std::string before = State();
        PaintCounter paints;
        // The view may be replaced by the command (the tree changing sides).
        QPointer<QWidget> view = window_ ? window_->GetDrawingView() : nullptr;
        if (view) view->installEventFilter(&paints);
        run_->Idle();
        QCoreApplication::processEvents();
        paints.paints = 0;
        const int64_t beeps = platform::MessageBeepCount();
        std::vector<std::string> seen;
        {
            Watch watch;
            if (!entry.treeMenu) {
                run_->frame().SendMessage(WM_COMMAND, MAKEWPARAM(entry.id, 0), 0);
            } else if (CProcessView* tree = TreeView()) {
                TreeMenuChoice() = entry.id;
                SetPopupMenuRunner(&RunTreeMenu);
                tree->contextMenu(QPoint());
                SetPopupMenuRunner(nullptr);
                TreeMenuChoice() = 0;
            }
            run_->Idle();
            QCoreApplication::processEvents();
            seen = Watch::Seen();
        }
        if (view) view->removeEventFilter(&paints);
        std::string effect;
        if (!seen.empty())
            effect = seen.front();
        else if (platform::MessageBeepCount() != beeps)
            effect = "beep";
        else if (!Intact())
            effect = "the windows changed";
        else if (State() != before)
            effect = "state changed";
        else if (paints.paints > 0)
            effect = "view repainted";
        if (effect.empty() && qEnvironmentVariableIsSet("MENU_WALK_TRACE"))
            std::fprintf(stderr, "%s\n", before.c_str());
        EndJobs();
        return effect;
    }

    // Ends a job the command started, as Esc does, and starts again when that does not do it.
    void EndJobs() {
        if (!window_) return;
        for (int attempt = 0; attempt < 5 && Intact() && window_->SendMessage(WM_CAD_NOTIFY, 1, 0) != 0;
             ++attempt) {
            Watch watch;
            if (QWidget* view = window_->GetDrawingView()) QTest::keyClick(view, Qt::Key_Escape);
            run_->Idle();
        }
        if (Intact() && window_ && window_->SendMessage(WM_CAD_NOTIFY, 1, 0) != 0) Start();
    }

  private:
    Situation situation_;
    std::unique_ptr<RunningApp> run_;
    CCADFrame* window_ = nullptr;
};

class MenuWalk : public ::testing::TestWithParam<Situation> {};

TEST_P(MenuWalk, EveryEnabledItemAndKeyDoesSomething) {
    const Situation& situation = GetParam();
    std::vector<std::string> quiet;
    Program program(situation);
    const std::vector<Entry> commands = program.EnabledCommands();
    EXPECT_FALSE(commands.empty());
    for (const Entry& command : commands) {
        if (qEnvironmentVariableIsSet("MENU_WALK_TRACE"))
            std::fprintf(stderr, "%s: %u %s\n", situation.name, command.id, qPrintable(command.where));
        const std::string effect = program.Choose(command);
        // Choosing a variant or a window that is already the checked one keeps it so.
        if (!effect.empty() || command.checked || kQuietOnPurpose.count(command.id)) continue;
        quiet.push_back(std::to_string(command.id) + " " + command.where.toStdString());
    }
    std::string list;
    for (const std::string& line : quiet)
        list += line + "\n";
    EXPECT_TRUE(quiet.empty()) << "enabled, yet doing nothing:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuWalk, ::testing::ValuesIn(kSituations),
                         [](const ::testing::TestParamInfo<Situation>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (*c == ' ') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? static_cast<char>(std::toupper(*c)) : *c;
                                 upper = false;
                             }
                             return name;
                         });

// The items the walk found enabled with nothing behind them, and a key that ran a disabled command.
TEST(MenuMends, WithoutAModuleWindowTheBarAndWindowItemsAreDisabled) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    for (UINT id : {33051u, 32903u, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE}) {
        QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    }
    CCADFrame* window = run.OpenModule(QStringLiteral("Pianta"));
    ASSERT_NE(window, nullptr);
    for (UINT id : {33051u, 32903u, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ})
        EXPECT_TRUE(apptest::OpenMenuItem(run.frame().GetMenu(), id)->isEnabled()) << id;
}

TEST(MenuMends, ArrangeIconsLinesUpTheMinimizedWindowsAndLeavesTheOthers) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.frame().resize(900, 700);
    CCADFrame* first = run.OpenModule(QStringLiteral("Uno"));
    CCADFrame* second = run.OpenModule(QStringLiteral("Due"));
    ASSERT_TRUE(first && second);
    second->showNormal();
    second->setGeometry(40, 30, 400, 300);
    EXPECT_FALSE(apptest::OpenMenuItem(run.frame().GetMenu(), ID_WINDOW_ARRANGE)->isEnabled());
    first->showMinimized();
    first->move(200, 100);
    QAction* arrange = apptest::OpenMenuItem(run.frame().GetMenu(), ID_WINDOW_ARRANGE);
    ASSERT_TRUE(arrange->isEnabled());
    arrange->trigger();
    const QSize area = run.frame().MDIClient()->viewport()->size();
    EXPECT_EQ(first->pos(), QPoint(0, area.height() - first->height()));
    EXPECT_TRUE(first->isMinimized());
    EXPECT_EQ(second->geometry(), QRect(40, 30, 400, 300));
}

// Restricted, the program disables saving: its key must not save either.
TEST(MenuMends, AKeyDoesNothingWhileItsCommandIsDisabled) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule(QStringLiteral("Pianta"));
    QShortcut* save = nullptr;
    for (QShortcut* shortcut : run.frame().findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+S"))) save = shortcut;
    ASSERT_NE(save, nullptr);
    run.frame().SendMessage(WM_CAD_NOTIFY, 59, 0);
    {
        Watch watch;
        Q_EMIT save->activated();
        EXPECT_TRUE(Watch::Seen().empty()) << Watch::Seen().front();
    }
    run.frame().SendMessage(WM_CAD_NOTIFY, 59, 1);
    {
        Watch watch;
        Q_EMIT save->activated();
        EXPECT_EQ(Watch::Seen(), std::vector<std::string>{"file prompt"}); // a new document asks for its name
    }
}

// Inserisci > Poligono > "Numero di lati" ended the program; it sets the sides of new polygons.
TEST(MenuMends, TheNumberOfSidesIsTheOneNewPolygonsTake) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* window = run.OpenModule(QStringLiteral("Pianta"));
    ASSERT_NE(window, nullptr);
    moduletest::FatalRecorder fatal;
    moduletest::OnModal<CPoligonoLatiDlg>([](CPoligonoLatiDlg& dialog) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(1104));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("7"));
        QTest::mouseClick(dialog.GetDlgItem(IDC_CAD_OK), Qt::LeftButton);
    });
    QAction* sides = apptest::OpenMenuItem(run.frame().GetMenu(), 32842);
    ASSERT_NE(sides, nullptr);
    sides->trigger();
    EXPECT_TRUE(fatal.Routines().empty());
    int32_t stored = 0;
    LoadValueGRC(*window->m_pModule, &stored, 400);
    EXPECT_EQ(stored, 7);
}

} // namespace

} // namespace menu_walk_test
