// A fatal engine error ends a running PXR: its box, exit code 1, and no session file left behind.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

namespace fatal_exit_test {

namespace {

TEST(PxrFatalExit, ShowsTheRoutineEndsWithCodeOneAndLeavesNoSessionFile) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("runtime");
    QDir(root.path()).mkpath("config");
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A runtime folder of its own, so that any file found there at the end comes from this probe.
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(PXR_FATAL_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());

    // Checked along with the code because QProcess gives a meaningful exit code only for a process
    // that did not crash.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 1) << output.toStdString();
    // The probe must have reported its session, or an empty folder at the end would prove nothing.
    EXPECT_TRUE(output.contains("session ")) << output.toStdString();
    EXPECT_TRUE(output.contains("box [PXR|SaveDOC]")) << output.toStdString();
    QDirIterator left(root.filePath("runtime"), QDir::Files, QDirIterator::Subdirectories);
    // The message is built only on failure, so next() is called only when there is a file to name.
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}

} // namespace

} // namespace fatal_exit_test
