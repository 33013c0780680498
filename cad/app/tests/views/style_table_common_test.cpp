// What the style tables do alike: a size or height of 0 is refused when its edit is left and the
// value shown before comes back; and the text and the dimension tables on a screen without outline
// fonts say so and end at once instead of staying open on an empty font list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>

#include "cad/app/module_frame.h"
#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/views/style_tables.h"
#include "testsupport/dialog_test_support.h"

namespace style_table_common_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

class StyleTableValues : public styletest::StyleTableTest {};

TEST_F(StyleTableValues, AZeroIsRefusedOnLeavingItsEditAndTheShownValueComesBack) {
    struct Case {
        int32_t kind;
        int edit;
    };
    const Case cases[] = {
        {kStileTesto, 1084},     // height
        {kStileQuota, 1201},     // D
        {kStileCampitura, 1187}, // size
        {kStilePunto, 1126},     // size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MessageRecorder messages;
        std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(c.kind, nullptr));
        Open(*dialog);
        ClickControl(*dialog, dialog->m_table.attributesId);
        auto* edit = qobject_cast<QLineEdit*>(dialog->GetDlgItem(c.edit));
        ASSERT_NE(edit, nullptr);
        const QString shown = edit->text();
        ASSERT_FALSE(shown.isEmpty());
        TypeInto(*dialog, c.edit, QStringLiteral("0"));
        dialog->NextDlgCtrl();
        QApplication::processEvents();
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
        EXPECT_EQ(MessageRecorder::Texts()[0], "Attenzione! Inserire un valore maggiore di 0.");
        EXPECT_EQ(edit->text(), shown) << shown.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        ClickControl(*dialog, 999);
    }
}

constexpr char kWithoutFonts[] = "STYLE_TABLE_TEST_WITHOUT_FONTS";
constexpr char kNoFontMessage[] = "ATTENZIONE! Nessun carattere TrueType trovato.";

class StyleTableFonts : public styletest::StyleTableTest {
  protected:
    // The part that runs in the process without fonts.
    void RunWithoutFonts() {
        for (const QString& family : QFontDatabase::families())
            ASSERT_FALSE(QFontDatabase::isScalable(family))
                << "an outline font is still there: " << family.toStdString();
        CMDSFrame frame;
        frame.m_pModule = d.drawing;
        const UINT commands[] = {kCmdStyleTableFirst + 2, kCmdStyleTableFirst + 3}; // text, dimension
        for (UINT command : commands) {
            SCOPED_TRACE(command);
            MessageRecorder messages;
            // A table dialog that is still open long after it started has not ended by itself.
            bool leftOpen = false;
            int polls = 0;
            QTimer guard;
            QObject::connect(&guard, &QTimer::timeout, [&] {
                auto* dialog = dynamic_cast<CTableDlg*>(QApplication::activeModalWidget());
                if (!dialog || ++polls < 500) return;
                leftOpen = true;
                dialog->EndDialog(IDCANCEL);
            });
            guard.start(10);
            frame.OnCmdMsg(command, nullptr);
            guard.stop();
            EXPECT_FALSE(leftOpen) << "the dialog stayed open without fonts";
            const auto& texts = MessageRecorder::Texts();
            EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kNoFontMessage)), 1);
        }
    }
};

TEST_F(StyleTableFonts, WithoutOutlineFontsTheTextAndDimensionTablesSaySoAndEnd) {
    if (qEnvironmentVariableIsSet(kWithoutFonts)) {
        RunWithoutFonts();
        return;
    }
    // The headless platform that takes its fonts from one folder, here an empty one of the test's
    // own (the system's font configuration always offers generic outline families).
    const QString fonts = QDir(QString::fromStdString(sandbox.path())).filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWithoutFonts), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal:freetype"));
    environment.insert(QStringLiteral("QT_QPA_FONTDIR"), fonts);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral(
            "--gtest_filter=StyleTableFonts.WithoutOutlineFontsTheTextAndDimensionTablesSaySoAndEnd")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace

} // namespace style_table_common_test
