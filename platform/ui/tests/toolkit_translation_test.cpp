// The toolkit's own texts (standard buttons, file dialogs) in the user's language, through the
// routine the programs' start-up runs with the user's locale.
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/ui/win_app.h"

namespace toolkit_translation_test {

namespace {

struct ButtonTexts {
    QString yes, no, cancel;
};

ButtonTexts StandardButtonTexts() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text()};
}

class ToolkitTranslation : public ::testing::Test {
  protected:
    // The next test starts with the toolkit's own English texts.
    void TearDown() override { InstallToolkitTranslation(QLocale::c()); }
};

TEST_F(ToolkitTranslation, AnItalianLocaleGivesItalianStandardButtonsAndDialogs) {
    ASSERT_TRUE(InstallToolkitTranslation(QLocale(QStringLiteral("it_IT"))));
    ButtonTexts texts = StandardButtonTexts();
    EXPECT_EQ(texts.yes.remove(QLatin1Char('&')), QString::fromUtf8("Sì"));
    EXPECT_EQ(texts.no.remove(QLatin1Char('&')), QStringLiteral("No"));
    EXPECT_EQ(texts.cancel.remove(QLatin1Char('&')), QStringLiteral("Annulla"));
    // The toolkit's own file dialog names its buttons in Italian too.
    QFileDialog dialog(nullptr, QStringLiteral("Apri"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons << button->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Annulla"))) << buttons.join(u',').toStdString();
}

TEST_F(ToolkitTranslation, AnotherLanguageReplacesTheFormerOne) {
    ASSERT_TRUE(InstallToolkitTranslation(QLocale(QStringLiteral("it_IT"))));
    ASSERT_TRUE(InstallToolkitTranslation(QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(StandardButtonTexts().cancel.remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
    InstallToolkitTranslation(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(StandardButtonTexts().cancel.remove(QLatin1Char('&')), QStringLiteral("Cancel"));
    // The "C" locale names no language: no catalogue, the toolkit's own texts.
    EXPECT_FALSE(InstallToolkitTranslation(QLocale::c()));
    EXPECT_EQ(StandardButtonTexts().cancel.remove(QLatin1Char('&')), QStringLiteral("Cancel"));
}

} // namespace

} // namespace toolkit_translation_test
