// The variables commands of the menus: Shift+F6 and Ctrl+F6 in a module window open the
// variables and user variables dialogs on the window's module, F6 opens a variables module by
// name; OK marks the document modified. A variable deleted or retyped while only objects of the
// undo or redo history name it leaves them unbound: Annulla or Ripristina brings them back with
// their stored values, drawn and saved, and the document opens again.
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
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/procedure/var_user_dialog.h"
#include "cad/views/cad_view.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"

namespace variable_commands_test {

using apptest::RunningApp;

namespace {

constexpr UINT kCmdGlobalVariables = 33037;

struct StoredCircle;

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
    // Salva as module.grc, File > Nuovo, then the file again from the recent list, with no
    // message: the circle of drawing module moduleCode as it was read back.
    void SaveAndReopen(const char* module, int32_t moduleCode, StoredCircle& read);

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

// The one object of a drawing module: its parameter count and its radius as stored.
struct StoredCircle {
    int32_t objects = 0;
    int32_t parameters = -1;
    double radius = 0;
};

StoredCircle CircleOf(const RecordModulo& module) {
    StoredCircle circle{module.oggetti.count};
    if (module.oggetti.count != 1) return circle;
    const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, 1));
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(module.oggetti, 1), d);
    circle.parameters = o.numParametri;
    std::memcpy(&circle.radius, o.fissa + 96, 8);
    TerminateOggetto(o);
    return circle;
}

// The uses of a variable as the dialog shows them ("Usata %d volte"); -1 when there is none.
// A circle of radius 1 whose radius is bound to the variable r, inserted as one edit of window.
void InsertBoundCircle(CCADFrame& window, RecordDocumento& document, RecordModulo& module, int32_t r) {
    window.AddRecentCommand(moduletest::kCmdLine, moduletest::kCmdLine, moduletest::kCmdLine);
    accesstest::Oggetto circle(kTipoCerchio);
    accesstest::SetFrame(circle.o, 0, 0, 0);
    accesstest::PutReal(circle.o.fissa + 96, 1.0);
    accesstest::SetStyle(circle.o, kIndiceLinea, 1);
    accesstest::SetStyle(circle.o, kIndiceColore, 1);
    std::vector<int32_t> parameters(3 * 7, 0);
    parameters[3 * 6] = r;
    accesstest::SetParameters(circle.o, parameters);
    AccessMDOgg(document, module, circle.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    moduletest::ReportEdit(window);
}

// The circle taken away: by Annulla of its insertion (it then waits in the redo history) or by
// Cancella (in the undo history).
void RemoveCircle(CCADFrame& window, RecordDocumento& document, bool redo) {
    if (redo)
        window.SendMessage(WM_COMMAND, MAKEWPARAM(kCmdUndo, 0), 0);
    else
        moduletest::RemoveFirst(window, document);
}

void VariableCommands::SaveAndReopen(const char* module, int32_t moduleCode, StoredCircle& read) {
    const QString path = QString::fromStdString(run.folder()) + "/" + module + ".grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const size_t shown = messages.Texts().size();
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_MRU_FILE1, 0), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(messages.Texts().size(), shown);
    ASSERT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
    RecordModulo* reopened = nullptr;
    GetPointerModulo(*run.app().EngineDocument(), kModuloDisegno, moduleCode, reopened);
    ASSERT_NE(reopened, nullptr);
    read = CircleOf(*reopened);
}

int32_t UsesOf(const RecordModulo& module, int32_t code) {
    CCADVarValue variable;
    return LoadStoredVariable(module, code, variable) ? std::max(0, variable.entry.contatore) : -1;
}

TEST_F(VariableCommands, AVariableOnlyTheHistoryNamesIsDeletedOrRetypedAndTheObjectComesBackUnbound) {
    enum class Change { kDelete, kLogical, kVector, kMatrix, kValue };
    const struct Case {
        const char* module;
        Change change;
        bool redo; // the circle waits in the redo history (undone) rather than the undo (deleted)
    } cases[] = {
        {"Cancellata", Change::kDelete, false}, {"Logica", Change::kLogical, false},
        {"Vettore", Change::kVector, false},    {"Matrice", Change::kMatrix, false},
        {"RCancellata", Change::kDelete, true}, {"RLogica", Change::kLogical, true},
        {"RVettore", Change::kVector, true},    {"RMatrice", Change::kMatrix, true},
        {"Valore", Change::kValue, false},      {"RValore", Change::kValue, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        CCADFrame* window = run.OpenModule(c.module);
        ASSERT_NE(window, nullptr);
        RecordDocumento& document = *run.app().EngineDocument();
        RecordModulo& module = *window->m_pModule;
        const int32_t moduleCode = module.codice;

        // R = 2.5, and a circle of radius 1 whose radius is bound to R (Proprietà > Parametri).
        VoceVariabile entry = database_test::VariableEntry(kVariabileReale);
        const double value = 2.5;
        ElementoNomeVariabile name{0, 2};
        AccessEditVar(document, module, entry, &value, name, u"R", kAccessoAggiungi);
        RicostruisciValoriCorrenti(module);
        const int32_t r = entry.codice;
        InsertBoundCircle(*window, document, module, r);
        ASSERT_EQ(UsesOf(module, r), 1);

        // Cancella (or Annulla of the insertion): R is used 0 times.
        RemoveCircle(*window, document, c.redo);
        ASSERT_EQ(module.oggetti.count, 0);
        ASSERT_EQ(UsesOf(module, r), 0);

        // Edita > Variabili: R deleted from its menu, or given another type or shape.
        modaltest::WhenModal<CCADVarInputDlg>([&c](CCADVarInputDlg& dialog) {
            if (c.change == Change::kValue) {
                // R retyped: 2.1 in its value cell.
                CLVGridWnd& grid = *dialog.Grid();
                grid.SetCurrentCell(0, 1);
                ASSERT_TRUE(grid.StartEdit());
                grid.m_editor->clear();
                QTest::keyClicks(grid.m_editor, "2.1");
                QTest::keyClick(grid.m_editor, Qt::Key_Return);
                dialogtest::ClickControl(dialog, IDOK);
                return;
            }
            dialog.Grid()->SetCurrentCell(0, 0);
            const int control = c.change == Change::kLogical  ? 1534
                                : c.change == Change::kVector ? 1540
                                : c.change == Change::kMatrix ? 1541
                                                              : 0;
            if (control != 0) {
                auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(control));
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled());
                button->click();
            } else {
                constexpr UINT kCmdDeleteVariable = 33047;
                dialog.Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdDeleteVariable, 0), 0);
            }
            dialogtest::ClickControl(dialog, IDOK);
        });
        window->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
        EXPECT_EQ(module.variabili.count, c.change == Change::kDelete ? 0 : 1);
        if (c.change == Change::kValue) {
            CCADVarValue retyped;
            ASSERT_TRUE(LoadStoredVariable(module, r, retyped));
            EXPECT_TRUE(VariableValueText(retyped).startsWith("2.1"))
                << VariableValueText(retyped).toStdString();
        }

        // Annulla (Ripristina) brings the circle back drawn from its own radius, with no fatal
        // error and no use of what R has become.
        testsupport::FatalErrorRecorder fatal;
        window->SendMessage(WM_COMMAND, MAKEWPARAM(c.redo ? kCmdRedo : kCmdUndo, 0), 0);
        CCADView* view = window->GetDrawingView();
        ASSERT_NE(view, nullptr);
        view->InvalidateView();
        view->UpdateWindow();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const StoredCircle back = CircleOf(module);
        EXPECT_EQ(back.objects, 1);
        EXPECT_EQ(back.parameters, 0);
        EXPECT_EQ(back.radius, 1.0);
        if (c.change != Change::kDelete) EXPECT_EQ(UsesOf(module, r), 0);

        // Saved, closed and opened again: the document comes back whole, the circle unbound.
        StoredCircle read;
        SaveAndReopen(c.module, moduleCode, read);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read.objects, 1);
        EXPECT_EQ(read.parameters, 0);
        EXPECT_EQ(read.radius, 1.0);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
    }
}

// F6 on the global variables: a circle's radius bound to a drawing variable linked to the global
// G. With the circle only in the history (deleted, or its insertion undone), G given another value
// leaves it unbound: Annulla (Ripristina) brings it back with the radius it stores, drawn, saved
// and opened again. Another global changed leaves the binding as it was.
TEST_F(VariableCommands, AGlobalOnlyTheHistoryReachesIsRetypedAndTheObjectComesBackUnbound) {
    const struct Case {
        const char* module;
        int row;   // the global retyped: 0 is G, 1 is H, linked to nothing
        bool redo; // the circle waits in the redo history (undone) rather than the undo (deleted)
    } cases[] = {
        {"Valore", 0, false},
        {"RValore", 0, true},
        {"AltraGlobale", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        CCADFrame* window = run.OpenModule(c.module);
        ASSERT_NE(window, nullptr);
        RecordDocumento& document = *run.app().EngineDocument();
        RecordModulo& module = *window->m_pModule;
        const int32_t moduleCode = module.codice;

        // The global-variables module "Globali" of this case with G = 2.5 and H = 4, and the
        // drawing's R linked to G.
        const std::u16string globalsName = u"Globali" + QString(c.module).toStdU16String();
        RecordModulo* globals = nullptr;
        InsertNewModulo(document, globals, kModuloVariabili, globalsName.c_str());
        ASSERT_NE(globals, nullptr);
        const auto add = [&document](RecordModulo& in, VoceVariabile entry, double value,
                                     const char16_t* name) {
            ElementoNomeVariabile element{0, 2};
            AccessEditVar(document, in, entry, &value, element, name, kAccessoAggiungi);
            RicostruisciValoriCorrenti(in);
            return entry.codice;
        };
        const int32_t g = add(*globals, database_test::VariableEntry(kVariabileReale), 2.5, u"G");
        add(*globals, database_test::VariableEntry(kVariabileReale), 4.0, u"H");
        VoceVariabile linked = database_test::VariableEntry(kVariabileReale);
        linked.moduloGlobale = globals->codice;
        linked.codiceGlobale = g;
        const int32_t r = add(module, linked, 2.5, u"R");
        ASSERT_EQ(UsesOf(*globals, g), 1);

        // A circle of radius 1 whose radius is bound to R.
        InsertBoundCircle(*window, document, module, r);
        ASSERT_EQ(UsesOf(module, r), 1);

        // Cancella (or Annulla of the insertion).
        RemoveCircle(*window, document, c.redo);
        ASSERT_EQ(module.oggetti.count, 0);

        // F6, the module by name, 2.1 typed in the value cell of the global's row.
        modaltest::WhenModal<CBlockNameSelectDlg>([&](CBlockNameSelectDlg& pick) {
            dialogtest::TypeInto(pick, 1270, QString::fromStdU16String(globalsName));
            modaltest::WhenModal<CCADVarInputDlg>([&c](CCADVarInputDlg& dialog) {
                CLVGridWnd& grid = *dialog.Grid();
                grid.SetCurrentCell(c.row, 1);
                ASSERT_TRUE(grid.StartEdit());
                grid.m_editor->clear();
                QTest::keyClicks(grid.m_editor, "2.1");
                QTest::keyClick(grid.m_editor, Qt::Key_Return);
                dialogtest::ClickControl(dialog, IDOK);
            });
            dialogtest::ClickControl(pick, IDOK);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdGlobalVariables, 0), 0);
        globals = FindVariablesModule(document, linked.moduloGlobale);
        ASSERT_NE(globals, nullptr);
        CCADVarValue retyped;
        ASSERT_TRUE(LoadStoredVariable(*globals, c.row == 0 ? g : -2, retyped));
        EXPECT_TRUE(VariableValueText(retyped).startsWith("2.1")) << VariableValueText(retyped).toStdString();

        // Annulla (Ripristina) brings the circle back drawn, with no fatal error; from its own
        // radius when G changed, still bound to R otherwise.
        testsupport::FatalErrorRecorder fatal;
        window->SendMessage(WM_COMMAND, MAKEWPARAM(c.redo ? kCmdRedo : kCmdUndo, 0), 0);
        CCADView* view = window->GetDrawingView();
        ASSERT_NE(view, nullptr);
        view->InvalidateView();
        view->UpdateWindow();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const bool released = c.row == 0;
        const StoredCircle back = CircleOf(module);
        EXPECT_EQ(back.objects, 1);
        if (released) {
            EXPECT_EQ(back.parameters, 0);
            EXPECT_EQ(back.radius, 1.0);
            EXPECT_EQ(UsesOf(module, r), 0);
        } else {
            EXPECT_GT(back.parameters, 0);
            EXPECT_EQ(UsesOf(module, r), 1);
        }

        // Saved, closed and opened again: the same circle.
        StoredCircle read;
        SaveAndReopen(c.module, moduleCode, read);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read.objects, 1);
        EXPECT_EQ(read.parameters, back.parameters);
        EXPECT_EQ(read.radius, back.radius);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
    }
}

} // namespace

} // namespace variable_commands_test
