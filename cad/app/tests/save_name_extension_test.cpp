// Salva con nome on the real file dialog: a name typed without an extension takes that of the file
// type chosen in the dialog (the document's, also under "Tutti i file"), one typed with its own
// keeps it.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cad/app/cad_doc.h"
#include "cad/app/tests/app_test_support.h"
#include "testsupport/file_dialog_listing.h"

namespace save_name_extension_test {

namespace {

struct Case {
    const char* typed;   // what the user types as the file name
    int filter;          // the file type chosen, 0-based (-1: the one shown)
    const char* written; // the file that results
};

TEST(SaveAsName, TheChosenTypesExtensionIsAddedToANameWithoutOne) {
    const Case cases[] = {
        {"trave", -1, "trave.grc"}, {"trave", 1, "trave.grc"}, {"trave.v2", -1, "trave.v2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " under filter " + std::to_string(c.filter));
        apptest::RunningApp run;
        ASSERT_TRUE(run.started());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        filedialogtest::SaveDialogUser user(folder.path(), c.filter, QString::fromUtf8(c.typed));
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdFileSaveAs, 0), 0);
        // Beside the document lies its working copy while it is open ("<name>.TMP").
        QStringList written = QDir(folder.path()).entryList(QDir::Files);
        written.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".TMP")); });
        EXPECT_EQ(written, QStringList{QString::fromUtf8(c.written)});
    }
}

} // namespace

} // namespace save_name_extension_test
