// The array editing dialog: its grid of elements, storing into the module or into an outside
// buffer, refused values and the column width it remembers.
#include "cad/procedure/var_array_dialog.h"

#include <memory>

#include "cad/procedure/tests/var_dialog_fixture.h"

namespace var_array_dialog_test {

namespace {

using vartest::Ints;
using vartest::VariableEntry;

// Opens the array dialog on variables of known shape and drives it by messages: header and cell
// texts are asked for with grid notifications, and OK and Cancel are sent as commands. Text goes
// in through the grid's editor. The results are then read from the module, or from the outside
// buffer when the dialog was given one. Grid rows and columns count from 0, while the module is
// read by the array's own index values.
class VarEditArray : public vartest::VarDialogTest {
  protected:
    std::unique_ptr<CCADVarEditArray> Open(int32_t key) {
        auto dialog = std::make_unique<CCADVarEditArray>(*document, *drawing, key);
        // This is an EXPECT because ASSERT needs a function that returns void.
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    static QString Header(CCADVarEditArray& dialog, int32_t code, int32_t index) {
        LVCellInfo cell;
        // Row and column get the same index, so one helper serves both kinds of header; the code
        // tells which one is wanted.
        cell.row = cell.column = index;
        dialog.Wnd()->SendMessage(WM_LVGRID_NOTIFY, code, reinterpret_cast<LPARAM>(&cell));
        return cell.text;
    }
};

TEST_F(VarEditArray, RowsAndColumnsAreHeadedByTheIndexValues) {
    // The index runs from 3 to 7, which makes five rows, and row 2 is the element with index 5 and
    // value 3.
    const int32_t v = Add(*drawing, VariableEntry(kVariabileIntera, 1, 3, 7), u"v", Ints({1, 2, 3, 4, 5}));
    auto dialog = Open(v);
    CLVGridWnd& grid = *dialog->Grid();
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetColumnCount(), 1);
    EXPECT_EQ(Header(*dialog, kLVRowHeaderText, 0), "3");
    EXPECT_EQ(Header(*dialog, kLVRowHeaderText, 4), "7");
    EXPECT_EQ(Header(*dialog, kLVColumnHeaderText, 0), "0");
    EXPECT_EQ(CellText(dialog->Wnd(), 2, 0), "3");
}

TEST_F(VarEditArray, OkStoresTheTypedElementsIntoTheModule) {
    const int32_t a = Add(*drawing, VariableEntry(kVariabileIntera, 2, 1, 2, 1, 3), u"a");
    auto dialog = Open(a);
    CLVGridWnd& grid = *dialog->Grid();
    // Enter is not pressed, so OK itself has to take over the text still in the open editor.
    TypeIntoCell(grid, 1, 2, "42");
    dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog->result(), IDOK);
    CCADVarValue stored;
    ASSERT_TRUE(LoadStoredVariable(*drawing, a, stored));
    int32_t element5 = 0;
    // Elements are stored row by row. Row 1, column 2 of a 2 by 3 array is element 1 * 3 + 2 = 5,
    // at byte 20, and its index values are 2 and 3.
    std::memcpy(&element5, stored.value + 5 * 4, 4);
    EXPECT_EQ(element5, 42);
    EXPECT_EQ(IntOf(*drawing, a, 2, 3), 42);
}

TEST_F(VarEditArray, CancelLeavesTheModuleAlone) {
    const int32_t v = Add(*drawing, VariableEntry(kVariabileIntera, 1, 1, 2), u"v", Ints({5, 6}));
    auto dialog = Open(v);
    TypeIntoCell(*dialog->Grid(), 0, 0, "9");
    // Enter ends the edit first, so the test covers a value the grid has already accepted, not
    // just text left in the editor.
    PressEnter(*dialog->Grid());
    dialog->Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog->result(), IDCANCEL);
    EXPECT_EQ(IntOf(*drawing, v, 1), 5);
}

TEST_F(VarEditArray, AnOutsideBufferIsEditedInsteadOfTheModule) {
    const int32_t v = Add(*drawing, VariableEntry(kVariabileIntera, 1, 1, 3), u"v", Ints({1, 2, 3}));
    std::vector<uint8_t> slot = Ints({10, 20, 30});
    CCADVarEditArray dialog(*drawing, v, QStringLiteral("Dati di ingresso"), slot.data());
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle(), "Dati di ingresso");
    EXPECT_EQ(CellText(dialog.Wnd(), 1, 0), "20");
    TypeIntoCell(*dialog.Grid(), 2, 0, "33");
    dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    // The buffer now ends in 33 while the module's third element is still 3, so both sides must be
    // checked.
    EXPECT_EQ(slot, Ints({10, 20, 33}));
    EXPECT_EQ(IntOf(*drawing, v, 3), 3);
}

TEST_F(VarEditArray, TextCellsTakeTheVisibleCharactersOnly) {
    // The text length is 6 with its terminating zero, which leaves five characters to type.
    const int32_t t = Add(*drawing, VariableEntry(kVariabileTesto, 1, 1, 2, 0, 0, 6), u"t");
    auto dialog = Open(t);
    CLVGridWnd& grid = *dialog->Grid();
    TypeIntoCell(grid, 0, 0, "abcdefgh");
    EXPECT_EQ(grid.m_editor->text(), "abcde");
}

TEST_F(VarEditArray, AValueThatBreaksTheRuleIsExplainedAndTheEditorStaysOpen) {
    VoceVariabile entry = VariableEntry(kVariabileIntera, 1, 1, 2);
    entry.controllo[0] = kCheckMaggioreUguale;
    SetLimiteIntero(entry.limite1, 0);
    const int32_t v = Add(*drawing, entry, u"n");
    auto dialog = Open(v);
    CLVGridWnd& grid = *dialog->Grid();
    TypeIntoCell(grid, 0, 0, "-4");
    PressEnter(grid);
    ASSERT_EQ(vartest::Shown().size(), 1u);
    EXPECT_NE(vartest::Shown()[0].find("Validazione di n fallita"), std::string::npos);
    EXPECT_TRUE(grid.m_editing);
    // The editor is still open from the refused -4. Text that is no number gets its own message,
    // before any rule could apply to it.
    TypeIntoCell(grid, 0, 0, "x");
    PressEnter(grid);
    ASSERT_EQ(vartest::Shown().size(), 2u);
    EXPECT_EQ(vartest::Shown()[1], "ATTENZIONE! Numero non valido.");
    // The refused "x" is still in the editor, so OK must not close the dialog.
    dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(VarEditArray, AWidenedColumnWidensEveryColumnNextTimeToo) {
    const int32_t a = Add(*drawing, VariableEntry(kVariabileReale, 2, 1, 2, 1, 2), u"a");
    {
        auto dialog = Open(a);
        LVCellInfo cell;
        // Only the second column is reported as resized, to a width of 20, yet column 0 must
        // follow. The dialog is then cancelled, which shows that the width is kept without OK.
        cell.column = 1;
        cell.point.x = 20;
        EXPECT_EQ(
            dialog->Wnd()->SendMessage(WM_LVGRID_NOTIFY, kLVColumnResized, reinterpret_cast<LPARAM>(&cell)),
            1);
        EXPECT_EQ(dialog->Grid()->GetColumnWidth(0), 20);
        dialog->Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    auto again = Open(a);
    EXPECT_EQ(again->ColumnWidth(), 20);
}

TEST_F(VarEditArray, TheEnterButtonsShowWhileEditingAndTurnEnterToTheRight) {
    const int32_t a = Add(*drawing, VariableEntry(kVariabileIntera, 2, 1, 2, 1, 2), u"a");
    auto dialog = Open(a);
    CLVGridWnd& grid = *dialog->Grid();
    QWidget* right = dialog->GetDlgItem(1423);
    EXPECT_FALSE(right->isVisible());
    TypeIntoCell(grid, 0, 0, "1");
    EXPECT_TRUE(right->isVisible());
    // The click must leave the editor open, since PressEnter asserts that the grid is editing.
    // Enter then goes from column 0 to column 1 in the same row.
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(dialog->EnterDirection(), 1);
    PressEnter(grid);
    EXPECT_EQ(grid.m_currentRow, 0);
    EXPECT_EQ(grid.m_currentColumn, 1);
}

} // namespace

} // namespace var_array_dialog_test
