// The variables commands of the menus: Shift+F6 and Ctrl+F6 in a module window open the
// variables and user variables dialogs on the window's module, F6 opens a variables module by
// name; OK marks the document modified.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "cad/app/cad_doc.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/module_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/procedure/var_user_dialog.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"

namespace variable_commands_test {

using apptest::RunningApp;

namespace {

constexpr UINT kCmdGlobalVariables = 33037;

struct VariableCommands : ::testing::Test {
    VariableCommands() { frame = run.OpenModule("Pianta"); }
    static std::vector<QString> Names(const RecordModulo& module) {
        std::vector<QString> names;
        for (int32_t k = 1; k <= module.variabili.count; ++k) {
            CCADVarValue variable;
            if (LoadStoredVariable(module, -k, variable)) names.push_back(VariableNameText(variable));
        }
        return names;
    }
    RunningApp run;
    CCADFrame* frame = nullptr;
    dialogtest::MessageRecorder messages;
};

TEST_F(VariableCommands, ShiftF6EditsTheVariablesOfTheWindowsModule) {
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(moduletest::MenuItem(*frame, kCmdModuleVariables).m_bEnabled);
    modaltest::WhenModal<CCADVarInputDlg>([](CCADVarInputDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Variabili: Modulo Disegno: Pianta");
        dialog.Grid()->AppendButton()->click();
        QTest::keyClicks(dialog.Grid()->m_editor, "luce");
        QTest::keyClick(dialog.Grid()->m_editor, Qt::Key_Return);
        dialogtest::ClickControl(dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
    EXPECT_EQ(Names(*frame->m_pModule), std::vector<QString>{"luce"});
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
}

TEST_F(VariableCommands, CtrlF6SaysSoWhenNoVariableIsForUserInput) {
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(moduletest::MenuItem(*frame, kCmdUserVariables).m_bEnabled);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdUserVariables, 0), 0);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "ATTENZIONE! Non esiste nessuna variabile abilitata per l'input utente.");
    EXPECT_FALSE(run.app().m_pCurrentDoc->IsModified());
}

TEST_F(VariableCommands, F6OpensAVariablesModuleByName) {
    ASSERT_NE(frame, nullptr);
    modaltest::WhenModal<CBlockNameSelectDlg>([](CBlockNameSelectDlg& pick) {
        dialogtest::TypeInto(pick, 1270, "Globali");
        modaltest::WhenModal<CCADVarInputDlg>([](CCADVarInputDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Modulo Variabili: Globali");
            dialog.Grid()->AppendButton()->click();
            dialog.Grid()->EndEdit();
            dialogtest::ClickControl(dialog, IDOK);
        });
        dialogtest::ClickControl(pick, IDOK);
    });
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdGlobalVariables, 0), 0);
    RecordDocumento* document = run.app().EngineDocument();
    int32_t count = 0;
    ASSERT_TRUE(GetNumModuli(*document, count, kModuloVariabili));
    ASSERT_EQ(count, 1);
    DOC_ValueMD summary{};
    ReadValueModulo(*document, summary, 1, kModuloVariabili);
    EXPECT_EQ(QString::fromUtf16(summary.nome), "Globali");
    EXPECT_EQ(Names(*FindVariablesModule(*document, summary.codice)), std::vector<QString>{"Var_1"});
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
}

} // namespace

} // namespace variable_commands_test
