/*
 * Runs a real program instance in a private folder and checks what saving, opening, autosaving,
 * mailing, templates and recovery leave on disk, in the document and in the messages shown. File
 * prompts are answered from one shared string, and modal dialogs by a callback that must be
 * registered before the call that opens them, because that call does not return until the dialog
 * closes. Most tests start from a running program; the start-up recovery tests instead prepare
 * their files first, since the offer is made during the start itself.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "cad/app/autosave_dialogs.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"

namespace cad_doc_test {

namespace {

using apptest::RunningApp;
using docfiletest::MessageObserver;

QString gSaveAnswer; // what the file dialog answers; empty: the user cancels
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    if (gSaveAnswer.isEmpty()) return false;
    answer.path = gSaveAnswer;
    return true;
}

// A file that cannot be read gives the same empty vector as an empty file, so comparing two
// results says little unless one of them is known to have contents.
std::vector<uint8_t> BytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

void SetBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// Makes a file look written a while after another.
void MakeNewerThan(const QString& path, const QString& other) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A full minute apart, so the order holds even where file times are stored coarsely.
    ASSERT_TRUE(file.setFileTime(QFileInfo(other).lastModified().addSecs(60), QFileDevice::FileModificationTime));
}

// Only a sharing violation counts as locked; failing to open for another reason, such as a missing
// file, gives false.
bool LockedElsewhere(const QString& path) {
    CLockedFile probe;
    platform::OpenError error = platform::OpenError::None;
    return !probe.Open(path, platform::OpenMode::Read, &error) && error == platform::OpenError::SharingViolation;
}

class Documents : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the program has already started when the
    // file prompt is replaced; a prompt during start-up would not be answered from here.
    Documents() { SetFileDialogRunner(&AnswerFileDialog); }
    ~Documents() override {
        // The runner and the answer are global and would otherwise carry over into the next test.
        SetFileDialogRunner(nullptr);
        gSaveAnswer.clear();
    }

    // Looks the document up on each call, because opening or making a document can put another
    // object in its place.
    CCADDoc& doc() { return *run.app().m_pCurrentDoc; }
    RecordDocumento& engine() { return *run.app().EngineDocument(); }
    QString Path(const QString& name) const { return QString::fromStdString(run.folder()) + "/" + name; }
    // Puts the module straight into the engine; tests that depend on the modified flag set it
    // themselves.
    void AddModule(int32_t kind, const char16_t* name) {
        RecordModulo* module = nullptr;
        InsertNewModulo(engine(), module, kind, name);
    }
    int32_t Modules(int32_t kind) {
        int32_t count = 0;
        GetNumModuli(engine(), count, kind);
        return count;
    }
    // A saved document at path with one drawing module of that name, open in the program.
    void SaveDocument(const QString& path, const char16_t* module) {
        AddModule(10101, module);
        ASSERT_TRUE(doc().DoSave(path));
    }
    bool MessageNames(const QString& path) const {
        for (const std::string& text : messages.texts())
            if (QString::fromStdString(text).contains(path)) return true;
        return false;
    }

    // The order of these two matters: the observer is built after the program has started, so
    // start-up messages are not recorded, and it is destroyed before the program ends.
    RunningApp run;
    MessageObserver messages;
};

TEST_F(Documents, SaveOpenSaveGivesTheSameBytesApartFromTheHeaderTickAndCheckCode) {
    AddModule(10101, u"Pianta");
    AddModule(10201, u"Bullone");
    AddModule(10501, u"Dati");
    ApplicationUnits().m_unitLinear.m_nKind = 3;
    ApplicationUnits().m_unitLinear.m_dFactor = 0.001;
    const QString first = Path("Casa.grc");
    ASSERT_TRUE(doc().DoSave(first));
    EXPECT_EQ(doc().GetPathName(), first);
    EXPECT_FALSE(doc().IsModified());
    DOC_ValueMD summary{};
    ReadValueModulo(engine(), summary, 1, 10101);
    // Eight zero fields would mean that the stamp was never set.
    EXPECT_NE(std::count(std::begin(summary.ultimaModifica), std::end(summary.ultimaModifica), 0), 8)
        << "a new module is stamped with the time of its first save";

    // Changes the unit in memory, so the 3 found after opening can only have come from the file.
    ApplicationUnits().m_unitLinear.m_nKind = 1;
    ASSERT_NE(run.app().OpenDocumentFile(first), nullptr); // the open document, read again
    EXPECT_EQ(Modules(10101), 1);
    EXPECT_EQ(Modules(10201), 1);
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 3);
    const QString second = Path("Casa2.grc");
    ASSERT_TRUE(doc().DoSave(second));

    std::vector<uint8_t> a = BytesOf(first);
    std::vector<uint8_t> b = BytesOf(second);
    ASSERT_EQ(a.size(), b.size());
    // Clears everything from tick to the end of the four-byte crc in both files. A field added
    // between those two would be cleared as well and so escape the comparison.
    for (auto* bytes : {&a, &b})
        std::fill(bytes->begin() + offsetof(CodiciFile2, tick), bytes->begin() + offsetof(CodiciFile2, crc) + 4, 0);
    EXPECT_TRUE(a == b);
}

TEST_F(Documents, AnOpenDocumentAndItsTemporaryCopyAreLockedUntilItCloses) {
    const QString path = Path("Casa.grc");
    SaveDocument(path, u"Pianta");
    ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(TempCopyPath, path + ".TMP");
    EXPECT_TRUE(LockedElsewhere(path));
    EXPECT_TRUE(LockedElsewhere(TempCopyPath));

    // A new document closes the old one, which releases both locks. The global TempCopyPath then
    // moves from beside the old file to the private temporary folder, as the new document has no
    // path of its own yet.
    run.app().OnFileNew();
    EXPECT_FALSE(LockedElsewhere(path));
    EXPECT_FALSE(QFile::exists(path + ".TMP")) << "a normal close deletes the copy";
    EXPECT_TRUE(TempCopyPath.startsWith(QString::fromStdString(CadTempFolder())));
    EXPECT_TRUE(TempCopyPath.endsWith("0.GRC.TMP"));
}

TEST_F(Documents, AFileThatCannotBeOpenedLeavesTheProgramAsItWasAndNamesTheFile) {
    const QString good = Path("Casa.grc");
    SaveDocument(good, u"Pianta");
    ASSERT_NE(run.app().OpenDocumentFile(good), nullptr);
    const std::vector<uint8_t> whole = BytesOf(good);
    // The header stores the body's position counted from 1 at offset 44, so one is taken off to
    // index the bytes.
    const size_t bodyAt = static_cast<size_t>(docfiletest::GetI32(whole, 44) - 1);

    std::vector<uint8_t> damagedBody = whole;
    // The header and the first eight bytes of the body stay as they were, so this file gets past a
    // look at its header and fails while the body is read.
    for (size_t i = bodyAt + 8; i < damagedBody.size(); ++i)
        damagedBody[i] = 0xFF;
    // The cases fail at different depths: a file that ends 20 bytes into its body, one with no
    // valid header, and one with a whole header over a ruined body.
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut.grc", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(bodyAt) + 20)},
        {"foreign.grc", std::vector<uint8_t>(400, 'x')},
        {"body.grc", damagedBody},
    };
    const CurrentUnits units = ApplicationUnits();
    const QStringList recent = run.app().RecentFiles();
    // Kept to prove that a failed open leaves the same document object in place, not merely one
    // with equal contents.
    CCADDoc* before = &doc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = Path(c.name);
        SetBytes(bad, c.bytes);
        testsupport::FatalErrorRecorder fatal;
        const size_t shown = messages.texts().size();
        EXPECT_EQ(run.app().OpenDocumentFile(bad), nullptr);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        ASSERT_GT(messages.texts().size(), shown);
        EXPECT_TRUE(MessageNames(bad));
        EXPECT_EQ(&doc(), before);
        EXPECT_EQ(doc().GetPathName(), good);
        EXPECT_EQ(Modules(10101), 1);
        // Compares the whole unit record byte by byte, so units taken over from a bad file before
        // the failure showed up would be noticed.
        EXPECT_EQ(std::memcmp(&ApplicationUnits(), &units, sizeof units), 0);
        EXPECT_EQ(run.app().RecentFiles(), recent);
        // The old file must still be locked, so a failed open may not release the current
        // document's lock.
        EXPECT_TRUE(LockedElsewhere(good));
    }
}

TEST_F(Documents, AFailedFirstOpenStillLeavesAnEmptyDocumentOpen) {
    run.app().CloseCurrentDocument();
    const QString missing = Path("manca.grc");
    // With no document to fall back on, a failed open still returns one: new, empty and without a
    // path. That is the difference from the test above, where the call returns nullptr and the old
    // document stays.
    CDocument* document = run.app().OpenDocumentFile(missing);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->GetPathName().isEmpty());
    EXPECT_TRUE(MessageNames(missing));
}

TEST_F(Documents, SavingKeepsABackupOnlyWhenAskedAndNeverWritesIntoTheOldFile) {
    // ".BAK" takes the place of the ".grc" extension, but is added after another one: "Casa.grc"
    // gives "Casa.BAK", while "Pianta.backup" gives "Pianta.backup.BAK".
    struct Case {
        const char* name;
        BOOL backup;
        const char* backupName; // nullptr: none
    } cases[] = {
        {"Casa.grc", TRUE, "Casa.BAK"},
        {"Pianta.backup", TRUE, "Pianta.backup.BAK"},
        {"Senza.grc", FALSE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.app().m_bCreateBAK = c.backup;
        const QString path = Path(c.name);
        SaveDocument(path, u"Uno");
        const std::vector<uint8_t> first = BytesOf(path);
        // The old file as a reader holding it open sees it: saving must not write into it.
        QFile reader(path);
        // The handle stays on the old contents if the save puts a new file in their place; writing
        // into the old file would show up in what is read below.
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
        AddModule(10101, u"Due");
        ASSERT_TRUE(doc().DoSave(path));
        const QByteArray seen = reader.readAll();
        EXPECT_TRUE(std::vector<uint8_t>(seen.begin(), seen.end()) == first);
        EXPECT_NE(BytesOf(path), first);
        if (c.backupName) {
            EXPECT_TRUE(BytesOf(Path(c.backupName)) == first);
            EXPECT_FALSE(QFile::exists(Path(c.backupName) + "BAK"));
        } else {
            // The two earlier cases left one backup each, so a count of 2 means that this save
            // added none. The check therefore depends on the order of the cases.
            EXPECT_EQ(QDir(QString::fromStdString(run.folder())).entryList({"*.BAK"}).size(), 2);
        }
        // No hidden working file of the save may be left beside the document.
        EXPECT_TRUE(QDir(QString::fromStdString(run.folder())).entryList({".*.grc*"}, QDir::Hidden | QDir::Files).isEmpty());
        // Closes the document, so the next case starts from an empty one.
        run.app().OnFileNew();
    }
}

// Files beside a document that saves killed half-way left (their new file, a backup copy, the
// new file of an earlier version's save) go with the next save; a save in progress keeps its own,
// and files of other names stay.
TEST_F(Documents, SavingRemovesTheNewFilesOfKilledSavesAndNothingElse) {
    const QString path = Path("Casa.grc");
    SaveDocument(path, u"Uno");
    // A leftover is known by the document's name and an ending of six letters or digits.
    // ".Casa.grc.a1B2c3" goes; "note" and "new" are too short, "ab-cd1" contains a hyphen, and
    // ".Altro.grc.a1B2c3" belongs to another document.
    struct Case {
        const char* name;
        bool locked; // held by a save under way
        bool removed;
    } cases[] = {
        {".Casa.grc.a1B2c3", false, true},  {"..Casa.grc.new.Xy9z8W", false, true},
        {".Casa.BAK.q0W9e8", false, true},  {".Casa.grc.L0cked", true, false},
        {".Casa.grc.note", false, false},   {".Casa.grc.new", false, false},
        {".Casa.grc.ab-cd1", false, false}, {".Altro.grc.a1B2c3", false, false},
    };
    // The locks have to last until the save below is over, so they are kept outside the loop that
    // takes them.
    std::vector<std::unique_ptr<CLockedFile>> held;
    for (const Case& c : cases) {
        SetBytes(Path(c.name), std::vector<uint8_t>(100, 'x'));
        if (!c.locked) continue;
        held.push_back(std::make_unique<CLockedFile>());
        ASSERT_TRUE(held.back()->Open(Path(c.name), platform::OpenMode::ReadWrite));
    }
    AddModule(10101, u"Due");
    ASSERT_TRUE(doc().DoSave(path));
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(Path(c.name)), !c.removed) << c.name;
}

TEST_F(Documents, SavingOverAFileOfAnotherKindOrAReadOnlyFileIsRefusedAndTheFileSurvives) {
    const QString foreign = Path("estraneo.grc");
    SetBytes(foreign, std::vector<uint8_t>(300, 'z'));
    const QString readOnly = Path("bloccato.grc");
    {
        // A genuine document written without the program, so nothing but its permissions stands in
        // the way of the save.
        docfiletest::Document other;
        ASSERT_TRUE(docfiletest::WriteDocumentAt(readOnly.toStdString(), other));
    }
    // A save that puts a new file in place of the old one needs only the folder's write
    // permission, so the read-only state has to be checked on its own.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));
    const std::vector<uint8_t> before[] = {BytesOf(foreign), BytesOf(readOnly)};
    AddModule(10101, u"Pianta");
    EXPECT_FALSE(doc().DoSave(foreign));
    EXPECT_FALSE(doc().DoSave(readOnly));
    EXPECT_TRUE(BytesOf(foreign) == before[0]);
    EXPECT_TRUE(BytesOf(readOnly) == before[1]);
    EXPECT_TRUE(MessageNames(readOnly));
    // A refused save must not give the document the name it failed to write.
    EXPECT_TRUE(doc().GetPathName().isEmpty());
}

TEST_F(Documents, SaveAsOfANewDocumentAsksForTheNameAndMovesTheTemporaryCopyBesideIt) {
    AddModule(10101, u"Pianta");
    doc().SetModifiedFlag(TRUE);
    // Remembered before the save, because saving points TempCopyPath at the new place.
    const QString oldCopy = TempCopyPath;
    ASSERT_TRUE(QFile::exists(oldCopy));
    gSaveAnswer = Path("Nuovo.grc");
    doc().OnFileSaveAs();
    EXPECT_EQ(doc().GetPathName(), gSaveAnswer);
    EXPECT_FALSE(doc().IsModified());
    EXPECT_FALSE(QFile::exists(oldCopy));
    EXPECT_EQ(TempCopyPath, gSaveAnswer + ".TMP");
    EXPECT_TRUE(LockedElsewhere(gSaveAnswer));
    EXPECT_TRUE(run.frame().windowTitle().endsWith("Nuovo.grc"));
}

TEST_F(Documents, AutosaveWritesAWholeCopyAndClearsItsFlagOnlyWhenTheCopyIsWritten) {
    run.app().m_nAutoSaveTime = 0;
    AddModule(10101, u"Pianta");
    doc().SetModifiedFlag(TRUE);
    // Notification 10 runs the autosave at once, without waiting for a timer.
    run.frame().SendMessage(WM_CAD_NOTIFY, 10, 0);
    EXPECT_TRUE(IsReadableDocumentCopy(TempCopyPath));
    EXPECT_FALSE(doc().m_bChangedSinceAutoSave);
    EXPECT_TRUE(doc().IsModified()) << "the autosave is no save of the document";
    EXPECT_TRUE(LockedElsewhere(TempCopyPath));

    const QString copy = TempCopyPath;
    // The copy cannot be written there, so the flag must stay set; clearing it would make the
    // program skip the next autosave although these changes are in no copy.
    TempCopyPath = Path("sparita/Copia0.GRC.TMP"); // a folder that is gone
    doc().SetModifiedFlag(TRUE);
    run.frame().SendMessage(WM_CAD_NOTIFY, 10, 0);
    EXPECT_TRUE(doc().m_bChangedSinceAutoSave);
    // Put back so that closing the document deals with the real copy again.
    TempCopyPath = copy;
}

// A stand-in for the desktop's xdg-email in a folder put first on PATH: it writes its arguments,
// one a line, beside itself and ends with the given exit code.
class FakeMailProgram {
  public:
    // The script writes to args.tmp and renames it at the end, so a reader of args does not see
    // half a list. Its exit code is what the program takes for success or failure of the mail
    // program.
    FakeMailProgram(const QString& folder, int exitCode, bool present = true) : folder_(folder) {
        QDir().mkpath(folder);
        if (present) {
            QFile script(folder + "/xdg-email");
            script.open(QIODevice::WriteOnly);
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                                        "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\nexit %1\n")
                             .arg(exitCode)
                             .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        path_ = qgetenv("PATH");
        // Without the stand-in nothing else of that name may be found either.
        qputenv("PATH", (present ? folder + ":" + path_ : folder).toUtf8());
    }
    ~FakeMailProgram() { qputenv("PATH", path_); }
    FakeMailProgram(const FakeMailProgram&) = delete;
    FakeMailProgram& operator=(const FakeMailProgram&) = delete;
    // The arguments it was started with, once it has run.
    QStringList Arguments() const {
        QFile file(folder_ + "/args");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool Ran() const { return QFile::exists(folder_ + "/args"); }

  private:
    QString folder_;
    QByteArray path_;
};

// The mail program runs on while the program goes on; it has ended when its process is gone.
bool MailProgramsEnded() {
    // Relies on the program making each mail process a child of the application object and
    // deleting it when it ends.
    return qApp->findChildren<QProcess*>().isEmpty();
}

TEST_F(Documents, SendFromTheFileMenuSavesTheDocumentAndAttachesItInTheMailProgram) {
    AddModule(10101, u"Pianta");
    doc().SetModifiedFlag(TRUE);
    FakeMailProgram mail(Path("mail-bin"), 0);
    QAction* send = apptest::FindAction(run.frame().GetMenu(), kCmdFileSendMail);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->text(), QStringLiteral("In&via..."));
    // A new document is saved first; when the user cancels the save nothing is sent.
    send->trigger();
    EXPECT_TRUE(MailProgramsEnded());
    EXPECT_TRUE(doc().GetPathName().isEmpty());
    // The first trigger ran with an empty answer, which counts as a cancelled save; from here on
    // the prompt gives a path, and the same command goes through.
    gSaveAnswer = Path("Posta.grc");
    send->trigger();
    EXPECT_EQ(doc().GetPathName(), gSaveAnswer) << "saved under the name asked for";
    EXPECT_FALSE(doc().IsModified());
    // The 30 seconds are an upper limit; the wait ends as soon as the process is gone.
    ASSERT_TRUE(QTest::qWaitFor(&MailProgramsEnded, 30000));
    EXPECT_EQ(mail.Arguments(), (QStringList{"--attach", gSaveAnswer}));
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(Documents, SendWithoutAMailProgramSaysSo) {
    SaveDocument(Path("Casa.grc"), u"Pianta");
    struct Case {
        const char* what;
        int exitCode;
        bool present;
    };
    for (const Case& c : {Case{"the mail program fails", 3, true}, Case{"there is no xdg-email", 0, false}}) {
        const size_t before = messages.texts().size();
        // Each pass has its own folder, "mail-3" or "mail-0", so the arguments of one cannot be
        // taken for those of the other. PATH is restored at the end of the pass.
        FakeMailProgram mail(Path(QString("mail-%1").arg(c.exitCode)), c.exitCode, c.present);
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdFileSendMail, 0), 0);
        ASSERT_TRUE(QTest::qWaitFor(&MailProgramsEnded, 30000)) << c.what;
        // Exactly one message per failed attempt, and it must name the document.
        ASSERT_EQ(messages.texts().size(), before + 1) << c.what;
        EXPECT_TRUE(QString::fromStdString(messages.texts().back()).contains(Path("Casa.grc"))) << c.what;
        EXPECT_EQ(mail.Arguments(), c.present ? (QStringList{"--attach", Path("Casa.grc")}) : QStringList())
            << c.what << ": a saved, unchanged document is attached as it is";
    }
}

TEST_F(Documents, TemplatesLoadOnlyWholeIntoAnEmptyDocumentAndSaveOnlyFromOneWithModules) {
    // Asks for a command's state as a menu does, by routing a CCmdUI through OnCmdMsg and reading
    // what the handler set.
    auto enabled = [this](UINT id) {
        CCmdUI ui(id);
        doc().OnCmdMsg(id, &ui);
        return ui.m_bEnabled != FALSE;
    };
    EXPECT_FALSE(enabled(kCmdSaveDocTemplate));
    EXPECT_TRUE(enabled(kCmdLoadDocTemplate));
    AddModule(10101, u"Pianta");
    ApplicationUnits().m_unitLinear.m_nKind = 4; // inches
    ApplicationUnits().m_unitLinear.m_dFactor = 0.0254;
    EXPECT_TRUE(enabled(kCmdSaveDocTemplate));
    EXPECT_FALSE(enabled(kCmdLoadDocTemplate));

    // A template of a larger document is replaced whole by a smaller one.
    const QString model = Path("Modello.gmd");
    gSaveAnswer = model;
    // Three more modules make this first template larger than the one saved over it below.
    for (const char16_t* name : {u"Altra", u"Terza", u"Quarta"})
        AddModule(10201, name);
    doc().OnSaveDocTemplate();
    const size_t larger = BytesOf(model).size();
    run.app().OnFileNew();
    AddModule(10101, u"Pianta");
    ApplicationUnits().m_unitLinear.m_nKind = 4; // inches
    ApplicationUnits().m_unitLinear.m_dFactor = 0.0254;
    doc().OnSaveDocTemplate();
    EXPECT_LT(BytesOf(model).size(), larger);
    // The header holds the file's length at offset 52. Had the smaller template been written over
    // the larger one without cutting it, the file would be longer than this value.
    EXPECT_EQ(static_cast<int64_t>(BytesOf(model).size()), docfiletest::GetI32(BytesOf(model), 52));

    // A foreign file is not replaced by a template.
    const QString foreign = Path("estraneo.gmd");
    SetBytes(foreign, std::vector<uint8_t>(500, 'q'));
    gSaveAnswer = foreign;
    // The prompt returned an existing file that is no template, so the 500 bytes must survive.
    doc().OnSaveDocTemplate();
    EXPECT_TRUE(BytesOf(foreign) == std::vector<uint8_t>(500, 'q'));

    // Loading is allowed only into an empty document. The unit is set to 1 so that units taken
    // over from a template can be told apart.
    run.app().OnFileNew();
    ApplicationUnits().m_unitLinear.m_nKind = 1;
    const QString cut = Path("Tagliato.gmd");
    std::vector<uint8_t> bytes = BytesOf(model);
    // Only the last 10 bytes go, so the header looks intact but states a length that the file no
    // longer has. Neither modules nor units may be taken from it.
    bytes.resize(bytes.size() - 10);
    SetBytes(cut, bytes);
    gSaveAnswer = cut;
    doc().OnLoadDocTemplate();
    EXPECT_TRUE(MessageNames(cut));
    EXPECT_EQ(Modules(10101), 0);
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 1);

    gSaveAnswer = model;
    doc().OnLoadDocTemplate();
    EXPECT_EQ(Modules(10101), 1);
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 4);
}

// A document saved at path, and a newer temporary copy beside it with one more module.
class NewerCopy : public Documents {
  protected:
    // The document has to be closed before the rename, since until then the name with ".TMP"
    // belongs to its own locked copy, which is deleted on closing. The time is set last, because
    // only a newer copy is offered.
    void SetUp() override {
        SaveDocument(path, u"Pianta");
        AddModule(10101, u"Recente");
        ASSERT_TRUE(doc().DoSave(Path("recente.grc"), FALSE));
        run.app().OnFileNew();
        ASSERT_TRUE(QFile::rename(Path("recente.grc"), copy));
        MakeNewerThan(copy, path);
        saved = BytesOf(path);
    }
    // Opens the document while the dialog is answered by choose.
    CDocument* OpenAnswering(std::function<void(CAutoSaveExistDlg&)> choose) {
        // Registered first, because OpenDocumentFile waits inside the dialog until this callback
        // has closed it.
        modaltest::WhenModal<CAutoSaveExistDlg>(std::move(choose));
        return run.app().OpenDocumentFile(path);
    }

    const QString path = Path("Casa.grc");
    const QString copy = Path("Casa.grc.TMP");
    std::vector<uint8_t> saved;
};

TEST_F(NewerCopy, RecoveringTakesTheCopyAndKeepsTheFileAsSav) {
    QString shownName;
    ASSERT_NE(OpenAnswering([&](CAutoSaveExistDlg& dialog) {
                  shownName = GetWindowText(dialog.GetDlgItem(1694));
                  // No option is clicked, so this also shows that recovering is the choice set on
                  // opening.
                  QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
              }),
              nullptr);
    EXPECT_EQ(shownName, "Casa.grc.TMP");
    EXPECT_EQ(Modules(10101), 2);
    // The recovered contents are not yet saved under the document's name, so the document must
    // count as modified.
    EXPECT_TRUE(doc().IsModified());
    EXPECT_TRUE(BytesOf(path + ".SAV") == saved);
}

TEST_F(NewerCopy, DeletingTheChoiceOpensTheFileAndStoppingOpensNothing) {
    ASSERT_NE(OpenAnswering([](CAutoSaveExistDlg& dialog) {
                  // 1600 chooses to delete the copy. It can be clicked straight away, while 1601
                  // and 1602 need the advanced options of 1697 ticked first.
                  dialogtest::ClickControl(dialog, 1600);
                  QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
              }),
              nullptr);
    EXPECT_EQ(Modules(10101), 1);
    EXPECT_FALSE(doc().IsModified());
    EXPECT_FALSE(QFile::exists(path + ".SAV"));

    run.app().OnFileNew();
    // The first half deleted the copy, so the saved file is copied into its place and made to look
    // newer, which brings the dialog up again.
    ASSERT_TRUE(QFile::copy(path, copy + ".x") && QFile::rename(copy + ".x", copy));
    MakeNewerThan(copy, path);
    CCADDoc* before = &doc();
    EXPECT_EQ(OpenAnswering([](CAutoSaveExistDlg& dialog) {
                  dialogtest::ClickControl(dialog, 1697);
                  dialogtest::ClickControl(dialog, 1602);
                  QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
              }),
              nullptr);
    // Stopping leaves the program's current document as it was and keeps the copy, so the offer
    // can be made again.
    EXPECT_EQ(&doc(), before);
    EXPECT_TRUE(doc().GetPathName().isEmpty());
    EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(NewerCopy, ConvertingKeepsTheCopyUnderTheChosenNameAndOpensTheFile) {
    // Converting asks for a name through the file prompt, which is answered with this path.
    gSaveAnswer = Path("Casa (Recuperato).grc");
    ASSERT_NE(OpenAnswering([](CAutoSaveExistDlg& dialog) {
                  dialogtest::ClickControl(dialog, 1697);
                  dialogtest::ClickControl(dialog, 1601);
                  QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
              }),
              nullptr);
    EXPECT_EQ(Modules(10101), 1);
    EXPECT_TRUE(IsReadableDocumentCopy(gSaveAnswer));
    EXPECT_EQ(QFileInfo(copy).size(), 0) << "the copy went; the open document has a new, empty one";
}

TEST_F(NewerCopy, AnOlderEmptyOrDamagedCopyIsNotOffered) {
    const struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
    } cases[] = {
        {"older", [this](const QString& c) {
             // The copy itself stays whole and is only dated a minute before the document, so its
             // age is the one reason not to offer it.
             QFile file(c);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.setFileTime(QFileInfo(path).lastModified().addSecs(-60), QFileDevice::FileModificationTime);
         }},
        {"empty", [this](const QString& c) {
             SetBytes(c, {});
             MakeNewerThan(c, path);
         }},
        {"cut", [this](const QString& c) {
             std::vector<uint8_t> bytes = BytesOf(c);
             // Cut to half its length, then dated newer, so that age cannot be the reason for
             // leaving it out.
             bytes.resize(bytes.size() / 2);
             SetBytes(c, bytes);
             MakeNewerThan(c, path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(copy);
        // No dialog answer is registered, so an offer made by mistake would not be closed by this
        // test.
        ASSERT_NE(run.app().OpenDocumentFile(path), nullptr) << "no dialog, no stop";
        EXPECT_EQ(Modules(10101), 1);
        run.app().OnFileNew();
        // Opening and closing removes the spoiled copy, so the next case gets a new one.
        // QFile::copy does not overwrite, so a copy that is still there is accepted too.
        ASSERT_TRUE(QFile::copy(path, copy) || QFile::exists(copy));
    }
}

// Why a text control cuts its text at its size, or empty when it shows it whole.
std::string CutText(QWidget* control) {
    const QSize size = control->size();
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A wrapping label fits any width by taking more lines, so only the height it needs at its
        // present width counts.
        if (label->wordWrap()) {
            if (label->heightForWidth(size.width()) > size.height()) return "taller than its control";
            return {};
        }
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        // Two font heights are added for the frame on both sides of the title: a title of 120
        // pixels in a font 16 high needs 152.
        const int title = group->fontMetrics().horizontalAdvance(group->title()) + 2 * group->fontMetrics().height();
        return title > size.width() ? "title wider than its box" : std::string();
    }
    const QSize needed = control->sizeHint();
    if (needed.width() > size.width()) return "wider than its control";
    if (needed.height() > size.height()) return "taller than its control";
    return {};
}

TEST_F(NewerCopy, TheDialogShowsBothSizesWithTheirFractionsAndEveryLabelWhole) {
    // The files as a user meets them: 5366 and 5702 bytes, padded after the body with the
    // header made consistent again (file length, check code).
    const auto pad = [](const QString& file, qsizetype size) {
        std::vector<uint8_t> bytes = BytesOf(file);
        ASSERT_LE(static_cast<qsizetype>(bytes.size()), size);
        bytes.resize(static_cast<size_t>(size), 0);
        docfiletest::SetI32(bytes, 52, static_cast<int32_t>(size));
        // The order matters: the new length is set and the check-code field cleared before the
        // header's start is copied to offset 64, and the code is computed last, when the other
        // header bytes are in place.
        docfiletest::SetI32(bytes, 60, 0);
        std::memset(bytes.data() + 64, 0, 160);
        std::memcpy(bytes.data() + 64, bytes.data(), offsetof(CodiciFile2, tick));
        docfiletest::SetI32(bytes, 60, NumberCRC(bytes.data(), kSizeCodiciFile1));
        SetBytes(file, bytes);
        // Stops here if the padding broke the file; a copy that cannot be read is not offered, and
        // the dialog would not appear.
        ASSERT_TRUE(IsReadableDocumentCopy(file));
    };
    pad(path, 5366);
    pad(copy, 5702);
    // Padding has rewritten both files, so the copy has to be made newer again.
    MakeNewerThan(copy, path);
    QString documentSize;
    QString copySize;
    // Collected while the dialog is open and checked after it has closed, because its controls
    // exist only until then.
    std::vector<std::string> cut;
    OpenAnswering([&](CAutoSaveExistDlg& dialog) {
        documentSize = GetWindowText(dialog.GetDlgItem(1693));
        copySize = GetWindowText(dialog.GetDlgItem(1696));
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // Edit fields are left out: they can scroll, so a long text in them is not lost.
            if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control) &&
                !qobject_cast<QGroupBox*>(control))
                continue;
            if (const std::string why = CutText(control); !why.empty())
                cut.push_back(std::to_string(GetDlgCtrlID(control)) + " " + why + " " +
                              std::to_string(control->width()) + "x" + std::to_string(control->height()) + " needs " +
                              std::to_string(control->sizeHint().width()) + "x" +
                              std::to_string(control->sizeHint().height()));
        }
        dialogtest::ClickControl(dialog, 1697);
        dialogtest::ClickControl(dialog, 1602); // stop: nothing opens
        QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
    });
    // 5366 / 1024 is 5.2402 and 5702 / 1024 is 5.5684, each rounded to two decimals.
    EXPECT_EQ(documentSize, "5.24 KB (5366 byte)");
    EXPECT_EQ(copySize, "5.57 KB (5702 byte)");
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

TEST(AutoSaveExistDialog, SizesReadInKilobytesMegabytesAndGigabytesWithTwoDecimals) {
    // The unit is chosen from the byte count before rounding, so 1048575 stays in KB although
    // 1023.999 prints as 1024.00. Only the low 32 bits are used: 4294969296 bytes leave 2048,
    // shown as 2.00 KB.
    const struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 KB (0 byte)"},
        {512, "0.50 KB (512 byte)"},
        {5366, "5.24 KB (5366 byte)"},
        {5702, "5.57 KB (5702 byte)"},
        {1048575, "1024.00 KB (1048575 byte)"}, // rounded, still under a megabyte
        {1048576, "1.00 MB (1048576 byte)"},
        {5000000, "4.77 MB (5000000 byte)"},
        {3221225472u, "3.00 GB (3221225472 byte)"},
        {(uint64_t{1} << 32) + 2048, "2.00 KB (2048 byte)"}, // the low 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAutoSaveExistDlg::SizeText(c.bytes).toStdString(), c.text) << c.bytes;
    }
}

TEST(AutoSaveExistDialog, UntickingTheAdvancedOptionsGoesBackToRecoveringAndSizesReadAsTheySay) {
    EXPECT_EQ(CAutoSaveExistDlg::SizeText(5000000), "4.77 MB (5000000 byte)");
    EXPECT_EQ(CAutoSaveExistDlg::SizeText(2048), "2.00 KB (2048 byte)");
    docfiletest::Sandbox sandbox;
    CAutoSaveExistDlg dialog;
    dialog.m_strDocPath = QString::fromStdString(sandbox.path()) + "/Casa.grc";
    dialog.m_strTempPath = dialog.m_strDocPath + ".TMP";
    // Created without being run modally, so the test can click controls and look at the state
    // between clicks.
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.GetDlgItem(1601)->isEnabled());
    dialogtest::ClickControl(dialog, 1697);
    ASSERT_TRUE(dialog.GetDlgItem(1602)->isEnabled());
    dialogtest::ClickControl(dialog, 1602);
    EXPECT_EQ(dialog.m_nChoice, 3);
    dialogtest::ClickControl(dialog, 1697);
    // Unticking disables the advanced choices, so a choice of 3 made among them must fall back to
    // 0; otherwise OK would carry out an option that is greyed out.
    EXPECT_EQ(dialog.m_nChoice, 0);
    EXPECT_FALSE(dialog.GetDlgItem(1602)->isEnabled());
    EXPECT_TRUE(GetWindowText(dialog.GetDlgItem(1599)).contains("\"Casa.grc\" sarà salvato come \"Casa.grc.SAV\""));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog.GetDlgItem(1691))->isReadOnly());
    EXPECT_FALSE(qobject_cast<QLineEdit*>(dialog.GetDlgItem(1694))->isReadOnly());
}

// Start-up offers the copies in the private temporary folder.
class StartupRecovery : public ::testing::Test {
  protected:
    // Puts the copies in the temporary folder before the program starts.
    static void Prepare(const std::string&) {
        // Runs from RunningApp's constructor, when the private folder is ready but the start has
        // not begun. It leaves one copy of each kind: whole, empty, damaged, and whole but locked.
        const QString folder = QString::fromStdString(CadTempFolder());
        docfiletest::Document document;
        RecordModulo* module = nullptr;
        InsertNewModulo(document.record, module, 10101, u"Ritrovato");
        ASSERT_TRUE(docfiletest::WriteDocumentAt((folder + "Casa0.GRC.TMP").toStdString(), document));
        SetBytes(folder + "Vuoto0.GRC.TMP", {});
        SetBytes(folder + "Rotto0.GRC.TMP", std::vector<uint8_t>(300, 'r'));
        ASSERT_TRUE(QFile::copy(folder + "Casa0.GRC.TMP", folder + "Tenuto0.GRC.TMP"));
        Held().Open(folder + "Tenuto0.GRC.TMP", platform::OpenMode::ReadWrite);
    }
    // A static object, because the lock is taken in the static Prepare and must last through the
    // start until TearDown.
    static CLockedFile& Held() {
        static CLockedFile held;
        return held;
    }
    void TearDown() override {
        // Without this the lock would last into the next test, whose Prepare opens the same object
        // again.
        Held().Close();
        SetFileDialogRunner(nullptr);
        gSaveAnswer.clear();
    }
    static QString Folder() { return QString::fromStdString(CadTempFolder()); }
};

TEST_F(StartupRecovery, DeletingDropsTheFreeCopiesAndLeavesHeldAndDamagedOnes) {
    // The dialog comes up inside RunningApp's constructor, so its answer has to be registered
    // before the program is made.
    modaltest::WhenModal<CAutoSaveTempDlg>([](CAutoSaveTempDlg& dialog) {
        EXPECT_TRUE(GetWindowText(dialog.GetDlgItem(1514)).contains("torvelimax"));
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control)) continue;
            EXPECT_EQ(CutText(control), "") << GetDlgCtrlID(control) << " " << control->width() << "x"
                                            << control->height() << " needs " << control->sizeHint().width() << "x"
                                            << control->sizeHint().height();
        }
        dialogtest::ClickControl(dialog, 1600);
        QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
    });
    RunningApp run(&Prepare);
    ASSERT_TRUE(run.started());
    // Deleting covers the whole copy and the empty one. The damaged file and the one locked by
    // someone else stay on disk.
    EXPECT_FALSE(QFile::exists(Folder() + "Casa0.GRC.TMP"));
    EXPECT_FALSE(QFile::exists(Folder() + "Vuoto0.GRC.TMP"));
    EXPECT_TRUE(QFile::exists(Folder() + "Rotto0.GRC.TMP"));
    EXPECT_TRUE(QFile::exists(Folder() + "Tenuto0.GRC.TMP"));
}

TEST_F(StartupRecovery, ConvertingSavesEachCopyUnderTheChosenName) {
    // Installed before the program is made, because converting asks for the name during the start.
    SetFileDialogRunner(&AnswerFileDialog);
    QString target;
    RunningApp run([&target](const std::string& folder) {
        Prepare(folder);
        // The target lies in the private folder, whose path is known only once prepare is called,
        // so both the answer and the dialog callback are set here.
        target = QString::fromStdString(folder) + "/Casa ritrovata.grc";
        gSaveAnswer = target;
        modaltest::WhenModal<CAutoSaveTempDlg>([](CAutoSaveTempDlg& dialog) {
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
    });
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(IsReadableDocumentCopy(target));
    EXPECT_FALSE(QFile::exists(Folder() + "Casa0.GRC.TMP"));
    // Opens the converted file to show that the recovered module is in it, not just that the file
    // can be read.
    ASSERT_NE(run.app().OpenDocumentFile(target), nullptr);
    int32_t count = 0;
    GetNumModuli(*run.app().EngineDocument(), count, 10101);
    EXPECT_EQ(count, 1);
}

TEST_F(StartupRecovery, CancellingTheDialogEndsTheStart) {
    modaltest::WhenModal<CAutoSaveTempDlg>([](CAutoSaveTempDlg& dialog) {
        QTest::mouseClick(dialog.GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    RunningApp run(&Prepare);
    // Cancelling makes InitInstance return FALSE, and the copy must stay so that the next start
    // can offer it again.
    EXPECT_FALSE(run.started());
    EXPECT_TRUE(QFile::exists(Folder() + "Casa0.GRC.TMP"));
}

} // namespace

} // namespace cad_doc_test
