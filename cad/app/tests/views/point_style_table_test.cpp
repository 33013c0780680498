// The point style table opened offscreen on a drawing module's table, driven by clicks and typing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/views/point_style_table.h"
#include "cad/views/style_preview.h"
#include "cad/views/style_samples.h"
#include "testsupport/dialog_test_support.h"

namespace point_style_table_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

constexpr int kSymbols = 1131;
constexpr int kProportion1 = 1087;
constexpr int kProportion2 = 1089;
constexpr int kApply = 1136;
constexpr int kAttributes = 1133;

class PointStyleTable : public styletest::StyleTableTest {
  protected:
    // Clicks the symbol grid at column (0-2) of row, or x pixels into the row.
    void ClickSymbol(CTabellaPuntoDlg& dialog, int row, int column, int x = -1) {
        QListWidget* list = List(dialog, kSymbols);
        ASSERT_NE(list, nullptr);
        // The cell width is asked of the grid itself, so the clicks hit the right symbol whatever
        // size the list is given.
        const int cell = dialog.SymbolList()->m_nCellWidth;
        const QRect item = list->visualItemRect(list->item(row));
        // An x of 0 or more replaces the column. Otherwise the click goes to the middle of the
        // cell: column 1 with cells 40 wide gives 40 + 20 = 60.
        const QPoint at(x >= 0 ? x : column * cell + cell / 2, item.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    RecordStilePunto Stored(int32_t code = 1) {
        return styletest::StoredRecord<RecordStilePunto>(*d.drawing, kStilePunto, code);
    }
    MessageRecorder messages;
};

TEST_F(PointStyleTable, ProportionFieldsFollowTheSymbolsThatUseThem) {
    CTabellaPuntoDlg dialog;
    Open(dialog);
    ClickControl(dialog, kAttributes);
    struct Case {
        int row, column;
        bool first, second;
    };
    // These are symbols 1, 4, 9, 10 and 15. The first uses no proportion, 4 and 9 use the first
    // one, and 10 and 15 use both.
    const Case cases[] = {{0, 0, false, false}, {1, 0, true, false}, {2, 2, true, false},
                          {3, 0, true, true},   {4, 2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row * 3 + c.column + 1);
        ClickSymbol(dialog, c.row, c.column);
        // Symbols count from 1 along rows of three, so row 2, column 2 gives 2 * 3 + 2 + 1 = 9.
        EXPECT_EQ(dialog.Symbol(), c.row * 3 + c.column + 1);
        EXPECT_EQ(Enabled(dialog, kProportion1), c.first);
        EXPECT_EQ(Enabled(dialog, kProportion2), c.second);
    }
}

TEST_F(PointStyleTable, AClickRightOfTheLastCellTakesTheRowsLastSymbol) {
    CTabellaPuntoDlg dialog;
    Open(dialog);
    ClickControl(dialog, kAttributes);
    // The x lies one pixel beyond the third cell and overrides the column of 0. Row 1 holds
    // symbols 4 to 6, so the click takes 6.
    ClickSymbol(dialog, 1, 0, 3 * dialog.SymbolList()->m_nCellWidth + 1);
    EXPECT_EQ(dialog.Symbol(), 6);
}

TEST_F(PointStyleTable, AppliedFieldsReachTheModuleOnlyWithOk) {
    const QByteArray before = styletest::TableBytes(*d.drawing, kStilePunto);
    // Bit 0 of the mode is noted before the edits, because they must leave it alone while they set
    // the bit beside it.
    const uint8_t zoom = Stored().MD & 1;
    // Symbol 11, size 0.5, thickness 12.5 %, proportions 30 and 40, filled; applied, then closed.
    const auto editAndClose = [&](int button) {
        CTabellaPuntoDlg dialog;
        Open(dialog);
        ClickControl(dialog, kAttributes);
        // Row 3, column 1 is symbol 11, which uses both proportions. It has to be chosen before
        // the typing, since the proportion fields are closed for symbols that do not use them.
        ClickSymbol(dialog, 3, 1);
        TypeInto(dialog, 1126, "0.5");
        TypeInto(dialog, 1128, "12.5");
        TypeInto(dialog, kProportion1, "30");
        TypeInto(dialog, kProportion2, "40");
        // A toggle, so the second run ends up filled only because the first one was discarded and
        // left the style unfilled.
        ClickControl(dialog, 1124);
        ClickControl(dialog, kApply);
        ClickControl(dialog, button);
        return dialog.result();
    };
    EXPECT_EQ(editAndClose(999), IDCANCEL);
    EXPECT_EQ(styletest::TableBytes(*d.drawing, kStilePunto), before) << "Annulla keeps the module's table";

    EXPECT_EQ(editAndClose(101), IDOK);
    EXPECT_TRUE(messages.Texts().empty());
    const RecordStilePunto stored = Stored();
    // The symbol number is in the low byte, so the rest of the field is masked off.
    EXPECT_EQ(stored.TY & 0xFF, 11);
    EXPECT_DOUBLE_EQ(stored.dm, 0.5);
    // The code is the percentage divided by 0.05: 12.5 / 0.05 = 250.
    EXPECT_EQ(stored.FS, 250) << "12.5 % of D in steps of 0.05 %";
    EXPECT_EQ(stored.F1, 30);
    EXPECT_EQ(stored.F2, 40);
    // Bit 1 marks the symbol as filled, and bit 0 must be the value noted at the start.
    EXPECT_EQ(stored.MD & 3, 2 | zoom) << "filled, zoom as it was";
}

TEST_F(PointStyleTable, InvalidValuesAreRefusedWithTheirMessage) {
    struct Case {
        int id;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {1126, "0", "Attenzione! Inserire un valore maggiore di 0."},
        {kProportion1, "300", "Immettere un valore integer compreso tra 0 e 250."},
        {kProportion2, "-1", "Immettere un valore integer compreso tra 0 e 250."},
    };
    const QByteArray before = styletest::TableBytes(*d.drawing, kStilePunto);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorder's list carries over from one case to the next, so it is emptied for the
        // first message to belong to this case.
        messages.Texts().clear();
        CTabellaPuntoDlg dialog;
        Open(dialog);
        ClickControl(dialog, kAttributes);
        // Row 4, column 0 is symbol 13. Two of the cases type into the proportion fields, so the
        // symbol has to be one that uses both.
        ClickSymbol(dialog, 4, 0);
        TypeInto(dialog, c.id, c.typed);
        ClickControl(dialog, kApply);
        ASSERT_FALSE(messages.Texts().empty());
        // The first message is the one compared, so a further one caused by applying does not
        // matter.
        EXPECT_EQ(messages.Texts().front(), c.message);
        // Even OK leaves the module's table as it was, because the refused values were never
        // applied.
        ClickControl(dialog, 101);
        EXPECT_EQ(styletest::TableBytes(*d.drawing, kStilePunto), before);
    }
}

TEST_F(PointStyleTable, ThePreviewWindowShowsWhileAnteprimaIsChecked) {
    CTabellaPuntoDlg dialog;
    Open(dialog);
    ClickControl(dialog, kAttributes);
    ClickControl(dialog, 1125);
    ASSERT_NE(dialog.PreviewWindow(), nullptr);
    EXPECT_TRUE(dialog.PreviewWindow()->isVisible());
    ClickControl(dialog, 1125);
    // The control toggles the preview. The second click gives up the window altogether, so the
    // pointer is null and must not be kept across clicks.
    EXPECT_EQ(dialog.PreviewWindow(), nullptr);
    ClickControl(dialog, 999);
}

} // namespace

} // namespace point_style_table_test
