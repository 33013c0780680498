// The variables commands of the menus: Shift+F6 and Ctrl+F6 in a module window open the
// variables and user variables dialogs on the window's module, F6 opens a variables module by
// name; OK marks the document modified. A variable deleted or retyped while only objects of the
// undo or redo history name it leaves them unbound, and says so: Annulla or Ripristina brings them
// back with the values they showed, drawn and saved, and the document opens again. A variable
// given another value leaves them bound: they come back showing it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "cad/app/cad_doc.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/module_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/procedure/var_user_dialog.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_view.h"
#include "cad/views/property_dialog.h"
#include "testsupport/decimal_comma_locale.h"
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

// The one object of a drawing module: its parameter count, where its centre is, its radius as
// stored and the radius it is drawn with (its bound fields evaluated from the current values a
// drawing pass takes).
struct StoredCircle {
    int32_t objects = 0;
    int32_t parameters = -1;
    double x = 0, y = 0;
    double radius = 0;
    double drawn = 0;
};

StoredCircle CircleOf(RecordDocumento& document, RecordModulo& module) {
    StoredCircle circle{module.oggetti.count};
    if (module.oggetti.count != 1) return circle;
    // The current values as a drawing pass takes them.
    SetVariabiliCorrentiMod(document, module, 0);
    const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, 1));
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(module.oggetti, 1), d);
    circle.parameters = o.numParametri;
    std::memcpy(&circle.radius, o.fissa + 96, 8);
    ParametriOggetto(module, o);
    std::memcpy(&circle.x, o.fissa, 8);
    std::memcpy(&circle.y, o.fissa + 8, 8);
    std::memcpy(&circle.drawn, o.fissa + 96, 8);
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
    read = CircleOf(*run.app().EngineDocument(), *reopened);
}

int32_t UsesOf(const RecordModulo& module, int32_t code) {
    CCADVarValue variable;
    return LoadStoredVariable(module, code, variable) ? std::max(0, variable.entry.contatore) : -1;
}

// The message that tells of bindings dropped from the history.
constexpr const char* kHistoryUnbound =
    "ATTENZIONE! Alcuni oggetti che Annulla o Ripristina possono riportare erano legati a variabili "
    "eliminate o di tipo o dimensioni non più ammessi.\nTorneranno non parametrici, con i valori che "
    "mostravano.";

TEST_F(VariableCommands, AVariableOnlyTheHistoryNamesUnbindsItWhenDeletedOrRetypedAndStaysBoundToANewValue) {
    enum class Change { kDelete, kLogical, kText, kVector, kMatrix, kValue };
    const struct Case {
        const char* module;
        Change change;
        bool redo; // the circle waits in the redo history (undone) rather than the undo (deleted)
    } cases[] = {
        {"Cancellata", Change::kDelete, false}, {"Logica", Change::kLogical, false},
        {"Testo", Change::kText, false},        {"Vettore", Change::kVector, false},
        {"Matrice", Change::kMatrix, false},    {"RCancellata", Change::kDelete, true},
        {"RLogica", Change::kLogical, true},    {"RTesto", Change::kText, true},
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

        // R = 2.5, and a circle of radius 1 whose radius is bound to R (Proprietà > Parametri): it
        // is drawn with radius 2.5.
        VoceVariabile entry = database_test::VariableEntry(kVariabileReale);
        const double value = 2.5;
        ElementoNomeVariabile name{0, 2};
        AccessEditVar(document, module, entry, &value, name, u"R", kAccessoAggiungi);
        RicostruisciValoriCorrenti(module);
        const int32_t r = entry.codice;
        InsertBoundCircle(*window, document, module, r);
        ASSERT_EQ(UsesOf(module, r), 1);
        ASSERT_EQ(CircleOf(document, module).drawn, 2.5);

        // Cancella (or Annulla of the insertion): R is used 0 times.
        RemoveCircle(*window, document, c.redo);
        ASSERT_EQ(module.oggetti.count, 0);
        ASSERT_EQ(UsesOf(module, r), 0);

        // Edita > Variabili: R deleted from its menu, given another type or shape, or 2.1 typed in
        // its value cell.
        const size_t said = messages.Texts().size();
        modaltest::WhenModal<CCADVarInputDlg>([&c](CCADVarInputDlg& dialog) {
            if (c.change == Change::kValue) {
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
                                : c.change == Change::kText   ? 1533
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
        const bool released = c.change != Change::kValue;
        // The user is told of what the history lost, and only then.
        const std::vector<std::string> told(messages.Texts().begin() + static_cast<std::ptrdiff_t>(said),
                                            messages.Texts().end());
        EXPECT_EQ(told, released ? std::vector<std::string>{kHistoryUnbound} : std::vector<std::string>{});
        if (!released) {
            CCADVarValue retyped;
            ASSERT_TRUE(LoadStoredVariable(module, r, retyped));
            EXPECT_TRUE(VariableValueText(retyped).startsWith("2.1"))
                << VariableValueText(retyped).toStdString();
        }

        // Annulla (Ripristina) brings the circle back drawn, with no fatal error: with the radius
        // it showed and no use of what R has become, or still bound to R and showing its value.
        testsupport::FatalErrorRecorder fatal;
        window->SendMessage(WM_COMMAND, MAKEWPARAM(c.redo ? kCmdRedo : kCmdUndo, 0), 0);
        CCADView* view = window->GetDrawingView();
        ASSERT_NE(view, nullptr);
        view->InvalidateView();
        view->UpdateWindow();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const StoredCircle back = CircleOf(document, module);
        EXPECT_EQ(back.objects, 1);
        if (released) {
            EXPECT_EQ(back.parameters, 0);
            EXPECT_EQ(back.drawn, 2.5);
            if (c.change != Change::kDelete) {
                EXPECT_EQ(UsesOf(module, r), 0);
            }
        } else {
            EXPECT_GT(back.parameters, 0);
            EXPECT_EQ(back.drawn, 2.1);
            EXPECT_EQ(UsesOf(module, r), 1);
        }
        const int32_t uses = UsesOf(module, r);

        // Saved, closed and opened again: the same circle, and R's uses as the reading counts them.
        StoredCircle read;
        SaveAndReopen(c.module, moduleCode, read);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read.objects, 1);
        EXPECT_EQ(read.parameters, back.parameters);
        EXPECT_EQ(read.radius, back.radius);
        EXPECT_EQ(read.drawn, back.drawn);
        RecordModulo* reopened = nullptr;
        GetPointerModulo(*run.app().EngineDocument(), kModuloDisegno, moduleCode, reopened);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(UsesOf(*reopened, r), uses);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
    }
}

// F6 on the global variables: a circle's radius bound to a drawing variable linked to the global
// G. With the circle only in the history (deleted, or its insertion undone), G given another value
// leaves it bound, with no word: Annulla (Ripristina) brings it back drawn with what R gives, saved
// and opened again with the same uses. Another global changed leaves the binding as it was too.
TEST_F(VariableCommands, AGlobalOnlyTheHistoryReachesGivenAnotherValueLeavesTheObjectBound) {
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
        const size_t said = messages.Texts().size();
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdGlobalVariables, 0), 0);
        EXPECT_EQ(messages.Texts().size(), said);
        globals = FindVariablesModule(document, linked.moduloGlobale);
        ASSERT_NE(globals, nullptr);
        CCADVarValue retyped;
        ASSERT_TRUE(LoadStoredVariable(*globals, c.row == 0 ? g : -2, retyped));
        EXPECT_TRUE(VariableValueText(retyped).startsWith("2.1")) << VariableValueText(retyped).toStdString();

        // Annulla (Ripristina) brings the circle back drawn, with no fatal error, bound to R and
        // drawn with what R gives it now, as a circle drawn now is.
        testsupport::FatalErrorRecorder fatal;
        window->SendMessage(WM_COMMAND, MAKEWPARAM(c.redo ? kCmdRedo : kCmdUndo, 0), 0);
        CCADView* view = window->GetDrawingView();
        ASSERT_NE(view, nullptr);
        view->InvalidateView();
        view->UpdateWindow();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const StoredCircle back = CircleOf(document, module);
        EXPECT_EQ(back.objects, 1);
        EXPECT_GT(back.parameters, 0);
        EXPECT_EQ(UsesOf(module, r), 1);
        const uint8_t* given = ValoreCorrenteVariabile(module, BoxElementFind(module.variabili, r));
        ASSERT_NE(given, nullptr);
        double current = 0;
        std::memcpy(&current, given, 8);
        EXPECT_EQ(back.drawn, current);

        // Saved, closed and opened again: the same circle, R used once.
        StoredCircle read;
        SaveAndReopen(c.module, moduleCode, read);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read.objects, 1);
        EXPECT_EQ(read.parameters, back.parameters);
        EXPECT_EQ(read.drawn, back.drawn);
        RecordModulo* reopened = nullptr;
        GetPointerModulo(*run.app().EngineDocument(), kModuloDisegno, moduleCode, reopened);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(UsesOf(*reopened, r), 1);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
    }
}

} // namespace

} // namespace variable_commands_test

// A circle drawn with the pointer and bound to a variable in Modifica > Proprietà, then taken away
// (Modifica > Cancella, Modifica > Trasla, or Annulla of the binding) while Edita > Variabili
// changes the variable. Edita > Annulla or Ripristina brings it back with the values it showed:
// bound, showing the variable's new value, when the variable only took another value; unbound,
// with the radius it was drawn with, and the user told, when the variable was deleted or retyped.
// Proprietà shows the radius, perimeter and area it is drawn with; File > Salva, closing and
// opening again give the same circle and the variable's uses as the reading counts them.
namespace bound_history_test {

namespace {

constexpr UINT kCmdCircle = 32843; // Inserisci > Cerchio > Centro, Raggio
constexpr UINT kCmdMove = 32940;   // Modifica > Trasla
constexpr UINT kCmdDelete = 32880; // Modifica > Cancella
constexpr UINT kCmdProperties = 32887;
constexpr UINT kCmdDeleteVariable = 33047;
constexpr int kTypeReal = 1532;
constexpr int kTypeLogical = 1534;
constexpr int kFirstName = 10000;
constexpr int kFirstValue = 11000;
constexpr int kFirstVariable = 12000;
constexpr int kRows = 20;
constexpr int kOk = 101;
constexpr int kCancel = 1564;

constexpr double kCx = 0.05, kCy = 0.04; // the circle's centre as drawn
constexpr double kDrawn = 0.01;          // its radius as drawn with the pointer
constexpr double kBound = 0.025;         // RC when the radius is bound to it
constexpr double kChanged = 0.02;        // RC's new value

using variable_commands_test::kHistoryUnbound;

// The one circle of a module, as a drawing pass draws it.
using Circle = variable_commands_test::StoredCircle;
using variable_commands_test::CircleOf;

// The uses of the module's first variable ("Usata %d volte"), -1 when it has none.
int32_t Uses(const RecordModulo& module) {
    CCADVarValue variable;
    return LoadStoredVariable(module, -1, variable) ? std::max(0, variable.entry.contatore) : -1;
}

// The number a row of the properties dialog shows ("0.025 m"), NaN when there is none.
double Shown(const QString& text) {
    bool ok = false;
    const double value =
        text.section(QLatin1Char(' '), 0, 0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : std::nan("");
}

class BoundHistory : public apptest::DrawingWindow {
  public:
    void SetUp() override {
        InitUnitSettings();
        apptest::DrawingWindow::SetUp();
    }
    // A new drawing module's window, shown as the fixture shows its first.
    void OpenDrawing(const QString& name) {
        frame = run.OpenModule(name);
        ASSERT_NE(frame, nullptr);
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
        frame->resize(480, 360);
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(frame->m_pModule->grc, origin, 11);
        Repaint();
    }
    RecordDocumento& Document() { return *run.app().EngineDocument(); }
    RecordModulo& Module() { return *frame->m_pModule; }
    Circle Current() { return CircleOf(Document(), Module()); }
    // Ends a selection with the right button, away from the circle.
    void EndSelection() { ClickAt(0.11, 0.08, Qt::RightButton); }

    // Inserisci > Cerchio > Centro, Raggio with two clicks.
    void DrawCircle() {
        Choose(kCmdCircle);
        ClickAt(kCx, kCy);
        ClickAt(kCx + kDrawn, kCy);
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
    }
    // Edita > Variabili: act on the dialog, then OK.
    void Variables(const std::function<void(CCADVarInputDlg&)>& act) {
        bool shown = false;
        modaltest::WhenModal<CCADVarInputDlg>([&](CCADVarInputDlg& dialog) {
            shown = true;
            act(dialog);
            dialogtest::ClickControl(dialog, IDOK);
        });
        Choose(kCmdModuleVariables);
        EXPECT_TRUE(shown) << "Edita > Variabili showed no dialog";
    }
    static void TypeValue(CCADVarInputDlg& dialog, int row, const QString& text) {
        CLVGridWnd& grid = *dialog.Grid();
        grid.SetCurrentCell(row, 1);
        ASSERT_TRUE(grid.StartEdit());
        grid.m_editor->clear();
        QTest::keyClicks(grid.m_editor, text);
        QTest::keyClick(grid.m_editor, Qt::Key_Return);
    }
    static void Click(CDialog& dialog, int id) {
        auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // The real variable RC of the value, made in Edita > Variabili.
    void AddRC(double value) {
        Variables([&](CCADVarInputDlg& dialog) {
            CLVGridWnd& grid = *dialog.Grid();
            grid.AppendButton()->click();
            grid.m_editor->clear();
            QTest::keyClicks(grid.m_editor, "RC");
            QTest::keyClick(grid.m_editor, Qt::Key_Return);
            grid.EndEdit();
            grid.SetCurrentCell(0, 0);
            Click(dialog, kTypeReal);
            TypeValue(dialog, 0, QString::number(value));
        });
    }
    // Modifica > Proprietà on the circle drawn with radius `radius`; act answers the dialog.
    void Properties(double radius, const std::function<void(CInputPropertyDlg&)>& act) {
        Choose(kCmdProperties);
        ClickAt(kCx + radius, kCy);
        bool shown = false;
        modaltest::WhenModal<CInputPropertyDlg>([&](CInputPropertyDlg& dialog) {
            shown = true;
            act(dialog);
        });
        EndSelection();
        EXPECT_TRUE(shown) << "the properties dialog did not show";
    }
    static int RowNamed(CInputPropertyDlg& dialog, const QString& name) {
        for (int i = 0; i < kRows; ++i)
            if (QWidget* label = dialog.GetDlgItem(kFirstName + i); label && GetWindowText(label) == name)
                return i;
        return -1;
    }
    static double RowValue(CInputPropertyDlg& dialog, const QString& name) {
        const int row = RowNamed(dialog, name);
        return row < 0 ? std::nan("") : Shown(GetWindowText(dialog.GetDlgItem(kFirstValue + row)));
    }
    // Radius, perimeter and area as Proprietà lists them for the circle drawn with `radius`.
    std::array<double, 3> Listed(double radius) {
        std::array<double, 3> listed{std::nan(""), std::nan(""), std::nan("")};
        Properties(radius, [&](CInputPropertyDlg& dialog) {
            listed = {RowValue(dialog, "R"), RowValue(dialog, "p"), RowValue(dialog, "a")};
            dialogtest::ClickControl(dialog, kCancel);
        });
        return listed;
    }
    static void ExpectListed(const std::array<double, 3>& listed, double radius) {
        // Three decimals of metres, as the unit prints them.
        EXPECT_NEAR(listed[0], radius, 0.0005);
        EXPECT_NEAR(listed[1], 2 * std::numbers::pi * radius, 0.0005);
        EXPECT_NEAR(listed[2], std::numbers::pi * radius * radius, 0.0005);
    }
    // The radius bound to RC in Proprietà: its row takes RC from the variables' list.
    void BindRadius() {
        Properties(kDrawn, [](CInputPropertyDlg& dialog) {
            const int row = RowNamed(dialog, "R");
            ASSERT_GE(row, 0);
            auto* box = qobject_cast<QComboBox*>(dialog.GetDlgItem(kFirstVariable + row));
            ASSERT_NE(box, nullptr);
            const int rc = box->findText("RC");
            ASSERT_GE(rc, 0);
            box->setCurrentIndex(rc);
            dialogtest::ClickControl(dialog, kOk);
        });
    }
    // File > Salva as name.grc, File > Nuovo, then the file from the recent list: no message on
    // the way (a counter the reading corrects says so). The circle and RC's uses as read back.
    void SaveAndReopen(const char* name, Circle& read, int32_t& uses) {
        const int32_t code = Module().codice;
        const QString path = QString::fromStdString(run.folder()) + "/" + name + ".grc";
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame = nullptr;
        view = nullptr;
        const size_t said = messages.Texts().size();
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_MRU_FILE1, 0), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(messages.Texts().size(), said) << messages.Texts().back();
        ASSERT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        RecordModulo* reopened = nullptr;
        GetPointerModulo(Document(), kModuloDisegno, code, reopened);
        ASSERT_NE(reopened, nullptr);
        read = CircleOf(Document(), *reopened);
        uses = Uses(*reopened);
    }

    dialogtest::MessageRecorder messages;
};

// A bound circle's Proprietà lists the radius, perimeter and area it is drawn with, that of the
// variable, not those of the radius it was drawn with before the binding; under the C locale and
// under two whose decimal point is a comma.
TEST_F(BoundHistory, PropertiesListTheValuesABoundCircleIsDrawnWith) {
    for (const char* locale : {"C", "it_IT.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        std::optional<testsupport::DecimalCommaLocale> numbers;
        if (std::strcmp(locale, "C") != 0) {
            numbers.emplace(LC_NUMERIC, locale);
            ASSERT_TRUE(numbers->set()) << locale << " is not installed";
        }
        OpenDrawing(QStringLiteral("Proprietà ") + QString::fromLatin1(locale));
        DrawCircle();
        ASSERT_EQ(Objects(), 1);
        const double drawn = Current().drawn;
        ASSERT_NEAR(drawn, kDrawn, 0.001);
        ExpectListed(Listed(drawn), drawn);
        AddRC(kBound);
        BindRadius();
        const Circle bound = Current();
        ASSERT_GT(bound.parameters, 0);
        ASSERT_NEAR(bound.drawn, kBound, 1e-12);
        Repaint();
        ExpectListed(Listed(kBound), kBound);
    }
}

TEST_F(BoundHistory, AnnullaAndRipristinaBringTheCircleBackWithTheValuesItShowed) {
    enum class Away { kDelete, kMove, kUndoBinding };
    enum class Change { kValue, kDelete, kLogical };
    const struct Case {
        const char* name;
        Away away;
        Change change;
    } cases[] = {
        {"CancellaValore", Away::kDelete, Change::kValue},
        {"TraslaValore", Away::kMove, Change::kValue},
        {"LegameValore", Away::kUndoBinding, Change::kValue},
        {"CancellaEliminata", Away::kDelete, Change::kDelete},
        {"CancellaLogica", Away::kDelete, Change::kLogical},
        {"LegameEliminata", Away::kUndoBinding, Change::kDelete},
        {"LegameLogica", Away::kUndoBinding, Change::kLogical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDrawing(QString::fromLatin1(c.name));
        if (HasFatalFailure()) return;

        DrawCircle();
        ASSERT_EQ(Objects(), 1);
        const Circle first = Current();
        const double drawn = first.drawn;
        AddRC(kBound);
        BindRadius();
        ASSERT_NEAR(Current().drawn, kBound, 1e-12);
        ASSERT_EQ(Uses(Module()), 1);
        Repaint();

        // Taken away: Cancella or Trasla of the circle, or Annulla of its binding.
        switch (c.away) {
        case Away::kDelete:
            Choose(kCmdDelete);
            ClickAt(kCx + kBound, kCy);
            EndSelection();
            ASSERT_EQ(Objects(), 0);
            break;
        case Away::kMove:
            Choose(kCmdMove);
            ClickAt(kCx + kBound, kCy);
            EndSelection();
            ClickAt(0.02, 0.02);
            ClickAt(0.03, 0.02);
            ASSERT_NEAR(Current().x, first.x + 0.01, 0.001);
            break;
        case Away::kUndoBinding:
            Choose(kCmdUndo);
            ASSERT_EQ(Current().parameters, 0);
            ASSERT_EQ(Current().drawn, drawn);
            break;
        }
        ASSERT_EQ(Uses(Module()), c.away == Away::kMove ? 1 : 0);
        Repaint();

        // Edita > Variabili: RC given another value, deleted, or made Logico.
        const size_t said = messages.Texts().size();
        Variables([&c](CCADVarInputDlg& dialog) {
            switch (c.change) {
            case Change::kValue:
                TypeValue(dialog, 0, QString::number(kChanged));
                break;
            case Change::kDelete:
                dialog.Grid()->SetCurrentCell(0, 0);
                dialog.Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdDeleteVariable, 0), 0);
                break;
            case Change::kLogical:
                dialog.Grid()->SetCurrentCell(0, 0);
                Click(dialog, kTypeLogical);
                break;
            }
        });
        ASSERT_EQ(Module().variabili.count, c.change == Change::kDelete ? 0 : 1);
        const bool released = c.change != Change::kValue;
        const std::vector<std::string> told(messages.Texts().begin() + static_cast<std::ptrdiff_t>(said),
                                            messages.Texts().end());
        EXPECT_EQ(told, released ? std::vector<std::string>{kHistoryUnbound} : std::vector<std::string>{});
        Repaint();

        // Annulla (Ripristina of the binding): the circle where it was, bound and showing RC's new
        // value, or unbound with the radius it showed when it left.
        testsupport::FatalErrorRecorder fatal;
        Choose(c.away == Away::kUndoBinding ? kCmdRedo : kCmdUndo);
        Repaint();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const Circle back = Current();
        ASSERT_EQ(back.objects, 1);
        EXPECT_EQ(back.x, first.x);
        EXPECT_EQ(back.y, first.y);
        const double radius = released ? kBound : kChanged;
        EXPECT_NEAR(back.drawn, radius, 1e-12);
        if (released) {
            EXPECT_EQ(back.parameters, 0);
            EXPECT_EQ(Uses(Module()), c.change == Change::kDelete ? -1 : 0);
        } else {
            EXPECT_GT(back.parameters, 0);
            EXPECT_EQ(Uses(Module()), 1);
        }
        ExpectListed(Listed(radius), radius);
        const int32_t uses = Uses(Module());

        // Saved, closed and opened again: the same circle, RC's uses as the reading counts them.
        Circle read;
        int32_t readUses = -2;
        SaveAndReopen(c.name, read, readUses);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read.objects, 1);
        EXPECT_EQ(read.parameters, back.parameters);
        EXPECT_NEAR(read.drawn, radius, 1e-12);
        EXPECT_EQ(readUses, uses);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
    }
}

} // namespace

} // namespace bound_history_test
