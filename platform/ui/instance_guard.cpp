#include "platform/ui/instance_guard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <cerrno>
#include <csignal>

namespace {

// Every message starts with this tag, so a stray connection is told apart from a copy.
constexpr quint32 kGuardTag = 0x54564931; // the bytes "1IVT" on the wire
// Arguments are paths and switches: more than this is not a copy of the program talking.
constexpr quint32 kMaxMessage = 1 << 20;
constexpr char kConfirm = 'K';

QString RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

} // namespace

CInstanceGuard::CInstanceGuard(const QString& name) : name_(name) {}

CInstanceGuard::~CInstanceGuard() {
    if (server_) server_->close();
}

QString CInstanceGuard::SocketPath() const {
    return RuntimeFolder() + QLatin1Char('/') + name_;
}

QString CInstanceGuard::LockPath() const {
    return SocketPath() + QStringLiteral(".lock");
}

qint64 CInstanceGuard::RunningCopy() const {
    if (server_) return QCoreApplication::applicationPid();
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(LockPath()).getLockInfo(&pid, &host, &application) || pid <= 0) return 0;
    // A lock a crashed copy left behind names a process that is gone.
    const bool lives = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return lives ? pid : 0;
}

bool CInstanceGuard::Acquire() {
    if (server_) return true;
    auto lock = std::make_unique<QLockFile>(LockPath());
    // A lock whose holder no longer runs counts as stale and is taken over by tryLock.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket at the path is a leftover of a copy that crashed.
    QLocalServer::removeServer(SocketPath());
    if (!server->listen(SocketPath())) {
        delete server;
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadClient(socket); });
            ReadClient(socket);
        }
    });
    lock_ = std::move(lock);
    server_ = server;
    return true;
}

void CInstanceGuard::ReadClient(QLocalSocket* socket) {
    // A message: the tag, the payload's byte length (both 32-bit little-endian), then the
    // arguments in UTF-8, each ended by a zero byte. Anything else ends the connection.
    if (socket->property("suiteDone").toBool()) return;
    if (socket->bytesAvailable() < 8) return;
    const QByteArray head = socket->peek(8);
    const quint32 tag = qFromLittleEndian<quint32>(head.constData());
    const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
    if (tag != kGuardTag || length > kMaxMessage) {
        socket->setProperty("suiteDone", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 8 + static_cast<qint64>(length)) return; // wait for the rest
    socket->read(8);
    const QByteArray payload = socket->read(length);
    socket->setProperty("suiteDone", true);
    QStringList arguments;
    for (const QByteArray& argument : payload.split('\0'))
        arguments.push_back(QString::fromUtf8(argument));
    if (!arguments.isEmpty()) arguments.removeLast(); // after the last terminator
    socket->write(&kConfirm, 1);
    socket->flush();
    // The arguments are handled from the event loop once this handler has returned: what they
    // start (opening a file, questions about the open document) may run event loops of its own,
    // in which the other copy hangs up and this socket is deleted under its own signal.
    QMetaObject::invokeMethod(
        this,
        [this, arguments] {
            if (onArguments) onArguments(arguments);
        },
        Qt::QueuedConnection);
}

bool CInstanceGuard::Forward(const QStringList& arguments, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may be starting: its socket comes a little after its lock.
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    QByteArray payload;
    for (const QString& argument : arguments)
        payload += argument.toUtf8() + '\0';
    if (payload.size() > kMaxMessage) return false;
    char head[8];
    qToLittleEndian<quint32>(kGuardTag, head);
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), head + 4);
    socket.write(head, sizeof head);
    socket.write(payload);
    if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kConfirm;
}
