#include "analysis/app/cad_link.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "analysis/app/shell_messages.h"
#include "platform/core/process_start.h"
#include "platform/ui/instance_guard.h"
#include "platform/ui/resource_strings.h"

namespace pxr::app {

namespace {

constexpr WPARAM kProbe = 1;
constexpr WPARAM kAttach = 2;
constexpr WPARAM kDetach = 3;
constexpr int kStartPoll = 50; // ms
// The command line the CAD program is started with, as its start failures name it.
constexpr char kStartLine[] = "-X";

UINT LinkMessage() {
    static const UINT message = platform::RegisterWindowMessage(QStringLiteral("YYYToCADMessage"));
    return message;
}

bool Runs(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The window a process published on the bus, or none.
platform::RemoteWindow WindowOf(qint64 pid) {
    platform::RemoteWindow found;
    platform::EnumWindows([&](const platform::RemoteWindow& window) {
        if (window.pid != pid) return true;
        found = window;
        return false;
    });
    return found;
}

// The CAD program's one running copy, perhaps still starting (it may be asking its user something
// before its window comes); 0 when none runs.
qint64 RunningCadCopy() {
    return CInstanceGuard(QLatin1String(kCadInstanceName)).RunningCopy();
}

void ShowStartFailure(int error, const QString& program, const QString& line) {
    QString text = ShellText(kTextCadNotStarted);
    text.replace(QStringLiteral("%08X"),
                 QStringLiteral("%1").arg(static_cast<uint>(error), 8, 16, QLatin1Char('0')).toUpper());
    ShowShellText(platform::FillStringArguments(text, {program, line}));
}

} // namespace

QString CadProgramPath(const QString& programFolder) {
    return programFolder + QStringLiteral("Torvelimax");
}

bool CCADLink::EnumWindowsProc(const platform::RemoteWindow& window, platform::RemoteWindow& found) {
    LRESULT answer = 0;
    if (!platform::SendMessageTimeout(window, LinkMessage(), kProbe, 0,
                                      platform::SMTO_ABORTIFHUNG | platform::SMTO_BLOCK, kProbeTimeout,
                                      &answer))
        return true;
    if (answer != static_cast<LRESULT>(LinkMessage())) return true;
    found = window;
    return false;
}

platform::RemoteWindow CCADLink::Probe() {
    platform::RemoteWindow found;
    platform::EnumWindows(
        [&](const platform::RemoteWindow& window) { return EnumWindowsProc(window, found); });
    return found;
}

CCADLink::CCADLink() = default;

CCADLink::~CCADLink() = default;

bool CCADLink::Starting() const {
    return m_startWatch && m_startWatch->isActive();
}

void CCADLink::Start() {
    const QString line = QString::fromLatin1(kStartLine);
    int64_t pid = 0;
    int error = 0;
    const std::string native = QFile::encodeName(m_strProgram).toStdString();
    errno = 0;
    // The program gets none of this program's descriptors: it must not keep our files, locks
    // and sockets open after we closed them.
    const bool started = !m_strProgram.isEmpty() && ::access(native.c_str(), X_OK) == 0 &&
                         platform::StartDetachedProcess(native, {line.toStdString()}, pid, error);
    if (!started) {
        if (error == 0) error = errno;
        ShowStartFailure(error != 0 ? error : ENOEXEC, m_strProgram, line);
        return;
    }
    m_nStartedPid = pid;
    // The program is ready for input once its main window answers on the bus. Before that it may
    // ask its user something (whether to recover a copy an abnormal end left behind), for as long
    // as the user takes: this program's window goes on meanwhile, and the started program is
    // watched from its event loop instead of being waited for.
    if (!m_startWatch) {
        m_startWatch = std::make_unique<QTimer>();
        m_startWatch->setInterval(kStartPoll);
        QObject::connect(m_startWatch.get(), &QTimer::timeout, [this] { WatchStart(); });
    }
    m_startWatch->start();
}

void CCADLink::WatchStart() {
    const qint64 pid = m_nStartedPid;
    const bool published = static_cast<bool>(WindowOf(pid));
    if (!published && Runs(pid)) return;
    // The started program's window is there, or the program ended before it was ready. When
    // another PXR started the CAD program at the same moment, the program it started holds the one
    // running copy, and the one started here handed its command line over to that copy and ended:
    // that copy's window is the one to link with, once it answers.
    const platform::RemoteWindow cad = Probe();
    if (!cad) {
        // A window still busy with its start answers at a later look; so does the running copy.
        if (published || RunningCadCopy() != 0) return;
        // No copy runs: the start failed (its user stopped it at its start, or it failed), and the
        // user hears why the drawings do not come.
        StopWatching();
        ShowStartFailure(ESRCH, m_strProgram, QString::fromLatin1(kStartLine));
        return;
    }
    // The refresh asked for while the program started goes once it links.
    const bool pending = m_bPostPending;
    StopWatching();
    m_hWnd = cad;
    Attach();
    if (mainWindow) {
        if (QWidget* main = mainWindow()) {
            main->raise();
            main->activateWindow();
        }
    }
    if (pending) platform::PostMessage(m_hWnd, LinkMessage(), m_pendingWParam, m_pendingLParam);
}

void CCADLink::StopWatching() {
    if (m_startWatch) m_startWatch->stop();
    m_bPostPending = false;
}

void CCADLink::Connect() {
    Link(true);
}

void CCADLink::ConnectAtStart() {
    Link(QFileInfo(m_strProgram).isExecutable());
}

void CCADLink::Link(bool mayStart) {
    if (platform::IsWindow(m_hWnd) || Starting()) return;
    m_hWnd = Probe();
    if (!m_hWnd && mayStart) {
        if (beforeStart) beforeStart();
        Start();
    }
    if (m_hWnd) Attach();
}

void CCADLink::Attach() {
    LRESULT ignored = 0;
    platform::SendMessageTimeout(m_hWnd, LinkMessage(), kAttach, 0, platform::SMTO_NORMAL, kAttachTimeout,
                                 &ignored);
}

BOOL CCADLink::Post(WPARAM wParam, LPARAM lParam) {
    if (!platform::IsWindow(m_hWnd)) Connect();
    if (!platform::IsWindow(m_hWnd)) {
        if (!Starting()) return FALSE;
        m_bPostPending = true;
        m_pendingWParam = wParam;
        m_pendingLParam = lParam;
        return TRUE;
    }
    return platform::PostMessage(m_hWnd, LinkMessage(), wParam, lParam);
}

void CCADLink::Detach() {
    if (!platform::IsWindow(m_hWnd)) return;
    LRESULT ignored = 0;
    platform::SendMessageTimeout(m_hWnd, LinkMessage(), kDetach, 0, platform::SMTO_NORMAL, kAttachTimeout,
                                 &ignored);
}

void CCADLink::Disconnect() {
    StopWatching();
    Detach();
    m_hWnd = {};
}

} // namespace pxr::app
