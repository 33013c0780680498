// The built program started by a test as another process, with the test's private runtime folder
// and home: a second start that hands its file over, or a running copy of its own.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace apptest {

// Prepares a process as another session of the same user: its own runtime folder, the given
// home (also its working folder and the parent of its settings), no display, and its errors on
// the test's own.
inline void PrepareSession(QProcess& process, const QString& runtime, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

class Program {
  public:
    Program(const QString& folder, const QStringList& arguments) {
        PrepareSession(process_, folder, folder);
        process_.start(TORVELIMAX_EXE, arguments);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits while letting this process's own events run (it may be the running copy).
    bool Ends(int timeoutMs) {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    }
    bool EndedCleanly() const {
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    void Crash() {
        process_.kill();
        process_.waitForFinished(5000);
    }

  private:
    QProcess process_;
};

} // namespace apptest
