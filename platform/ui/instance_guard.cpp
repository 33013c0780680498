#include "platform/ui/instance_guard.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// Every message starts with this tag, so a stray connection is told apart from a copy.
constexpr quint32 kTag = 0x54564931; // "TVI1"
// Arguments are paths and switches: more than this is not a copy of the program talking.
constexpr qint64 kMaxMessage = 1 << 20;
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
    if (socket->property("suiteDone").toBool()) return;
    if (socket->bytesAvailable() > kMaxMessage) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_0);
    in.startTransaction();
    quint32 tag = 0;
    QStringList arguments;
    in >> tag >> arguments;
    if (!in.commitTransaction()) return; // wait for the rest
    socket->setProperty("suiteDone", true);
    if (tag != kTag) {
        socket->abort();
        return;
    }
    socket->write(&kConfirm, 1);
    socket->flush();
    if (onArguments) onArguments(arguments);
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
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kTag << arguments;
    socket.write(message);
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
