// The CAD program started in the test process: a private runtime folder and profile, the
// application object after its start-up, its main window, and module windows made on demand.
#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <functional>
#include <memory>
#include <string>

#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/app/cad_status_bar.h"
#include "cad/app/main_frame.h"
#include "cad/app/module_frame.h"
#include "cad/app/tests/document_test_support.h"
#include "cad/views/cad_messages.h"
#include "platform/ui/profile.h"

namespace apptest {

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

// Pane ids of the status bar, in order.
inline std::vector<UINT> PaneIds(const CStatusBar& bar) {
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

} // namespace apptest
