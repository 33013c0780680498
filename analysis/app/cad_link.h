// The link with the CAD program, which shows this program's drawings. The link finds a running
// CAD program on the message bus by its answer to the named message "YYYToCADMessage" (probe), or
// starts one with "-X" from the program folder; it attaches as one of the CAD program's clients,
// asks it to show the drawings of the request file (refresh) and detaches at the end, when the
// CAD program closes if no other client remains. Only integers pass; the drawings and the list of
// them pass as files (exchange_folder.h).
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/ui/process_messages.h"

class QTimer;
class QWidget;

namespace pxr::app {

inline constexpr int32_t kTextCadNotStarted = 20248; // "ATTENZIONE! Impossibile avviare il CAD. ..."
inline constexpr int kProbeTimeout = 200;            // ms per window
inline constexpr int kAttachTimeout = 2000;          // ms for attach and detach

// The CAD program's executable: "Torvelimax" in the folder (ending with "/") of this program.
QString CadProgramPath(const QString& programFolder);

class CCADLink {
  public:
    CCADLink();
    ~CCADLink();
    CCADLink(const CCADLink&) = delete;
    CCADLink& operator=(const CCADLink&) = delete;

    // Links to the CAD program, starting one when none answers. No attach is repeated while the
    // link stands. A started program links once its main window answers, later, while this
    // program goes on: it may first ask its user a question (a copy left by an abnormal end to
    // recover), which is left to the user for as long as it takes.
    void Connect();
    // Connect when the main window is made. Without the CAD program's executable the link stays
    // down silently: the message comes with the first refresh that needs the CAD program.
    void ConnectAtStart();
    // Posts the link message (wParam, lParam) to the CAD program, connecting first when the link
    // does not stand; while a started program is not yet ready the message waits and goes when it
    // links (the last one asked). 0 when there is no CAD window and none is starting.
    BOOL Post(WPARAM wParam, LPARAM lParam);
    // True while a started CAD program is awaited.
    bool Starting() const;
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
    // The process started last (0: none), for the record.
    qint64 m_nStartedPid = 0;
    // The window brought back to the front after a start.
    std::function<QWidget*()> mainWindow;
    // Called when the probe found no CAD window, right before the program is started (a test holds
    // a start there, to have another copy start the program at that moment).
    std::function<void()> beforeStart;

  private:
    // Probes, starts the program when none answers and mayStart is set, and attaches.
    void Link(bool mayStart);
    void Attach();
    static platform::RemoteWindow Probe();
    // Starts the program and watches for its window (WatchStart); a program that cannot start is
    // said at once.
    void Start();
    // One look at the started program: linked once its window answers; said when it ended first.
    void WatchStart();
    // Stops watching the started program; a refresh waiting for it is dropped.
    void StopWatching();

    std::unique_ptr<QTimer> m_startWatch;
    bool m_bPostPending = false;
    WPARAM m_pendingWParam = 0;
    LPARAM m_pendingLParam = 0;
};

} // namespace pxr::app
