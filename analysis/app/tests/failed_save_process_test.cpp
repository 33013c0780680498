// A save that cannot be written, watched from outside the program: while PXR shows its write error
// the document still holds its old bytes, and a PXR ended right then leaves it so. The new file
// such a PXR leaves behind goes when the document is next opened and saved, and nothing else does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/app/document.h"
#include "app_fixture.h"
#include "platform/core/codepage.h"
#include "platform/ui/menu.h"
#include "testsupport/fatal_recorder.h"

namespace failed_save_process_test {

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A PXR that saves the document at path with its write error left open on the screen: the save's
// new file is then still open, half written.
class SaveProbe {
  public:
    SaveProbe(const QString& folder, const QString& path) {
        QDir(folder).mkpath("runtime");
        QDir(folder).mkpath("config");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", folder + "/runtime");
        environment.insert("XDG_CONFIG_HOME", folder + "/config");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PXR_SAVE_PROBE), {path});
    }
    ~SaveProbe() {
        process.kill();
        process.waitForFinished(30000);
    }
    bool WaitForWriteError() {
        if (!process.waitForStarted(30000)) return false;
        while (!output.contains("Errore di scrittura") && process.waitForReadyRead(30000))
            output += QString::fromUtf8(process.readAllStandardOutput());
        return output.contains("Errore di scrittura");
    }

    QProcess process;
    QString output;
};

TEST(PxrFailedSave, TheDocumentKeepsItsBytesWhileTheErrorShowsAndAfterAKill) {
    QTemporaryDir root;
    const QString path = root.filePath("Trave.pxr");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document/seed-full.pxr")), path));
    const QByteArray old = Bytes(path);
    ASSERT_GT(old.size(), 1000);

    SaveProbe probe(root.path(), path);
    ASSERT_TRUE(probe.WaitForWriteError()) << probe.output.toStdString();
    EXPECT_TRUE(probe.output.contains("Trave.pxr")) << probe.output.toStdString();

    // The box is open: the save has written what it could.
    EXPECT_EQ(Bytes(path), old);
    probe.process.kill();
    ASSERT_TRUE(probe.process.waitForFinished(30000));
    EXPECT_EQ(Bytes(path), old);
}

// The hidden files beside the document, sorted.
std::vector<std::string> HiddenFiles(const QDir& folder) {
    std::vector<std::string> names;
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1Char('.'))) names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

class PxrKilledSave : public pxrtest::PxrAppTest {
  protected:
    // File > Salva, as the user chooses it.
    void SaveFromTheMenu() {
        QMenu* file = frame->menuBar()->actions().at(0)->menu();
        emit file->aboutToShow();
        for (QAction* action : file->actions()) {
            if (CommandIdOf(action) == pxr::app::kSaveCommand) {
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
                return;
            }
        }
        FAIL() << "no Salva in the File menu";
    }
};

TEST_F(PxrKilledSave, TheNextSaveRemovesTheNewFileOfAKilledSaveAndNothingElse) {
    QTemporaryDir documents;
    const QDir folder(documents.path());
    const QString path = folder.filePath("Trave.pxr");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document/seed-full.pxr")), path));
    // Names near the save's own that are not it: other lengths, another document, not hidden, a
    // letter mkostemp never puts, a folder.
    const QStringList others{".Trave.pxr.Ab3De",  ".Trave.pxr.Ab3DeFg", ".Trave.pxrXAb3DeF",
                             ".Trave.px.Ab3DeF",  ".Altra.pxr.Ab3DeF",  ".trave.pxr.Ab3DeF",
                             ".Trave.pxr.Ab3-eF", "Trave.pxr.Ab3DeF"};
    for (const QString& name : others) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not PXR's");
    }
    ASSERT_TRUE(folder.mkdir(".Trave.pxr.Cartel"));
    const std::vector<std::string> before = HiddenFiles(folder);

    auto probe = std::make_unique<SaveProbe>(documents.filePath("probe"), path);
    ASSERT_TRUE(probe->WaitForWriteError()) << probe->output.toStdString();
    const std::vector<std::string> during = HiddenFiles(folder);
    std::vector<std::string> staged;
    std::set_difference(during.begin(), during.end(), before.begin(), before.end(),
                        std::back_inserter(staged));
    ASSERT_EQ(staged.size(), 1u) << testing::PrintToString(during);
    ASSERT_EQ(staged[0].rfind(".Trave.pxr.", 0), 0u) << staged[0];

    // This PXR opens the same document while the other one's save is still under way: the other
    // PXR holds it, so it is in use here, and the other save's file is left alone.
    Start();
    EXPECT_EQ(app.OpenDocumentFile(path), nullptr);
    const QString inUse =
        "ATTENZIONE! Accesso negato al documento \"" + path +
        QString::fromUtf8("\".\nIl file è utilizzato da un altro processo o da un altro utente.");
    EXPECT_EQ(boxes, std::vector<std::string>{platform::Utf16ToAnsi(inUse.toStdU16String())});
    boxes.clear();
    EXPECT_EQ(HiddenFiles(folder), during);

    // The other PXR is ended in the middle of its save: its file stays behind until this PXR opens
    // the document and saves it.
    probe.reset();
    EXPECT_EQ(HiddenFiles(folder), during);
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    SaveFromTheMenu();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(HiddenFiles(folder), before);
    for (const QString& name : others) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), "not PXR's") << name.toStdString();
    }
    // The document saved is whole: it opens again.
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace

} // namespace failed_save_process_test
