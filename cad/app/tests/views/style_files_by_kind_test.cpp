// The colour, point, fill and dimension tables save a new entry to their style file and merge
// it into another module's table unchanged.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/shell/file_dialog.h"
#include "cad/views/style_tables.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace style_files_by_kind_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;

QString g_path;

bool Answer(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_path;
    return true;
}

class StyleFilesByKind : public styletest::StyleTableTest {
  protected:
    void SetUp() override {
        StyleTableTest::SetUp();
        previous_ = SetFileDialogRunner(&Answer);
    }
    void TearDown() override { SetFileDialogRunner(previous_); }
    // Opens the table of kind on module, acts on it, then OK.
    void Run(RecordModulo& module, int32_t kind, const std::function<void(CTableDlg&)>& act) {
        std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(kind, nullptr));
        ASSERT_NE(dialog, nullptr);
        dialog->m_pModule = &module;
        Open(*dialog);
        act(*dialog);
        ClickControl(*dialog, 101);
        EXPECT_EQ(dialog->result(), IDOK);
    }
    QTemporaryDir folder;
    MessageRecorder messages;

  private:
    FileDialogRunner previous_ = nullptr;
};

TEST_F(StyleFilesByKind, ANewEntrySavedAndLoadedElsewhereArrivesUnchanged) {
    const int32_t kinds[] = {kStileColore, kStilePunto, kStileCampitura, kStileQuota};
    for (int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        g_path = folder.filePath(QStringLiteral("stili%1").arg(kind));
        Run(*d.drawing, kind, [](CTableDlg& dialog) {
            ClickControl(dialog, dialog.m_table.newId);
            ClickControl(dialog, dialog.m_table.saveId);
        });
        ASSERT_TRUE(QFileInfo(g_path).size() > 0);
        accesstest::Documento other;
        Run(*other.drawing, kind, [](CTableDlg& dialog) { ClickControl(dialog, dialog.m_table.loadId); });
        // The heads may differ in the remembered current entry; the entries must not.
        const QByteArray mine = styletest::TableBytes(*d.drawing, kind).mid(24);
        const QByteArray theirs = styletest::TableBytes(*other.drawing, kind).mid(24);
        EXPECT_EQ(theirs, mine);
        EXPECT_GT(PointerStiliModulo(*other.drawing, kind)->voci.count, kind == kStileColore ? 20 : 1);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// A colour file whose standard colour carries a negative use counter passes every size check, but
// its table could never be written back: it is refused on loading like any damaged file, with the
// file's name and the reason, and the table saves as usual afterwards.
TEST_F(StyleFilesByKind, AColourFileWithANegativeUseCounterIsRefusedOnLoading) {
    testsupport::FatalErrorRecorder fatal;
    const QByteArray before = styletest::TableBytes(*d.drawing, kStileColore);
    g_path =
        QString::fromStdString(testsupport::TestDataPath("database/style-files/negative-use-counter.gsc"));
    Run(*d.drawing, kStileColore, [](CTableDlg& dialog) { ClickControl(dialog, dialog.m_table.loadId); });
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"ATTENZIONE! Impossibile caricare il file di stili \"" +
                                       g_path.toStdString() + "\".\nFile incompatibile"});
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStileColore), before);

    g_path = folder.filePath(QStringLiteral("salvati.gsc"));
    Run(*d.drawing, kStileColore, [](CTableDlg& dialog) { ClickControl(dialog, dialog.m_table.saveId); });
    EXPECT_TRUE(QFileInfo(g_path).size() >= 64);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

} // namespace

} // namespace style_files_by_kind_test
