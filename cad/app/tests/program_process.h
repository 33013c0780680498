// The built program started by a test as another process, with the test's private runtime folder
// and home: a second start that hands its file over, or a running copy of its own.
#pragma once

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "cad/app/tests/app_test_support.h"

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

#ifdef CAD_APP_SESSION_EXE
// The program run by the session driver in a process of its own, with its own runtime folder
// (another session of the same user) and the test's home.
class Session {
  public:
    // fileSizeLimit > 0: the process may write no file longer than that many bytes, as under
    // "ulimit -f".
    Session(const QString& runtime, const QString& home, const QStringList& arguments,
            rlim_t fileSizeLimit = 0) {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        apptest::PrepareSession(process_, runtime, home);
        if (fileSizeLimit > 0)
            process_.setChildProcessModifier([fileSizeLimit] {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        process_.start(CAD_APP_SESSION_EXE, arguments);
    }
    ~Session() { Kill(); }
    // Waits, letting this process's events run, for a line that starts with step; its rest.
    QString WaitFor(const QString& step, int timeoutMs) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                output_ += QString::fromUtf8(process_.readAllStandardOutput());
                for (const QString& line : output_.split('\n'))
                    if (line.startsWith(step + ' ')) found = line.mid(step.size() + 1);
                return !found.isEmpty() || process_.state() == QProcess::NotRunning;
            },
            timeoutMs);
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return found;
    }
    // Waits, letting this process's events run, for the end; what it wrote is in Output then.
    bool Ends(int timeoutMs) {
        const bool ended =
            QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return ended;
    }
    // kill -9: nothing of the program's own ending runs.
    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }
    const QString& Output() const { return output_; }
    int ExitCode() const { return process_.exitCode(); }
    bool EndedNormally() const { return process_.exitStatus() == QProcess::NormalExit; }

  private:
    QProcess process_;
    QString output_;
};

// A second start of the program, with a runtime folder of its own under home, given the damaged
// document at path: it ends as a program ends, having shown the notice of what it left out
// (lines) and opened the file. output is what it wrote.
inline void SecondStartOpensDamaged(const QString& home, const QString& path, const std::string& lines,
                                    QString& output) {
    Session second(home + "/altra sessione", home, {"open", path});
    ASSERT_TRUE(second.Ends(60000));
    output = second.Output();
    EXPECT_TRUE(second.EndedNormally());
    EXPECT_EQ(second.ExitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromStdString("MESSAGE " + DamagedDocumentNotice(path, lines))))
        << output.toStdString();
    EXPECT_TRUE(output.contains("OPENED " + path)) << output.toStdString();
}

#endif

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
