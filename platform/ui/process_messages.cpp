/*
 * Carries window messages between processes over local sockets, one connection for each message.
 * On the sending side, SendMessageTimeout and PostMessage pack a fixed-size request and hand it
 * over through Deliver; a send then waits for the answer under the same deadline. On the receiving
 * side, CPublishedWindow listens on an endpoint named after its process, checks the peer's user
 * and lets ReadRequest pass the message to the window. Messages to a window of this process skip
 * the socket by way of the OwnWindows table. The endpoint files themselves are the list of
 * windows: EnumWindows reads the folder and removes those whose process has ended.
 */
#include "platform/ui/process_messages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/user_temp_folder.h"
#include "platform/ui/wnd.h"

namespace platform {

namespace {

// A request: tag, message, flags (all 32-bit), wParam, lParam (64-bit), little-endian.
// An answer: tag and the 64-bit result.
constexpr quint32 kTag = 0x4D425553; // "SUBM" on the wire
// Three 4-byte fields and two 8-byte ones: 3 * 4 + 2 * 8 = 28. Request and ReadRequest must agree
// on the offsets 0, 4, 8, 12 and 20.
constexpr int kRequestBytes = 28;
constexpr int kAnswerBytes = 12;
// Flag bit of a request whose sender does not wait: the receiver queues the message and writes no
// answer.
constexpr quint32 kPosted = 1;

QString BusFolder(bool makeIt) {
    return QString::fromStdString(UserTempFolder("msgbus", makeIt));
}

bool ProcessRuns(qint64 pid) {
    // kill gives 0 and negative numbers a meaning of their own (process groups), so they must not
    // reach it. Signal 0 only tests for existence, and EPERM means the process exists but belongs
    // to someone else.
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// "<pid>-<serial>": the publishing process of an endpoint's name, 0 when it is not one of ours.
qint64 PidOfEndpoint(const QString& fileName) {
    const qsizetype dash = fileName.indexOf(QLatin1Char('-'));
    // "4711-2" gives 4711; "-5" and "abc-1" give 0.
    if (dash <= 0) return 0;
    bool ok = false;
    const qint64 pid = fileName.left(dash).toLongLong(&ok);
    return ok ? pid : 0;
}

// The windows this process published, by endpoint, for messages to itself.
QHash<QString, QPointer<QWidget>>& OwnWindows() {
    // The QPointer turns null when the widget is destroyed, so OwnWindow then answers nullptr
    // instead of a dangling pointer.
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

QWidget* OwnWindow(const RemoteWindow& window) {
    if (window.pid != ::getpid()) return nullptr;
    const auto found = OwnWindows().constFind(window.endpoint);
    return found == OwnWindows().constEnd() ? nullptr : found->data();
}

QByteArray Request(UINT message, WPARAM wParam, LPARAM lParam, quint32 flags) {
    QByteArray bytes(kRequestBytes, '\0');
    char* data = bytes.data();
    qToLittleEndian<quint32>(kTag, data);
    qToLittleEndian<quint32>(message, data + 4);
    qToLittleEndian<quint32>(flags, data + 8);
    qToLittleEndian<quint64>(static_cast<quint64>(wParam), data + 12);
    qToLittleEndian<qint64>(static_cast<qint64>(lParam), data + 20);
    return bytes;
}

int Remaining(const QDeadlineTimer& deadline) {
    // One deadline covers all steps: if connecting took 300 of 1000 ms, 700 are left for writing
    // and the answer. Never below 1, since Qt's waitFor functions take -1 as no limit.
    return static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
}

// Connects and hands the request over within the deadline.
bool Deliver(QLocalSocket& socket, const RemoteWindow& window, const QByteArray& request,
             const QDeadlineTimer& deadline) {
    socket.connectToServer(window.endpoint);
    if (!socket.waitForConnected(Remaining(deadline))) return false;
    socket.write(request);
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(Remaining(deadline))) return false;
    return true;
}

bool PeerCredentials(QLocalSocket* socket, ucred& credentials) {
    // The kernel recorded these credentials when the connection was made; nothing in the request
    // can change them.
    socklen_t size = sizeof credentials;
    const auto descriptor = static_cast<int>(socket->socketDescriptor());
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
}

bool PeerIsThisUser(QLocalSocket* socket) {
    ucred credentials{};
    return PeerCredentials(socket, credentials) && credentials.uid == ::getuid();
}

// The sender of the sent message being handled (nested sends restore the outer one).
qint64 g_messageSender = 0;

} // namespace

UINT RegisterWindowMessage(const QString& name) {
    if (name.isEmpty()) return 0;
    uint32_t hash = 2166136261u;
    for (const char c : name.toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // The hash (32-bit FNV-1a) depends only on the name's UTF-8 bytes, so processes agree without
    // a shared table. The remainder is 0 to 0x3FFF, which gives 0xC000 to 0xFFFF.
    return 0xC000u + hash % 0x4000u;
}

qint64 MessageSender() {
    return g_messageSender;
}

quint64 ProcessStartTime(qint64 pid) {
    if (pid <= 0) return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    // "pid (name) state ...": the name may hold blanks and parentheses, so the fields are
    // counted from the last ")". The state is field 3, the start time field 22.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return 0;
    // What follows the ")" starts with field 3 at index 0, so field 22 is at index 19 and at least
    // 20 entries are needed.
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return 0;
    return fields[19].toULongLong();
}

void EnumWindows(const std::function<bool(const RemoteWindow&)>& visit) {
    const QString folder = BusFolder(false);
    if (folder.isEmpty()) return;
    // QDir::System is what makes sockets appear in the list. The names are a snapshot, so removing
    // files in the loop does not disturb it.
    const QStringList names =
        QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const qint64 pid = PidOfEndpoint(name);
        if (pid == 0) continue;
        if (!ProcessRuns(pid)) {
            QFile::remove(folder + name); // left by a process that crashed
            continue;
        }
        if (!visit(RemoteWindow{folder + name, pid})) return;
    }
}

bool IsWindow(const RemoteWindow& window) {
    if (!window || !ProcessRuns(window.pid)) return false;
    struct stat st {};
    // lstat does not follow links, so a link or plain file under that name is not taken for a
    // window.
    return ::lstat(QFile::encodeName(window.endpoint).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

BOOL SendMessageTimeout(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam,
                        UINT /*flags*/, int timeoutMs, LRESULT* result) {
    // Called directly and without the time limit. Over the socket, a caller on the thread that
    // serves it would block the very event loop that has to answer.
    if (QWidget* own = OwnWindow(window)) {
        const LRESULT answer = ::SendMessage(own, message, wParam, lParam);
        if (result) *result = answer;
        return TRUE;
    }
    if (!IsWindow(window)) return FALSE;
    // Raised to at least 1 because a timer made with -1 would never expire.
    const QDeadlineTimer deadline(std::max(1, timeoutMs));
    QLocalSocket socket;
    if (!Deliver(socket, window, Request(message, wParam, lParam, 0), deadline)) return FALSE;
    // The answer may arrive in pieces. A time-out here returns FALSE although the request was
    // delivered, so the window may still handle the message.
    while (socket.bytesAvailable() < kAnswerBytes)
        if (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))) return FALSE;
    const QByteArray answer = socket.read(kAnswerBytes);
    if (qFromLittleEndian<quint32>(answer.constData()) != kTag) return FALSE;
    if (result) *result = static_cast<LRESULT>(qFromLittleEndian<qint64>(answer.constData() + 4));
    return TRUE;
}

BOOL PostMessage(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (QWidget* own = OwnWindow(window)) return ::PostMessage(own, message, wParam, lParam);
    if (!IsWindow(window)) return FALSE;
    // Handing the request over is quick; a peer that does not even take it counts as gone.
    const QDeadlineTimer deadline(2000);
    QLocalSocket socket;
    if (!Deliver(socket, window, Request(message, wParam, lParam, kPosted), deadline)) return FALSE;
    socket.disconnectFromServer();
    return TRUE;
}

CPublishedWindow::CPublishedWindow(QWidget* window) : window_(window) {
    const QString folder = BusFolder(true);
    if (folder.isEmpty() || !window) return;
    // Going through the windows removes the endpoints that processes which crashed left behind.
    EnumWindows([](const RemoteWindow&) { return true; });
    // Numbers the windows of this process, so that each gets its own endpoint: "4711-1", then
    // "4711-2".
    static std::atomic<int> serial{0};
    endpoint_ = folder + QStringLiteral("%1-%2").arg(::getpid()).arg(++serial);
    auto* server = new QLocalServer(this);
    // Has to be set before listen, which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A file left by an ended process that had our number would make listen fail; EnumWindows kept
    // it, since that number is running again.
    QLocalServer::removeServer(endpoint_);
    if (!server->listen(endpoint_)) {
        delete server;
        endpoint_.clear();
        return;
    }
    server_ = server;
    OwnWindows().insert(endpoint_, window);
    QObject::connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!PeerIsThisUser(socket)) {
                socket->abort();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
            // The request may have arrived before readyRead was connected, and no further signal
            // would announce it.
            ReadRequest(socket);
        }
    });
}

CPublishedWindow::~CPublishedWindow() {
    if (!server_) return;
    OwnWindows().remove(endpoint_);
    server_->close(); // removes the socket file
}

bool CPublishedWindow::IsPublished() const {
    return server_ != nullptr;
}

RemoteWindow CPublishedWindow::Window() const {
    return server_ ? RemoteWindow{endpoint_, ::getpid()} : RemoteWindow{};
}

void CPublishedWindow::ReadRequest(QLocalSocket* socket) {
    // Too few bytes: the next readyRead tries again. The mark allows one request per connection
    // and keeps a readyRead during a nested event loop from starting a second one.
    if (socket->property("busDone").toBool() || socket->bytesAvailable() < kRequestBytes) return;
    socket->setProperty("busDone", true);
    const QByteArray request = socket->read(kRequestBytes);
    const char* data = request.constData();
    if (qFromLittleEndian<quint32>(data) != kTag) {
        socket->abort();
        return;
    }
    const UINT message = qFromLittleEndian<quint32>(data + 4);
    const quint32 flags = qFromLittleEndian<quint32>(data + 8);
    const auto wParam = static_cast<WPARAM>(qFromLittleEndian<quint64>(data + 12));
    const auto lParam = static_cast<LPARAM>(qFromLittleEndian<qint64>(data + 20));
    // The window's handler may run an event loop, in which a disconnected socket is deleted. The
    // sender's number is therefore read before the handling, and the socket is checked after it.
    const QPointer<QLocalSocket> alive(socket);
    ucred credentials{};
    const qint64 sender = PeerCredentials(socket, credentials) ? credentials.pid : 0;
    if (flags & kPosted) {
        // Handled later from the event loop, in order with the window's own posted messages.
        if (window_) ::PostMessage(window_, message, wParam, lParam);
        socket->disconnectFromServer();
        return;
    }
    // If handling a message from process 100 lets in one from process 200, MessageSender gives 200
    // during the inner one and 100 again afterwards.
    const qint64 outer = g_messageSender;
    g_messageSender = sender;
    const LRESULT result = window_ ? ::SendMessage(window_, message, wParam, lParam) : 0;
    g_messageSender = outer;
    if (!alive) return; // the sender gave up while the window handled the message
    QByteArray answer(kAnswerBytes, '\0');
    qToLittleEndian<quint32>(kTag, answer.data());
    qToLittleEndian<qint64>(static_cast<qint64>(result), answer.data() + 4);
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace platform
