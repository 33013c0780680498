// The dimension style table: the thickness code, and the dialog opened offscreen on a drawing
// module's table, page by page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/views/dim_style_table.h"
#include "cad/views/spin_button.h"
#include "cad/views/style_samples.h"
#include "testsupport/dialog_test_support.h"

namespace dim_style_table_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

TEST(DimensionThickness, CodeStepsByTwentiethsBelowFiveAndTenthsFromFive) {
    struct Case {
        double percent;
        uint8_t code;
    };
    const Case cases[] = {{0, 0}, {0.05, 1}, {4.95, 99}, {5, 100}, {5.1, 101}, {20, 250}, {25, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(EncodeThickness(c.percent), c.code);
        // 20 and 25 share code 250, so 25 cannot be had back from its code and the way back is
        // checked up to 20.
        if (c.percent <= 20) EXPECT_NEAR(DecodeThickness(c.code), c.percent, 1e-9);
    }
}

constexpr int kPageSpin = 1255;
constexpr int kApply = 1194;

class DimStyleTable : public styletest::StyleTableTest {
  protected:
    // The true argument presses the arrow that leads to the following page.
    void NextPage(CTabellaQuotaDlg& dialog) { PressSpinArrow(dialog.GetDlgItem(kPageSpin), true); }
    // Reads the record with code 1 from the drawing module, not from the dialog's working copy, so
    // it shows an edit only once the dialog has been closed with OK.
    RecordStileQuota Stored() { return styletest::StoredRecord<RecordStileQuota>(*d.drawing, kStileQuota, 1); }
    MessageRecorder messages;
};

TEST_F(DimStyleTable, ThePageSpinShowsOnePageAtATime) {
    CTabellaQuotaDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1199);
    EXPECT_EQ(dialog.m_strip.Caption(), QStringLiteral("Linea di Quota"));
    // Control 2002 belongs to page 0 and 2220 to page 1, so this pair tells which page is showing.
    EXPECT_TRUE(dialog.GetDlgItem(2002)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(2220)->isVisible());
    NextPage(dialog);
    EXPECT_EQ(dialog.m_nPage, 1);
    EXPECT_EQ(dialog.m_strip.Caption(), QStringLiteral("Simbolo 1"));
    EXPECT_FALSE(dialog.GetDlgItem(2002)->isVisible());
    EXPECT_TRUE(dialog.GetDlgItem(2220)->isVisible());
    // Twelve more presses from page 1 would lead to 13. The spin stops at 10 instead of wrapping
    // round, which makes eleven pages numbered from 0.
    for (int i = 0; i < 12; ++i)
        NextPage(dialog);
    EXPECT_EQ(dialog.m_nPage, 10) << "the last page is units";
    EXPECT_EQ(dialog.m_strip.Caption(), QStringLiteral("Unità di misura"));
    ClickControl(dialog, 999);
}

TEST_F(DimStyleTable, FieldsReachTheRecordInTheirByteCodes) {
    const QByteArray before = styletest::TableBytes(*d.drawing, kStileQuota);
    CTabellaQuotaDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1199);
    // Typing into a disabled field would change nothing and the codes below would fail for an
    // unrelated reason, so the test is skipped.
    if (!dialog.GetDlgItem(2000)->isEnabled()) GTEST_SKIP() << "the standard style's line is not editable";
    TypeInto(dialog, 2000, "4.95");
    TypeInto(dialog, 2016, "7");
    ClickControl(dialog, kApply);
    EXPECT_TRUE(messages.Texts().empty());
    // Applying changes the dialog's own copy. The module's table keeps its bytes until button 101
    // closes the dialog.
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStileQuota), before);
    ClickControl(dialog, 101);
    ASSERT_EQ(dialog.result(), IDOK);
    const RecordStileQuota stored = Stored();
    EXPECT_EQ(stored.L2, 99) << "4.95 % D";
    // The code counts steps of 2 %: 7 / 2 = 3.5 rounds up to 4. It is read as a signed byte, hence
    // the cast.
    EXPECT_EQ(static_cast<int8_t>(stored.L5), 4) << "7 % D in steps of 2 rounds to 8";

    // A second dialog on the same module shows that the stored code decodes again: 4 steps of 2 %
    // read as 8, not as the 7 that was typed.
    CTabellaQuotaDlg again;
    Open(again);
    ClickControl(again, 1199);
    EXPECT_TRUE(Text(again, 2016).startsWith(QStringLiteral("8"))) << Text(again, 2016).toStdString();
    ClickControl(again, 999);
}

// A text typed past its 16 characters lost the keys beyond without a word; now it says the limit.
TEST_F(DimStyleTable, TextsAreHeldToTheirLengthAndAnnullaKeepsTheTable) {
    const QByteArray before = styletest::TableBytes(*d.drawing, kStileQuota);
    CTabellaQuotaDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1199);
    for (int i = 0; i < 8; ++i)
        NextPage(dialog);
    ASSERT_EQ(dialog.m_nPage, 8);
    // The button toggles, so it is clicked only when unchecked; a click on a checked one would
    // turn it off before the text is typed.
    if (!qobject_cast<QAbstractButton*>(dialog.GetDlgItem(2601))->isChecked()) ClickControl(dialog, 2601);
    // Twenty letters are typed, a to t. The field keeps a to p, and the four refused keys together
    // give a single message.
    TypeInto(dialog, 2614, "abcdefghijklmnopqrst");
    EXPECT_EQ(Text(dialog, 2614), QStringLiteral("abcdefghijklmnop")) << "16 characters at most";
    EXPECT_EQ(MessageRecorder::Texts(),
              std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo 16 caratteri."});
    // The text is applied first, so the comparison below shows that button 999 drops applied
    // changes too.
    ClickControl(dialog, kApply);
    ClickControl(dialog, 999);
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStileQuota), before);
}

TEST_F(DimStyleTable, AClickRightOfTheLastShapeTakesIt) {
    CTabellaQuotaDlg dialog;
    Open(dialog);
    ClickControl(dialog, 1199);
    NextPage(dialog);
    CStyleShapeList* shapes = dialog.ShapeList(0);
    ASSERT_NE(shapes, nullptr);
    QListWidget* list = shapes->List();
    // The row must lie inside the viewport, or its rectangle would give a point that the click
    // cannot reach.
    list->scrollToBottom();
    const QRect row = list->visualItemRect(list->item(2));
    // A row holds three cells, so this x lies two pixels beyond the third one, where no shape is
    // drawn.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(3 * shapes->m_nCellWidth + 2, row.center().y()));
    // Shapes count from 1 across the rows: row 2 holds 7 to 9, and the click beyond its end takes
    // the last of them.
    EXPECT_EQ(shapes->Shape(), 9);
    ClickControl(dialog, 999);
}

} // namespace

} // namespace dim_style_table_test
