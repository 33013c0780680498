// The DO and assignment blocks inserted in a procedure window through its insert commands: OK
// with no variable chosen says why the block cannot be confirmed (the procedure has no variable
// the block can take, or none was chosen from the list) and keeps the dialog open; with one
// chosen, the block is inserted.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/procedure/control_flow_dialogs.h"
#include "cad/procedure/procedure_tree_view.h"
#include "platform/ui/dialog_cad.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"

namespace block_variable_test {

namespace {

constexpr UINT kCmdInserisciAssegnazione = kCmdInserisciPrimo;
constexpr UINT kCmdInserisciDO = kCmdInserisciPrimo + 1;
constexpr int kAssVariabile = 1276;
constexpr int kAssEspressione = 1277;
constexpr int kDoVariabile = 1278;

constexpr const char* kNessunaIntera =
    "ATTENZIONE! Il ciclo DO richiede una variabile intera come indice e il modulo non ne ha.";
constexpr const char* kNessuna = "ATTENZIONE! Il modulo non ha variabili a cui assegnare un valore.";
constexpr const char* kScegli = "ATTENZIONE! Scegliere una variabile dall'elenco.";

class BlockVariable : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        frame = dynamic_cast<CProcessFrame*>(run.OpenModule("Calcolo", kModuloProcedura));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->root, nullptr);
    }
    void AddVariable(int32_t type, const char16_t* name) {
        VoceVariabile entry = database_test::VariableEntry(type);
        double value = 0;
        ElementoNomeVariabile element{0, 2};
        AccessEditVar(*run.app().EngineDocument(), *frame->m_pModule, entry, &value, element, name,
                      kAccessoAggiungi);
        RicostruisciValoriCorrenti(*frame->m_pModule);
    }
    // The insert command as the main window passes it to the procedure window; the dialog it
    // opens gets OK with no variable chosen, then (with choose) a variable of the list and OK again,
    // else Annulla. The texts of the boxes shown on the way.
    template <class Dialog>
    std::vector<std::string> Insert(UINT command, int variableField,
                                    const std::function<void(Dialog&)>& choose) {
        const size_t shown = messages.Texts().size();
        bool answered = false;
        modaltest::WhenModal<Dialog>([&](Dialog& dialog) {
            answered = true;
            dialogtest::ClickControl(dialog, IDC_CAD_OK);
            EXPECT_TRUE(dialog.isVisible()) << "OK with no variable chosen keeps the dialog";
            EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(variableField)) << "the list has the focus";
            if (choose) {
                choose(dialog);
                dialogtest::ClickControl(dialog, IDC_CAD_OK);
                EXPECT_FALSE(dialog.isVisible()) << "OK with a variable chosen ends the dialog";
            }
            if (dialog.isVisible()) dialogtest::ClickControl(dialog, IDC_CAD_CANCEL);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
        run.Idle();
        EXPECT_TRUE(answered);
        return {messages.Texts().begin() + static_cast<long>(shown), messages.Texts().end()};
    }
    // The blocks of the procedure, nested ones included.
    int32_t Blocks() const { return Count(frame->root); }
    static int32_t Count(const CCADPNode* node) {
        int32_t count = 0;
        for (const CCADPNode* child : node->children)
            count += 1 + Count(child);
        return count;
    }

    apptest::RunningApp run;
    CProcessFrame* frame = nullptr;
    dialogtest::MessageRecorder messages;
};

static void Choose(CDialog& dialog, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    ASSERT_NE(combo, nullptr);
    ASSERT_GT(combo->count(), index);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

static void TypeInto(CDialog& dialog, int id, const char* text) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromLatin1(text));
}

TEST_F(BlockVariable, OkOfABlockWithNoVariableToTakeSaysWhyAndKeepsTheDialog) {
    const int32_t before = Blocks();
    EXPECT_EQ(Insert<CProcEditDoDlg>(kCmdInserisciDO, kDoVariabile, {}),
              std::vector<std::string>{kNessunaIntera});
    EXPECT_EQ(Insert<CProcEditAssDlg>(kCmdInserisciAssegnazione, kAssVariabile, {}),
              std::vector<std::string>{kNessuna});
    // A real variable is none a loop can count with.
    AddVariable(kVariabileReale, u"r");
    EXPECT_EQ(Insert<CProcEditDoDlg>(kCmdInserisciDO, kDoVariabile, {}),
              std::vector<std::string>{kNessunaIntera});
    EXPECT_EQ(Blocks(), before) << "nothing was inserted";
}

TEST_F(BlockVariable, OkOfABlockWithNoVariableChosenAsksForOneAndTakesItOnceChosen) {
    AddVariable(kVariabileIntera, u"i");
    AddVariable(kVariabileIntera, u"n");
    const int32_t before = Blocks();
    EXPECT_EQ(Insert<CProcEditDoDlg>(kCmdInserisciDO, kDoVariabile,
                                     [](CProcEditDoDlg& dialog) {
                                         Choose(dialog, kDoVariabile, 0);
                                         TypeInto(dialog, 1279, "1");
                                         TypeInto(dialog, 1280, "10");
                                         TypeInto(dialog, 1281, "1");
                                     }),
              std::vector<std::string>{kScegli});
    EXPECT_EQ(Blocks(), before + 2) << "the loop and its end";
    EXPECT_EQ(Insert<CProcEditAssDlg>(kCmdInserisciAssegnazione, kAssVariabile,
                                      [](CProcEditAssDlg& dialog) {
                                          Choose(dialog, kAssVariabile, 1); // n, not the loop's i
                                          TypeInto(dialog, kAssEspressione, "2");
                                      }),
              std::vector<std::string>{kScegli});
    EXPECT_EQ(Blocks(), before + 3);
}

} // namespace

} // namespace block_variable_test
