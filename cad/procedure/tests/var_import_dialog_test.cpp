// The dialog that picks a global variable: the variables modules by name, their variables of
// the wanted type, and the link it answers.
#include "cad/procedure/var_import_dialog.h"

#include <QListWidget>

#include "cad/procedure/tests/var_dialog_fixture.h"

namespace var_import_dialog_test {

namespace {

using vartest::Ints;
using vartest::VariableEntry;

// Sets up two variables modules, one holding only a text and the other a real and two integers, so
// that the choice of module and the filter by type both show. The tests select a module in the
// list, look at the grid of its variables and close the dialog with OK or Cancel. The answer is
// read from the dialog's module and variable codes.
class VarCreateDlg : public vartest::VarDialogTest {
  protected:
    void SetUp() override {
        VarDialogTest::SetUp();
        // This module is created after "Globali" but sorts before it, so the list order cannot be
        // mistaken for creation order.
        InsertNewModulo(*document, texts, kModuloVariabili, u"Altri");
        Add(*texts, VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 8), u"titolo");
        // The real comes first in the module, so a variable's place there differs from its row in
        // the filtered grid: "campate" is third here but in grid row 1.
        Add(*globals, VariableEntry(kVariabileReale), u"luce");
        first = Add(*globals, VariableEntry(kVariabileIntera), u"piani", Ints({3}));
        second = Add(*globals, VariableEntry(kVariabileIntera), u"campate", Ints({5}));
    }
    static void Select(QListWidget* list, const QString& name) {
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        list->setCurrentItem(items[0]);
    }
    RecordModulo* texts = nullptr;
    int32_t first = 0, second = 0;
};

TEST_F(VarCreateDlg, ListsTheVariablesOfTheWantedTypeOnly) {
    // The third argument is the wanted type, here integers, and the two zeros after it mean that
    // nothing is linked yet.
    CCADVarCreateDlg dialog(*document, *drawing, 0, 0, 0);
    ASSERT_TRUE(dialog.Create());
    QListWidget* list = dialog.ModuleList();
    ASSERT_EQ(list->count(), 2);
    // Sorted by name; the first is selected when nothing is linked.
    EXPECT_EQ(list->item(0)->text(), "Altri");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 0);
    // With no row to choose, OK has nothing to answer and must leave the dialog open.
    dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dialog.isVisible());

    Select(list, "Globali");
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 2);
    EXPECT_EQ(CellText(dialog.Wnd(), 1, 0), "campate");
    EXPECT_EQ(CellText(dialog.Wnd(), 1, 1), "5");
    EXPECT_EQ(CellText(dialog.Wnd(), 1, 3), "Intero");
    dialog.Grid()->SetCurrentCell(1, 0);
    dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_nModuleCode, globals->codice);
    EXPECT_EQ(dialog.m_nVariableCode, second);
}

TEST_F(VarCreateDlg, OpensOnTheLinkedVariable) {
    CCADVarCreateDlg dialog(*document, *drawing, 0, globals->codice, second);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.ModuleList()->currentItem()->text(), "Globali");
    // The two numbers differ for the same variable: CurrentRow answers 2, while the grid counts
    // its rows from 0 and stands on 1.
    EXPECT_EQ(dialog.CurrentRow(), 2);
    EXPECT_EQ(dialog.Grid()->m_currentRow, 1);
}

TEST_F(VarCreateDlg, CancelAnswersNoLink) {
    CCADVarCreateDlg dialog(*document, *drawing, 1, 0, 0);
    ASSERT_TRUE(dialog.Create());
    dialog.Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(dialog.m_nModuleCode, 0);
    EXPECT_EQ(dialog.m_nVariableCode, 0);
}

} // namespace

} // namespace var_import_dialog_test
