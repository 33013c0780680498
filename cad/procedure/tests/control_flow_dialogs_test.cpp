// The edit dialogs of the assignment, DO, IF and case blocks, opened by the blocks' Edit: OK
// stores the checked fields into the block and moves the variables' use counters, Annulla leaves
// the block as it was, and the checks refuse what the run could not do.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "cad/procedure/tests/procedure_dialog_fixture.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/ui/win_app.h"
#include "platform/ui/window_title_width.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"

namespace control_flow_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;
using proceduredialogtest::ChooseVariable;
using proceduredialogtest::Field;
using proceduredialogtest::Text;

class ControlFlowDialogs : public proceduredialogtest::ProcedureWindow {
  protected:
    int32_t Counter(int32_t code) {
        VoceVariabile entry{};
        const uint8_t* value = nullptr;
        ElementoNomeVariabile element{};
        const char16_t* name = nullptr;
        GetVariabile(*module, entry, value, element, name, code);
        return entry.contatore;
    }
    bool Enabled(CDialog& dialog, int id) {
        QWidget* control = dialog.GetDlgItem(id);
        return control && control->isEnabled();
    }
    // Runs the block's Edit with the user's steps in between; the steps must end the dialog.
    template <class Dialog>
    int32_t Edit(CCADPNode& node, std::function<void(Dialog&)> steps, CCADPNode* parent = nullptr) {
        modalguard::WhenModal<Dialog>(std::move(steps));
        return node.Edit(nullptr, root, parent);
    }
};

TEST_F(ControlFlowDialogs, AssignmentOkStoresTheCodedTextTreeAndVariableUses) {
    const int32_t x = Variable(database_test::VariableEntry(kVariabileReale), u"x");
    const int32_t r = Variable(database_test::VariableEntry(kVariabileReale), u"R");
    const int32_t s = Variable(database_test::VariableEntry(kVariabileReale), u"S");
    auto* block = Make<CCADPAssegnazione>(*root, kNodoAssegnazione);
    Show();
    const int32_t result = Edit<CProcEditAssDlg>(*block, [&](CProcEditAssDlg& d) {
        ChooseVariable(d, 1276, "R");
        TypeInto(d, 1277, "SQRT(x) + 1");
        TypeInto(d, 1278, "radice");
        EXPECT_EQ(d.Preview()->Text(), "R=SQRT(x) + 1");
        ClickControl(d, IDC_CAD_OK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(block->varCode, r);
    EXPECT_EQ(block->valueText, "\\-2\\(\\" + std::to_string(x) + "\\) + 1");
    ASSERT_NE(block->valueTree, nullptr);
    EXPECT_EQ(block->index1Tree, nullptr);
    EXPECT_EQ(block->comment, "radice");
    EXPECT_EQ(block->GetCodeText(), "R = SQRT(x) + 1");
    EXPECT_EQ(Counter(r), 1);
    EXPECT_EQ(Counter(x), 1);
    SetInt(x, 0);
    EXPECT_EQ(Run(), 0);

    // Another target moves the use from the old variable to the new one.
    EXPECT_EQ(Edit<CProcEditAssDlg>(*block,
                                    [&](CProcEditAssDlg& d) {
                                        EXPECT_EQ(GetWindowText(Field(d, 1277)), "SQRT(x) + 1");
                                        ChooseVariable(d, 1276, "S");
                                        ClickControl(d, IDC_CAD_OK);
                                    }),
              IDOK);
    EXPECT_EQ(block->varCode, s);
    EXPECT_EQ(Counter(r), -1);
    EXPECT_EQ(Counter(s), 1);
    EXPECT_EQ(Counter(x), 1);
}

TEST_F(ControlFlowDialogs, AnnullaLeavesTheBlockUnchanged) {
    const int32_t i = IntVariable(u"I");
    auto* block = Assign(*root, i, "1");
    block->comment = "primo";
    Show();
    const CCADBinaryNode* tree = block->valueTree.get();
    const int32_t result = Edit<CProcEditAssDlg>(*block, [&](CProcEditAssDlg& d) {
        TypeInto(d, 1277, "I + 2");
        TypeInto(d, 1278, "altro");
        ClickControl(d, 1564);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(block->valueText, "1");
    EXPECT_EQ(block->valueTree.get(), tree);
    EXPECT_EQ(block->comment, "primo");
    EXPECT_EQ(Counter(i), 0);
}

TEST_F(ControlFlowDialogs, EveryDimensionHasItsIndexFieldEvenWithOneElement) {
    const int32_t one = Variable(database_test::VariableEntry(kVariabileIntera, 1, 1, 1), u"A");
    const int32_t cell = Variable(database_test::VariableEntry(kVariabileIntera, 2, 2, 2, 3, 3), u"M");
    IntVariable(u"N");
    auto* vector = Make<CCADPAssegnazione>(*root, kNodoAssegnazione);
    auto* matrix = Make<CCADPAssegnazione>(*root, kNodoAssegnazione);
    Show();
    EXPECT_EQ(Edit<CProcEditAssDlg>(*vector,
                                    [&](CProcEditAssDlg& d) {
                                        ChooseVariable(d, 1276, "N");
                                        EXPECT_FALSE(Enabled(d, 1292));
                                        EXPECT_FALSE(Enabled(d, 1293));
                                        ChooseVariable(d, 1276, "A");
                                        EXPECT_TRUE(Enabled(d, 1290) && Enabled(d, 1292));
                                        EXPECT_FALSE(Enabled(d, 1291) || Enabled(d, 1293));
                                        TypeInto(d, 1292, "1");
                                        TypeInto(d, 1277, "5");
                                        EXPECT_EQ(d.Preview()->Text(), "A[1]=5");
                                        ClickControl(d, IDC_CAD_OK);
                                    }),
              IDOK);
    EXPECT_EQ(Edit<CProcEditAssDlg>(*matrix,
                                    [&](CProcEditAssDlg& d) {
                                        ChooseVariable(d, 1276, "M");
                                        EXPECT_TRUE(Enabled(d, 1292) && Enabled(d, 1293));
                                        TypeInto(d, 1292, "2");
                                        TypeInto(d, 1293, "3");
                                        TypeInto(d, 1277, "7");
                                        ClickControl(d, IDC_CAD_OK);
                                    }),
              IDOK);
    EXPECT_EQ(vector->index1Text, "1");
    EXPECT_NE(vector->index1Tree, nullptr);
    EXPECT_EQ(matrix->GetCodeText(), "M[2,3] = 7");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(one), 5);
    EXPECT_EQ(Int(cell), 7);
}

TEST_F(ControlFlowDialogs, AssignmentRefusesExpressionsOfAnotherKindWith284) {
    Variable(database_test::VariableEntry(kVariabileReale), u"R");
    Variable(database_test::VariableEntry(kVariabileLogica), u"L");
    Variable(database_test::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), u"T");
    IntVariable(u"I");
    struct Case {
        const char* variable;
        const char* expression;
        bool refused;
    };
    const Case cases[] = {
        {"R", "1 > 0", true}, {"R", "3", false},     {"L", "2.5", true},  {"L", "1 == 1", false},
        {"T", "1", true},     {"T", "\"a\"", false}, {"I", "2.5", false}, {"I", "\"a\"", false},
    };
    for (const Case& c : cases) {
        auto* block = Make<CCADPAssegnazione>(*root, kNodoAssegnazione);
        Show();
        MessageRecorder messages;
        const int32_t result = Edit<CProcEditAssDlg>(*block, [&](CProcEditAssDlg& d) {
            ChooseVariable(d, 1276, c.variable);
            TypeInto(d, 1277, c.expression);
            Field(d, 1278)->setFocus();
            ClickControl(d, IDC_CAD_OK);
            if (!d.isVisible()) return;
            EXPECT_EQ(d.focusWidget(), Field(d, 1277));
            ClickControl(d, 1564);
        });
        EXPECT_EQ(result, c.refused ? IDCANCEL : IDOK) << c.variable << " = " << c.expression;
        EXPECT_EQ(MessageRecorder::Texts(), c.refused ? std::vector<std::string>{"Espressione: " + Text(284)}
                                                      : std::vector<std::string>{});
    }
}

// Each refusal names the field it is about, then says why.
TEST_F(ControlFlowDialogs, DoBoundsMustBeIntegerAndFreeOfTheLoopVariable) {
    const int32_t i = IntVariable(u"I");
    Variable(database_test::VariableEntry(kVariabileReale), u"X");
    auto* loop = Make<CCADPBloccoDO>(*root, kNodoDO);
    Show();
    struct Case {
        const char* end;
        const char* step;
        const char* field;
        int32_t message;
        int focus;
    };
    const Case cases[] = {{"I + 3", "1", "Fine", 541, 0},
                          {"2.5", "1", "Fine", 284, 1280},
                          {"10", "", "Incremento", 778, 1281},
                          {"10", "I", "Incremento", 541, 0},
                          {"10 / 3", "1", "", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.end) + " step " + c.step);
        MessageRecorder messages;
        const int32_t result = Edit<CProcEditDoDlg>(*loop, [&](CProcEditDoDlg& d) {
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(1278));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->count(), 1) << "integer variables only";
            ChooseVariable(d, 1278, "I");
            TypeInto(d, 1279, "1");
            TypeInto(d, 1280, c.end);
            TypeInto(d, 1281, c.step);
            ClickControl(d, IDC_CAD_OK);
            if (!d.isVisible()) return;
            if (c.focus) {
                EXPECT_EQ(d.focusWidget(), d.GetDlgItem(c.focus));
            }
            ClickControl(d, 1564);
        });
        EXPECT_EQ(result, c.message ? IDCANCEL : IDOK);
        EXPECT_EQ(MessageRecorder::Texts(), c.message
                                                ? std::vector<std::string>{c.field + (": " + Text(c.message))}
                                                : std::vector<std::string>{});
    }
    EXPECT_EQ(Text(778), "Stringa vuota");
    EXPECT_EQ(loop->varCode, i);
    EXPECT_EQ(loop->GetCodeText(), "for (I=1; I<=10 / 3; I=I+1) {");
    EXPECT_EQ(Counter(i), 1);
}

// The box of a refusal, as the program shows it, is wide enough for its whole title.
TEST_F(ControlFlowDialogs, TheRefusalsBoxShowsItsWholeTitle) {
    IntVariable(u"I");
    auto* loop = Make<CCADPBloccoDO>(*root, kNodoDO);
    Show();
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(nullptr);
    InstallWindowMessageBoxes();
    QString title, text;
    int width = 0, needed = 0;
    Edit<CProcEditDoDlg>(*loop, [&](CProcEditDoDlg& d) {
        ChooseVariable(d, 1278, "I");
        TypeInto(d, 1279, "1");
        TypeInto(d, 1280, "10");
        TypeInto(d, 1281, "");
        modaltest::WhenModal<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            width = box.width();
            needed = WindowTitleWidth(title);
            box.button(QMessageBox::Ok)->click();
        });
        ClickControl(d, IDC_CAD_OK);
        ClickControl(d, 1564);
    });
    platform::SetMessageBoxHandler(previous);
    EXPECT_EQ(text, "Incremento: Stringa vuota");
    EXPECT_FALSE(title.isEmpty());
    EXPECT_GE(width, needed) << title.toStdString();
}

TEST_F(ControlFlowDialogs, ConditionsMayNotBeReal) {
    Variable(database_test::VariableEntry(kVariabileReale), u"X");
    const int32_t k = IntVariable(u"K");
    auto* ifBlock = Make<CCADPIfThen>(*root, kNodoIf);
    Show();
    {
        MessageRecorder messages;
        EXPECT_EQ(Edit<CProcEditIfThenDlg>(*ifBlock,
                                           [&](CProcEditIfThenDlg& d) {
                                               EXPECT_EQ(d.windowTitle(), "Blocco IF THEN / ELSE IF");
                                               TypeInto(d, 1280, "X");
                                               ClickControl(d, IDC_CAD_OK);
                                               EXPECT_TRUE(d.isVisible());
                                               TypeInto(d, 1280, "X > 1.5");
                                               TypeInto(d, 1283, "positivo");
                                               ClickControl(d, IDC_CAD_OK);
                                           }),
                  IDOK);
        EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{"Espressione logica: " + Text(284)});
    }
    SetProcedureShowComments(true);
    EXPECT_EQ(ifBlock->GetCodeText(), "if (X > 1.5) {         // positivo");

    auto* selector = Make<CCADPSelettore>(*root, kNodoSelettore);
    Show();
    EXPECT_EQ(Edit<CProcEditIfThenDlg>(*selector,
                                       [&](CProcEditIfThenDlg& d) {
                                           EXPECT_EQ(d.windowTitle(), "Blocco Selettore");
                                           EXPECT_EQ(GetWindowText(d.GetDlgItem(1515)),
                                                     "Espressione intera:");
                                           TypeInto(d, 1280, "k + 1");
                                           ClickControl(d, IDC_CAD_OK);
                                       }),
              IDOK);
    EXPECT_EQ(selector->exprText, "\\" + std::to_string(k) + "\\ + 1");
    EXPECT_EQ(selector->GetCodeText(), "switch (K + 1) {");
}

TEST_F(ControlFlowDialogs, CaseValuesListedByAnotherCaseAreDroppedOnceConfirmed) {
    IntVariable(u"K");
    auto* selector = Condition<CCADPSelettore>(*root, kNodoSelettore, "K");
    Case(*selector, {1, 2});
    Case(*selector, {3});
    Show();
    auto fresh = std::unique_ptr<CCADPCase>(static_cast<CCADPCase*>(CreateNode(kNodoCase, true).release()));
    MessageRecorder messages;
    const int32_t result = Edit<CProcEditCaseDlg>(
        *fresh,
        [&](CProcEditCaseDlg& d) {
            auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(1301));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isEnabled());
            EXPECT_FALSE(box->isChecked());
            EXPECT_FALSE(Enabled(d, 1300));
            TypeInto(d, 1297, "2");
            ClickControl(d, 1298);
            TypeInto(d, 1297, "4");
            ClickControl(d, 1298);
            ClickControl(d, 1298);
            EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{Text(930)});
            MessageRecorder::Texts().clear();
            ClickControl(d, IDC_CAD_OK);
        },
        selector);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
    EXPECT_NE(MessageRecorder::Texts()[0].find("Elimino il valore corrente?"), std::string::npos);
    EXPECT_NE(MessageRecorder::Texts()[0].find(" 2 "), std::string::npos);
    EXPECT_EQ(fresh->values, std::vector<int32_t>{4});
}

int g_asked = 0;

int32_t CancelEveryQuestion(const platform::MessageBoxRequest&) {
    ++g_asked;
    return platform::kMessageCancel;
}

TEST_F(ControlFlowDialogs, CancellingTheQuestionAboutAValueKeepsTheCaseDialogOpen) {
    IntVariable(u"K");
    auto* selector = Condition<CCADPSelettore>(*root, kNodoSelettore, "K");
    Case(*selector, {2});
    auto* edited = Case(*selector, {2, 4});
    Show();
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(&CancelEveryQuestion);
    const int32_t result = Edit<CProcEditCaseDlg>(*edited, [&](CProcEditCaseDlg& d) {
        ClickControl(d, IDC_CAD_OK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(qobject_cast<QListWidget*>(d.GetDlgItem(1296))->count(), 2);
        ClickControl(d, 1564);
    });
    platform::SetMessageBoxHandler(previous);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(edited->values, (std::vector<int32_t>{2, 4}));
}

TEST_F(ControlFlowDialogs, CaseListEditingAndTheDefaultCase) {
    IntVariable(u"K");
    auto* selector = Condition<CCADPSelettore>(*root, kNodoSelettore, "K");
    auto* first = Case(*selector, {1, 2, 5});
    Show();
    MessageRecorder messages;
    EXPECT_EQ(Edit<CProcEditCaseDlg>(*first,
                                     [&](CProcEditCaseDlg& d) {
                                         auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(1296));
                                         ASSERT_NE(list, nullptr);
                                         ASSERT_EQ(list->count(), 3);
                                         EXPECT_EQ(list->currentRow(), 0);
                                         EXPECT_EQ(GetWindowText(d.GetDlgItem(1297)), "1");
                                         EXPECT_FALSE(Enabled(d, 1299));
                                         list->setCurrentRow(1);
                                         EXPECT_EQ(GetWindowText(d.GetDlgItem(1297)), "2");
                                         TypeInto(d, 1297, "7");
                                         EXPECT_TRUE(Enabled(d, 1299));
                                         ClickControl(d, 1299);
                                         list->setCurrentRow(2);
                                         ClickControl(d, 1300);
                                         EXPECT_EQ(list->currentRow(), 1);
                                         ClickControl(d, IDC_CAD_OK);
                                     }),
              IDOK);
    EXPECT_EQ(first->values, (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(first->GetCodeText(), "case 1, 7: {");

    // Emptied, the case cannot be confirmed; as the default it can.
    EXPECT_EQ(Edit<CProcEditCaseDlg>(*first,
                                     [&](CProcEditCaseDlg& d) {
                                         ClickControl(d, 1300);
                                         ClickControl(d, 1300);
                                         ClickControl(d, IDC_CAD_OK);
                                         EXPECT_TRUE(d.isVisible());
                                         EXPECT_EQ(GetWindowText(d.GetDlgItem(1297)), "0");
                                         ClickControl(d, 1301);
                                         EXPECT_FALSE(Enabled(d, 1298) || Enabled(d, 1296) ||
                                                      Enabled(d, 1297));
                                         ClickControl(d, IDC_CAD_OK);
                                     }),
              IDOK);
    EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{Text(931)});
    EXPECT_TRUE(first->values.empty());
    EXPECT_EQ(selector->HasDefaultCase(), 1);

    // A second case may not become the default.
    auto* second = Case(*selector, {9});
    Show();
    EXPECT_EQ(Edit<CProcEditCaseDlg>(*second,
                                     [&](CProcEditCaseDlg& d) {
                                         auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(1301));
                                         EXPECT_FALSE(box->isEnabled());
                                         EXPECT_FALSE(box->isChecked());
                                         ClickControl(d, 1564);
                                     }),
              IDCANCEL);
    EXPECT_EQ(second->values, std::vector<int32_t>{9});
}

} // namespace

} // namespace control_flow_dialogs_test
