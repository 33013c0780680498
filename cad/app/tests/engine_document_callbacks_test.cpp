/*
 * These tests check how a document is written to and read back from files by SaveDocToTempFile and
 * ImportDocFile, and how ImportaDocumento merges what was read. The number passed selects the
 * route: 10002 is the clipboard document in the temporary folder, 10004 asks the file dialog for a
 * path, and 10001 is used here only to produce ordinary files. The fixture installs the callbacks,
 * replaces the dialog with a preset answer and fills a source document with one drawing and one
 * block. A failed read is reported through the last argument, and only the dialog route also shows
 * the user a message.
 */
#include "cad/app/engine_document_callbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cad/app/tests/document_test_support.h"
#include "cad/engine/database/document_merge.h"
#include "cad/services/document_callbacks.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "cad/shell/unit_records.h"
#include "uilib/profile_cache.h"

namespace engine_document_callbacks_test {

namespace {

using docfiletest::Document;
using docfiletest::File;
using docfiletest::MessageObserver;
using docfiletest::Sandbox;

// The file dialog's stand-in: records what it was asked and answers with a preset path.
FileDialogRequest gAsked;
QString gAnswer; // empty: the user cancels
int32_t gDialogs = 0;
// The request is stored and counted before the cancel check, so a test can still inspect the
// folder offered by a dialog that was then cancelled.
bool Answer(const FileDialogRequest& request, FileDialogAnswer& answer) {
    gAsked = request;
    ++gDialogs;
    if (gAnswer.isEmpty()) return false;
    answer.path = gAnswer;
    return true;
}

// The dialog runner, both handlers and the application units outlive a single test, so the
// constructor sets them to a known state and the destructor resets them. Without that, one test's
// preset answer or units would reach the next.
class DocumentCallbacks : public ::testing::Test {
  protected:
    DocumentCallbacks() {
        InstallDocumentCallbacks();
        SetFileDialogRunner(&Answer);
        gAnswer.clear();
        gDialogs = 0;
        source.Add(kModuloDisegno, u"Tavola");
        source.Add(kModuloBlocco, u"Bullone");
        ApplicationUnits() = CurrentUnits{};
        // Tests compare against this kind: an import that changes the program's units shows up as
        // a different number.
        ApplicationUnits().m_unitLinear.m_nKind = 3;
    }
    ~DocumentCallbacks() override {
        SetFileDialogRunner(nullptr);
        SetSaveDocToTempFileHandler(nullptr);
        SetImportDocFileHandler(nullptr);
        ApplicationUnits() = CurrentUnits{};
    }
    std::string Clipboard() const { return CadTempFolder() + "CADCLIP.GRC"; }
    // Writes source as a document file at path, through the same writer as the clipboard.
    void SaveSourceAs(const std::string& path) {
        // Code 10001 leaves its result as CADSAVE.SAV in the temporary folder, and the rename
        // moves it to path. The target folder must already exist. A failed ASSERT here leaves only
        // this helper, and the calling test goes on.
        SaveDocToTempFile(source.record, 10001);
        ASSERT_EQ(std::rename((CadTempFolder() + "CADSAVE.SAV").c_str(), path.c_str()), 0);
    }

    Sandbox sandbox;
    MessageObserver messages;
    Document source;
};

TEST_F(DocumentCallbacks, ClipboardDocumentGoesThroughTheTemporaryFolder) {
    SaveDocToTempFile(source.record, 10002);
    // The source was saved under kind 3. Switching to 1 before the read means that units taken
    // over from the file would show as 3.
    ApplicationUnits().m_unitLinear.m_nKind = 1;
    Document read;
    // Starts at 7, neither success nor failure, so the 0 below must have been written by the
    // import.
    int32_t failed = 7;
    ImportDocFile(read.record, 10002, failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(read.Count(kModuloDisegno), 1);
    EXPECT_EQ(read.Count(kModuloBlocco), 1);
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 1); // the program's units, not the clipboard's
    EXPECT_EQ(gDialogs, 0);
    // rfind with position 0 is a starts-with test: the temporary folder must lie inside the
    // sandbox.
    EXPECT_TRUE(CadTempFolder().rfind(sandbox.path(), 0) == 0);
}

TEST_F(DocumentCallbacks, MissingOrHeldClipboardDocumentFailsSilently) {
    Document read;
    int32_t failed = 0;
    ImportDocFile(read.record, 10002, failed);
    EXPECT_EQ(failed, 1);

    SaveDocToTempFile(source.record, 10002);
    platform::OpenError error = platform::OpenError::None;
    // This handle stays open across both the import and the save below, and each has to cope with
    // the file being in use.
    const platform::FileHandle held =
        platform::OpenFile(Clipboard(), platform::OpenMode::ReadWrite, true, error);
    ASSERT_NE(held, platform::kInvalidFile);
    ImportDocFile(read.record, 10002, failed);
    EXPECT_EQ(failed, 1);
    // Saving over a clipboard document held elsewhere leaves it whole.
    const int64_t before = std::filesystem::file_size(Clipboard());
    SaveDocToTempFile(source.record, 10002);
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(Clipboard())), before);
    platform::CloseFile(held);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(read.Count(kModuloDisegno), 0);
}

TEST_F(DocumentCallbacks, AClipboardDocumentThatIsNotOneFailsCleanly) {
    {
        File damaged(Clipboard());
        damaged.Set(std::vector<uint8_t>(300, 0xEE));
    }
    Document read;
    int32_t failed = 0;
    ImportDocFile(read.record, 10002, failed);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 3);
}

TEST_F(DocumentCallbacks, ImportReadsTheChosenFileAndRemembersItsFolder) {
    const std::string path = sandbox.path() + "/progetti/ponte.grc";
    std::filesystem::create_directories(sandbox.path() + "/progetti");
    SaveSourceAs(path);
    gAnswer = QString::fromStdString(path);
    Document read;
    int32_t failed = 1;
    ImportDocFile(read.record, 10004, failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(read.Count(kModuloDisegno), 1);
    EXPECT_TRUE(gAsked.open);
    EXPECT_EQ(gAsked.filters, QStringList{QStringLiteral("CAD files (*.grc)")});
    EXPECT_EQ(gAsked.defaultSuffix, QStringLiteral("grc"));
    // The remembered folder is the chosen path without its file name but with the closing slash:
    // /progetti/ponte.grc gives /progetti/.
    EXPECT_EQ(LVGetProfileString("DefaultDirectory", "ImportDoc", ""),
              QString::fromStdString(sandbox.path() + "/progetti/"));

    // The next import starts in that folder.
    gAnswer.clear();
    // A cancelled dialog counts as a failure, turning the 0 of the previous import into 1, but
    // shows no message.
    ImportDocFile(read.record, 10004, failed);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(gAsked.folder, QString::fromStdString(sandbox.path() + "/progetti/"));
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(DocumentCallbacks, ImportShowsWhyAFileCannotBeOpened) {
    const std::string missing = sandbox.path() + "/manca.grc";
    gAnswer = QString::fromStdString(missing);
    Document read;
    int32_t failed = 0;
    ImportDocFile(read.record, 10004, failed);
    EXPECT_EQ(failed, 1);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "ATTENZIONE! Impossibile aprire il file \"" + missing +
                                       "\".\nIl sistema operativo ha ritornato l'errore 2 (hex 0x00000002).");

    const std::string held = sandbox.path() + "/occupato.grc";
    SaveSourceAs(held);
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle other = platform::OpenFile(held, platform::OpenMode::Read, true, error);
    ASSERT_NE(other, platform::kInvalidFile);
    gAnswer = QString::fromStdString(held);
    ImportDocFile(read.record, 10004, failed);
    // Closed before the checks, so that an ASSERT that ends the test early cannot leave the file
    // held.
    platform::CloseFile(other);
    EXPECT_EQ(failed, 1);
    // The recorded messages add up over both imports, so the second refusal is at index 1.
    ASSERT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(messages.texts()[1],
              "ATTENZIONE! Accesso negato al documento \"" + held +
                  "\".\nIl file è utilizzato da un altro processo o da un altro utente.");
    EXPECT_EQ(read.Count(kModuloDisegno), 0);
}

TEST_F(DocumentCallbacks, ImportaDocumentoMergesTheReadDocumentAndDoesNothingWhenItFails) {
    Document target;
    target.Add(kModuloDisegno, u"Tavola");

    ImportaDocumento(target.record, 10002); // no clipboard document yet
    EXPECT_EQ(target.Count(kModuloDisegno), 1);
    EXPECT_EQ(target.Count(kModuloBlocco), 0);

    SaveDocToTempFile(source.record, 10002);
    ImportaDocumento(target.record, 10002);
    // One drawing of its own plus one merged gives 2. Positions count from 1 and the target's own
    // drawing stays first, so the incoming one is the one renamed. The block's name was free and
    // is kept.
    ASSERT_EQ(target.Count(kModuloDisegno), 2);
    EXPECT_EQ(target.Name(kModuloDisegno, 1), u"Tavola");
    EXPECT_NE(target.Name(kModuloDisegno, 2), u"Tavola"); // renamed: the name was taken
    ASSERT_EQ(target.Count(kModuloBlocco), 1);
    EXPECT_EQ(target.Name(kModuloBlocco, 1), u"Bullone");

    gAnswer.clear(); // the user cancels the import dialog
    ImportaDocumento(target.record, 10004);
    // The clipboard document still exists here, so a count of 3 would mean that the cancelled
    // import had merged it instead.
    EXPECT_EQ(target.Count(kModuloDisegno), 2);
}

} // namespace

} // namespace engine_document_callbacks_test
