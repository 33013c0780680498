// The DO, assignment, show-values, assign-array, assign-variables, file and draw-control blocks
// inserted in a procedure window through its insert commands: OK with no variable chosen, in the
// block's dialog or in the dialog of one of its rows, says why it cannot be confirmed (the
// procedure has no variable the list can take, or none was chosen from the list) and keeps the
// dialog open; with one chosen, the dialog is confirmed. An empty window title, a field length or
// a pause of no length are refused the same way, the refused value selected whole.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/procedure/control_flow_dialogs.h"
#include "cad/procedure/io_block_editors.h"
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
constexpr UINT kCmdInserisciOutput = kCmdInserisciPrimo + 10;
constexpr UINT kCmdInserisciDialog = kCmdInserisciPrimo + 11;
constexpr UINT kCmdInserisciDlgArray = kCmdInserisciPrimo + 12;
constexpr UINT kCmdInserisciFile = kCmdInserisciPrimo + 13;
constexpr UINT kCmdInserisciDrawControl = kCmdInserisciPrimo + 15;
constexpr int kArrayTitolo = 1616;
constexpr int kDialogTitolo = 1637;
constexpr int kFileFormato = 1621;
constexpr int kFileLunghezza = 1711;
constexpr int kControlloTipo = 1649;
constexpr int kControlloMillisecondi = 1650;
constexpr int kOutputVariabile = 1615;
constexpr int kArrayVariabile = 1618;
constexpr int kDialogAggiungi = 1478;  // assign variables: add a row
constexpr int kDialogVariabile = 1641; // the row's variable
constexpr int kFileNome = 1619;
constexpr int kFilePuntatore = 1624;
constexpr int kFileAggiungi = 1626;  // file: add a row
constexpr int kFileVariabile = 1668; // the row's variable

constexpr const char* kNessunaIntera =
    "ATTENZIONE! Il ciclo DO richiede una variabile intera come indice e il modulo non ne ha.";
constexpr const char* kNessuna = "ATTENZIONE! Il modulo non ha variabili a cui assegnare un valore.";
constexpr const char* kScegli = "ATTENZIONE! Scegliere una variabile dall'elenco.";
constexpr const char* kNessunaDaMostrare = "ATTENZIONE! Il modulo non ha variabili.";
constexpr const char* kNessunVettore =
    "ATTENZIONE! Il modulo non ha vettori o matrici a cui assegnare valori.";
constexpr const char* kNessunaSenzaIndici =
    "ATTENZIONE! Il modulo non ha variabili senza indici a cui assegnare un valore.";
constexpr const char* kNessunPuntatore =
    "ATTENZIONE! Il puntatore del file richiede una variabile intera senza indici e il modulo non ne ha.";
constexpr const char* kTitoloVuoto = "ATTENZIONE! Inserire il titolo della finestra.";
constexpr const char* kLunghezzaNulla = "ATTENZIONE! La lunghezza del campo deve essere maggiore di 0.";
constexpr const char* kPausaNulla =
    "ATTENZIONE! La durata della pausa deve essere maggiore di 0 millisecondi.";

class BlockVariable : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        frame = dynamic_cast<CProcessFrame*>(run.OpenModule("Calcolo", kModuloProcedura));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->root, nullptr);
    }
    void AddVariable(int32_t type, const char16_t* name) { AddVariable(database_test::VariableEntry(type), name); }
    void AddVariable(VoceVariabile entry, const char16_t* name) {
        std::vector<double> value(static_cast<size_t>(entry.lunghezza) / sizeof(double) + 1, 0.0);
        ElementoNomeVariabile element{0, 2};
        AccessEditVar(*run.app().EngineDocument(), *frame->m_pModule, entry, value.data(), element, name,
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
    // The same for the dialog of a row of the block: the block's dialog is readied (prepare), its
    // button rowButton opens the row's dialog, which gets what Insert gives above; the block's
    // dialog is then closed with Annulla.
    template <class Dialog, class Row>
    std::vector<std::string> InsertRow(UINT command, const std::function<void(Dialog&)>& prepare,
                                       int rowButton, int variableField,
                                       const std::function<void(Row&)>& choose) {
        const size_t shown = messages.Texts().size();
        bool answered = false;
        modaltest::WhenModal<Dialog>([&](Dialog& dialog) {
            if (prepare) prepare(dialog);
            modaltest::WhenModal<Row>([&](Row& row) {
                answered = true;
                dialogtest::ClickControl(row, IDC_CAD_OK);
                EXPECT_TRUE(row.isVisible()) << "OK with no variable chosen keeps the dialog";
                EXPECT_EQ(row.focusWidget(), row.GetDlgItem(variableField)) << "the list has the focus";
                if (choose) {
                    choose(row);
                    dialogtest::ClickControl(row, IDC_CAD_OK);
                    EXPECT_FALSE(row.isVisible()) << "OK with a variable chosen ends the dialog";
                }
                if (row.isVisible()) dialogtest::ClickControl(row, IDC_CAD_CANCEL);
            });
            dialogtest::ClickControl(dialog, rowButton);
            if (dialog.isVisible()) dialogtest::ClickControl(dialog, IDC_CAD_CANCEL);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
        run.Idle();
        EXPECT_TRUE(answered);
        return {messages.Texts().begin() + static_cast<long>(shown), messages.Texts().end()};
    }
    // The dialog open shows: fill readies it, OK is refused; the messages shown, the control with
    // the focus and its selected text are returned; then fix makes it right and OK must end it.
    struct Refusal {
        std::vector<std::string> said;
        int focus = 0;
        QString selected;
        bool ended = false;
    };
    template <class Dialog>
    Refusal Refused(const std::function<void()>& open, const std::function<void(Dialog&)>& fill,
                    const std::function<void(Dialog&)>& fix) {
        Refusal refusal;
        modaltest::WhenModal<Dialog>([&](Dialog& dialog) {
            fill(dialog);
            const size_t shown = messages.Texts().size();
            dialogtest::ClickControl(dialog, IDC_CAD_OK);
            refusal.said.assign(messages.Texts().begin() + static_cast<long>(shown), messages.Texts().end());
            QWidget* focus = dialog.focusWidget();
            for (int id : {kArrayTitolo, kDialogTitolo, kFileLunghezza, kControlloMillisecondi})
                if (focus && focus == dialog.GetDlgItem(id)) refusal.focus = id;
            if (auto* edit = qobject_cast<QLineEdit*>(focus)) refusal.selected = edit->selectedText();
            if (dialog.isVisible()) {
                fix(dialog);
                dialogtest::ClickControl(dialog, IDC_CAD_OK);
                refusal.ended = !dialog.isVisible();
            }
            if (dialog.isVisible()) dialogtest::ClickControl(dialog, IDC_CAD_CANCEL);
        });
        open();
        return refusal;
    }
    std::function<void()> Command(UINT command) {
        return [this, command] {
            run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
            run.Idle();
        };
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
    EXPECT_EQ(Insert<CProcEditOutputDlg>(kCmdInserisciOutput, kOutputVariabile, {}),
              std::vector<std::string>{kNessunaDaMostrare});
    EXPECT_EQ(Insert<CProcEditDlgArrayDlg>(kCmdInserisciDlgArray, kArrayVariabile, {}),
              std::vector<std::string>{kNessunVettore});
    EXPECT_EQ((InsertRow<CProcEditDialogDlg, CEditVarValidateDlg>(kCmdInserisciDialog, {}, kDialogAggiungi,
                                                                  kDialogVariabile, {})),
              std::vector<std::string>{kNessunaSenzaIndici});
    EXPECT_EQ((InsertRow<CProcEditFileDlg, CProcEditVarFileDlg>(kCmdInserisciFile, {}, kFileAggiungi,
                                                                kFileVariabile, {})),
              std::vector<std::string>{kNessunaDaMostrare});
    // A real variable is none a loop can count with, no array and no file's pointer.
    AddVariable(kVariabileReale, u"r");
    EXPECT_EQ(Insert<CProcEditDoDlg>(kCmdInserisciDO, kDoVariabile, {}),
              std::vector<std::string>{kNessunaIntera});
    EXPECT_EQ(Insert<CProcEditDlgArrayDlg>(kCmdInserisciDlgArray, kArrayVariabile, {}),
              std::vector<std::string>{kNessunVettore});
    // A file block's row lists r: OK with none chosen asks for it.
    EXPECT_EQ(
        (InsertRow<CProcEditFileDlg, CProcEditVarFileDlg>(
            kCmdInserisciFile, [](CProcEditFileDlg& dialog) { TypeInto(dialog, kFileNome, "dati.txt"); },
            kFileAggiungi, kFileVariabile, [](CProcEditVarFileDlg& row) { Choose(row, kFileVariabile, 0); })),
        std::vector<std::string>{kScegli});
    EXPECT_EQ(Blocks(), before) << "nothing was inserted";
}

// The file block with a row and a name: OK with no pointer chosen says why and gives the pointer's
// list the focus, keeping the dialog open.
TEST_F(BlockVariable, OkOfAFileBlockWithNoPointerChosenSaysWhy) {
    AddVariable(kVariabileReale, u"r");
    const int32_t before = Blocks();
    const auto withRow = [this](bool integer) {
        std::vector<std::string> said;
        bool open = false;
        QWidget* focus = nullptr;
        QWidget* pointer = nullptr;
        modaltest::WhenModal<CProcEditFileDlg>([&](CProcEditFileDlg& dialog) {
            TypeInto(dialog, kFileNome, "dati.txt");
            modaltest::WhenModal<CProcEditVarFileDlg>([](CProcEditVarFileDlg& row) {
                Choose(row, kFileVariabile, 0); // r, the first listed
                dialogtest::ClickControl(row, IDC_CAD_OK);
            });
            dialogtest::ClickControl(dialog, kFileAggiungi);
            const size_t shown = messages.Texts().size();
            dialogtest::ClickControl(dialog, IDC_CAD_OK);
            said.assign(messages.Texts().begin() + static_cast<long>(shown), messages.Texts().end());
            open = dialog.isVisible();
            focus = dialog.focusWidget();
            pointer = dialog.GetDlgItem(kFilePuntatore);
            if (integer && open) {
                // i, the only integer, then OK: the block is inserted.
                Choose(dialog, kFilePuntatore, 0);
                dialogtest::ClickControl(dialog, IDC_CAD_OK);
                open = dialog.isVisible();
            }
            if (dialog.isVisible()) dialogtest::ClickControl(dialog, IDC_CAD_CANCEL);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdInserisciFile, 0), 0);
        run.Idle();
        EXPECT_NE(pointer, nullptr);
        EXPECT_EQ(focus, pointer) << "the pointer's list has the focus";
        EXPECT_EQ(open, !integer);
        return said;
    };
    EXPECT_EQ(withRow(false), std::vector<std::string>{kNessunPuntatore});
    EXPECT_EQ(Blocks(), before);
    AddVariable(kVariabileIntera, u"i");
    EXPECT_EQ(withRow(true), std::vector<std::string>{kScegli});
    EXPECT_GT(Blocks(), before) << "the file block was inserted";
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
    EXPECT_EQ(
        Insert<CProcEditOutputDlg>(kCmdInserisciOutput, kOutputVariabile,
                                   [](CProcEditOutputDlg& dialog) { Choose(dialog, kOutputVariabile, 0); }),
        std::vector<std::string>{kScegli});
    EXPECT_EQ(Blocks(), before + 4);
    EXPECT_EQ((InsertRow<CProcEditDialogDlg, CEditVarValidateDlg>(
                  kCmdInserisciDialog, {}, kDialogAggiungi, kDialogVariabile,
                  [](CEditVarValidateDlg& row) { Choose(row, kDialogVariabile, 0); })),
              std::vector<std::string>{kScegli});
}

// A window title left empty, a fixed field length or a pause of 0 or less: OK says what is wrong,
// keeps the dialog with the refused field's value selected whole, and takes the value typed next.
TEST_F(BlockVariable, OkOfABlockWithAnEmptyTitleOrALengthOfNothingSaysWhyAndTakesTheValueTypedNext) {
    AddVariable(database_test::VariableEntry(kVariabileReale, 1, 1, 4), u"v");
    AddVariable(kVariabileIntera, u"i");
    const int32_t before = Blocks();

    Refusal array = Refused<CProcEditDlgArrayDlg>(
        Command(kCmdInserisciDlgArray), [](CProcEditDlgArrayDlg& dialog) { Choose(dialog, kArrayVariabile, 0); },
        [](CProcEditDlgArrayDlg& dialog) { TypeInto(dialog, kArrayTitolo, "Carichi"); });
    EXPECT_EQ(array.said, std::vector<std::string>{kTitoloVuoto});
    EXPECT_EQ(array.focus, kArrayTitolo);
    EXPECT_TRUE(array.ended);

    Refusal assign = Refused<CProcEditDialogDlg>(
        Command(kCmdInserisciDialog), [](CProcEditDialogDlg& dialog) {
            modaltest::WhenModal<CEditVarValidateDlg>([](CEditVarValidateDlg& row) {
                Choose(row, kDialogVariabile, 0);
                dialogtest::ClickControl(row, IDC_CAD_OK);
            });
            dialogtest::ClickControl(dialog, kDialogAggiungi);
        },
        [](CProcEditDialogDlg& dialog) { TypeInto(dialog, kDialogTitolo, "Dati"); });
    EXPECT_EQ(assign.said, std::vector<std::string>{kTitoloVuoto});
    EXPECT_EQ(assign.focus, kDialogTitolo);
    EXPECT_TRUE(assign.ended);

    for (const char* length : {"0", "-3"}) {
        SCOPED_TRACE(length);
        Refusal row;
        modaltest::WhenModal<CProcEditFileDlg>([&](CProcEditFileDlg& dialog) {
            TypeInto(dialog, kFileNome, "dati.txt");
            Choose(dialog, kFileFormato, 3); // "Testo formattato": rows of a fixed length
            row = Refused<CProcEditVarFileDlg>(
                [&] { dialogtest::ClickControl(dialog, kFileAggiungi); },
                [&](CProcEditVarFileDlg& item) {
                    Choose(item, kFileVariabile, 0);
                    TypeInto(item, kFileLunghezza, length);
                },
                [](CProcEditVarFileDlg& item) {
                    auto* edit = qobject_cast<QLineEdit*>(item.GetDlgItem(kFileLunghezza));
                    QTest::keyClicks(edit, "12"); // typed over the selection
                });
            auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(1625));
            const QString added = list && list->count() == 1 ? list->item(0)->text() : QString();
            EXPECT_TRUE(added.endsWith(" (lunghezza=12)")) << added.toStdString();
            dialogtest::ClickControl(dialog, IDC_CAD_CANCEL);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdInserisciFile, 0), 0);
        run.Idle();
        EXPECT_EQ(row.said, std::vector<std::string>{kLunghezzaNulla});
        EXPECT_EQ(row.focus, kFileLunghezza);
        EXPECT_EQ(row.selected, QString::fromLatin1(length));
        EXPECT_TRUE(row.ended);
    }

    CCADPDrawControl* pause = nullptr;
    Refusal control = Refused<CProcEditDrawControlDlg>(
        Command(kCmdInserisciDrawControl),
        [](CProcEditDrawControlDlg& dialog) {
            Choose(dialog, kControlloTipo, 2); // "Pausa"
            TypeInto(dialog, kControlloMillisecondi, "0");
        },
        [](CProcEditDrawControlDlg& dialog) {
            QTest::keyClicks(dialog.GetDlgItem(kControlloMillisecondi), "250");
        });
    EXPECT_EQ(control.said, std::vector<std::string>{kPausaNulla});
    EXPECT_EQ(control.focus, kControlloMillisecondi);
    EXPECT_EQ(control.selected, "0");
    EXPECT_TRUE(control.ended);
    for (CCADPNode* node : frame->root->children)
        if (node->GetKind() == kNodoDrawControl) pause = static_cast<CCADPDrawControl*>(node);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->controlValue, 250) << "the value typed over the refused one, not added to it";
    EXPECT_EQ(Blocks(), before + 3) << "assign array, assign variables, draw control";
}

} // namespace

} // namespace block_variable_test
