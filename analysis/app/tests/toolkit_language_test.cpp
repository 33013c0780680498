// PXR speaks Italian in the toolkit's own texts too, on a desktop whose locale names no language:
// File > Apri over a changed project shows the file dialog with Italian labels and buttons, and
// the question about the changes has "Sì / No / Annulla".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "analysis/app/document.h"
#include "analysis/app/tests/app_fixture.h"
#include "testsupport/c_locale_child.h"
#include "testsupport/file_dialog_listing.h"
#include "testsupport/modal_test_support.h"

namespace toolkit_language_test {

namespace {

class ToolkitLanguage : public pxrtest::PxrAppTest {};

TEST_F(ToolkitLanguage, FileDialogAndQuestionSpeakItalianUnderTheCLocale) {
    if (!testsupport::InCLocaleChild()) return;
    // The program as it starts, its own boxes included.
    ASSERT_TRUE(app.InitInstance());
    SetCadDrawingWriter(nullptr);
    frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    frame->show();
    app.Document()->SetModifiedFlag(TRUE);
    const QString other = root.filePath(QStringLiteral("Altro.pxr"));
    QFile(other).open(QIODevice::WriteOnly);

    QStringList labels, dialogButtons, questionButtons;
    QString question;
    modaltest::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        labels = filedialogtest::DialogLabels(dialog);
        dialogButtons = filedialogtest::DialogButtons(dialog);
        modaltest::WhenModal<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            for (const QAbstractButton* button : box.buttons())
                questionButtons << button->text().remove(QLatin1Char('&'));
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QStringLiteral("Annulla")) button->click();
        });
        // The user pastes the file's name and presses Enter (typed, it would open the name
        // completer's list, which takes the Enter when the folder has been read by then).
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(other);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QMenu* file = frame->menuBar()->actions().at(0)->menu();
    emit file->aboutToShow();
    QAction* open = nullptr;
    for (QAction* action : file->actions())
        if (action->text().startsWith(QStringLiteral("&Apri"))) open = action;
    ASSERT_NE(open, nullptr);
    open->trigger();

    EXPECT_TRUE(labels.contains(QStringLiteral("Cerca in:"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Nome del file:"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(dialogButtons.contains(QStringLiteral("Apri"))) << dialogButtons.join(u'|').toStdString();
    EXPECT_TRUE(dialogButtons.contains(QStringLiteral("Annulla"))) << dialogButtons.join(u'|').toStdString();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Salvare le modifiche"))) << question.toStdString();
    questionButtons.sort();
    EXPECT_EQ(questionButtons.join(u'|'), QString::fromUtf8("Annulla|No|Sì"));
    // "Annulla" kept the changed project.
    EXPECT_TRUE(app.Document()->IsModified());
}

} // namespace

} // namespace toolkit_language_test
