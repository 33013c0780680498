// PXR processes started with a document on their command line, as a file manager starts them: a
// save killed at each of its steps leaves the whole previous document and nothing the next start
// does not remove; a save past the user's limit on file sizes is said in one box; a file that
// cannot be opened is said over the window of a new project; a project open in one program is
// told in use to another, which neither opens it nor saves over it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "analysis/app/tests/document_probe_process.h"
#include "analysis/engine/store/document_file.h"
#include "testsupport/fatal_recorder.h"

namespace document_processes_test {

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The names in the folder, hidden ones included, sorted.
QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class PxrDocumentProcesses : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("documenti"));
        folder = root.filePath("documenti");
        path = folder + "/Trave.pxr";
        ASSERT_TRUE(QFile::copy(
            QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document/seed-full.pxr")), path));
        document = Bytes(path);
        ASSERT_GT(document.size(), 1000);
    }
    // A probe with a home of its own (settings, temporary files) under the test's folder.
    std::unique_ptr<pxrtest::Probe> Start(const char* home, const QString& file,
                                          const QString& save = QString()) {
        return std::make_unique<pxrtest::Probe>(root.filePath(QString::fromLatin1(home)), file, save);
    }

    QTemporaryDir root;
    QString folder;
    QString path;
    QByteArray document;
};

// A save stopped at each of its steps, then killed there: while it waits the document's name
// holds the previous whole document and another program's clean-up leaves the save's own new file
// alone; after the kill the next start opens the document without a word and removes what the
// save left, and the backup holds a whole previous document.
TEST_F(PxrDocumentProcesses, ASaveKilledAtEachStepLeavesTheWholeDocumentAndTheNextStartRemovesItsFile) {
    const QByteArray olderBackup = "an older backup";
    {
        QFile backup(path + ".Backup");
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(olderBackup);
    }
    const QStringList before = Names(folder);
    struct Step {
        int number;
        bool backupKept; // the previous file is the backup by then
    };
    for (const Step step : {Step{1, false}, Step{2, false}, Step{3, true}}) {
        SCOPED_TRACE(step.number);
        const QString home = QStringLiteral("salvataggio%1").arg(step.number);
        auto saving = Start(home.toLatin1().constData(), path, QStringLiteral("stop:%1").arg(step.number));
        ASSERT_TRUE(saving->WaitFor(QStringLiteral("STEP %1\n").arg(step.number)))
            << saving->Output().toStdString();
        EXPECT_TRUE(saving->Boxes().isEmpty()) << saving->Output().toStdString();
        EXPECT_EQ(Bytes(path), document) << "the document's name lost its whole file";
        EXPECT_EQ(Bytes(path + ".Backup"), step.backupKept ? document : olderBackup);
        QStringList during = Names(folder);
        for (const QString& name : before)
            during.removeOne(name);
        ASSERT_EQ(during.size(), 1) << during.join(' ').toStdString();
        EXPECT_TRUE(during.front().startsWith(".Trave.pxr.")) << during.front().toStdString();
        // Another PXR opening or saving the document meanwhile keeps the save's file.
        RemoveDocumentSaveLeftovers(QFile::encodeName(path).constData());
        EXPECT_TRUE(QFile::exists(folder + "/" + during.front()));
        saving->Kill();
        EXPECT_TRUE(QFile::exists(folder + "/" + during.front())) << "the kill leaves the save's file";

        auto next = Start("dopo", path);
        ASSERT_TRUE(next->EndsNormally()) << next->Output().toStdString();
        EXPECT_TRUE(next->Output().contains("window 1 PXR - Trave.pxr\n")) << next->Output().toStdString();
        EXPECT_TRUE(next->Boxes().isEmpty()) << next->Output().toStdString();
        EXPECT_EQ(Names(folder), before);
        EXPECT_EQ(Bytes(path), document);
        EXPECT_EQ(Bytes(path + ".Backup"), step.backupKept ? document : olderBackup);
    }
}

// The user's limit on file sizes (ulimit -f) refuses the save's writing: the engine says so in
// one box, the document keeps its bytes, the save leaves no file and the program goes on.
TEST_F(PxrDocumentProcesses, ASaveBeyondTheFileSizeLimitIsSaidInOneBox) {
    auto limited = Start("limitata", path, QStringLiteral("limit:16"));
    ASSERT_TRUE(limited->EndsNormally()) << limited->Output().toStdString();
    EXPECT_TRUE(limited->Output().contains("saved 0\n")) << limited->Output().toStdString();
    EXPECT_EQ(
        limited->Boxes(),
        QStringList{path + QString::fromUtf8("\nErrore di scrittura: il documento non è stato salvato.")});
    EXPECT_EQ(Bytes(path), document);
    EXPECT_EQ(Names(folder), QStringList{"Trave.pxr"});
}

// A file named on the command line that cannot be opened or read: the window of a new project
// shows, and one box says why.
TEST_F(PxrDocumentProcesses, AFileThatCannotBeOpenedIsSaidOverTheWindowOfANewProject) {
    QFile damaged(folder + "/Rotto.pxr");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a project of this program");
    damaged.close();
    // An exchange text whose mesh step, on its line 9, has a decimal comma.
    QFile text(folder + "/Rotto.FdS");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("\xA7\xA7_First_Block__[\xA7"
               "60] !!! Blocco 1\r\n"
               "   PXR : Analisi termica della sezione\r\n   Velbo Software\r\n   -\r\n"
               "\xA7\xA7_End_Block\r\n\r\n"
               "\xA7\xA7 PXR_Impostazioni [\xA7"
               "90] !!! Blocco 2\r\n"
               "6 !!! (4)DomNMx, (5)DomNMy, (6)DomNMxMy_2D, (7)DomNMxMy_3D\r\n"
               "0,015 !!! dx mesh (m)\r\n0.010 !!! dy mesh (m)\r\n5400 !!! Tempo di esposizione T (s)\r\n"
               "\xA7\xA7_End_Block\r\n\r\n");
    text.close();
    struct Case {
        QString file;
        QString box;
    };
    const Case cases[] = {
        {folder + "/missing.pxr", "ATTENZIONE! Impossibile aprire il file \"" + folder +
                                      "/missing.pxr\".\nIl sistema operativo ha ritornato l'errore 2 (hex "
                                      "0x00000002)."},
        {folder + "/Rotto.pxr", folder + "/Rotto.pxr\nFile incompatibile."},
        {folder + "/Rotto.FdS", folder + "/Rotto.FdS\nRigo 9: valore reale errato\nSono stati riscontrati "
                                         "errori nel file dati"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        auto started = Start("avvio", c.file);
        ASSERT_TRUE(started->EndsNormally()) << started->Output().toStdString();
        EXPECT_EQ(started->Boxes(), QStringList{c.box}) << started->Output().toStdString();
        EXPECT_TRUE(started->Output().contains("window 1 PXR - Senza nome\n"))
            << started->Output().toStdString();
    }
}

QString InUseBox(const QString& path) {
    return "ATTENZIONE! Accesso negato al documento \"" + path +
           QString::fromUtf8("\".\nIl file è utilizzato da un altro processo o da un altro utente.");
}

// A project open in one PXR is held by it, also after a Salva has replaced its file with a new
// one: a second PXR started with it says that it is in use and shows a new project, and one that
// saves another project under its name is refused with the same words, the held file untouched.
// Once the first has ended the project opens without a word.
TEST_F(PxrDocumentProcesses, AProjectOpenInOneProgramIsInUseForASecondUntilTheFirstEnds) {
    const QString other = folder + "/Altra.pxr";
    ASSERT_TRUE(QFile::copy(path, other));
    for (const QString& mode : {QStringLiteral("hold"), QStringLiteral("save-hold")}) {
        SCOPED_TRACE(mode.toStdString());
        auto first = Start("primo", path, mode);
        ASSERT_TRUE(first->WaitFor("holding\n")) << first->Output().toStdString();
        EXPECT_TRUE(first->Output().contains("window 1 PXR - Trave.pxr\n")) << first->Output().toStdString();
        EXPECT_TRUE(first->Boxes().isEmpty()) << first->Output().toStdString();
        const QByteArray held = Bytes(path);

        auto second = Start("secondo", path);
        ASSERT_TRUE(second->EndsNormally()) << second->Output().toStdString();
        EXPECT_EQ(second->Boxes(), QStringList{InUseBox(path)}) << second->Output().toStdString();
        EXPECT_TRUE(second->Output().contains("window 1 PXR - Senza nome\n"))
            << second->Output().toStdString();

        auto saving = Start("terzo", other, "saveas:" + path);
        ASSERT_TRUE(saving->EndsNormally()) << saving->Output().toStdString();
        EXPECT_EQ(saving->Boxes(), QStringList{InUseBox(path)}) << saving->Output().toStdString();
        EXPECT_TRUE(saving->Output().contains("title PXR - Altra.pxr\n")) << saving->Output().toStdString();
        EXPECT_EQ(Bytes(path), held);

        first->Release();
        ASSERT_TRUE(first->EndsNormally()) << first->Output().toStdString();
        auto next = Start("dopo", path);
        ASSERT_TRUE(next->EndsNormally()) << next->Output().toStdString();
        EXPECT_TRUE(next->Boxes().isEmpty()) << next->Output().toStdString();
        EXPECT_TRUE(next->Output().contains("window 1 PXR - Trave.pxr\n")) << next->Output().toStdString();
    }
}

} // namespace

} // namespace document_processes_test
