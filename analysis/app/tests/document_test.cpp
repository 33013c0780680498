// The document's open and save flow around the engine: the engine here is a small stand-in that
// writes and reads one line, so that checks, refusals and failures half-way can be chosen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/app/document.h"
#include "analysis/services/engine_callbacks.h"

namespace document_test {

namespace {

using pxr::app::CDOCDoc;

// The stand-in engine: its project is one text; a save writes it, a load reads it back.
struct FakeEngine {
    // Kept without the "DOC:" mark, which FakeSave puts in front and FakeLoad takes off: "first"
    // here is "DOC:first" in the file.
    std::string project;
    // 1 while the project has no unsaved change, 0 once a test has changed it; FakeSaved hands it
    // to the document.
    int32_t saved = 1;
    bool failSave = false; // writes half a file, then reports a failure with its own message
    std::string checked;   // the path of the last check
    std::vector<std::string> calls;
};
// Global because the engine table holds plain function pointers, which can carry no state of their
// own; SetUp resets it for each test.
FakeEngine g_engine;

// Positions in an engine file count from 1, so start 1 with the full size takes in the whole file;
// an empty file gives an empty string without a read.
std::string ReadAll(EngineFile file) {
    int32_t size = 0;
    GetFileSize(file, size);
    std::string bytes(static_cast<size_t>(size), '\0');
    const int32_t start = 1;
    if (size > 0) ReadFile(file, start, bytes.data(), size);
    return bytes;
}

// Refuses only an open file whose text begins with REFUSE; a zero handle passes. It shows no box,
// so a box after a refusal could only be the document's own.
void FakeCheck(const EngineFile& file, const char* path, const int32_t& mode, int32_t& refused) {
    g_engine.calls.push_back("check " + std::to_string(mode));
    g_engine.checked = path;
    refused = file != 0 && ReadAll(file).rfind("REFUSE", 0) == 0 ? 1 : 0;
}
void FakeNew() {
    g_engine.calls.push_back("new");
    g_engine.project.clear();
    g_engine.saved = 1;
}
// Status 0 means loaded: "DOC:loaded" gives the project "loaded". Any other text gives status 1
// and leaves the project as it was, which the tests of failed opens rely on.
void FakeLoad(const EngineFile& file, int32_t& status) {
    g_engine.calls.push_back("load");
    const std::string bytes = ReadAll(file);
    status = bytes.rfind("DOC:", 0) == 0 ? 0 : 1;
    if (status == 0) g_engine.project = bytes.substr(4);
}
// A chosen failure still puts real bytes in the file: for the project "new" the text "DOC:new" has
// 7 bytes, 7 / 2 = 3, so "DOC" is written before status 1 is returned.
void FakeSave(const EngineFile& file, int32_t& status) {
    g_engine.calls.push_back("save");
    const std::string bytes = "DOC:" + g_engine.project;
    const int32_t start = 1;
    const int32_t count = static_cast<int32_t>(g_engine.failSave ? bytes.size() / 2 : bytes.size());
    WriteFile(file, start, bytes.data(), count);
    status = g_engine.failSave ? 1 : 0;
    // A save is given only the file handle, so the name in the message is the one the last check
    // recorded. After a failure saved is not touched, and a changed project stays changed.
    if (status != 0) DOCMessageBox(0, (g_engine.checked + "\nErrore di scrittura").c_str(), "PXR", 0);
    if (status == 0) g_engine.saved = 1;
}
void FakeClose() { g_engine.calls.push_back("close"); }
int32_t FakeSaved() { return g_engine.saved; }

// The entries are matched by position. FakeNew and FakeClose have the same signature, so swapping
// them would still compile.
const pxr::app::DocumentEngine kFakeEngine{&FakeCheck, &FakeNew, &FakeLoad, &FakeSave, &FakeClose, &FakeSaved};

// The marker text keeps a missing file apart from an empty one in the comparisons.
std::string Contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

// A failed ASSERT_TRUE here leaves only this helper; the calling test is marked as failed but goes
// on.
void Write(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class DocumentTest : public ::testing::Test {
  protected:
    // The hook stands in for the user: it records each box's text and returns answer. It is set
    // before the new document is made, so a box shown there is recorded too.
    void SetUp() override {
        g_engine = FakeEngine{};
        previousBox_ = pxr::shell::SetMessageBoxHook([this](const pxr::shell::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        ASSERT_TRUE(document.OnNewDocument());
    }
    // QTemporaryDir needs write permission to empty its folder when it is destroyed. The hook
    // points at this fixture, so the previous one must be back before the fixture goes.
    void TearDown() override {
        ::chmod(dir.path().toUtf8().constData(), 0700);
        pxr::shell::SetMessageBoxHook(previousBox_);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    CDOCDoc document{kFakeEngine};
    std::vector<std::string> boxes;
    // Read when a box is shown, not when the hook is set, so a test can change it between two
    // calls.
    int32_t answer = kIdOk;

  private:
    pxr::shell::MessageBoxHook previousBox_;
};

// The first save finds no old file and makes no backup, the second moves "DOC:first" there, and
// the third replaces that with "DOC:second": one backup, always one save behind.
TEST_F(DocumentTest, TwoSavesLeaveOneBackupHoldingTheFirst) {
    const QString path = Path("Trave.pxr");
    g_engine.project = "first";
    ASSERT_TRUE(document.DoSave(path));
    EXPECT_FALSE(QFile::exists(path + ".Backup")) << "a new name makes no backup";
    g_engine.project = "second";
    ASSERT_TRUE(document.DoSave(path));
    g_engine.project = "third";
    ASSERT_TRUE(document.DoSave(path));
    EXPECT_EQ(Contents(path), "DOC:third");
    EXPECT_EQ(Contents(path + ".Backup"), "DOC:second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(document.GetPathName(), path);
    EXPECT_EQ(document.GetTitle(), "Trave.pxr");
    EXPECT_TRUE(boxes.empty());
}

// Every failed save over an existing document keeps the old file under its name, says so, and
// leaves the project open and unsaved.
TEST_F(DocumentTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    struct Case {
        const char* what;
        void (*prepare)(const QString& folder, const QString& path);
        bool engineFails;
    };
    // Mode 0500 lets the folder be read but no entry be created or renamed in it. The folder
    // "inside" makes the one in the backup's place non-empty, so neither a file's rename nor a
    // plain rmdir can clear it.
    const Case cases[] = {
        {"the engine cannot write", [](const QString&, const QString&) {}, true},
        {"read-only folder",
         [](const QString& folder, const QString&) { ::chmod(folder.toUtf8().constData(), 0500); }, false},
        {"a folder in the way of the backup",
         [](const QString&, const QString& path) { QDir().mkpath(path + ".Backup/inside"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Permissions do not stop the super-user.
        if (std::string(c.what) == "read-only folder" && ::geteuid() == 0) continue;
        QTemporaryDir folder;
        const QString path = folder.filePath("Trave.pxr");
        g_engine.project = "old";
        ASSERT_TRUE(document.DoSave(path));
        g_engine.project = "new";
        // The change and the failure are set only after the good save above, so that each case has
        // an old file to lose.
        g_engine.saved = 0;
        g_engine.failSave = c.engineFails;
        boxes.clear();
        c.prepare(folder.path(), path);

        // Write permission comes back right after the save, before any assertion can leave the
        // loop, so that the temporary folder can be removed.
        EXPECT_FALSE(document.DoSave(path));
        ::chmod(folder.path().toUtf8().constData(), 0700);
        EXPECT_EQ(Contents(path), "DOC:old");
        // One box in every case: the engine's own when its write fails, the document's in the
        // other two, where FakeSave has nothing to report.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Trave.pxr"), std::string::npos) << boxes[0];
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(g_engine.project, "new");
        EXPECT_TRUE(QDir(folder.path())
                        .entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty())
            << "the save's new file stays behind";
        // Otherwise the next round's first save, which must succeed, would fail as well.
        g_engine.failSave = false;
    }
}

// The project is empty here, so the failing engine writes "DO", half of "DOC:"; not even that may
// show up under the new name.
TEST_F(DocumentTest, AFailedSaveUnderANewNameLeavesNoPartialFile) {
    const QString path = Path("Nuovo.pxr");
    g_engine.failSave = true;
    EXPECT_FALSE(document.DoSave(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".Backup"));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DocumentTest, SaveRefusedByTheEngineTouchesNothing) {
    const QString path = Path("Altro.pxr");
    Write(path, "REFUSE this");
    EXPECT_FALSE(document.DoSave(path));
    EXPECT_EQ(Contents(path), "REFUSE this");
    EXPECT_FALSE(QFile::exists(path + ".Backup"));
    EXPECT_TRUE(boxes.empty()) << "the engine shows its own message";
}

TEST_F(DocumentTest, OpenLoadsThroughTheEngineAfterItsCheck) {
    const QString path = Path("Sezione.pxr");
    Write(path, "DOC:loaded");
    std::vector<int32_t> notices;
    document.notifyFrame = [&](int32_t code) { notices.push_back(code); };
    g_engine.calls.clear();
    ASSERT_TRUE(document.OpenDocumentFile(path));
    EXPECT_EQ(g_engine.project, "loaded");
    // The whole list is compared: the check comes first, with mode 1, and no "new" or "close" is
    // called around the load.
    EXPECT_EQ(g_engine.calls, (std::vector<std::string>{"check 1", "load"}));
    EXPECT_EQ(notices, std::vector<int32_t>{8});
    EXPECT_EQ(document.GetTitle(), "Sezione.pxr");
}

// A file the engine refuses at its check, a missing one and one whose load fails all leave the
// open project as it was: its data, its name and its unsaved change.
TEST_F(DocumentTest, AFileThatDoesNotOpenLeavesTheOpenProjectAsItWas) {
    const QString current = Path("Corrente.pxr");
    g_engine.project = "current";
    ASSERT_TRUE(document.DoSave(current));
    g_engine.saved = 0;
    document.SetModifiedFlag(TRUE);
    answer = kIdNo; // to "Salvare le modifiche a Corrente.pxr?"
    const QString refused = Path("Rifiutato.pxr");
    Write(refused, "REFUSE");
    const QString broken = Path("Rotto.pxr");
    Write(broken, "garbage");
    // Each path fails at another point: the first at the check, the second because there is no
    // file, the third passes the check and fails in the load.
    for (const QString& path : {refused, Path("Manca.pxr"), broken}) {
        SCOPED_TRACE(path.toStdString());
        g_engine.calls.clear();
        EXPECT_FALSE(document.OpenDocumentFile(path));
        EXPECT_EQ(g_engine.project, "current");
        EXPECT_EQ(document.GetPathName(), current);
        EXPECT_EQ(document.GetTitle(), "Corrente.pxr");
        EXPECT_TRUE(document.IsModified());
        EXPECT_TRUE(document.HoldsEngineDocument());
        // FakeNew empties the project, so a call to it before the load had succeeded would already
        // have lost the user's data.
        EXPECT_EQ(std::count(g_engine.calls.begin(), g_engine.calls.end(), "new"), 0);
        EXPECT_EQ(std::count(g_engine.calls.begin(), g_engine.calls.end(), "close"), 0);
    }
}

TEST_F(DocumentTest, AChangedProjectAsksBeforeItGoes) {
    struct Case {
        int32_t answer;
        bool goesOn;
        bool saved;
    };
    for (const Case& c : {Case{kIdYes, true, true}, Case{kIdNo, true, false}, Case{kIdCancel, false, false}}) {
        const QString path = Path("Domanda.pxr");
        QFile::remove(path);
        // This save gives the document its name, which the question then shows. The file is
        // removed again afterwards, so finding it after the answer proves that a save took place.
        ASSERT_TRUE(document.DoSave(path));
        QFile::remove(path);
        g_engine.saved = 0;
        answer = c.answer;
        boxes.clear();
        EXPECT_EQ(document.SaveModified(), c.goesOn);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Salvare le modifiche a Domanda.pxr?");
        EXPECT_EQ(QFile::exists(path), c.saved);
        document.SetModifiedFlag(false);
    }
}

TEST_F(DocumentTest, AnUntitledDocumentProposesItsWholeTitle) {
    EXPECT_EQ(document.GetTitle(), "Senza nome");
    EXPECT_EQ(document.ProposedSaveName(), "Senza nome.pxr");
    std::string proposed;
    // Returning false stands for a cancelled dialog, so DoSave fails without writing. The hook
    // refers to the local string and must be replaced before the test ends.
    auto previous = pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest& r, std::string&) {
        proposed = r.proposed;
        return false;
    });
    EXPECT_FALSE(document.DoSave(QString()));
    EXPECT_EQ(proposed, "Senza nome.pxr");
    pxr::shell::SetFileDialogHook(previous);
}

} // namespace

} // namespace document_test
