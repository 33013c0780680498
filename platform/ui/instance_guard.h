// One running copy of a program per user. The first start holds a lock file and listens on a
// local socket, both named after the program in the user's runtime folder ($XDG_RUNTIME_DIR,
// closed to other users). A later start finds the lock taken, hands its arguments to the running
// copy over the socket and ends. A lock or socket left behind by a crashed copy is taken over:
// the lock records its holder's process, and a socket without a live holder is removed.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// The name of the CAD program's guard, the same in every copy of it: the analysis program looks for
// a running copy of the CAD program by it as well.
inline constexpr char kCadInstanceName[] = "6F2C1A94_3B7D_4E05_A8C6_19D4E7B2F053";

class CInstanceGuard : public QObject {
  public:
    // name: a fixed text of the program, the same in every copy of it.
    explicit CInstanceGuard(const QString& name);
    ~CInstanceGuard() override;

    // True when this process is now the running copy (it holds the lock and listens).
    bool Acquire();
    bool IsPrimary() const { return server_ != nullptr; }
    // Hands arguments to the running copy; true once it has confirmed receiving them. Waits up
    // to timeoutMs for a copy that is still starting.
    bool Forward(const QStringList& arguments, int timeoutMs = 2000) const;

    // Called in the running copy with the arguments another start handed over, from the event
    // loop after the connection's own handling is over.
    std::function<void(const QStringList&)> onArguments;

    // The process id of the copy that holds the lock (the running copy, perhaps still starting),
    // or 0 when no live process holds it. Only reads the lock: a copy starting meanwhile always
    // gets it.
    qint64 RunningCopy() const;

    // The socket's and the lock's paths.
    QString SocketPath() const;
    QString LockPath() const;

  private:
    void ReadClient(class QLocalSocket* socket);

    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
