// Salva con nome on the real file dialog: a name typed without an extension takes that of the file
// type chosen in the dialog (the document's, also under "Tutti i file"), one typed with its own
// keeps it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
        QElapsedTimer stillOpen;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (dialog->property("handled").toBool()) {
                // A dialog that does not take the name is closed, for the check below to say so.
                if (stillOpen.elapsed() > 30000) dialog->reject();
                return;
            }
            dialog->setProperty("handled", true);
            stillOpen.start();
            dialog->setDirectory(folder.path());
            if (c.filter >= 0) filedialogtest::ChooseFilter(*dialog, c.filter);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, QString::fromUtf8(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        user.start();
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdFileSaveAs, 0), 0);
        user.stop();
        // Beside the document lies its working copy while it is open ("<name>.TMP").
        QStringList written = QDir(folder.path()).entryList(QDir::Files);
        written.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".TMP")); });
        EXPECT_EQ(written, QStringList{QString::fromUtf8(c.written)});
    }
}

} // namespace

} // namespace save_name_extension_test
