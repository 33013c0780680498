/*
 * Checks the single-line and the multi-line text dialogs by typing or inserting text, pressing OK
 * and looking at what follows. A refused text leaves its dialog visible and adds a message to the
 * recorder; an accepted one closes the dialog and is found in m_strText. The limits on length are
 * tried at their exact edges, and the last test covers the font and the layout of the multi-line
 * dialog. The fixture installs the strings and registers the templates before a dialog is created.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <cstring>

#include "cad/engine/database/text_lines.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_templates.h"
#include "cad/views/text_input_dialogs.h"
#include "testsupport/dialog_test_support.h"

namespace text_input_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;

class TextInputDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
    }
    // Waits until the window is active, since a widget reports keyboard focus only inside the
    // active window and several tests check hasFocus(). A failed ASSERT here returns from this
    // helper alone; the calling test runs on.
    void Open(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // One recorder lives for the whole test, so messages pile up across dialogs. Tests therefore
    // look at back() or clear the list first.
    MessageRecorder messages;
};

TEST_F(TextInputDialogs, EmptyAndBlankTextsKeepEitherDialogOpen) {
    struct Case {
        QString typed;
        std::string message;
    };
    const Case cases[] = {
        {QString(), "Stringa vuota!"},
        {QStringLiteral("   "),
         "Il testo inserito non contiene caratteri visibili.\nPremere OK per continuare."},
    };
    for (const Case& c : cases) {
        CInsertStringDlg line;
        Open(line);
        QTest::keyClicks(line.GetDlgItem(kEditScritta), c.typed);
        ClickControl(line, IDOK);
        EXPECT_TRUE(line.isVisible());
        // Stops the test before back() is called on an empty list, which would be undefined
        // behaviour.
        ASSERT_FALSE(MessageRecorder::Texts().empty());
        EXPECT_EQ(MessageRecorder::Texts().back(), c.message);
        EXPECT_TRUE(line.GetDlgItem(kEditScritta)->hasFocus());

        CInsertTestoDlg text;
        Open(text);
        static_cast<QPlainTextEdit*>(text.GetDlgItem(kEditTesto))->setPlainText(c.typed);
        ClickControl(text, IDOK);
        EXPECT_TRUE(text.isVisible());
        EXPECT_EQ(MessageRecorder::Texts().back(), c.message);
    }
}

TEST_F(TextInputDialogs, ATextIsHandedOnAsTypedWithItsBlanks) {
    CInsertStringDlg line;
    Open(line);
    QTest::keyClicks(line.GetDlgItem(kEditScritta), QStringLiteral("  a b "));
    ClickControl(line, IDOK);
    EXPECT_FALSE(line.isVisible());
    EXPECT_EQ(line.m_strText, QStringLiteral("  a b "));
    EXPECT_TRUE(MessageRecorder::Texts().empty());
    // One line holds at most 255 characters.
    CInsertStringDlg longer;
    Open(longer);
    // The 300 keystrokes run past the limit; the field keeps the first 255 and OK takes them.
    QTest::keyClicks(longer.GetDlgItem(kEditScritta), QString(300, u'x'));
    ClickControl(longer, IDOK);
    EXPECT_EQ(longer.m_strText.size(), 255);

    // Enter in the multi-line text starts a new line.
    CInsertTestoDlg text;
    Open(text);
    QWidget* edit = text.GetDlgItem(kEditTesto);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral(" uno"));
    // Return must reach the edit and not the default button, so the dialog is still visible after
    // the second line is typed, and the break arrives in m_strText as a single \n.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("due"));
    EXPECT_TRUE(text.isVisible());
    ClickControl(text, IDOK);
    EXPECT_FALSE(text.isVisible());
    EXPECT_EQ(text.m_strText, QStringLiteral(" uno\ndue"));
}

// "Inserisci testo" (and the text editor of Proprietà) keeps what a text object keeps: at most
// 32000 characters, lines of at most 16383 (a line's record holds its length in 16 bits). A
// longer text or line was cut without a word; it is now refused with its message, what is left
// out selected, and the dialog stays open.
TEST_F(TextInputDialogs, ATextOrALineLongerThanATextKeepsIsRefusedWithWhatIsLeftOutSelected) {
    // Exactly one line at its limit of 16383 characters, so each case can go over by a known
    // amount.
    const QString full(kMaxCaratteriRigaTesto, QChar(u'Ж'));
    struct Case {
        const char* name;
        QString text;
        std::string message; // empty: taken
        QString selected;
    };
    // A line break counts as one character of the total. The third case has 16383 + 1 + 15615 + 2
    // = 32001, so the last letter alone is over; the fourth has 16383 + 1 + 15616 = 32000 and is
    // accepted. The first two stay far below 32000 in total, so it is the line limit that refuses
    // them: 16383 + 617 = 17000 leaves 617 selected, and the selection stops before the break and
    // the line after it.
    const Case cases[] = {
        {"a line of 16384 after a short one", QStringLiteral("uno\n") + full + QStringLiteral("Ω"),
         "ATTENZIONE! Una riga del testo accetta al massimo 16383 caratteri.", QStringLiteral("Ω")},
        {"a first line of 17000", full + QString(617, QChar(u'東')) + QStringLiteral("\ndue"),
         "ATTENZIONE! Una riga del testo accetta al massimo 16383 caratteri.", QString(617, QChar(u'東'))},
        {"32001 characters", full + QStringLiteral("\n") + full.left(15615) + QStringLiteral("àé"),
         "ATTENZIONE! Il campo accetta al massimo 32000 caratteri.", QStringLiteral("é")},
        {"two lines of 16383", full + QStringLiteral("\n") + full.left(15616), "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check below compares the whole list with a single message, so what the previous case
        // recorded has to go.
        MessageRecorder::Texts().clear();
        CInsertTestoDlg text;
        Open(text);
        auto* edit = static_cast<QPlainTextEdit*>(text.GetDlgItem(kEditTesto));
        edit->setFocus();
        edit->insertPlainText(c.text); // as a paste
        ClickControl(text, IDOK);
        if (c.message.empty()) {
            EXPECT_TRUE(MessageRecorder::Texts().empty());
            EXPECT_FALSE(text.isVisible());
            EXPECT_TRUE(text.m_strText == c.text);
            continue;
        }
        EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(text.isVisible());
        EXPECT_TRUE(edit->hasFocus());
        // Compared inside EXPECT_TRUE, so a failure prints the size of the selection and not a
        // long run of characters. Qt returns line breaks in a selection as U+2029, which does not
        // matter here because each expected selection lies within one line.
        EXPECT_TRUE(edit->textCursor().selectedText() == c.selected)
            << edit->textCursor().selectedText().size();
        EXPECT_TRUE(edit->toPlainText() == c.text) << "nothing is cut";
    }
}

TEST_F(TextInputDialogs, TheMultiLineTextShowsTheStyleFontAndDoesNotShrink) {
    CInsertTestoDlg text;
    const std::u16string face = u"DejaVu Serif";
    // The name is copied as 12 UTF-16 units, 24 bytes, without a terminator; its length travels
    // separately in NN.
    std::memcpy(text.m_style.NF, face.data(), face.size() * 2);
    text.m_style.NN = static_cast<int8_t>(face.size());
    text.m_style.TY = 3;
    Open(text);
    const QFont font = text.GetDlgItem(kEditTesto)->font();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(static_cast<QLabel*>(text.GetDlgItem(kTextCarattere))->text(),
              QStringLiteral("Carattere: DejaVu Serif"));

    const QSize opened = text.size();
    // Asking for half the size tests the minimum size: Qt holds a resize to it, so the dialog must
    // stay at least as large as it opened.
    text.resize(opened.width() / 2, opened.height() / 2);
    EXPECT_GE(text.width(), opened.width());
    EXPECT_GE(text.height(), opened.height());
    // Larger: the edit keeps its margins, the buttons sit symmetrically above the bottom edge.
    QWidget* edit = text.GetDlgItem(kEditTesto);
    const int right = text.width() - edit->geometry().right();
    text.resize(opened.width() + 100, opened.height() + 60);
    EXPECT_EQ(text.width() - edit->geometry().right(), right);
    QWidget* ok = text.GetDlgItem(IDOK);
    QWidget* cancel = text.GetDlgItem(IDCANCEL);
    EXPECT_EQ(ok->y(), cancel->y());
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1 when the right
    // margin is worked out. In a dialog 400 wide with Cancel covering 250 to 329, the margin is
    // 400 - 329 - 1 = 70, and OK should start at 70. One pixel is allowed for rounding.
    EXPECT_NEAR(ok->x(), text.width() - cancel->geometry().right() - 1, 1);
    EXPECT_GT(ok->y(), edit->geometry().bottom());
}

} // namespace

} // namespace text_input_dialogs_test
