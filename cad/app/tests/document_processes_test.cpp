// The document as other processes meet it: a second program that tries to open a locked
// document, and a program killed after an autosave whose copy the next start offers back.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "cad/app/autosave_dialogs.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/program_process.h"
#include "cad/engine/database/module_lists.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/temp_folder.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"

namespace document_processes_test {

namespace {

using apptest::RunningApp;

using apptest::Session;

QString gSaveAnswer;
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = gSaveAnswer;
    return !gSaveAnswer.isEmpty();
}

int32_t DrawingModules(RunningApp& run) {
    int32_t count = 0;
    GetNumModuli(*run.app().EngineDocument(), count, 10101);
    return count;
}

TEST(DocumentProcesses, ASecondProgramIsToldTheOpenDocumentIsInUseAndOpensItOnceItIsClosed) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    const QString home = QString::fromStdString(run.folder());
    const QString path = home + "/Casa condivisa.grc";
    RecordModulo* module = nullptr;
    InsertNewModulo(*run.app().EngineDocument(), module, 10101, u"Pianta");
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));

    Session second(home + "/altra sessione", home, {"open", path});
    EXPECT_EQ(second.WaitFor("OPENED", 30000), "-");
    EXPECT_TRUE(second.Output().contains(QString::fromUtf8("Accesso negato al documento \"%1\"").arg(path)))
        << second.Output().toStdString();
    ASSERT_TRUE(second.Ends(10000));

    run.app().OnFileNew();
    Session third(home + "/terza sessione", home, {"open", path});
    EXPECT_EQ(third.WaitFor("OPENED", 30000), path) << third.Output().toStdString() << third.ExitCode();
}

TEST(DocumentProcesses, AfterAKillTheNextStartOffersTheNewDocumentsAutosaveAndLosesNothing) {
    SetFileDialogRunner(&AnswerFileDialog);
    QString copy;
    RunningApp run([&copy](const std::string& folder) {
        // The program that ends abnormally, in the runtime folder this start uses next.
        const QString home = QString::fromStdString(folder);
        Session crashed(home, home, {"autosave"});
        copy = crashed.WaitFor("AUTOSAVED", 40000);
        crashed.Kill();
        gSaveAnswer = home + "/Ritrovato.grc";
        modaltest::WhenModal<CAutoSaveTempDlg>([](CAutoSaveTempDlg& dialog) {
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton); // convert
        });
    });
    SetFileDialogRunner(nullptr);
    ASSERT_FALSE(copy.isEmpty()) << "the program never autosaved";
    EXPECT_TRUE(copy.startsWith(QString::fromStdString(CadTempFolder())));
    ASSERT_TRUE(run.started());
    // The name is free again: the new document's own copy (still empty) may take it.
    EXPECT_FALSE(IsReadableDocumentCopy(copy));
    ASSERT_NE(run.app().OpenDocumentFile(gSaveAnswer), nullptr);
    EXPECT_EQ(DrawingModules(run), 1);
    gSaveAnswer.clear();
}

// The files in a folder, with their paths.
QStringList FilesIn(const QString& folder) {
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden))
        paths.push_back(dir.filePath(name));
    return paths;
}

TEST(DocumentProcesses, AfterAKillTheNextStartOffersTheCopyAndLeavesNoFileOfTheKilledRunOnceDeclined) {
    QStringList left;
    QString copy;
    QString lock;
    bool offered = false;
    RunningApp run([&](const std::string& folder) {
        const QString home = QString::fromStdString(folder);
        Session crashed(home, home, {"autosave"});
        copy = crashed.WaitFor("AUTOSAVED", 40000);
        crashed.Kill();
        // Its copy, undo stacks and log, its window on the message bus, its instance lock.
        left = FilesIn(QString::fromStdString(CadTempFolder())) +
               FilesIn(home + "/msgbus-" + QString::number(::getuid()));
        lock = home + "/" + kInstanceName + ".lock";
        modaltest::WhenModal<CAutoSaveTempDlg>([&offered](CAutoSaveTempDlg& dialog) {
            offered = true;
            dialogtest::ClickControl(dialog, 1600); // delete the copies
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
    });
    ASSERT_FALSE(copy.isEmpty()) << "the program never autosaved";
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(offered);
    EXPECT_TRUE(left.contains(copy));
    EXPECT_GE(left.filter("/~UC").size(), 2) << left.join(' ').toStdString();
    EXPECT_EQ(left.filter("/~LOG").size(), 1) << left.join(' ').toStdString();
    EXPECT_EQ(left.filter("/msgbus-").size(), 1) << left.join(' ').toStdString();
    // The copy's name is free again: the new document's own copy (still empty) may take it.
    EXPECT_FALSE(IsReadableDocumentCopy(copy));
    left.removeAll(copy);
    for (const QString& path : left)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    // The lock of the killed run is this program's now.
    QFile held(lock);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_EQ(held.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

TEST(DocumentProcesses, AfterAKillOpeningTheDocumentOffersItsNewerCopyAndLosesNothing) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    const QString home = QString::fromStdString(run.folder());
    const QString path = home + "/Casa.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
    run.app().OnFileNew();
    {
        Session crashed(home + "/sessione caduta", home, {"autosave", path});
        ASSERT_EQ(crashed.WaitFor("AUTOSAVED", 40000), path + ".TMP") << crashed.Output().toStdString();
        crashed.Kill();
    }
    modaltest::WhenModal<CAutoSaveExistDlg>([](CAutoSaveExistDlg& dialog) {
        QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton); // recover
    });
    ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(DrawingModules(run), 1);
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
    EXPECT_TRUE(QFile::exists(path + ".SAV"));
}

// A program that ends on a fatal error or is killed with a saved document open leaves the copy
// beside the document: the next start offers it without being asked to open anything, and taking
// it opens the document with what the copy kept.
TEST(DocumentProcesses, AfterAnAbnormalEndTheNextStartOffersTheCopyBesideTheDocument) {
    struct Case {
        const char* end;
        bool fatal;
    } const cases[] = {{"fatal error", true}, {"kill", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        QString path;
        QString copy;
        QString ended;
        int exitCode = -1;
        bool offered = false;
        RunningApp run([&](const std::string& folder) {
            const QString home = QString::fromStdString(folder);
            path = home + "/Casa.grc";
            docfiletest::Document saved;
            saved.Add(10101, u"Pianta");
            ASSERT_TRUE(docfiletest::WriteDocumentAt(path.toStdString(), saved));
            QStringList arguments{"autosave", path};
            if (c.fatal) arguments << "fatal";
            Session crashed(home, home, arguments);
            copy = crashed.WaitFor("AUTOSAVED", 40000);
            if (c.fatal) {
                ASSERT_TRUE(crashed.Ends(20000));
                ended = crashed.WaitFor("MESSAGE", 1000);
                exitCode = crashed.ExitCode();
            }
            crashed.Kill();
            modaltest::WhenModal<CAutoSaveExistDlg>([&](CAutoSaveExistDlg& dialog) {
                offered = true;
                EXPECT_EQ(dialog.m_strDocPath, path);
                QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton); // recover
            });
        });
        ASSERT_EQ(copy, path + ".TMP");
        if (c.fatal) {
            EXPECT_EQ(ended, "NewCodeC");
            EXPECT_EQ(exitCode, 1);
        }
        ASSERT_TRUE(run.started());
        EXPECT_TRUE(offered);
        ASSERT_NE(run.app().m_pCurrentDoc, nullptr);
        EXPECT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        EXPECT_EQ(DrawingModules(run), 2) << "Pianta, and Salvato as the copy kept it";
        EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
        EXPECT_TRUE(QFile::exists(path + ".SAV"));
    }
}

// A save stopped between its steps by a hang, then killed there: while it hangs the document's
// name holds the previous whole document and a clean-up leaves the save's own new file alone;
// after the kill the next start opens the previous document and removes what the save left.
TEST(DocumentProcesses, ASaveKilledBetweenItsStepsLeavesTheWholeDocumentAndTheNextStartRemovesItsFile) {
    for (const char* step : {"1", "2"}) {
        SCOPED_TRACE(step);
        docfiletest::Sandbox sandbox;
        const QString home = QString::fromStdString(sandbox.path());
        const QString path = home + "/Casa.grc";
        {
            docfiletest::Document document;
            document.Add(10101, u"Pianta");
            ASSERT_TRUE(docfiletest::WriteDocumentAt(path.toStdString(), document));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const auto hidden = [&home] {
            return QDir(home).entryList({".Casa.grc.*"}, QDir::Files | QDir::Hidden | QDir::System);
        };
        {
            Session saving(home + "/salvataggio", home, {"savestop", path, step});
            ASSERT_EQ(saving.WaitFor("STEP", 40000), step) << saving.Output().toStdString();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before) << "the document's name lost its whole file";
            file.close();
            ASSERT_EQ(hidden().size(), 1) << hidden().join(' ').toStdString();
            if (QByteArray(step) == "2") {
                QFile backup(home + "/Casa.BAK");
                ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
                EXPECT_EQ(backup.readAll(), before);
            }
            // A save under way keeps its new file from another program's clean-up.
            RemoveStaleSaveFiles(path);
            EXPECT_EQ(hidden().size(), 1);
            saving.Kill();
        }
        EXPECT_EQ(hidden().size(), 1);
        Session next(home + "/dopo", home, {"open", path});
        EXPECT_EQ(next.WaitFor("OPENED", 30000), path) << next.Output().toStdString();
        EXPECT_FALSE(next.Output().contains("MESSAGE")) << next.Output().toStdString();
        EXPECT_TRUE(hidden().isEmpty()) << hidden().join(' ').toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
}

// The program started under a limit on the size of the files it writes (ulimit -f 4): a save that
// goes past it fails as on a full disk, with the save's message; the program goes on and ends
// normally, the document keeps its bytes and the save leaves no file of its own.
TEST(DocumentProcesses, ASaveBeyondTheFileSizeLimitFailsWithItsMessageAndTheProgramGoesOn) {
    docfiletest::Sandbox sandbox;
    const QString home = QString::fromStdString(sandbox.path());
    const QString path = home + "/Grande.grc";
    {
        docfiletest::Document document;
        for (const char16_t* name :
             {u"Pianta", u"Sezione", u"Prospetto", u"Dettaglio", u"Copertura", u"Fondazioni"})
            document.Add(10101, name);
        ASSERT_TRUE(docfiletest::WriteDocumentAt(path.toStdString(), document));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    constexpr rlim_t kLimit = 4 * 1024;
    ASSERT_GT(before.size(), static_cast<qsizetype>(kLimit)) << "the document must not fit under the limit";

    Session limited(home + "/limitata", home, {"savetry", path}, kLimit);
    EXPECT_EQ(limited.WaitFor("SAVED", 40000), "0") << limited.Output().toStdString();
    ASSERT_TRUE(limited.Ends(20000));
    EXPECT_TRUE(limited.EndedNormally()) << "ended by a signal";
    EXPECT_EQ(limited.ExitCode(), 0);
    EXPECT_TRUE(
        limited.Output().contains(QString::fromUtf8("MESSAGE ") + ShellString(kStrSaveFailed).arg(path)))
        << limited.Output().toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(QDir(home).entryList({".Grande*"}, QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

} // namespace

} // namespace document_processes_test
