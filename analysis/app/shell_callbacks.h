// Installs the windows behind the engine's call-backs for the running program: its message boxes,
// the document title, the list choice, the file dialogs and the fatal-error exit.
#pragma once

#include <QString>
#include <functional>

#include "analysis/services/engine_callbacks.h"

class QWidget;

namespace pxr::app {

struct ShellWindows {
    std::function<QWidget*()> mainWindow;   // owner of the boxes (may answer nullptr)
    std::function<QString()> documentTitle; // the active document's title
    std::function<QString()> documentPath;  // the active document's file (empty: never saved)
};

// The folder a file dialog starts in when its caller names none: the open project's folder, else
// the user's documents folder (made when missing), else the home folder.
QString DialogStartFolder(const QString& documentPath);

void InstallShellCallbacks(ShellWindows windows);

// The box the engine asks for: the message-box type's buttons and icon, captioned as given,
// owned by the window that is active now (a dialog over the main window, or the main window).
// Returns the pressed button as the engine counts buttons.
int32_t ShowEngineMessageBox(QWidget* owner, const QString& text, const QString& caption, uint32_t type);

// The list choice the engine asks for, in CSelectListDlg: the 0-based row chosen, -1 for none.
int32_t ShowSelectList(const pxr::shell::SelectListRequest& request);

} // namespace pxr::app
