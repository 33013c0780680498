// Text fields typed past what their store keeps, on the running program's forms and units
// dialogs: the key past the limit is refused with a message naming the limit, the text kept is
// the limit's length, and the message comes again once the field is shortened and fills anew.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "analysis/app/record_form_dialog.h"
#include "analysis/app/tests/app_fixture.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/unit_record.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"

namespace text_field_limit_test {

namespace {

std::string Refusal(int maximum) {
    return "ATTENZIONE! Il campo accetta al massimo " + std::to_string(maximum) + " caratteri.";
}

// Fills field to one character short of maximum, then types three keys: the first fills it, the
// next two are refused with one message. A Backspace and two keys fill it anew: one more message.
void TypePastTheLimit(QLineEdit& field, int maximum) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, QString(maximum - 1, QLatin1Char('a')));
    QTest::keyClicks(&field, QStringLiteral("bcd"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QStringLiteral("xy"));
}

QString Expected(int maximum) {
    return QString(maximum - 1, QLatin1Char('a')) + QLatin1Char('x');
}

class TextFieldLimit : public pxrtest::PxrAppTest {};

TEST_F(TextFieldLimit, TheDocumentNameTypedPastItsLimitIsRefusedWithItsMessage) {
    Start();
    constexpr int kMaximum = static_cast<int>(sizeof DOC().documentName / sizeof(char16_t)) - 1;
    QAction* item = pxrtest::DataItem(frame, QStringLiteral("Nome documento"));
    ASSERT_NE(item, nullptr);
    QString shown;
    const bool seen = modaltest::WhileModal<CDOCDlgInputDlg>([item] { item->trigger(); },
                                                             [&](CDOCDlgInputDlg& form) {
                                                                 auto* edit = qobject_cast<QLineEdit*>(form.FieldControl(2000));
                                                                 ASSERT_NE(edit, nullptr);
                                                                 TypePastTheLimit(*edit, kMaximum);
                                                                 shown = edit->text();
                                                                 qobject_cast<QAbstractButton*>(form.FieldControl(1004))->click();
                                                             });
    ASSERT_TRUE(seen);
    EXPECT_EQ(boxes, (std::vector<std::string>{Refusal(kMaximum), Refusal(kMaximum)}));
    EXPECT_EQ(shown, Expected(kMaximum));
    EXPECT_EQ(QString::fromStdU16String(DOC().documentName), Expected(kMaximum));
}

// The document name filled to one unit short of its limit, then a character of two units typed:
// the field said its limit and kept the character's first half, which OK stored. The character is
// now left out whole.
TEST_F(TextFieldLimit, ACharacterOfTwoUnitsTypedAtTheLimitIsLeftOutWhole) {
    Start();
    constexpr int kMaximum = static_cast<int>(sizeof DOC().documentName / sizeof(char16_t)) - 1;
    QAction* item = pxrtest::DataItem(frame, QStringLiteral("Nome documento"));
    ASSERT_NE(item, nullptr);
    const QString kept(kMaximum - 1, QLatin1Char('a'));
    QString shown;
    const bool seen = modaltest::WhileModal<CDOCDlgInputDlg>(
        [item] { item->trigger(); },
        [&](CDOCDlgInputDlg& form) {
            auto* edit = qobject_cast<QLineEdit*>(form.FieldControl(2000));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->setText(kept);
            edit->end(false);
            dialogtest::TypeText(edit, QString::fromUtf16(u"\U0001D400"));
            shown = edit->text();
            qobject_cast<QAbstractButton*>(form.FieldControl(1004))->click();
        });
    ASSERT_TRUE(seen);
    EXPECT_EQ(boxes, (std::vector<std::string>{Refusal(kMaximum)}));
    EXPECT_EQ(shown, kept);
    EXPECT_EQ(QString::fromStdU16String(DOC().documentName), kept);
}

struct UnitField {
    const char* name;
    uint32_t command; // the "Unità" menu command that opens the dialog
    int user;         // the radio of the user unit, 0 where the field is always open
    int id;           // the dialog's edit
    int maximum; // what the unit record keeps
};

void PrintTo(const UnitField& field, std::ostream* out) {
    *out << field.name;
}

class UnitFieldLimit : public pxrtest::PxrAppTest, public ::testing::WithParamInterface<UnitField> {};

// The user unit's name or symbol, or the angle's symbol, typed past what the record keeps.
TEST_P(UnitFieldLimit, TypedPastItsLimitIsRefusedWithItsMessage) {
    const UnitField field = GetParam();
    Start();
    QString shown;
    const bool seen = modaltest::WhileModal<CDialog>(
        [&] { frame->SendMessage(WM_COMMAND, field.command, 0); },
        [&](CDialog& dialog) {
            if (field.user) dialogtest::ClickControl(dialog, field.user);
            auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(field.id));
            ASSERT_NE(edit, nullptr);
            ASSERT_FALSE(edit->isReadOnly());
            TypePastTheLimit(*edit, field.maximum);
            shown = edit->text();
            dialog.EndDialog(IDCANCEL);
        });
    ASSERT_TRUE(seen);
    EXPECT_EQ(boxes, (std::vector<std::string>{Refusal(field.maximum), Refusal(field.maximum)}));
    EXPECT_EQ(shown, Expected(field.maximum));
}

INSTANTIATE_TEST_SUITE_P(Fields, UnitFieldLimit,
                         ::testing::Values(UnitField{"LengthName", 21110, 1504, 1116, 32},
                                           UnitField{"LengthSymbol", 21110, 1504, 1117, 16},
                                           UnitField{"ForceName", 21130, 1502, 1116, 32},
                                           UnitField{"AngleSymbol", 21111, 0, 1117, 16}),
                         [](const ::testing::TestParamInfo<UnitField>& info) { return std::string(info.param.name); });

} // namespace

} // namespace text_field_limit_test
