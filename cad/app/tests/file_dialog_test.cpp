/*
 * Checks how the file dialog remembers the folder and filter of the last accepted choice. The
 * fixture installs a runner that records each request and answers from globals, so a test sets the
 * answer, calls DoModal and inspects what was asked. The remembered values sit in the
 * "DefaultDirectory" profile section, under the dialog's key and that key plus "_Filter".
 */
#include "cad/shell/file_dialog.h"

#include <gtest/gtest.h>

#include "cad/app/tests/document_test_support.h"
#include "uilib/profile_cache.h"

namespace file_dialog_test {

namespace {

FileDialogRequest gAsked;
QString gAnswer; // empty: the user cancels
int32_t gAnswerFilter = 1;
bool Answer(const FileDialogRequest& request, FileDialogAnswer& answer) {
    // Recorded before the cancel check, so a test can inspect the request of a cancelled prompt
    // too.
    gAsked = request;
    if (gAnswer.isEmpty()) return false;
    answer.path = gAnswer;
    answer.filterIndex = gAnswerFilter;
    return true;
}

class FileDialog : public ::testing::Test {
  protected:
    FileDialog() {
        SetFileDialogRunner(&Answer);
        // The globals outlive each test, so a previous answer must not leak into the next one.
        gAnswer.clear();
        gAnswerFilter = 1;
    }
    ~FileDialog() override { SetFileDialogRunner(nullptr); }

    // A dialog with four filter pairs under key "ImportIMG".
    static CLVFileDialog Images() {
        CLVFileDialog dialog(true, "ImportIMG", "/srv/immagini/", "", "");
        // Filter indexes count from 1: bmp is 1, tif 2, jpg 3 and emf 4.
        for (const char* ext : {"bmp", "tif", "jpg", "emf"}) {
            dialog.m_aFilterNames.append(QString("File %1 ").arg(ext));
            dialog.m_aFilterExts.append(QString("*.%1").arg(ext));
        }
        return dialog;
    }

    docfiletest::Sandbox sandbox;
};

TEST_F(FileDialog, SecondDialogStartsInTheFolderAndFilterOfTheFirstChoice) {
    CLVFileDialog first = Images();
    EXPECT_EQ(first.m_strInitialDir, "/srv/immagini/");
    gAnswer = "/home/anna/foto/pianta.tif";
    gAnswerFilter = 2;
    ASSERT_EQ(first.DoModal(), kFileDialogOk);
    EXPECT_EQ(first.GetPathName(), gAnswer);

    CLVFileDialog second = Images();
    gAnswer.clear();
    EXPECT_EQ(second.DoModal(), kFileDialogCancel);
    EXPECT_EQ(gAsked.folder, "/home/anna/foto/");
    EXPECT_EQ(gAsked.filterIndex, 2);
    // The list counts from 0, so value(1) is the pair that filter index 2 selects.
    EXPECT_EQ(gAsked.filters.value(1), "File tif (*.tif)");
    EXPECT_EQ(gAsked.defaultSuffix, "tif");
}

TEST_F(FileDialog, StoredFilterIndexOutsideThePairsOpensOnTheNearestFilter) {
    struct Case {
        int32_t stored;
        int32_t shown;
    };
    // With four pairs, 0 and -3 rise to 1, 7 drops to 4 and 3 stays.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{7, 4}, Case{3, 3}}) {
        LVWriteProfileInt("DefaultDirectory", "ImportIMG_Filter", c.stored);
        CLVFileDialog dialog = Images();
        dialog.DoModal();
        EXPECT_EQ(gAsked.filterIndex, c.shown) << c.stored;
    }
}

TEST_F(FileDialog, CancelRemembersNothing) {
    CLVFileDialog dialog = Images();
    EXPECT_EQ(dialog.DoModal(), kFileDialogCancel);
    // The cache holds what was read; nothing is marked to be written back.
    for (const char* key : {"ImportIMG", "ImportIMG_Filter"}) {
        const CLVProfileEntry* entry = LVFindProfileEntry("DefaultDirectory", key);
        EXPECT_TRUE(entry == nullptr || !entry->m_changed) << key;
    }
}

TEST_F(FileDialog, SaveDefaultDirectoryKeepsAChosenFolderWholeAndAFilesFolder) {
    const QString existing = QString::fromStdString(std::filesystem::temp_directory_path().string());
    struct Case {
        QString chosen;
        QString stored;
    };
    const Case cases[] = {
        {existing, existing + "/"},
        {"/home/anna/foto/pianta.tif", "/home/anna/foto/"},
    };
    for (const Case& c : cases) {
        CLVFileDialog dialog = Images();
        gAnswer = c.chosen;
        ASSERT_EQ(dialog.DoModal(), kFileDialogOk);
        // DoModal has already stored the folder; blanking it proves that SaveDefaultDirectory
        // writes the value itself.
        LVWriteProfileString("DefaultDirectory", "ImportIMG", "");
        dialog.SaveDefaultDirectory();
        EXPECT_EQ(LVGetProfileString("DefaultDirectory", "ImportIMG", ""), c.stored);
    }
}

} // namespace

} // namespace file_dialog_test
