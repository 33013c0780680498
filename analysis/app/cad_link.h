// The link with the CAD program, which shows this program's drawings. The link finds a running
// CAD program on the message bus by its answer to the named message "YYYToCADMessage" (probe), or
// starts one with "-X" from the program folder; it attaches as one of the CAD program's clients,
// asks it to show the drawings of the request file (refresh) and detaches at the end, when the
// CAD program closes if no other client remains. Only integers pass; the drawings and the list of
// them pass as files (exchange_folder.h).
#pragma once

#include <QString>
#include <functional>

#include "platform/ui/process_messages.h"

class QWidget;

namespace pxr::app {

inline constexpr int32_t kTextCadNotStarted = 20248; // "ATTENZIONE! Impossibile avviare il CAD. ..."
inline constexpr int kProbeTimeout = 200;            // ms per window
inline constexpr int kAttachTimeout = 2000;          // ms for attach and detach
inline constexpr int kStartTimeout = 30000;          // ms for a started CAD program to publish its window

// The CAD program's executable: "Torvelimax" in the folder (ending with "/") of this program.
QString CadProgramPath(const QString& programFolder);

class CCADLink {
  public:
    // Links to the CAD program, starting one when none answers. No attach is repeated while the
    // link stands.
    void Connect();
    // Connect when the main window is made. Without the CAD program's executable the link stays
    // down silently: the message comes with the first refresh that needs the CAD program.
    void ConnectAtStart();
    // Posts the link message (wParam, lParam) to the CAD program, connecting first when the link
    // does not stand; 0 when there is still no CAD window.
    BOOL Post(WPARAM wParam, LPARAM lParam);
    // Detaches (waiting up to 2 s) and lets go of the window.
    void Disconnect();
    // Detaches but keeps the window (the end of the process, after Disconnect: nothing).
    void Detach();
    // The probe of one window: true to go on with the next, false when found holds the CAD window.
    static bool EnumWindowsProc(const platform::RemoteWindow& window, platform::RemoteWindow& found);

    // The CAD program's main window (empty while not linked).
    platform::RemoteWindow m_hWnd;
    // The executable to start; set by the application object.
    QString m_strProgram;
    // The longest wait for a started CAD program to become ready; a program that is not ready by
    // then is ended.
    int m_nStartTimeout = kStartTimeout;
    // The process started last (0: none), for the record.
    qint64 m_nStartedPid = 0;
    // The window brought back to the front after a start.
    std::function<QWidget*()> mainWindow;

  private:
    // Probes, starts the program when none answers and mayStart is set, and attaches.
    void Link(bool mayStart);
    static platform::RemoteWindow Probe();
    // Starts the program and waits for its window; empty when it could not start or be reached.
    platform::RemoteWindow Start();
};

} // namespace pxr::app
