// Every menu item and key of PXR, chosen once as the user chooses it on a new project: an item or
// key that is enabled must do something the user can see or that changes the project. What counts
// as doing something: a message, the text of a command shown, a dialog or menu shown, a change of
// the project, the window's panes, menus, bars, checked items, status bar or the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "analysis/app/document.h"
#include "analysis/app/tests/app_fixture.h"
#include "analysis/app/view.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "testsupport/fatal_recorder.h"

namespace pxr_menu_walk_test {

namespace {

const AccelDef kKeys[] = {
#include "analysis/app/resources/accelerators.inc"
};

// Items enabled on purpose although choosing them on a new project shows nothing and changes
// nothing, each with the reason. (21187, the one command that does nothing by design, has neither
// an item nor a key.)
const std::map<QString, const char*> kQuietOnPurpose = {
    // A new project in place of an unchanged new one is the same empty project.
    {QStringLiteral("File > Nuovo\tCtrl+N"), "a new project over an unchanged new one"},
    {QStringLiteral("key Ctrl+N"), "a new project over an unchanged new one"},
};

// Closes every modal window and pop-up menu as it shows, counting them.
class ModalCloser {
  public:
    ModalCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                seen.push_back("popup");
                popup->close();
            }
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen.push_back(modal->metaObject()->className());
                // Left as the user leaves it: its Annulla button, else Esc.
                for (QPushButton* button : modal->findChildren<QPushButton*>()) {
                    const QString text = button->text().remove('&');
                    if (button->isVisible() && button->isEnabled() &&
                        (text == QStringLiteral("Annulla") || text == QStringLiteral("Cancel"))) {
                        button->click();
                        return;
                    }
                }
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        timer_.start();
    }
    std::vector<std::string> seen;

  private:
    QTimer timer_;
};

// An item the user can choose, with where it is; a key has no action but its shortcut.
struct Entry {
    QString where;
    QAction* action = nullptr;
    QShortcut* key = nullptr;
    bool checked = false;
};

void CollectItems(QMenu* menu, const QString& path, std::vector<Entry>& items) {
    Q_EMIT menu->aboutToShow(); // fills and updates the pop-up as opening it does
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const QString where = path + action->text().remove('&');
        if (action->menu()) {
            CollectItems(action->menu(), where + " > ", items);
            continue;
        }
        if (action->isEnabled()) items.push_back({where, action, nullptr, action->isChecked()});
    }
}

class PxrMenuWalk : public pxrtest::PxrAppTest {
  protected:
    std::vector<Entry> EnabledCommands() {
        std::vector<Entry> items;
        for (QAction* top : frame->menuBar()->actions())
            if (top->menu()) CollectItems(top->menu(), top->text().remove('&') + " > ", items);
        const QList<QShortcut*> shortcuts = frame->findChildren<QShortcut*>();
        for (const AccelDef& accel : kKeys) {
            CCmdUI ui(accel.id);
            if (!frame->OnCmdMsg(accel.id, &ui) || !ui.m_bEnabled) continue;
            const auto found = std::find_if(shortcuts.begin(), shortcuts.end(), [&](QShortcut* shortcut) {
                return shortcut->key() == QKeySequence(QString::fromLatin1(accel.keys));
            });
            if (found != shortcuts.end())
                items.push_back({QStringLiteral("key ") + accel.keys, nullptr, *found, ui.m_nCheck != 0});
        }
        // The exit comes last: the walk ends with the window.
        std::stable_partition(items.begin(), items.end(), [](const Entry& entry) {
            return !(entry.action && entry.action->data().toUInt() == ID_APP_EXIT);
        });
        return items;
    }

    std::string State() {
        QStringList parts;
        parts << QStringLiteral("visible %1 title %2").arg(frame->isVisible()).arg(frame->windowTitle());
        if (pxr::app::CDOCDoc* doc = frame->Document())
            parts << QStringLiteral("modified %1 path %2").arg(doc->IsModified()).arg(doc->GetPathName());
        parts << QStringLiteral("panes %1").arg(frame->Views().size());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                parts << QStringLiteral("top %1 %2").arg(top->metaObject()->className(), top->windowTitle());
        for (QAction* top : frame->menuBar()->actions())
            parts << QStringLiteral("menu %1").arg(top->text());
        for (QToolBar* bar : frame->findChildren<QToolBar*>())
            parts << QStringLiteral("toolbar %1").arg(bar->isVisible());
        for (QStatusBar* bar : frame->findChildren<QStatusBar*>())
            parts << QStringLiteral("status bar %1 %2").arg(bar->isVisible()).arg(bar->currentMessage());
        if (CStatusBar* bar = frame->StatusBar())
            for (int i = 0; i < bar->GetCount(); ++i)
                parts << QStringLiteral("pane %1").arg(bar->GetPaneText(i));
        for (QAction* action : frame->findChildren<QAction*>())
            if (action->isChecked()) parts << QStringLiteral("checked %1").arg(action->text());
        if (const QMimeData* clip = QGuiApplication::clipboard()->mimeData())
            parts << QStringLiteral("clipboard %1 %2").arg(clip->formats().join(',')).arg(clip->text());
        return parts.join('\n').toStdString();
    }

    // Chooses the item (or presses the key); what it did, or nothing.
    std::string Choose(const Entry& entry) {
        QCoreApplication::processEvents();
        const std::string before = State();
        const size_t messages = boxes.size();
        const size_t texts = shown.size();
        std::vector<std::string> seen;
        {
            // The program's file prompts are cancelled.
            int prompts = 0;
            const pxr::shell::FileDialogHook previous =
                pxr::shell::SetFileDialogHook([&prompts](const pxr::shell::FileDialogRequest&, std::string&) {
                    ++prompts;
                    return false;
                });
            ModalCloser closer;
            if (entry.action)
                entry.action->trigger();
            else
                Q_EMIT entry.key->activated();
            QCoreApplication::processEvents();
            seen = closer.seen;
            pxr::shell::SetFileDialogHook(previous);
            if (prompts > 0) seen.insert(seen.begin(), "file prompt");
        }
        if (boxes.size() != messages) return "message: " + boxes.back();
        if (shown.size() != texts) return "command text";
        if (!seen.empty()) return seen.front();
        if (State() != before) return "state changed";
        return {};
    }

    // Walks the items and keys of the window as it is now; the list of those that did nothing.
    std::string Walk() {
        std::vector<std::string> quiet;
        const std::vector<Entry> commands = EnabledCommands();
        EXPECT_GT(commands.size(), 20u);
        std::set<QString> done;
        for (const Entry& listed : commands) {
            if (!done.insert(listed.where).second) continue;
            // The menus as the user would open them now: an earlier choice may have taken the item
            // away (a recent file that failed to open leaves the list).
            const std::vector<Entry> now = EnabledCommands();
            const auto present = std::find_if(now.begin(), now.end(), [&listed](const Entry& entry) {
                return entry.where == listed.where;
            });
            if (present == now.end()) continue;
            const Entry& command = *present;
            if (qEnvironmentVariableIsSet("MENU_WALK_TRACE"))
                std::fprintf(stderr, "%s\n", qPrintable(command.where));
            const std::string effect = Choose(command);
            // Choosing the checked entry of a choice (the language in use) keeps it so.
            if (!effect.empty() || command.checked || kQuietOnPurpose.count(command.where)) continue;
            quiet.push_back(command.where.toStdString());
        }
        std::string list;
        for (const std::string& line : quiet)
            list += line + "\n";
        return list;
    }
};

TEST_F(PxrMenuWalk, EveryEnabledItemAndKeyOfANewProjectDoesSomething) {
    Start();
    const std::string quiet = Walk();
    EXPECT_TRUE(quiet.empty()) << "enabled, yet doing nothing:\n" << quiet;
}

TEST_F(PxrMenuWalk, EveryEnabledItemAndKeyOfAProjectWithDataDoesSomething) {
    Start();
    const QString path = root.filePath(QStringLiteral("Trave.pxr"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document/seed-full.pxr")), path));
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    QCoreApplication::processEvents();
    const std::string quiet = Walk();
    EXPECT_TRUE(quiet.empty()) << "enabled, yet doing nothing:\n" << quiet;
}

} // namespace

} // namespace pxr_menu_walk_test
