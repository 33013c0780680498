// The user variables dialog: only the variables marked for user input, only their scalar
// values, and Cancel.
#include "cad/procedure/var_user_dialog.h"

#include <memory>

#include "cad/procedure/tests/var_dialog_fixture.h"

namespace var_user_dialog_test {

namespace {

using vartest::Ints;
using vartest::Shown;
using vartest::VariableEntry;

// Bit 8 marks a variable for user input. It is added to the other attribute bits, so a unit held
// in the low three bits is kept.
VoceVariabile UserInput(VoceVariabile entry) {
    entry.attributi |= 8;
    return entry;
}

class VarUserInputDlg : public vartest::VarDialogTest {
  protected:
    // The unmarked a and c stand between the marked variables, so grid rows and variable positions
    // differ: rows 0, 1 and 2 are b, d and e, the second, fourth and fifth variables.
    void SetUp() override {
        VarDialogTest::SetUp();
        Add(*drawing, VariableEntry(kVariabileIntera), u"a", Ints({1}));
        b = Add(*drawing, UserInput(VariableEntry(kVariabileIntera)), u"b", Ints({2}));
        Add(*drawing, VariableEntry(kVariabileIntera), u"c", Ints({3}));
        // Six elements, one more than the value text writes out, so that the "..." at its end can
        // be checked.
        d = Add(*drawing, UserInput(VariableEntry(kVariabileIntera, 1, 1, 6)), u"d",
                Ints({1, 2, 3, 4, 5, 6}));
        e = Add(*drawing, UserInput(VariableEntry(kVariabileReale)), u"e", vartest::Reals({0.5}));
    }
    std::unique_ptr<CCADVarUserInputDlg> Open() {
        auto dialog = std::make_unique<CCADVarUserInputDlg>(*document, *drawing, QStringLiteral("Pianta"),
                                                            drawing->codice);
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    int32_t b = 0, d = 0, e = 0;
};

// The order of the module is kept and the unmarked variables are skipped without leaving gaps.
TEST_F(VarUserInputDlg, ListsTheUserInputVariablesInTheirOrder) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Variabili: Pianta");
    CLVGridWnd& grid = *dialog->Grid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(CellText(dialog->Wnd(), 0, 0), "b");
    EXPECT_EQ(CellText(dialog->Wnd(), 1, 0), "d");
    EXPECT_EQ(CellText(dialog->Wnd(), 2, 1), "0.5");
    EXPECT_TRUE(CellText(dialog->Wnd(), 1, 1).endsWith("(1, 2, 3, 4, 5, ...)"));
    EXPECT_EQ(grid.GetRowStripWidth(), RowStripWidth(dialog->font(), 6));
    // Values of scalars only; names never.
    EXPECT_TRUE(grid.CanEditCell(0, 1));
    EXPECT_FALSE(grid.CanEditCell(0, 0));
    EXPECT_FALSE(grid.CanEditCell(1, 1));
    // The dialog opens on the value of the first row, since the name column cannot be edited.
    EXPECT_EQ(grid.m_currentRow, 0);
    EXPECT_EQ(grid.m_currentColumn, 1);
}

TEST_F(VarUserInputDlg, TypedValuesGoToTheirVariablesAndCancelPutsThemBack) {
    auto dialog = Open();
    CLVGridWnd& grid = *dialog->Grid();
    TypeIntoCell(grid, 0, 1, "20");
    PressEnter(grid);
    TypeIntoCell(grid, 2, 1, "0.75");
    PressEnter(grid);
    EXPECT_EQ(IntOf(*drawing, b), 20);
    EXPECT_EQ(dialog->m_nChangeFlags, 2);
    // Key -1 is a, the first variable. It would have received the 20 if grid row 0 had been taken
    // for the variable's position.
    EXPECT_EQ(IntOf(*drawing, -1), 1);
    dialog->Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog->result(), IDCANCEL);
    // Both values go back, 20 to 2 and 0.75 to 0.5, although Enter had already written them to the
    // module.
    EXPECT_EQ(IntOf(*drawing, b), 2);
    CCADVarValue stored;
    ASSERT_TRUE(LoadStoredVariable(*drawing, e, stored));
    EXPECT_EQ(stored.FormatValue(false, false), "0.5");
}

TEST_F(VarUserInputDlg, AValueThatDoesNotConvertIsExplained) {
    auto dialog = Open();
    CLVGridWnd& grid = *dialog->Grid();
    TypeIntoCell(grid, 0, 1, "due");
    PressEnter(grid);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "ATTENZIONE! Numero non valido.");
    EXPECT_TRUE(grid.m_editing);
    // OK first tries to take the open cell. As "due" is still not a number, the dialog stays open.
    dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dialog->isVisible());
    grid.m_editor->setText("5");
    // No Enter this time: OK itself stores the 5 from the open editor and then closes the dialog.
    dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_EQ(IntOf(*drawing, b), 5);
}

// The globals module is empty here, so there is nothing to list.
TEST_F(VarUserInputDlg, AModuleWithoutUserInputVariablesSaysSoAndCloses) {
    CCADVarUserInputDlg dialog(*document, *globals, QStringLiteral("Globali"), globals->codice);
    ASSERT_TRUE(dialog.Create());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "ATTENZIONE! Non esiste nessuna variabile abilitata per l'input utente.");
    // Create still succeeds and the window closes only later, from the event loop, so the test has
    // to poll for it. The result is that of a cancelled dialog.
    QTRY_COMPARE(dialog.isVisible(), false);
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

} // namespace

} // namespace var_user_dialog_test
