// Names and texts that end in the document of the running program: each field takes what the
// document file keeps and says so of what is typed beyond it, and what it took comes back the same
// after the document is saved, closed and opened again. Names and texts hold accented and
// non-Latin letters where their fields take them; variable names are letters, digits and "_".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/module_frame.h"
#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/file_block.h"
#include "cad/engine/procedure/tree/output_blocks.h"
#include "cad/engine/render/tests/dimension_test_object.h"
#include "cad/procedure/var_array_dialog.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/procedure/var_user_dialog.h"
#include "cad/views/dim_style_table.h"
#include "cad/views/layer_dialogs.h"
#include "cad/views/spin_button.h"
#include "cad/views/tests/modal_guard.h"
#include "cad/views/text_input_dialogs.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace document_fields_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdLayer = 32908; // Formato > Layer
constexpr int kLayerName = 1723;
constexpr int kLayerApplyName = 1478;

using dialogtest::TypeText;

// A text of n characters with accented and non-Latin letters all along it.
QString Letters(int n) {
    return QStringLiteral("Àrea già Ωμέγα Жёлтый 東京駅 çñü ").repeated(n / 20 + 1).left(n);
}

std::string Said(int maximum) {
    return "ATTENZIONE! Il campo accetta al massimo " + std::to_string(maximum) + " caratteri.";
}

// The running program with a drawing "Pianta" open in its window.
class DocumentFields : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        frame = run.OpenModule(QStringLiteral("Pianta"));
        ASSERT_NE(frame, nullptr);
        code = frame->m_nModuleCode;
        path = QDir(QString::fromStdString(run.folder())).filePath(QStringLiteral("Campi.grc"));
    }
    CCADDoc& doc() { return *run.app().m_pCurrentDoc; }
    RecordModulo& module() { return *frame->m_pModule; }
    void Choose(UINT id) {
        QAction* action = apptest::FindAction(run.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        run.Idle();
    }
    // Saved, closed (File > Nuovo) and opened again, "Pianta" again in its window; nothing is said
    // on the way.
    void SaveCloseAndReopen(const QString& name = QStringLiteral("Pianta")) {
        const size_t shown = messages.Texts().size();
        ASSERT_TRUE(doc().DoSave(path));
        frame = nullptr;
        run.app().OnFileNew();
        ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
        ModuleChoice choice;
        choice.name = name;
        choice.code = code;
        choice.kind = kModuloDisegno;
        frame = run.frame().OpenModuleFrame(choice);
        ASSERT_NE(frame, nullptr);
        run.Idle();
        EXPECT_EQ(messages.Texts().size(), shown) << messages.Texts().back();
    }
    QString ModuleName() {
        return QString::fromUtf16(module().nome, LenUCString(module().nome, kLenNomeModulo));
    }
    static std::vector<QString> Names(const RecordModulo& module) {
        std::vector<QString> names;
        for (int32_t k = 1; k <= module.variabili.count; ++k) {
            CCADVarValue variable;
            if (LoadStoredVariable(module, -k, variable)) names.push_back(VariableNameText(variable));
        }
        return names;
    }
    // Edita > Variabili: each name typed in a new row of the grid, then OK.
    void AddVariables(const std::vector<QString>& names) {
        modaltest::WhenModal<CCADVarInputDlg>([&](CCADVarInputDlg& dialog) {
            for (const QString& name : names) {
                dialog.Grid()->AppendButton()->click();
                dialog.Grid()->m_editor->clear();
                QTest::keyClicks(dialog.Grid()->m_editor, name);
                QTest::keyClick(dialog.Grid()->m_editor, Qt::Key_Return);
            }
            dialogtest::ClickControl(dialog, IDOK);
        });
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
    }

    RunningApp run;
    dialogtest::MessageRecorder messages;
    CCADFrame* frame = nullptr;
    int32_t code = 0;
    QString path;
};

// Formato > Layer: a name of 64 characters (the array's whole width) was taken and then saved as
// no name at all; the field now stops at the 63 the file keeps.
TEST_F(DocumentFields, ALayerNameStopsAtWhatTheFileKeepsAndComesBackWhole) {
    const QString typed = Letters(64);
    const QString kept = typed.left(kMaxNomeLayer);
    modalguard::WhenModal<CImpostaLayer>([&](CImpostaLayer& dialog) {
        ASSERT_EQ(dialog.Selected(), (std::vector<int32_t>{0}));
        auto* field = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kLayerName));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        TypeText(field, typed);
        EXPECT_EQ(field->text(), kept);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Said(63)});
        dialogtest::ClickControl(dialog, kLayerApplyName);
        dialogtest::ClickControl(dialog, IDCANCEL);
    });
    Choose(kCmdLayer);
    const auto name = [this] {
        const VoceLayer& entry = module().layer[IndiceLayer(0)];
        return QString::fromUtf16(entry.nome, LenUCString(entry.nome, 64));
    };
    EXPECT_EQ(name(), kept);
    SaveCloseAndReopen();
    if (HasFatalFailure()) return;
    EXPECT_EQ(name(), kept);
}

// A character of two units (U+1D400) pasted into a name field with one unit of room left: the
// field said its limit and then kept the character's first half, which Salva wrote and opening
// gave back (Formato > Layer, Formato > Stili quota). The field now leaves the character out whole.
TEST_F(DocumentFields, APastePastANamesLimitKeepsNoHalfOfACharacter) {
    constexpr UINT kCmdDimensionStyles = 32776;
    constexpr int kDimNew = 1196, kDimName = 1193, kDimOk = 101;
    const QString wide = QString::fromUtf16(u"\U0001D400");
    // n characters that no trimming shortens.
    const auto Filled = [](int32_t n) { return Letters(n - 1) + QLatin1Char('z'); };
    // Pastes the character and a letter at the end of maximum - 1 letters; the field's text after.
    const auto pasteAtTheLimit = [&](QWidget* control, int32_t maximum) {
        auto* field = qobject_cast<QLineEdit*>(control);
        if (!field) return QStringLiteral("(no field)");
        field->setFocus();
        field->setText(Filled(maximum - 1));
        field->end(false);
        QGuiApplication::clipboard()->setText(wide + QLatin1Char('x'));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        return field->text();
    };
    QString layerField, styleField;
    modalguard::WhenModal<CImpostaLayer>([&](CImpostaLayer& dialog) {
        layerField = pasteAtTheLimit(dialog.GetDlgItem(kLayerName), kMaxNomeLayer);
        dialogtest::ClickControl(dialog, kLayerApplyName);
        dialogtest::ClickControl(dialog, IDCANCEL);
    });
    Choose(kCmdLayer);
    EXPECT_EQ(layerField, Filled(kMaxNomeLayer - 1));
    modalguard::WhenModal<CTabellaQuotaDlg>([&](CTabellaQuotaDlg& dialog) {
        dialogtest::ClickControl(dialog, kDimNew);
        styleField = pasteAtTheLimit(dialog.GetDlgItem(kDimName), kMaxNomeStile);
        dialogtest::ClickControl(dialog, kDimOk);
    });
    Choose(kCmdDimensionStyles);
    EXPECT_EQ(styleField, Filled(kMaxNomeStile - 1));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{Said(kMaxNomeLayer), Said(kMaxNomeStile)}));

    const auto names = [this] {
        const VoceLayer& layer = module().layer[IndiceLayer(0)];
        const Box& styles = module().stili[kStileQuota - kStileColore].nomi;
        const auto* element =
            reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(styles, styles.count));
        return std::vector<QString>{
            QString::fromUtf16(layer.nome, LenUCString(layer.nome, 64)),
            QString::fromUtf16(reinterpret_cast<const char16_t*>(BoxElementData(styles, styles.count)),
                               element->dataSize / 2)};
    };
    const std::vector<QString> kept{Filled(kMaxNomeLayer - 1), Filled(kMaxNomeStile - 1)};
    EXPECT_EQ(names(), kept);
    SaveCloseAndReopen();
    if (HasFatalFailure()) return;
    EXPECT_EQ(names(), kept);
}

// Edita > Variabili: a name of 63 characters whose first 31 are another variable's whole name was
// renamed "…_1" by the save, in the file and in the open document; the dialog had taken both as
// different names.
TEST_F(DocumentFields, VariableNamesAlikeInTheirBeginningKeepTheirNamesThroughSalva) {
    const QString first = QStringLiteral("LUNGHEZZA_LIBERA_INFLESSIONE_TR");
    const QString second = first + QStringLiteral("AVE_PRINCIPALE_PIANO_TERRA").leftJustified(32, '_');
    ASSERT_EQ(first.size(), 31);
    ASSERT_EQ(second.size(), 63);
    AddVariables({first, second});
    const std::vector<QString> names{first, second};
    ASSERT_EQ(Names(module()), names);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    ASSERT_TRUE(doc().DoSave(path));
    EXPECT_EQ(Names(module()), names) << "the open document after Salva";
    SaveCloseAndReopen();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Names(module()), names);
}

// The text of the (i1 + 1)th element of a text variable named name, read from the module's
// stored value.
QString StoredText(const RecordModulo& module, const QString& name, int32_t i1 = 0) {
    for (int32_t k = 1; k <= module.variabili.count; ++k) {
        CCADVarValue variable;
        if (!LoadStoredVariable(module, -k, variable) || VariableNameText(variable) != name) continue;
        const auto* units = reinterpret_cast<const char16_t*>(
            variable.ElementAt(variable.entry.inferiore1 + i1, variable.entry.inferiore2));
        if (!units) return QStringLiteral("(no element)");
        qsizetype n = 0;
        while (n < variable.entry.lunghezzaTesto && units[n] != u'\0')
            ++n;
        return QString::fromUtf16(units, n);
    }
    return QStringLiteral("(no variable)");
}

// What a variables grid shows in a cell.
QString GridCell(CDialog& dialog, int32_t row, int32_t column = 1) {
    LVCellInfo cell;
    cell.row = row;
    cell.column = column;
    dialog.Wnd()->SendMessage(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&cell));
    return cell.text;
}

// The row of the variable named name in a variables grid, -1 when none.
int32_t RowOf(CDialog& dialog, const QString& name) {
    for (int32_t row = 0; row < 100; ++row)
        if (GridCell(dialog, row, 0) == name) return row;
    return -1;
}

// Types text into a grid cell and Return.
void TypeIntoCell(CLVGridWnd& grid, int32_t row, int32_t column, const QString& text) {
    grid.SetCurrentCell(row, column);
    ASSERT_TRUE(grid.StartEdit());
    grid.m_editor->clear();
    TypeText(grid.m_editor, text);
    QTest::keyClick(grid.m_editor, Qt::Key_Return);
}

// In the variables dialog: "+", the name, "Carattere", a scalar or a vector (the radio
// dimension), for user input or not, and length 10 by its arrows; the declaration written
// before it returns.
void DeclareText(CCADVarInputDlg& dialog, const QString& name, int dimension, bool userInput) {
    constexpr int kCarattere = 1533, kUserInput = 1611;
    dialog.Grid()->AppendButton()->click();
    dialog.Grid()->m_editor->clear();
    QTest::keyClicks(dialog.Grid()->m_editor, name);
    QTest::keyClick(dialog.Grid()->m_editor, Qt::Key_Return);
    dialogtest::ClickControl(dialog, kCarattere);
    dialogtest::ClickControl(dialog, dimension);
    auto* input = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kUserInput));
    ASSERT_NE(input, nullptr);
    if (input->isEnabled() && input->isChecked() != userInput) dialogtest::ClickControl(dialog, kUserInput);
    for (int i = 0; i < 40 && GetWindowText(dialog.GetDlgItem(1441)) != QStringLiteral("10"); ++i)
        ASSERT_TRUE(PressSpinArrow(dialog.GetDlgItem(1516), true));
    ASSERT_EQ(GetWindowText(dialog.GetDlgItem(1441)), QStringLiteral("10"));
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.ApplyPending(); }, 5000));
}

// F6, Shift+F6 and Ctrl+F6, the array dialog and the grids' Copia and Incolla: a text variable's
// value in Cyrillic, Greek, Japanese and accented Latin letters was shown and stored through the
// single-byte code page ("???àé" at once, and so saved); each now shows and keeps every
// character, through OK, Salva and opening again.
TEST_F(DocumentFields, TextVariableValuesInAnyScriptComeBackTheSameFromEveryVariablesGrid) {
    constexpr UINT kCmdGlobalVariables = 33037;
    constexpr UINT kCmdEditArray = 33048;
    constexpr UINT kCmdCopy = 57634, kCmdPaste = 57637;
    constexpr int kScalar = 1539, kVector = 1540;
    const QString typed = QStringLiteral("ЖΩ東àé");
    const QString element = QStringLiteral("Ωμέγα");
    const QString pasted = QStringLiteral("東京駅çñü");
    const QString userTyped = QStringLiteral("Жёлтый");
    QString shown, shownElement, shownPasted, copied, shownUser;

    // Shift+F6: S for user input, a vector V edited in its array dialog, P pasted into.
    modaltest::WhenModal<CCADVarInputDlg>([&](CCADVarInputDlg& dialog) {
        DeclareText(dialog, QStringLiteral("S"), kScalar, true);
        DeclareText(dialog, QStringLiteral("V"), kVector, false);
        DeclareText(dialog, QStringLiteral("P"), kScalar, false);
        CLVGridWnd& grid = *dialog.Grid();
        const int32_t s = RowOf(dialog, QStringLiteral("S")), v = RowOf(dialog, QStringLiteral("V")),
                      p = RowOf(dialog, QStringLiteral("P"));
        ASSERT_TRUE(s >= 0 && v >= 0 && p >= 0);
        TypeIntoCell(grid, s, 1, typed);
        shown = GridCell(dialog, s);
        grid.SetCurrentCell(s, 1);
        dialog.Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdCopy, 1), 0);
        copied = QGuiApplication::clipboard()->text();
        QGuiApplication::clipboard()->setText(pasted + QStringLiteral("\r\n"));
        grid.SetCurrentCell(p, 1);
        dialog.Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPaste, 1), 0);
        shownPasted = GridCell(dialog, p);
        modaltest::WhenModal<CCADVarEditArray>([&](CCADVarEditArray& array) {
            TypeIntoCell(*array.Grid(), 0, 0, element);
            shownElement = GridCell(array, 0, 0);
            array.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
        });
        grid.SetCurrentCell(v, 0);
        dialog.Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdEditArray, 0), 0);
        dialogtest::ClickControl(dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
    EXPECT_EQ(shown, typed);
    EXPECT_EQ(copied, typed + QStringLiteral("\r\n"));
    EXPECT_EQ(shownPasted, pasted);
    EXPECT_EQ(shownElement, element);
    EXPECT_EQ(StoredText(module(), QStringLiteral("S")), typed);

    // F6: S of the variables module "Globali".
    QString shownGlobal;
    modaltest::WhenModal<CBlockNameSelectDlg>([&](CBlockNameSelectDlg& pick) {
        dialogtest::TypeInto(pick, 1270, QStringLiteral("Globali"));
        modaltest::WhenModal<CCADVarInputDlg>([&](CCADVarInputDlg& dialog) {
            DeclareText(dialog, QStringLiteral("S"), kScalar, false);
            TypeIntoCell(*dialog.Grid(), 0, 1, typed);
            shownGlobal = GridCell(dialog, 0);
            dialogtest::ClickControl(dialog, IDOK);
        });
        dialogtest::ClickControl(pick, IDOK);
    });
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdGlobalVariables, 0), 0);
    EXPECT_EQ(shownGlobal, typed);

    // Ctrl+F6: S typed anew among the variables for user input.
    modaltest::WhenModal<CCADVarUserInputDlg>([&](CCADVarUserInputDlg& dialog) {
        TypeIntoCell(*dialog.Grid(), 0, 1, userTyped);
        shownUser = GridCell(dialog, 0);
        dialogtest::ClickControl(dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdUserVariables, 0), 0);
    EXPECT_EQ(shownUser, userTyped);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

    const auto global = [this] {
        RecordDocumento& document = *run.app().EngineDocument();
        DOC_ValueMD summary{};
        ReadValueModulo(document, summary, 1, kModuloVariabili);
        RecordModulo* variables = FindVariablesModule(document, summary.codice);
        return variables ? StoredText(*variables, QStringLiteral("S")) : QStringLiteral("(no module)");
    };
    SaveCloseAndReopen();
    if (HasFatalFailure()) return;
    EXPECT_EQ(StoredText(module(), QStringLiteral("S")), userTyped);
    EXPECT_EQ(StoredText(module(), QStringLiteral("V")), element);
    EXPECT_EQ(StoredText(module(), QStringLiteral("P")), pasted);
    EXPECT_EQ(global(), typed);
}

// Shift+F6, a text variable of length 10: a value typed with a character of two units at the
// cell's limit kept its first half; and a length shortened to cut through such a character kept
// half of it in the value. Both now leave the character out whole, through OK, Salva and opening.
TEST_F(DocumentFields, ATextVariablesLimitAndAShorterLengthKeepNoHalfOfACharacter) {
    constexpr int kScalar = 1539;
    const QString wide = QString::fromUtf16(u"\U0001D400");
    QString typedPast, typed, shortened;
    modaltest::WhenModal<CCADVarInputDlg>([&](CCADVarInputDlg& dialog) {
        DeclareText(dialog, QStringLiteral("T"), kScalar, false);
        const int32_t t = RowOf(dialog, QStringLiteral("T"));
        ASSERT_GE(t, 0);
        TypeIntoCell(*dialog.Grid(), t, 1, QStringLiteral("abcdefghi") + wide);
        typedPast = GridCell(dialog, t);
        TypeIntoCell(*dialog.Grid(), t, 1, QStringLiteral("abcdefgh") + wide);
        typed = GridCell(dialog, t);
        dialog.Grid()->SetCurrentCell(t, 0);
        ASSERT_TRUE(PressSpinArrow(dialog.GetDlgItem(1516), false));
        ASSERT_EQ(GetWindowText(dialog.GetDlgItem(1441)), QStringLiteral("9"));
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.ApplyPending(); }, 5000));
        shortened = GridCell(dialog, t);
        dialogtest::ClickControl(dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
    EXPECT_EQ(typedPast, QStringLiteral("abcdefghi"));
    EXPECT_EQ(typed, QStringLiteral("abcdefgh") + wide);
    EXPECT_EQ(shortened, QStringLiteral("abcdefgh"));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Said(10)});
    EXPECT_EQ(StoredText(module(), QStringLiteral("T")), QStringLiteral("abcdefgh"));
    SaveCloseAndReopen();
    if (HasFatalFailure()) return;
    EXPECT_EQ(StoredText(module(), QStringLiteral("T")), QStringLiteral("abcdefgh"));
}

// A text variable bound to a dimension point's replacement text, given a value of 70 characters
// in Shift+F6, or the global variable it is linked to given one in F6: the drawing showed its
// first 63 without a word. The value cell now stops at the 63 the bound text keeps and says so as
// any full field does, so the value reaches the text whole.
TEST_F(DocumentFields, AValueForATextBoundToADimensionStopsAtWhatTheDimensionKeeps) {
    constexpr UINT kCmdGlobalVariables = 33037;
    RecordDocumento& document = *run.app().EngineDocument();
    const auto addText = [&document](RecordModulo& into, const std::u16string& name, int32_t linkModule,
                                     int32_t linkCode) {
        VoceVariabile entry{};
        entry.tipo = kVariabileTesto;
        entry.lunghezzaTesto = 100;
        entry.lunghezza = 200;
        entry.moduloGlobale = linkModule;
        entry.codiceGlobale = linkCode;
        const std::u16string empty(100, u'\0');
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(document, into, entry, empty.data(), element, name.data(), kAccessoAggiungi);
        return entry.codice;
    };
    RecordModulo* globals = nullptr;
    InsertNewModulo(document, globals, kModuloVariabili, u"Globali");
    ASSERT_NE(globals, nullptr);
    const int32_t global = addText(*globals, u"G", 0, 0);
    const int32_t local = addText(module(), u"Testo", globals->codice, global);
    ASSERT_TRUE(global > 0 && local > 0);
    dimtest::Dimensione dimension(10, {{0.0, 0.0}, {0.01, 0.0}}, 0.01);
    std::vector<int32_t> words(3 * (6 + 3 * 2), 0); // placement, then three entries a point
    words[3 * 8] = local;                           // the first point's text
    accesstest::SetParameters(dimension.o, words);
    accesstest::SetStyle(dimension.o, kIndiceColore, 1);
    ASSERT_TRUE(
        AccessMDOgg(document, module(), dimension.Pronta(), 0, kAccessoInserisci, kInserisciInFondo, 0));
    const QString typed = Letters(70);
    // Types the value into the variable's row and closes the dialog; what the cell shows after.
    const auto typeValue = [&typed](CCADVarInputDlg& dialog, const QString& name) {
        const int32_t row = RowOf(dialog, name);
        if (row < 0) return QStringLiteral("(no row)");
        TypeIntoCell(*dialog.Grid(), row, 1, typed);
        const QString shown = GridCell(dialog, row);
        dialogtest::ClickControl(dialog, IDOK);
        return shown;
    };

    QString shown;
    modaltest::WhenModal<CCADVarInputDlg>(
        [&](CCADVarInputDlg& dialog) { shown = typeValue(dialog, QStringLiteral("Testo")); });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Said(63)});
    EXPECT_EQ(shown, typed.left(63));
    EXPECT_EQ(StoredText(module(), QStringLiteral("Testo")), typed.left(63));

    QString shownGlobal;
    modaltest::WhenModal<CBlockNameSelectDlg>([&](CBlockNameSelectDlg& pick) {
        dialogtest::TypeInto(pick, 1270, QStringLiteral("Globali"));
        modaltest::WhenModal<CCADVarInputDlg>(
            [&](CCADVarInputDlg& dialog) { shownGlobal = typeValue(dialog, QStringLiteral("G")); });
        dialogtest::ClickControl(pick, IDOK);
    });
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdGlobalVariables, 0), 0);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{Said(63), Said(63)}));
    EXPECT_EQ(shownGlobal, typed.left(63));
    EXPECT_EQ(StoredText(*globals, QStringLiteral("G")), typed.left(63));
}

// Shift+F6, a text variable's value typed on its cell with the editor closed, as a user types
// after reaching the cell: the first character opened the editor only when it was ASCII up to
// "Z", so "ЖΩ東" was kept as "Ω東". Now the first character opens the editor and stays in it.
TEST_F(DocumentFields, AValueInAnyScriptTypedOnAClosedVariablesCellKeepsItsFirstCharacter) {
    constexpr int kScalar = 1539;
    const QString typed = QStringLiteral("ЖΩ東");
    QString shown;
    bool opened = false;
    modaltest::WhenModal<CCADVarInputDlg>([&](CCADVarInputDlg& dialog) {
        DeclareText(dialog, QStringLiteral("S"), kScalar, false);
        CLVGridWnd& grid = *dialog.Grid();
        const int32_t s = RowOf(dialog, QStringLiteral("S"));
        ASSERT_GE(s, 0);
        if (grid.m_editing) QTest::keyClick(grid.m_editor, Qt::Key_Escape);
        grid.SetCurrentCell(s, 1);
        ASSERT_FALSE(grid.m_editing);
        TypeText(grid.Client(), typed.left(1));
        opened = grid.m_editing;
        if (opened) {
            TypeText(grid.m_editor, typed.mid(1));
            QTest::keyClick(grid.m_editor, Qt::Key_Return);
        }
        shown = GridCell(dialog, s);
        dialogtest::ClickControl(dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
    EXPECT_TRUE(opened) << "the first character opens the editor";
    EXPECT_EQ(shown, typed);
    EXPECT_EQ(StoredText(module(), QStringLiteral("S")), typed);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

// Every name and text the dialogs let into a drawing's document, each at the longest its field
// takes and with accented and non-Latin letters where the field takes them: the module's name,
// layer names, a name in each style table, variable names and a label's text. File > Salva,
// closing and opening again gives each back as it was.
TEST_F(DocumentFields, EveryNameAndTextAtTheLongestItsFieldTakesComesBackTheSameAfterSalva) {
    RecordDocumento& document = *run.app().EngineDocument();
    const QString moduleName = QStringLiteral("Ω") + Letters(kModuleNameLength - 2);
    frame = run.OpenModule(moduleName);
    ASSERT_NE(frame, nullptr);
    code = frame->m_nModuleCode;
    ASSERT_EQ(ModuleName(), moduleName);

    // Three layers named to the last character their field takes.
    std::vector<QString> layers;
    for (int32_t layer : {1, -127, 127}) {
        VoceLayer& entry = module().layer[IndiceLayer(layer)];
        entry.flags |= kLayerDefined;
        layers.push_back(QString::number(layer) + Letters(kMaxNomeLayer - 4));
        const std::u16string units = layers.back().toStdU16String();
        std::fill(std::begin(entry.nome), std::end(entry.nome), u'\0');
        std::copy(units.begin(), units.end(), entry.nome);
    }
    // A name in each style table, as long as the tables' name field takes.
    std::vector<QString> styles;
    for (int32_t kind = 0; kind < kNumTipiStile; ++kind) {
        StiliModulo& table = module().stili[kind];
        ASSERT_GT(table.voci.count, 0) << kind;
        BoxElementHead entry{0, 0, ElementTSCodGfromCodS(table, 1), 0};
        uint8_t record[kDimStileMassima] = {};
        DescrittoreNomeStile name{};
        char16_t slot[2 * kSlotNomeStile] = {};
        AccessStiEdit(module(), table, entry, record, name, slot, 0, kAccessoLeggi);
        styles.push_back(QString::number(kind) + Letters(kMaxNomeStile - 1));
        const std::u16string units = styles.back().toStdU16String();
        std::fill(std::begin(slot), std::end(slot), u'\0');
        std::copy(units.begin(), units.end(), slot);
        name.dataSize = static_cast<int32_t>(2 * units.size());
        AccessStiEdit(module(), table, entry, record, name, slot, 0, kAccessoAggiungi);
    }
    // Variable names of 63 characters, alike but for their last, and one that is their beginning.
    const std::vector<QString> variables = {QString(62, QLatin1Char('V')) + 'A',
                                            QString(62, QLatin1Char('V')) + 'B',
                                            QString(31, QLatin1Char('V'))};
    AddVariables(variables);
    // A label of the most characters its line takes.
    const QString label = Letters(kMaxCaratteriRigaScritta);
    {
        accesstest::Oggetto o(kTipoScritta);
        accesstest::SetFrame(o.o, 0.01, 0.01, 0);
        accesstest::PutReal(o.o.fissa + kDimRiferimento, 0.005);
        accesstest::SetStyle(o.o, kIndiceColore, 1);
        accesstest::SetStyle(o.o, kIndiceTesto, 1); // a text style that draws it
        o.o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(label.size());
        std::memcpy(o.o.fissa + kOffScrittaTesto, label.utf16(), 2 * static_cast<size_t>(label.size()));
        ASSERT_TRUE(AccessMDOgg(document, module(), o.o, 0, kAccessoInserisci, kInserisciInFondo, 0));
    }

    const auto layerNames = [this] {
        std::vector<QString> names;
        for (int32_t layer : {1, -127, 127}) {
            const VoceLayer& entry = module().layer[IndiceLayer(layer)];
            names.push_back(QString::fromUtf16(entry.nome, LenUCString(entry.nome, 64)));
        }
        return names;
    };
    const auto styleNames = [this] {
        std::vector<QString> names;
        for (int32_t kind = 0; kind < kNumTipiStile; ++kind) {
            const Box& box = module().stili[kind].nomi;
            const int32_t last = box.count;
            const auto* element = reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(box, last));
            names.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(BoxElementData(box, last)),
                                               element->dataSize / 2));
        }
        return names;
    };
    const auto labelText = [this] {
        const RecordModulo& m = module();
        for (int32_t pos = 1; pos <= m.oggetti.count; ++pos) {
            if (accesstest::Descriptor(m, pos).tipo != kTipoScritta) continue;
            accesstest::Oggetto o(kTipoScritta);
            EspandiOggettoModulo(m, pos, o.o);
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(o.o.fissa + kOffScrittaTesto),
                                      o.o.fissa[kOffScrittaNumCaratteri]);
        }
        return QString();
    };
    ASSERT_EQ(layerNames(), layers);
    ASSERT_EQ(styleNames(), styles);
    ASSERT_EQ(Names(module()), variables);
    ASSERT_EQ(labelText(), label);

    SaveCloseAndReopen(moduleName);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ModuleName(), moduleName);
    EXPECT_EQ(layerNames(), layers);
    EXPECT_EQ(styleNames(), styles);
    EXPECT_EQ(Names(module()), variables);
    EXPECT_EQ(labelText(), label);
}

// Every text a procedure's blocks keep, each at the longest the document keeps of it (255
// characters) and written in Latin, Greek, Cyrillic and Japanese letters: File > Salva, closing
// and opening again gives each back as it was. (The block editors that take them are walked in
// the procedure window's tests.)
TEST_F(DocumentFields, EveryProcedureBlockTextAtTheLongestComesBackTheSameAfterSalva) {
    const QString name = QStringLiteral("Calcolo");
    auto* procedure = dynamic_cast<CProcessFrame*>(run.OpenModule(name, kModuloProcedura));
    ASSERT_NE(procedure, nullptr);
    const int32_t procedureCode = procedure->m_nModuleCode;
    using Texts = std::function<std::vector<std::string*>(CCADPNode&)>;
    const auto comment = [](CCADPNode& n) -> std::string& {
        if (auto* io = dynamic_cast<IOBlock*>(&n)) return io->comment;
        if (auto* a = dynamic_cast<CCADPAssegnazione*>(&n)) return a->comment;
        if (auto* d = dynamic_cast<CCADPBloccoDO*>(&n)) return d->comment;
        if (auto* c = dynamic_cast<CCADPIfThen*>(&n)) return c->comment;
        if (auto* c = dynamic_cast<CCADPSelettore*>(&n)) return c->comment;
        return dynamic_cast<CCADPCase&>(n).comment;
    };
    const struct Block {
        int32_t kind;
        Texts texts; // besides the comment
    } blocks[] = {
        {kNodoAssegnazione, {}},
        {kNodoDO, {}},
        {kNodoIf, {}},
        {kNodoSelettore, {}},
        {kNodoOutput,
         [](CCADPNode& n) { return std::vector<std::string*>{&static_cast<CCADPOutput&>(n).text}; }},
        {kNodoDlgArray,
         [](CCADPNode& n) { return std::vector<std::string*>{&static_cast<CCADPDlgArray&>(n).title}; }},
        {kNodoDialog,
         [](CCADPNode& n) {
             auto& dialog = static_cast<CCADPDialog&>(n);
             if (dialog.items.empty()) dialog.items.emplace_back();
             return std::vector<std::string*>{&dialog.title, &dialog.items[0].prefix,
                                              &dialog.items[0].suffix};
         }},
        {kNodoFile,
         [](CCADPNode& n) { return std::vector<std::string*>{&static_cast<CCADPFile&>(n).fileName}; }},
        {kNodoExecute,
         [](CCADPNode& n) {
             auto& execute = static_cast<CCADPExecute&>(n);
             return std::vector<std::string*>{&execute.fileName, &execute.commandLine};
         }},
        {kNodoDrawControl, {}},
        {kNodoStampa, {}},
    };
    const auto fields = [&](CCADPNode& n, const Block& b) {
        std::vector<std::string*> all = b.texts ? b.texts(n) : std::vector<std::string*>{};
        all.push_back(&comment(n));
        return all;
    };
    // Each text its own letters, the scripts turning from one text to the next.
    std::vector<std::string> written;
    CCADPProcesso* root = procedure->root;
    ASSERT_NE(root, nullptr);
    for (const Block& b : blocks) {
        std::unique_ptr<CCADPNode> node = CreateNode(b.kind, true);
        ASSERT_NE(node, nullptr) << b.kind;
        for (std::string* text : fields(*node, b)) {
            const QString letters =
                Letters(kMaxShortText + static_cast<int>(written.size()) % 20).right(kMaxShortText);
            ASSERT_EQ(letters.size(), kMaxShortText);
            *text = letters.toStdString();
            written.push_back(*text);
        }
        root->InsertChild(static_cast<int32_t>(root->children.size()) - 1, node.release());
    }

    const size_t shown = messages.Texts().size();
    ASSERT_TRUE(doc().DoSave(path));
    procedure = nullptr;
    frame = nullptr;
    run.app().OnFileNew();
    ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
    ModuleChoice choice;
    choice.name = name;
    choice.code = procedureCode;
    choice.kind = kModuloProcedura;
    procedure = dynamic_cast<CProcessFrame*>(run.frame().OpenModuleFrame(choice));
    ASSERT_NE(procedure, nullptr);
    run.Idle();
    EXPECT_EQ(messages.Texts().size(), shown) << messages.Texts().back();
    root = procedure->root;
    ASSERT_EQ(root->children.size(), std::size(blocks) + 1);
    std::vector<std::string> read;
    for (size_t k = 0; k < std::size(blocks); ++k) {
        ASSERT_EQ(root->children[k]->GetKind(), blocks[k].kind);
        for (std::string* text : fields(*root->children[k], blocks[k]))
            read.push_back(*text);
    }
    EXPECT_EQ(read, written);
}

} // namespace

} // namespace document_fields_test
