// Window messages between processes of one user. A program publishes one of its top-level windows
// on the message bus: a local socket named after the process in the user's bus folder
// ("msgbus-<uid>" under $XDG_RUNTIME_DIR, mode 0700). Another process lists the published windows,
// sends a message to one and waits a bounded time for its answer, or posts one without waiting.
// The receiving window handles the message in its WindowProc on its own event loop, as if it had
// been sent from within its process. Only integers pass; peers of another user are refused.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/ui/window_messages.h"

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace platform {

// A published window of some process, as others reach it.
struct RemoteWindow {
    QString endpoint; // the socket's path; empty: no window
    qint64 pid = 0;   // the process that published it

    explicit operator bool() const { return !endpoint.isEmpty(); }
    bool operator==(const RemoteWindow& other) const { return endpoint == other.endpoint; }
};

// The number of a message known by name. Every process gets the same number for the same name
// (0xC000-0xFFFF, the range of named messages).
UINT RegisterWindowMessage(const QString& name);

// Calls visit for each published window of the user's processes (this process's own included),
// until visit answers false. Windows of processes that have ended are removed from the bus.
void EnumWindows(const std::function<bool(const RemoteWindow&)>& visit);

// True while the window's process runs and the window is published.
bool IsWindow(const RemoteWindow& window);

// Flags of SendMessageTimeout. Sends always block the caller until the answer or the time-out;
// a window that does not answer in time counts as hung.
inline constexpr UINT SMTO_NORMAL = 0x0;
inline constexpr UINT SMTO_BLOCK = 0x1;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x2;

// Sends a message and waits up to timeoutMs for the answer, which goes into result. FALSE when
// the window is gone, refuses the connection or does not answer in time.
BOOL SendMessageTimeout(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                        int timeoutMs, LRESULT* result);

// Queues a message for the window without waiting for its handling; FALSE when it cannot be
// delivered to the window's process.
BOOL PostMessage(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam);

// The process whose sent message the calling code is handling now, as the socket's peer
// credentials name it; 0 outside such a handling and for messages from this process itself.
qint64 MessageSender();

// When the process started (clock ticks after boot), a value that tells it apart from a later
// process with the same number; 0 when no such process runs or it has ended and awaits its
// parent (a zombie).
quint64 ProcessStartTime(qint64 pid);

// A window of this process published on the bus while the object lives.
class CPublishedWindow : public QObject {
  public:
    explicit CPublishedWindow(QWidget* window);
    ~CPublishedWindow() override;

    // False when the bus folder or the socket could not be made.
    bool IsPublished() const;
    RemoteWindow Window() const;

  private:
    void ReadRequest(QLocalSocket* socket);

    QWidget* window_;
    QLocalServer* server_ = nullptr;
    QString endpoint_;
};

} // namespace platform
