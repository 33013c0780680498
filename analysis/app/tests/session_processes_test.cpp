// The session files of real PXR processes: one killed by a signal leaves its session file behind,
// and the next start removes it, while the session files of running programs and other work files
// in the temporary folder stay.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "testsupport/runtime_processes.h"

namespace session_processes_test {

namespace {

class PxrSessionProcesses : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"runtime", "home", "config"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        for (const auto& process : processes) {
            process->kill();
            process->waitForFinished(30000);
        }
        // The CAD program a killed PXR started, which no client is left to close.
        testsupport::EndProcessesOfRuntime(root.filePath("runtime").toStdString());
    }

    QProcess& StartPxr() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        environment.insert("HOME", root.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(root.filePath("home"));
        process->start(QStringLiteral(PXR_EXE), {});
        EXPECT_TRUE(process->waitForStarted(30000));
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // The program's temporary folder under the runtime folder (its name carries the user).
    QString TempFolder() const {
        const QStringList folders =
            QDir(root.filePath("runtime")).entryList({QStringLiteral("pxr*")}, QDir::Dirs);
        return folders.isEmpty() ? QString() : root.filePath("runtime/" + folders.front());
    }

    // The session file of a started program, once its owner file names the process; empty when
    // the program ends or thirty seconds pass first.
    QString SessionOf(QProcess& process) const {
        const QByteArray pid = QByteArray::number(process.processId()) + '\n';
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            const QString path = TempFolder();
            const QDir folder(path.isEmpty() ? root.filePath("runtime") : path);
            for (const QString& owner :
                 folder.entryList({QStringLiteral("~$*.TMP.pid")}, QDir::Files | QDir::Hidden)) {
                QFile file(folder.filePath(owner));
                if (file.open(QIODevice::ReadOnly) && file.readAll() == pid)
                    return folder.filePath(owner).chopped(4);
            }
            QThread::msleep(20);
        }
        ADD_FAILURE() << "no session file of process " << process.processId() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(PxrSessionProcesses, TheNextStartRemovesTheSessionOfAKilledRunOnly) {
    QProcess& killed = StartPxr();
    const QString left = SessionOf(killed);
    ASSERT_FALSE(left.isEmpty());
    QProcess& running = StartPxr();
    const QString kept = SessionOf(running);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_NE(kept, left);
    EXPECT_TRUE(QFile::exists(left)) << "a running program's session file stays";

    killed.kill(); // SIGKILL: no exit code runs
    ASSERT_TRUE(killed.waitForFinished(30000));
    EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFile::exists(left)) << "the killed run leaves its session file";
    ASSERT_TRUE(QFile::exists(left + ".pid"));
    // A work file without an owner file, as a running program's report, is not a session file.
    QFile work(QDir(TempFolder()).filePath(QStringLiteral("~$ABCDEF.TMP")));
    ASSERT_TRUE(work.open(QIODevice::WriteOnly));
    work.close();

    QProcess& next = StartPxr();
    const QString own = SessionOf(next);
    ASSERT_FALSE(own.isEmpty());
    EXPECT_FALSE(QFile::exists(left)) << "the killed run's session file is removed";
    EXPECT_FALSE(QFile::exists(left + ".pid"));
    EXPECT_TRUE(QFile::exists(kept)) << "the running program's session file stays";
    EXPECT_TRUE(QFile::exists(kept + ".pid"));
    EXPECT_TRUE(QFile::exists(work.fileName()));
    EXPECT_EQ(running.state(), QProcess::Running);
}

} // namespace

} // namespace session_processes_test
