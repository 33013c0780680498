// The module variables dialog: names, new variables, declaration changes and their timing,
// values, links to global variables and Cancel.
#include "cad/procedure/var_input_dialog.h"

#include <QTimer>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "cad/procedure/tests/var_dialog_fixture.h"
#include "cad/procedure/var_import_dialog.h"
#include "cad/views/spin_button.h"
#include "testsupport/fatal_recorder.h"

namespace var_input_dialog_test {

namespace {

using vartest::Ints;
using vartest::Shown;
using vartest::VariableEntry;

class VarInputDlg : public vartest::VarDialogTest {
  protected:
    // The dialog is created but no modal loop is run, so a test drives it by calls and posted
    // clicks. EXPECT is used because ASSERT needs a void function; the dialog is returned even
    // when Create fails.
    std::unique_ptr<CCADVarInputDlg> Open(RecordModulo& module) {
        auto dialog = std::make_unique<CCADVarInputDlg>(*document, module, QStringLiteral("Pianta"),
                                                        module.codice, module.tipo);
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    // A missing control and one that is not a button both give null here. ASSERT leaves only this
    // helper, so the calling test goes on after the failure is recorded. A disabled button ignores
    // click().
    static void Click(CDialog& dialog, int id) {
        auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
        ASSERT_TRUE(button);
        button->click();
    }
    static void Spin(CDialog& dialog, int id, bool up, int times = 1) {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(PressSpinArrow(dialog.GetDlgItem(id), up));
    }
    static QString Text(CDialog& dialog, int id) { return GetWindowText(dialog.GetDlgItem(id)); }
    static bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }
    static void Select(CCADVarInputDlg& dialog, int32_t row) { dialog.Grid()->SetCurrentCell(row, 0); }
    // Reads the variable back from the module, not from the dialog's controls, so a change that is
    // still waiting does not show here.
    static VoceVariabile Entry(const RecordModulo& module, int32_t key) {
        CCADVarValue v;
        EXPECT_TRUE(LoadStoredVariable(module, key, v));
        return v.entry;
    }
};

// All cases work on the same drawing, so their order matters: the refused names come first and
// expect "base" to be still stored, and the two accepted ones then rename the variable in turn.
TEST_F(VarInputDlg, NamesAreCheckedAsTheyAreTyped) {
    const int32_t a = Add(*drawing, VariableEntry(kVariabileIntera), u"Altezza");
    const int32_t b = Add(*drawing, VariableEntry(kVariabileIntera), u"base");
    struct Case {
        QString typed;
        std::string message; // empty: accepted
        int errorPos;
        std::string stored;
    };
    // Names are compared without regard to case: "ALTEZZA" clashes with "Altezza" of the other
    // row, while "BASE" is accepted on the row that already holds "base". In "luce-netta" position
    // 4 is the hyphen. For "ALTEZZA" and the three blanks the position equals the length, 7 and 3,
    // so nothing is selected. Blanks are dropped from an accepted name, inner ones too.
    const Case cases[] = {
        {"2piani", "ATTENZIONE! Il nume di una variabile non può iniziare con un carattere numerico..", 0,
         "base"},
        {" 2piani", "ATTENZIONE! Il nume di una variabile non può iniziare con un carattere numerico..", 0,
         "base"},
        {"luce-netta", "ATTENZIONE! Carattere non valido nel nome della variabile.", 4, "base"},
        {"ALTEZZA", "ATTENZIONE! Nome di variabile esistente!", 7, "base"},
        {"   ", "Il nome inserito è vuoto o contiene solo caratteri spazio.", 3, "base"},
        {"BASE", "", 0, "BASE"},
        {" luce netta ", "", 0, "lucenetta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The recorded messages pile up from one case to the next, and the check for exactly one
        // message below needs an empty list.
        Shown().clear();
        // A new dialog for each case starts with no change flags and no open editor left by a
        // refused name.
        auto dialog = Open(*drawing);
        CLVGridWnd& grid = *dialog->Grid();
        TypeIntoCell(grid, 1, 0, c.typed);
        PressEnter(grid);
        if (c.message.empty()) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(dialog->m_nChangeFlags & kVarNamesChanged, kVarNamesChanged);
        } else {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0], c.message);
            EXPECT_TRUE(grid.m_editing);
            // The wrong character is selected; a position past the end selects nothing.
            EXPECT_EQ(grid.m_editor->selectionStart(), c.errorPos < c.typed.size() ? c.errorPos : -1);
        }
        EXPECT_EQ(NameOf(*drawing, b), c.stored);
        EXPECT_EQ(NameOf(*drawing, a), "Altezza");
        // OK is sent for refused names too, but its result is checked only for accepted ones,
        // where no faulty edit is left open.
        dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
        if (c.message.empty()) {
            EXPECT_EQ(dialog->result(), IDOK);
        }
    }
}

// The document keeps 63 characters of a variable's name: the cell takes no more and says so of
// the character typed beyond them.
TEST_F(VarInputDlg, ANameTypedPastWhatTheDocumentKeepsIsSaidSo) {
    const int32_t a = Add(*drawing, VariableEntry(kVariabileIntera), u"Altezza");
    Shown().clear();
    auto dialog = Open(*drawing);
    CLVGridWnd& grid = *dialog->Grid();
    // One character over the limit: the 64th is refused with a message and 63 stay in the editor.
    // Enter then stores those 63 without a second message.
    TypeIntoCell(grid, 0, 0, QString(64, QLatin1Char('L')));
    EXPECT_EQ(Shown(), std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo 63 caratteri."});
    EXPECT_EQ(grid.m_editor->text(), QString(63, QLatin1Char('L')));
    PressEnter(grid);
    EXPECT_EQ(NameOf(*drawing, a), std::string(63, 'L'));
    EXPECT_EQ(Shown().size(), 1u);
    dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
}

TEST_F(VarInputDlg, NewVariablesTakeTheFirstFreeVarName) {
    // "VAR_1" occupies the number 1 although new names are written "Var_", because names differing
    // only in case count as the same. The two new variables therefore become Var_2 and Var_3.
    Add(*drawing, VariableEntry(kVariabileReale), u"VAR_1");
    auto dialog = Open(*drawing);
    QPushButton* plus = dialog->Grid()->AppendButton();
    ASSERT_TRUE(plus);
    plus->click();
    // Pressing "+" opens the new name for editing. It is closed here, keeping the proposed name,
    // before the second variable is added.
    dialog->Grid()->EndEdit();
    plus->click();
    EXPECT_EQ(Names(*drawing), (std::vector<std::string>{"VAR_1", "Var_2", "Var_3"}));
    // Declared as the row shown when "+" was pressed, and being named at once.
    EXPECT_EQ(Entry(*drawing, -3).tipo, kVariabileReale);
    EXPECT_TRUE(dialog->Grid()->m_editing);
    EXPECT_EQ(dialog->Grid()->m_currentRow, 2);
    // The flags are compared as a whole: accepting the proposed name of a new variable does not
    // count as a rename.
    EXPECT_EQ(dialog->m_nChangeFlags, kVarAdded);
}

// With no row selected there is no declaration to change and nothing to link, so the controls are
// disabled until the first variable exists.
TEST_F(VarInputDlg, AnEmptyModuleOffersOnlyTheNewVariable) {
    auto dialog = Open(*drawing);
    EXPECT_FALSE(Enabled(*dialog, 1531));
    EXPECT_FALSE(Enabled(*dialog, 1539));
    EXPECT_FALSE(Enabled(*dialog, 1528));
    EXPECT_FALSE(Enabled(*dialog, 1529));
    // There is no row to copy the declaration from, so the new variable is an integer without
    // dimensions.
    dialog->Grid()->AppendButton()->click();
    ASSERT_EQ(drawing->variabili.count, 1);
    EXPECT_EQ(NameOf(*drawing, -1), "Var_1");
    EXPECT_EQ(Entry(*drawing, -1).tipo, kVariabileIntera);
    EXPECT_EQ(Entry(*drawing, -1).dimensioni, 0);
    EXPECT_TRUE(Enabled(*dialog, 1531));
}

// Covers two different stops: the outer limits of -1000 and 1000, and the rule that the lower
// bound stays below the upper one.
TEST_F(VarInputDlg, IndexBoundsStopAtTheLimitsAndAtEachOther) {
    const int32_t v = Add(*drawing, VariableEntry(kVariabileIntera, 1, -999, 999), u"v");
    const int32_t w = Add(*drawing, VariableEntry(kVariabileIntera, 1, 4, 5), u"w");
    auto dialog = Open(*drawing);
    // From -999 the first press reaches -1000 and the other two change nothing; the upper bound
    // goes from 999 to 1000 in the same way.
    Spin(*dialog, 1521, false, 3);
    Spin(*dialog, 1523, true, 3);
    EXPECT_EQ(Text(*dialog, 1275), "-1000");
    EXPECT_EQ(Text(*dialog, 1277), "1000");
    // Leaving the row writes the waiting bounds of v to the module, and the controls then show
    // those of w.
    Select(*dialog, 1);
    EXPECT_EQ(Entry(*drawing, v).inferiore1, -1000);
    EXPECT_EQ(Entry(*drawing, v).superiore1, 1000);
    // With bounds 4 and 5 neither can move towards the other, since they may not become equal. The
    // refused presses leave no change waiting, which is why ApplyPending gives false below.
    Spin(*dialog, 1523, false, 2);
    Spin(*dialog, 1521, true, 2);
    EXPECT_EQ(Text(*dialog, 1275), "4");
    EXPECT_EQ(Text(*dialog, 1277), "5");
    EXPECT_FALSE(dialog->ApplyPending());
    EXPECT_EQ(Entry(*drawing, w).superiore1, 5);
}

TEST_F(VarInputDlg, AWaitingChangeIsWrittenToItsOwnRowWhenTheRowChanges) {
    const int32_t v = Add(*drawing, VariableEntry(kVariabileIntera, 1, 1, 3), u"v", Ints({7, 8, 9}));
    const int32_t n = Add(*drawing, VariableEntry(kVariabileIntera), u"n", Ints({42}));
    auto dialog = Open(*drawing);
    Spin(*dialog, 1523, true); // v: 1..4
    // True tells that the spin has left a change waiting. Without this check the test could pass
    // on a change written at once, and the row change would prove nothing.
    ASSERT_TRUE(dialog->ApplyPending());
    Select(*dialog, 1);
    EXPECT_FALSE(dialog->ApplyPending());
    // The change must land in v, the row being left, and not in n, the row just selected.
    // Extending 1..3 to 1..4 keeps the 9 at index 3 and gives the new element 4 the value 0, while
    // n keeps its declaration and its 42.
    EXPECT_EQ(Entry(*drawing, v).superiore1, 4);
    EXPECT_EQ(IntOf(*drawing, v, 3), 9);
    EXPECT_EQ(IntOf(*drawing, v, 4), 0);
    EXPECT_EQ(Entry(*drawing, n).dimensioni, 0);
    EXPECT_EQ(IntOf(*drawing, n), 42);
    EXPECT_EQ(Text(*dialog, 1442), "4");
}

// Here the row stays the same, so only the passing of time can write the change.
TEST_F(VarInputDlg, AWaitingChangeIsWrittenAfterTheDelay) {
    const int32_t v = Add(*drawing, VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 11), u"s");
    auto dialog = Open(*drawing);
    Spin(*dialog, 1516, true, 2);
    // Straight after the two presses the module still holds the old length of 11.
    EXPECT_EQ(Entry(*drawing, v).lunghezzaTesto, 11);
    // The macro keeps the event loop running while it polls, which lets the delay expire. It goes
    // on as soon as nothing is waiting, after two seconds at most, and the length is then 11 + 2 =
    // 13.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->ApplyPending(), 2000);
    EXPECT_EQ(Entry(*drawing, v).lunghezzaTesto, 13);
}

// When the number of dimensions changes, the values must be placed again by their indexes. Two
// cases are followed: a scalar that becomes a vector, and a vector that becomes a matrix.
TEST_F(VarInputDlg, ANewNumberOfDimensionsKeepsTheValuesByIndex) {
    const int32_t x = Add(*drawing, VariableEntry(kVariabileReale), u"x", vartest::Reals({2.5}));
    const int32_t f = Add(*drawing, VariableEntry(kVariabileLogica, 1, 1, 2), u"f", Ints({1, 1}));
    auto dialog = Open(*drawing);
    Click(*dialog, 1537); // a length first: its change alone would copy the bytes as they are
    Click(*dialog, 1540); // then a vector
    dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    const VoceVariabile entry = Entry(*drawing, x);
    EXPECT_EQ(entry.dimensioni, 1);
    // The low three bits of the attributes hold the unit, and 1 is the length chosen by the first
    // click.
    EXPECT_EQ(entry.attributi & 7, 1);
    CCADVarValue stored;
    ASSERT_TRUE(LoadStoredVariable(*drawing, x, stored));
    double second = 0;
    // ElementAt gives the bytes of the element, so the real is copied out of them. The scalar's
    // 2.5 is expected at index 1 of the new vector.
    std::memcpy(&second, stored.ElementAt(1, 0), 8);
    EXPECT_EQ(second, 2.5);

    // Set up before the second dialog opens, so that a fatal error raised at any step of the
    // change to a matrix is recorded and can be checked afterwards.
    testsupport::FatalErrorRecorder fatal;
    auto again = Open(*drawing);
    Select(*again, 1);
    Click(*again, 1541); // f becomes a matrix
    again->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(fatal.last(), "");
    EXPECT_EQ(Entry(*drawing, f).dimensioni, 2);
    // The value that was at index 2 of the vector is found at row 2, column 1 of the matrix.
    EXPECT_EQ(IntOf(*drawing, f, 2, 1), 1);
}

// The 42 is not converted to the new type: the variable ends as a real whose value is 0.
TEST_F(VarInputDlg, ATypeChangeClearsTheValue) {
    const int32_t n = Add(*drawing, VariableEntry(kVariabileIntera), u"n", Ints({42}));
    auto dialog = Open(*drawing);
    Click(*dialog, 1532);
    Click(*dialog, 1536);
    dialog->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Entry(*drawing, n).tipo, kVariabileReale);
    CCADVarValue stored;
    ASSERT_TRUE(LoadStoredVariable(*drawing, n, stored));
    EXPECT_EQ(stored.FormatValue(false, false), "0");
}

TEST_F(VarInputDlg, AValueThatDoesNotFitIsExplainedAndKeptOpen) {
    VoceVariabile entry = VariableEntry(kVariabileIntera);
    // The variable only accepts values below 10. The message quotes this condition with the
    // variable's own name, "piani < 10".
    entry.controllo[0] = kCheckMinore;
    SetLimiteIntero(entry.limite1, 10);
    const int32_t n = Add(*drawing, entry, u"piani", Ints({3}));
    auto dialog = Open(*drawing);
    CLVGridWnd& grid = *dialog->Grid();
    TypeIntoCell(grid, 0, 1, "12");
    PressEnter(grid);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("piani < 10"), std::string::npos);
    EXPECT_TRUE(grid.m_editing);
    // A refused value never reaches the module, which still holds the 3. The editor stays open, so
    // the next attempts only replace its text.
    EXPECT_EQ(IntOf(*drawing, n), 3);
    grid.m_editor->setText("tre");
    PressEnter(grid);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1], "ATTENZIONE! Numero non valido.");
    grid.m_editor->setText("9");
    PressEnter(grid);
    EXPECT_EQ(IntOf(*drawing, n), 9);
    // Just the values flag is set: the two refused attempts and the accepted one leave no trace of
    // any other kind of change.
    EXPECT_EQ(dialog->m_nChangeFlags, kVarValuesChanged);
}

// Makes each kind of change that Cancel must undo: a rename, a value, a link removed, a variable
// added and a link made. The use counts live in the globals module, outside the module being
// edited, so they have to be put back as well.
TEST_F(VarInputDlg, CancelPutsBackNamesValuesAndGlobalUseCounts) {
    const int32_t g = Add(*globals, VariableEntry(kVariabileIntera), u"piani", Ints({3}));
    const int32_t h = Add(*globals, VariableEntry(kVariabileIntera), u"campate", Ints({4}));
    // The link from p is what gives "piani" its use count of 1.
    AddLinked(*drawing, VariableEntry(kVariabileIntera), u"p", globals->codice, g);
    const int32_t n = Add(*drawing, VariableEntry(kVariabileIntera), u"n", Ints({5}));
    ASSERT_EQ(Counter(*globals, g), 1);
    auto dialog = Open(*drawing);
    CLVGridWnd& grid = *dialog->Grid();
    TypeIntoCell(grid, 1, 0, "numero");
    PressEnter(grid);
    TypeIntoCell(grid, 1, 1, "6");
    PressEnter(grid);
    // p: internal (its link goes), then the global "campate" linked to n.
    Select(*dialog, 0);
    Click(*dialog, 1528);
    EXPECT_EQ(Counter(*globals, g), 0);
    grid.AppendButton()->click();
    // Closes the name editor opened by "+", so that the new variable keeps the name Var_1 before
    // another row is selected.
    grid.EndEdit();
    ASSERT_EQ(Names(*drawing), (std::vector<std::string>{"p", "numero", "Var_1"}));
    Select(*dialog, 1);
    // Queued before the click, because the click opens a modal dialog and does not return until
    // that closes. The timer fires inside the modal loop, picks a row there and confirms it.
    QTimer::singleShot(0, [] {
        auto* pick = dynamic_cast<CCADVarCreateDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(pick);
        pick->Grid()->SetCurrentCell(1, 0); // "campate"
        pick->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Click(*dialog, 1529);
    EXPECT_EQ(Entry(*drawing, n).codiceGlobale, h);
    EXPECT_EQ(Text(*dialog, 1527), "campate");
    // Choosing the global has raised its use count already, before the outer dialog is confirmed,
    // so Cancel really has something to take back.
    ASSERT_EQ(Counter(*globals, h), 1);

    dialog->Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog->result(), IDCANCEL);
    // The added Var_1 is gone and "numero" is "n" again. Below, the count of "piani" returns from
    // 0 to 1 and that of "campate" from 1 to 0.
    EXPECT_EQ(Names(*drawing), (std::vector<std::string>{"p", "n"}));
    EXPECT_EQ(IntOf(*drawing, n), 5);
    EXPECT_EQ(Counter(*globals, g), 1);
    EXPECT_EQ(Counter(*globals, h), 0);
}

TEST_F(VarInputDlg, ALinkToAGoneModuleShowsAsBroken) {
    const int32_t g = Add(*globals, VariableEntry(kVariabileIntera), u"piani");
    const int32_t p = AddLinked(*drawing, VariableEntry(kVariabileIntera), u"p", globals->codice, g);
    // The variables module goes without its links being undone (an older or damaged document).
    const int32_t gone = globals->codice;
    // The record is changed in place, past the functions that keep links and use counts in step.
    // The globals module itself stays; p now names a module code, 100 above the real one, that the
    // document is expected not to have. Elements are counted from 1.
    VoceVariabile& stored = *reinterpret_cast<VoceVariabile*>(BoxElementAt(drawing->variabili, 1));
    stored.moduloGlobale = gone + 100;
    testsupport::FatalErrorRecorder fatal;
    auto dialog = Open(*drawing);
    EXPECT_EQ(Text(*dialog, 1526), "(collegamento interrotto)");
    EXPECT_EQ(Text(*dialog, 1527), "(collegamento interrotto)");
    EXPECT_TRUE(dialog->GetDlgItem(1526)->isVisible());
    CLVGridWnd& grid = *dialog->Grid();
    TypeIntoCell(grid, 0, 0, "piano");
    PressEnter(grid);
    EXPECT_EQ(NameOf(*drawing, p), "piano");
    // A rename must leave the broken link as it was, and not clear it in passing.
    EXPECT_EQ(Entry(*drawing, p).moduloGlobale, gone + 100);
    dialog->Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    // Covers opening, renaming and cancelling alike: none of them may end in a fatal error because
    // the linked module is not found.
    EXPECT_EQ(fatal.last(), "");
    EXPECT_EQ(NameOf(*drawing, p), "p");

    auto again = Open(*drawing);
    Click(*again, 1528); // internal: the broken link is dropped
    again->Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(fatal.last(), "");
    // A module code of 0 means that the variable has no link to a global one.
    EXPECT_EQ(Entry(*drawing, p).moduloGlobale, 0);
}

// Only "a" is linked from the drawing, so of three selected rows two can go and one must stay.
TEST_F(VarInputDlg, VariablesInUseAreKeptWhenRowsAreDeleted) {
    const int32_t g = Add(*globals, VariableEntry(kVariabileIntera), u"a");
    Add(*globals, VariableEntry(kVariabileIntera), u"b");
    Add(*globals, VariableEntry(kVariabileIntera), u"c");
    AddLinked(*drawing, VariableEntry(kVariabileIntera), u"p", globals->codice, g);
    // This constructor takes the code of a variables module instead of a module record. The button
    // that makes a variable internal is hidden in this case.
    CCADVarInputDlg dialog(*document, QStringLiteral("Globali"), globals->codice);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle(), "Modulo Variabili: Globali");
    EXPECT_FALSE(dialog.GetDlgItem(1528)->isVisible());
    EXPECT_EQ(Text(dialog, 1486), "Usata 1 volte");
    dialog.Grid()->SetCurrentCell(0, 0);
    dialog.Grid()->ExtendSelection(2, 0);
    // One variable in use is enough for the answer to be false for the whole selection. The delete
    // command, called directly, still removes the unused "b" and "c" and keeps "a".
    EXPECT_FALSE(dialog.CanDeleteVariables());
    dialog.OnDeleteVariable();
    EXPECT_EQ(Names(*globals), (std::vector<std::string>{"a"}));
    EXPECT_EQ(dialog.m_nChangeFlags, kVarDeleted);
}

TEST_F(VarInputDlg, ANewVariablesModuleIsMadeByName) {
    // A code of 0 asks for a new module. After Create the dialog holds the code given to it, and
    // the test finds the module in the document by that code.
    CCADVarInputDlg dialog(*document, QStringLiteral("Costanti"), 0);
    ASSERT_TRUE(dialog.Create());
    ASSERT_NE(dialog.m_nModuleCode, 0);
    ASSERT_NE(FindVariablesModule(*document, dialog.m_nModuleCode), nullptr);
    dialog.Grid()->AppendButton()->click();
    dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(Names(*FindVariablesModule(*document, dialog.m_nModuleCode)),
              std::vector<std::string>{"Var_1"});
}

} // namespace

} // namespace var_input_dialog_test
