// The program speaks Italian in the toolkit's own texts too, on a desktop whose locale names no
// language: File > Apri over a changed document shows the file dialog with Italian labels and
// buttons and names the kinds of what it lists ("Cartella"), the question about the changes has
// "Sì / No / Annulla", and the wizard of a paste's names "Fine / Annulla".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWizard>

#include "cad/app/drawing_clipboard.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/temp_folder.h"
#include "platform/ui/win_app.h"
#include "testsupport/c_locale_child.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/file_dialog_listing.h"
#include "testsupport/modal_test_support.h"

namespace toolkit_language_test {

namespace {

constexpr UINT kCmdPaste = 57637; // Edita > Incolla

QStringList Texts(const QList<QAbstractButton*>& buttons) {
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

TEST(ToolkitLanguage, FileDialogAndQuestionSpeakItalianUnderTheCLocale) {
    if (!testsupport::InCLocaleChild()) return;
    apptest::RunningApp run;
    ASSERT_TRUE(run.started());
    // The program's real boxes, as its start-up installs them.
    InstallWindowMessageBoxes();
    RecordModulo* module = nullptr;
    InsertNewModulo(*run.app().EngineDocument(), module, kModuloDisegno, u"Pianta");
    run.app().m_pCurrentDoc->SetModifiedFlag(TRUE);
    const QString other =
        QString::fromStdString(testsupport::TestDataPath("database/files/empty_document.grc"));

    QStringList labels, dialogButtons, questionButtons;
    QString question;
    modaltest::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        labels = filedialogtest::DialogLabels(dialog);
        dialogButtons = filedialogtest::DialogButtons(dialog);
        modaltest::WhenModal<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            questionButtons = Texts(box.buttons());
            box.button(QMessageBox::Cancel)->click();
        });
        // The user pastes the file's name and presses Enter (typed, it would open the name
        // completer's list, which takes the Enter when the folder has been read by then).
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(other);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QAction* open = apptest::FindAction(run.frame().GetMenu(), ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    open->trigger();
    run.Idle();

    EXPECT_TRUE(labels.contains(QStringLiteral("Cerca in:"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Nome del file:"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(dialogButtons.contains(QStringLiteral("Apri"))) << dialogButtons.join(u'|').toStdString();
    EXPECT_TRUE(dialogButtons.contains(QStringLiteral("Annulla"))) << dialogButtons.join(u'|').toStdString();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Salvare le modifiche a "))) << question.toStdString();
    questionButtons.sort();
    EXPECT_EQ(questionButtons.join(u'|'), QString::fromUtf8("Annulla|No|Sì"));
    // "Annulla" kept the changed document.
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
}

// File > Apri lists a folder's entries with their kinds in Italian too: a folder is a
// "Cartella", a document a "File GRC".
TEST(ToolkitLanguage, TheFileDialogNamesTheKindsOfWhatItListsInItalian) {
    if (!testsupport::InCLocaleChild()) return;
    apptest::RunningApp run;
    ASSERT_TRUE(run.started());
    const QString folder = QString::fromStdString(run.folder()) + QStringLiteral("/elenco");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Disegni")));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(testsupport::TestDataPath("database/files/empty_document.grc")),
                    folder + QStringLiteral("/Casa.grc")));

    QString folderKind, documentKind;
    modaltest::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(folder);
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const auto kind = [model](const QString& path) {
            const QModelIndex index = model->index(path);
            return index.isValid() ? index.siblingAtColumn(2).data().toString() : QString();
        };
        // The kinds come from the toolkit's reader of the folder, which works on its own.
        (void)QTest::qWaitFor(
            [&] {
                folderKind = kind(folder + QStringLiteral("/Disegni"));
                documentKind = kind(folder + QStringLiteral("/Casa.grc"));
                return !folderKind.isEmpty() && !documentKind.isEmpty();
            },
            10000);
        dialog.reject();
    });
    QAction* open = apptest::FindAction(run.frame().GetMenu(), ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    open->trigger();
    run.Idle();
    EXPECT_EQ(folderKind, QStringLiteral("Cartella"));
    EXPECT_EQ(documentKind, QStringLiteral("File GRC"));
}

// Edita > Incolla of a clipboard document whose names the drawing already has: the wizard of
// the names has "Fine / Annulla".
TEST(ToolkitLanguage, ThePasteWizardSpeaksItalianUnderTheCLocale) {
    if (!testsupport::InCLocaleChild()) return;
    apptest::RunningApp run;
    ASSERT_TRUE(run.started());
    ASSERT_NE(run.OpenModule(QStringLiteral("Pianta")), nullptr);
    // The clipboard document as a copy leaves it.
    const QString clipboard = QString::fromStdString(CadTempFolder()) + QStringLiteral("CADCLIP.GRC");
    QFile::remove(clipboard);
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(testsupport::TestDataPath("app/document-entries/clipboard.grc")), clipboard));
    PublishDrawingClipboard();

    QStringList buttons;
    modaltest::WhenModal<QWizard>([&](QWizard& wizard) {
        for (const QWizard::WizardButton which : {QWizard::FinishButton, QWizard::CancelButton})
            buttons << wizard.button(which)->text().remove(QLatin1Char('&'));
        QTest::mouseClick(wizard.button(QWizard::CancelButton), Qt::LeftButton);
    });
    QAction* paste = apptest::FindAction(run.frame().GetMenu(), kCmdPaste);
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    run.Idle();
    EXPECT_EQ(buttons.join(u'|'), QStringLiteral("Fine|Annulla"));
}

} // namespace

} // namespace toolkit_language_test
