// A save that cannot be written, watched from outside the program: while PXR shows its write error
// the document still holds its old bytes, and a PXR ended right then leaves it so.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "testsupport/fatal_recorder.h"

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(PxrFailedSave, TheDocumentKeepsItsBytesWhileTheErrorShowsAndAfterAKill) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("runtime");
    QDir(root.path()).mkpath("config");
    const QString path = root.filePath("Trave.pxr");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document/seed-full.pxr")), path));
    const QByteArray old = Bytes(path);
    ASSERT_GT(old.size(), 1000);

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(PXR_SAVE_PROBE), {path});
    ASSERT_TRUE(probe.waitForStarted(30000));
    QString output;
    while (!output.contains("Errore di scrittura") && probe.waitForReadyRead(30000))
        output += QString::fromUtf8(probe.readAllStandardOutput());
    ASSERT_TRUE(output.contains("Errore di scrittura")) << output.toStdString();
    EXPECT_TRUE(output.contains("Trave.pxr")) << output.toStdString();

    // The box is open: the save has written what it could.
    EXPECT_EQ(Bytes(path), old);
    probe.kill();
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(Bytes(path), old);
}

} // namespace
