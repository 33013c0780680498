// Esc in the variables dialogs of the menus (F6 on a variables module, Shift+F6 and Ctrl+F6 on
// the window's module) with the keyboard on the grid: Esc in a cell being edited drops what was
// typed there, Esc on the grid closes the dialog as Annulla does, the values as they were.
#include <gtest/gtest.h>

#include <QTest>
#include <cstring>
#include <functional>
#include <string>

#include "cad/app/cad_doc.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/module_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/procedure/var_user_dialog.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"

namespace variable_dialogs_esc_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdGlobalVariables = 33037;

// A real variable with value 1, for user input when asked, added to module; its code.
int32_t AddReal(RecordDocumento& document, RecordModulo& module, const char16_t* name, bool userInput) {
    VoceVariabile entry = database_test::VariableEntry(kVariabileReale);
    if (userInput) entry.attributi |= 8;
    double value = 1.0;
    ElementoNomeVariabile element{0, 2};
    AccessEditVar(document, module, entry, &value, element, name, kAccessoAggiungi);
    RicostruisciValoriCorrenti(module);
    return entry.codice;
}

double ValueOf(const RecordModulo& module, int32_t code) {
    CCADVarValue variable;
    if (!LoadStoredVariable(module, code, variable)) return -1;
    double value = 0;
    std::memcpy(&value, variable.ElementAt(0, 0), sizeof value);
    return value;
}

// In the dialog's grid: 9 typed and stored in the first value cell, then 7 typed and Esc (the
// dialog stays, the cell no longer edited), then Esc on the grid: the dialog is closed as with
// Annulla.
template <class Dialog> void TypeThenEscTwice(Dialog& dialog, bool& closed) {
    CLVGridWnd& grid = *dialog.Grid();
    grid.SetCurrentCell(0, 1);
    ASSERT_TRUE(grid.StartEdit());
    grid.m_editor->clear();
    QTest::keyClicks(grid.m_editor, "9");
    QTest::keyClick(grid.m_editor, Qt::Key_Return);
    grid.SetCurrentCell(0, 1);
    ASSERT_TRUE(grid.StartEdit());
    QTest::keyClicks(grid.m_editor, "7");
    QTest::keyClick(grid.m_editor, Qt::Key_Escape);
    ASSERT_TRUE(dialog.isVisible()) << "Esc in the cell only drops what was typed there";
    EXPECT_FALSE(grid.m_editing);
    QTest::keyClick(grid.Client(), Qt::Key_Escape);
    closed = !dialog.isVisible() && dialog.result() == IDCANCEL;
}

// The dialog handed to check, then closed with Annulla if check left it open.
template <class Dialog> std::function<void(Dialog&)> ThenClosed(std::function<void(Dialog&)> check) {
    return [check](Dialog& dialog) {
        check(dialog);
        if (dialog.isVisible()) dialogtest::ClickControl(dialog, IDCANCEL);
    };
}

TEST(VariableDialogs, EscOnTheGridClosesEachVariablesDialogAsAnnullaDoes) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* frame = run.OpenModule("Pianta");
    ASSERT_NE(frame, nullptr);
    dialogtest::MessageRecorder messages;
    RecordDocumento& document = *run.app().EngineDocument();
    RecordModulo& module = *frame->m_pModule;
    const int32_t local = AddReal(document, module, u"L", true);
    RecordModulo* globals = nullptr;
    InsertNewModulo(document, globals, kModuloVariabili, u"Globali");
    ASSERT_NE(globals, nullptr);
    const int32_t globalsCode = globals->codice;
    const int32_t global = AddReal(document, *globals, u"G", false);

    struct Case {
        const char* name;
        std::function<void(bool&)> open;
        std::function<double()> value;
    };
    const Case cases[] = {
        {"F6",
         [&](bool& closed) {
             modaltest::WhenModal<CBlockNameSelectDlg>([&](CBlockNameSelectDlg& pick) {
                 dialogtest::TypeInto(pick, 1270, "Globali");
                 modaltest::WhenModal<CCADVarInputDlg>(ThenClosed<CCADVarInputDlg>(
                     [&](CCADVarInputDlg& dialog) { TypeThenEscTwice(dialog, closed); }));
                 dialogtest::ClickControl(pick, IDOK);
             });
             run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdGlobalVariables, 0), 0);
         },
         [&] { return ValueOf(*FindVariablesModule(document, globalsCode), global); }},
        {"Shift+F6",
         [&](bool& closed) {
             modaltest::WhenModal<CCADVarInputDlg>(ThenClosed<CCADVarInputDlg>(
                 [&](CCADVarInputDlg& dialog) { TypeThenEscTwice(dialog, closed); }));
             frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
         },
         [&] { return ValueOf(module, local); }},
        {"Ctrl+F6",
         [&](bool& closed) {
             modaltest::WhenModal<CCADVarUserInputDlg>(ThenClosed<CCADVarUserInputDlg>(
                 [&](CCADVarUserInputDlg& dialog) { TypeThenEscTwice(dialog, closed); }));
             frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdUserVariables, 0), 0);
         },
         [&] { return ValueOf(module, local); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.app().m_pCurrentDoc->SetModifiedFlag(FALSE);
        bool closed = false;
        c.open(closed);
        run.Idle();
        EXPECT_TRUE(closed) << "Esc on the grid closes the dialog with Annulla";
        EXPECT_EQ(c.value(), 1.0) << "the value stored in the dialog is taken back";
        EXPECT_FALSE(run.app().m_pCurrentDoc->IsModified());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
}

} // namespace

} // namespace variable_dialogs_esc_test
