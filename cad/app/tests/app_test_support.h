// The CAD program started in the test process: a private runtime folder and profile, the
// application object after its start-up, its main window, and module windows made on demand.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/app/cad_status_bar.h"
#include "cad/app/main_frame.h"
#include "cad/app/module_frame.h"
#include "cad/app/tests/document_test_support.h"
#include "cad/shell/file_dialog.h"
#include "cad/views/cad_messages.h"
#include "platform/ui/menu.h"
#include "platform/ui/profile.h"
#include "platform/ui/window_messages.h"

namespace apptest {

// The bytes of a file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file whole in place of what it held; false when it cannot be written.
inline bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class RunningApp {
  public:
    // prepare runs before the start-up, with the private folder (the runtime folder) ready.
    explicit RunningApp(const std::function<void(const std::string& folder)>& prepare = {})
        : app_(std::make_unique<CCADApp>()) {
        if (prepare) prepare(sandbox_.path());
        started_ = app_->InitInstance();
        frame_ = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    }
    ~RunningApp() { Exit(); }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // Ends the program as the event loop's end does; the profile is then on disk.
    void Exit() {
        if (!app_) return;
        app_->ExitInstance();
        app_.reset();
    }
    // A module window as the module dialog opens it (code 0: a new module).
    CCADFrame* OpenModule(const QString& name, int32_t kind = 10101) {
        ModuleChoice choice;
        choice.name = name;
        choice.kind = kind;
        CCADFrame* frame = frame_->OpenModuleFrame(choice);
        frame_->SendMessage(WM_CAD_NOTIFY, 38, 0);
        Idle();
        return frame;
    }
    void Idle() {
        QCoreApplication::sendPostedEvents();
        app_->RunIdle();
    }
    // The profile as the next start reads it.
    QSettings Profile() const {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, "Pelkari", "Torvelimax");
    }

    bool started() const { return started_ != FALSE; }
    CCADApp& app() { return *app_; }
    CMainFrame& frame() { return *frame_; }
    CCADStatusBar& statusBar() { return *frame_->StatusBar(); }
    const std::string& folder() const { return sandbox_.path(); }

  private:
    docfiletest::Sandbox sandbox_;
    std::unique_ptr<CCADApp> app_;
    CMainFrame* frame_ = nullptr;
    BOOL started_ = FALSE;
};

// Where a command sits in a menu: the texts of the pop-ups down to its item, then the item's own
// text, as the menu shows them; empty when the menu has no item of that command.
inline QStringList MenuPath(const CMenu& menu, UINT id) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (const CMenu sub = menu.GetSubMenu(i); sub.IsValid()) {
            QStringList below = MenuPath(sub, id);
            if (below.isEmpty()) continue;
            below.prepend(menu.GetMenuString(i));
            return below;
        }
        if (menu.GetMenuItemID(i) == id) return {menu.GetMenuString(i)};
    }
    return {};
}

// The item of a command anywhere in a menu and its pop-ups, without opening them; nullptr when
// the menu has no such item.
inline QAction* FindAction(const CMenu& menu, UINT id) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (const CMenu sub = menu.GetSubMenu(i); sub.IsValid()) {
            if (QAction* found = FindAction(sub, id)) return found;
        } else if (menu.GetMenuItemID(i) == id) {
            return menu.ActionAt(i);
        }
    }
    return nullptr;
}

// The item of a command as the user finds it: every pop-up on the way is opened (which brings
// its items' states up to date); nullptr when the menu has no such item.
inline QAction* OpenMenuItem(const CMenu& menu, UINT id) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (const CMenu sub = menu.GetSubMenu(i); sub.IsValid()) {
            if (MenuPath(sub, id).isEmpty()) continue;
            Q_EMIT sub.Popup()->aboutToShow();
            return OpenMenuItem(sub, id);
        }
        if (menu.GetMenuItemID(i) == id) return menu.ActionAt(i);
    }
    return nullptr;
}

// Pane ids of the status bar, in order.
inline std::vector<UINT> PaneIds(const CStatusBar& bar) {
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

// Rows of an exchange file, each ended by CR LF as the exchange writer ends them.
inline QByteArray Rows(std::initializer_list<const char*> rows) {
    QByteArray text;
    for (const char* row : rows)
        text += QByteArray(row) + "\r\n";
    return text;
}

// The notice File > Apri shows for a document it opened with damaged parts left out; lines are
// what was left out, one a line.
inline std::string DamagedDocumentNotice(const QString& path, const std::string& lines) {
    return "ATTENZIONE! Il documento \"" + path.toStdString() +
           "\" contiene oggetti danneggiati o non leggibili, che sono stati tralasciati.\n" + lines +
           "\nIl file resta invariato finché il documento non viene salvato.";
}

// While alive, every file prompt answers the path last given to Answer; an empty path is the
// user's cancel.
class FilePromptAnswer {
  public:
    FilePromptAnswer() : previous_(SetFileDialogRunner(&Run)) {}
    ~FilePromptAnswer() {
        SetFileDialogRunner(previous_);
        Chosen().clear();
    }
    FilePromptAnswer(const FilePromptAnswer&) = delete;
    FilePromptAnswer& operator=(const FilePromptAnswer&) = delete;

    void Answer(const QString& path) { Chosen() = path; }

  private:
    static QString& Chosen() {
        static QString chosen;
        return chosen;
    }
    static bool Run(const FileDialogRequest&, FileDialogAnswer& answer) {
        answer.path = Chosen();
        return !Chosen().isEmpty();
    }

    FileDialogRunner previous_;
};

// File > Apri from the main window's menu, its file prompt answered with path.
inline void OpenWithMenu(RunningApp& run, FilePromptAnswer& prompt, const QString& path) {
    prompt.Answer(path);
    QAction* item = OpenMenuItem(run.frame().GetMenu(), ID_FILE_OPEN);
    ASSERT_NE(item, nullptr);
    item->trigger();
    run.Idle();
}

} // namespace apptest

