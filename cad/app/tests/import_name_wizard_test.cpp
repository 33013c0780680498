/*
 * Checks how name clashes are settled when styles and modules are merged into a document. A test
 * fills the translation tables with incoming names and their states, then either builds the page
 * directly and drives its buttons and grid messages, or runs the wizard modally and types into its
 * grid. The page and the wizard work on those same tables, so the outcome is read back from the
 * entries' new names. The fixture creates the tables before a test fills them and releases them
 * afterwards. The parameterised tests repeat the typing with different gestures, locales and name
 * limits.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QWizard>
#include <clocale>
#include <cstring>
#include <tuple>

#include "cad/app/import_name_wizard.h"
#include "cad/app/tests/document_test_support.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/shell/cad_resources.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"
#include "uilib/tests/grid_typing_support.h"

namespace import_name_wizard_test {

namespace {

// A document with a drawing "Disegno" (the merge's target) and a block "Pilastro", and the
// translation tables of a merge whose entries the test fills.
class ImportNames : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallCADResourceStrings();
        int32_t code = 0;
        OpenModulo(doc.record, target, 10101, code, u"Disegno");
        // The style helper and the pages dereference the target, so a null one ends the setup here
        // and the test body does not run.
        ASSERT_NE(target, nullptr);
        doc.Add(10201, u"Pilastro");
        CreateTabelleCodici(tables);
    }
    void TearDown() override { TerminateTabelleCodici(tables); }

    // Adds a line style to the target by reading an existing one and adding it again under another
    // name, so the rest of the record stays that of a real style. The text must leave room for a
    // terminator in the 64 units of the slot.
    void AddLineStyle(const std::u16string& text) {
        StiliModulo& lines = target->stili[kIndiceLinea];
        BoxElementHead entry{0, 0, ElementTSCodGfromCodS(lines, 1), 0};
        uint8_t record[kDimStileMassima] = {};
        DescrittoreNomeStile name{};
        char16_t slot[64] = {};
        AccessStiEdit(*target, lines, entry, record, name, slot, 0, kAccessoLeggi);
        // The read left the old style's name in the slot; without clearing it, a shorter new name
        // would keep the tail of the old one.
        std::memset(slot, 0, sizeof slot);
        std::memcpy(slot, text.data(), 2 * text.size());
        // The size counts bytes, not characters: "Tratto" has 6 UTF-16 units and gives 12.
        name.dataSize = static_cast<int32_t>(2 * text.size());
        AccessStiEdit(*target, lines, entry, record, name, slot, 0, kAccessoAggiungi);
    }
    // Entries of a style table: (state, name).
    void StyleEntries(int32_t table, const std::vector<std::pair<int32_t, std::u16string>>& entries) {
        // The table is sized first, because the loop writes into entries that must already exist.
        // Old and new name start out equal, so an entry nobody renames keeps its incoming name as
        // the target name.
        NuovaTabellaCodici(tables, table, static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            VoceCodiceStile& entry = VociStili(tables, table)[i];
            entry.stato = entries[i].first;
            std::memcpy(entry.vecchioNome, entries[i].second.data(), 2 * entries[i].second.size());
            std::memcpy(entry.nuovoNome, entries[i].second.data(), 2 * entries[i].second.size());
        }
    }
    void ModuleEntries(int32_t table, const std::vector<std::pair<int32_t, std::u16string>>& entries) {
        // Works like StyleEntries, but module tables hold entries of another type and are reached
        // through VociModuli.
        NuovaTabellaCodici(tables, table, static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            VoceCodiceModulo& entry = VociModuli(tables, table)[i];
            entry.stato = entries[i].first;
            std::memcpy(entry.vecchioNome, entries[i].second.data(), 2 * entries[i].second.size());
            std::memcpy(entry.nuovoNome, entries[i].second.data(), 2 * entries[i].second.size());
        }
    }
    // Sends the page the message its grid would send, without any mouse or keyboard. The cell
    // carries the question in and the answer out: a commit reads its text, a text query fills in
    // text and colour. The tests expect 1 for accepted and 0 for refused.
    static LRESULT Ask(CImportAdjustNamePage& page, int32_t code, LVCellInfo& cell) {
        return page.SendMessage(WM_LVGRID_NOTIFY, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&cell));
    }

    docfiletest::Document doc;
    RecordModulo* target = nullptr;
    // Pages take this by reference and write the user's decisions into it, so a test can compare
    // what the page shows with what the merge would read.
    TabelleCodici tables;
};

TEST_F(ImportNames, ImportingAClashingStyleTakesTheFirstFreeVariantOfItsName) {
    // The plain name and its "_1" variant are both taken, so a rename that merely appends the
    // first suffix without looking would fail.
    AddLineStyle(u"Tratto");
    AddLineStyle(u"Tratto_1");
    StyleEntries(6, {{kNameUndecided, u"Tratto"}});
    CImportAdjustNamePage page(doc.record, *target, tables, kNameGroupStyles);
    ASSERT_TRUE(page.HasEntries());
    ASSERT_EQ(page.m_pTabs->count(), 1);
    EXPECT_EQ(page.m_pTabs->tabText(0), "Linee");
    EXPECT_EQ(page.m_pImport->text(), "&Importa lo stile");
    page.m_pImport->click();
    EXPECT_EQ(page.EntryState(0), kNameRenamed);
    const QString renamed = page.TargetName(0);
    // Names are compared without regard to case, so a variant differing only in capitals would
    // still count as the same name. The exact suffix is left open.
    EXPECT_NE(renamed.compare("Tratto", Qt::CaseInsensitive), 0);
    EXPECT_NE(renamed.compare("Tratto_1", Qt::CaseInsensitive), 0);
    // Row 0 already holds this name when the check runs, so the entry's own target name must not
    // count as a clash.
    EXPECT_FALSE(page.CheckNameClash(renamed.toStdU16String(), 0));
    EXPECT_EQ(QString::fromStdU16String(VociStili(tables, 6)[0].nuovoNome), renamed);
}

TEST_F(ImportNames, ATypedTargetNameInUseIsRefused) {
    AddLineStyle(u"Tratto");
    StyleEntries(6, {{kNameUndecided, u"Punto"}, {kNameRenamed, u"Linea"}});
    CImportAdjustNamePage page(doc.record, *target, tables, kNameGroupStyles);
    // Two sources of clashes are covered: "tratto" meets a style of the document, "LINEA" the
    // target name already chosen for the other entry. Both differ from the existing name in case
    // only.
    for (const char* used : {"tratto", "LINEA"}) {
        LVCellInfo cell;
        cell.row = 0;
        cell.column = 1;
        cell.text = used;
        EXPECT_EQ(Ask(page, kLVCommitText, cell), 0) << used;
    }
    // Both refused commits must leave the entry as it was, with its incoming name.
    EXPECT_EQ(page.TargetName(0), "Punto");
    LVCellInfo cell;
    cell.row = 0;
    cell.column = 1;
    cell.text = "Nuovo";
    EXPECT_EQ(Ask(page, kLVCommitText, cell), 1);
    EXPECT_EQ(page.TargetName(0), "Nuovo");
}

TEST_F(ImportNames, RowsWithoutClashAreGreyAndCannotBeChanged) {
    AddLineStyle(u"Tratto");
    // The clash-free entry comes first, so the page starts on it and the buttons can be checked
    // without selecting a row.
    StyleEntries(6, {{kNameNoClash, u"Unico"}, {kNameUndecided, u"Tratto"}});
    CImportAdjustNamePage page(doc.record, *target, tables, kNameGroupStyles);
    LVCellInfo cell;
    cell.row = 0;
    cell.column = 1;
    // The page writes the text and the colour into the cell, which is why the same variable is
    // inspected afterwards.
    ASSERT_EQ(Ask(page, kLVCellText, cell), 1);
    EXPECT_EQ(cell.text, "Unico");
    EXPECT_EQ(cell.foreground, RGB(109, 109, 109));
    EXPECT_EQ(Ask(page, kLVCanEditCell, cell), 0);
    EXPECT_FALSE(page.m_pImport->isEnabled());
    EXPECT_FALSE(page.m_pReplace->isEnabled());
    cell.row = 1;
    EXPECT_EQ(Ask(page, kLVCanEditCell, cell), 1);
    // Column 0 stays read-only even on the row that clashes; only the target name in column 1 can
    // be typed.
    cell.column = 0;
    EXPECT_EQ(Ask(page, kLVCanEditCell, cell), 0);
}

TEST_F(ImportNames, ReplacingTakesANameTheDocumentHasAndTheTargetModuleIsNeverOffered) {
    // The lower case "disegno" has to be recognised as the name of the target "Disegno". The two
    // module tables give the page one tab each.
    ModuleEntries(2, {{kNameUndecided, u"disegno"}});
    ModuleEntries(3, {{kNameUndecided, u"Pil"}});
    CImportAdjustNamePage page(doc.record, *target, tables, kNameGroupModules);
    ASSERT_EQ(page.m_pTabs->count(), 2);
    EXPECT_EQ(page.m_pTabs->tabText(0), "Disegni");
    EXPECT_EQ(page.m_pReplace->text(), "&Sostituisce con il modulo");
    // The drawing category lists no drawing: the only one is the target itself.
    EXPECT_EQ(page.m_pList->count(), 0);
    EXPECT_FALSE(page.m_pReplace->isEnabled());
    // Its name still clashes.
    page.m_pImport->click();
    EXPECT_NE(page.TargetName(0).compare("Disegno", Qt::CaseInsensitive), 0);

    // Rows are counted within the current tab, so from here on row 0 is "Pil" from table 3, no
    // longer "disegno" from table 2.
    page.m_pTabs->setCurrentIndex(1);
    ASSERT_EQ(page.m_pList->count(), 1);
    EXPECT_TRUE(page.m_pReplace->isEnabled());
    page.m_pReplace->click();
    EXPECT_EQ(page.EntryState(0), kNameReplaced);
    EXPECT_EQ(page.TargetName(0), "Pilastro"); // the first name that starts with "Pil"
    // The list stays usable after the replacement, so another module can still be picked in place
    // of the proposed one.
    EXPECT_TRUE(page.m_pList->isEnabled());
}

TEST_F(ImportNames, WithoutClashesOfModulesOrStylesNoWizardIsShown) {
    // Starting at -1 shows that the call itself sets 0. The tables are as SetUp created them,
    // without entries, and nothing here would close a wizard if one opened.
    int32_t result = -1;
    RunImportNameWizard(doc.record, *target, tables, result);
    EXPECT_EQ(result, 0);
}

// A name typed into the wizard's grid after the user reached its cell by a click, a double click or
// Enter, and left it with Enter or Tab before the wizard finishes, in Italian, German and with no
// language: the name typed is the name the merge takes. A single click and typing replace the shown
// name, also when Enter has just opened the cell; a double click edits it at the caret.
using gridtyping::Reach;

struct NameGesture {
    const char* name;
    Reach reach;
    bool tab; // the name is left with Tab, else with Enter
};

// The grid of names of the wizard's page, nullptr when it shows none.
CLVGridWnd* NamesGrid(QWizard& wizard) {
    // The first page of this type wins, which is enough because the callers fill either style
    // tables or module tables, not both.
    for (QWidget* child : wizard.findChildren<QWidget*>())
        if (auto* page = dynamic_cast<CImportAdjustNamePage*>(child)) return page->m_pGrid;
    return nullptr;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then show the gesture's name instead of raw bytes.
void PrintTo(const NameGesture& entry, std::ostream* out) {
    *out << entry.name;
}

class TypedName : public ImportNames,
                  public ::testing::WithParamInterface<std::tuple<const char*, NameGesture>> {
  protected:
    // The locale belongs to the whole process, so it is set back to "C" or it would carry over
    // into the tests that run next.
    void TearDown() override {
        ImportNames::TearDown();
        std::setlocale(LC_ALL, "C");
    }
};

TEST_P(TypedName, IsTheNameTheMergeTakes) {
    const auto& [locale, gesture] = GetParam();
    // The toolkit sets the C library to the desktop's locale.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    // The gestures are tried on the second entry; the first is there for the cases in which Enter
    // on one row opens the next.
    StyleEntries(6, {{kNameUndecided, u"Punto"}, {kNameUndecided, u"Tratto"}});
    int32_t result = -1;
    QString typed;
    // RunImportNameWizard blocks until the wizard closes, so the second function drives it from
    // within the modal loop. A failing ASSERT in there leaves only that function, not the test.
    const bool seen = modaltest::WhileModal<QWizard>(
        [&] { RunImportNameWizard(doc.record, *target, tables, result); },
        [&](QWizard& wizard) {
            CLVGridWnd* grid = NamesGrid(wizard);
            ASSERT_NE(grid, nullptr);
            if (gridtyping::AfterReturn(gesture.reach)) {
                // The first name typed and given with Enter: the second opens, selected.
                QRect first;
                grid->GetCellRect(first, 0, 1);
                QTest::mouseClick(grid->Client(), Qt::LeftButton, {}, first.center());
                gridtyping::TypeKeys(*grid, "linea");
                QTest::keyClick(gridtyping::KeyTarget(*grid), Qt::Key_Return);
                // Enter has to commit row 0 and open row 1 with its whole name selected, otherwise
                // the next typing would add to the name instead of replacing it.
                ASSERT_TRUE(grid->m_editing);
                ASSERT_EQ(grid->m_currentRow, 1);
                ASSERT_EQ(grid->m_editor->selectedText(), grid->m_editor->text());
            }
            typed = QStringLiteral("nuovo");
            gridtyping::PointAtCell(*grid, 1, 1, gesture.reach);
            const bool doubleClick = gridtyping::ByDoubleClick(gesture.reach);
            if (doubleClick) {
                ASSERT_TRUE(grid->m_editing);
                EXPECT_FALSE(grid->m_editor->hasSelectedText());
                // A double click leaves the caret at the end with nothing selected, so the key
                // extends the name: "Tratto" becomes "Tratto5".
                typed = grid->m_editor->text() + QLatin1Char('5');
            }
            ASSERT_EQ(grid->m_currentRow, 1);
            gridtyping::TypeKeys(*grid, doubleClick ? "5" : "nuovo");
            EXPECT_EQ(grid->m_editor->text(), typed);
            QTest::keyClick(gridtyping::KeyTarget(*grid), gesture.tab ? Qt::Key_Tab : Qt::Key_Return);
            // Finishing must close the wizard; if the page still objected to the name, it would
            // stay visible.
            QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
            EXPECT_FALSE(wizard.isVisible());
        });
    ASSERT_TRUE(seen);
    EXPECT_EQ(result, 0);
    // Read after the wizard is gone, so this is the name stored in the table and not merely the
    // text of the editor.
    EXPECT_EQ(QString::fromUtf16(VociStili(tables, 6)[1].nuovoNome), typed);
}

// Three locales combined with seven gestures give 21 tests.
INSTANTIATE_TEST_SUITE_P(
    Gestures, TypedName,
    ::testing::Combine(::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
                       ::testing::Values(NameGesture{"ClickEnter", Reach::Click, false},
                                         NameGesture{"ClickTab", Reach::Click, true},
                                         NameGesture{"EnterClickEnter", Reach::ReturnThenClick, false},
                                         NameGesture{"EnterClickTab", Reach::ReturnThenClick, true},
                                         NameGesture{"EnterTypeEnter", Reach::Return, false},
                                         NameGesture{"DoubleClickEnter", Reach::DoubleClick, false},
                                         NameGesture{"EnterDoubleClickTab", Reach::ReturnThenDoubleClick,
                                                     true})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, NameGesture>>& info) {
        // Test names may hold only letters, digits and underscores, so the locale is cut at the
        // dot: "it_IT.UTF-8" yields "ClickEnter_it_IT". "C" has no dot; find then returns npos and
        // substr keeps the whole string.
        const std::string locale = std::get<0>(info.param);
        return std::string(std::get<1>(info.param).name) + "_" + locale.substr(0, locale.find('.'));
    });

// A target name typed past what the name keeps, on the styles page and on the modules page: the key
// past the limit is refused with the message naming the limit, and the merge takes the name typed
// up to it, whole. The full name opened again and typed on is refused with the message again.
struct NameLimitCase {
    const char* name;
    bool modules;    // a drawing's name clashes, else a line style's
    int32_t maximum; // the characters the name keeps
};

void PrintTo(const NameLimitCase& entry, std::ostream* out) {
    *out << entry.name;
}

class TargetNameLimit : public ImportNames, public ::testing::WithParamInterface<NameLimitCase> {};

TEST_P(TargetNameLimit, TypedPastItIsRefusedWithItsMessageAndTheMergeTakesTheRest) {
    const NameLimitCase& entry = GetParam();
    // Either way the page has a single entry that is still undecided, so the gestures below can
    // use row 0 for both kinds.
    if (entry.modules)
        ModuleEntries(kTabModuliDisegno, {{kNameUndecided, u"Disegno"}});
    else
        StyleEntries(6, {{kNameUndecided, u"Tratto"}});
    // Builds a text exactly one character too long. For a maximum of 32, "Nome" is repeated 32 / 4
    // + 1 = 9 times, giving 36 characters, and cut to 33; the last one is the key to be refused.
    const QString typed = QStringLiteral("Nome").repeated(entry.maximum / 4 + 1).left(entry.maximum + 1);
    const QString kept = typed.left(entry.maximum);
    dialogtest::MessageRecorder messages;
    std::vector<std::string> said;
    QString shown, again;
    int32_t result = -1;
    const bool seen = modaltest::WhileModal<QWizard>(
        [&] { RunImportNameWizard(doc.record, *target, tables, result); },
        [&](QWizard& wizard) {
            CLVGridWnd* grid = NamesGrid(wizard);
            ASSERT_NE(grid, nullptr);
            gridtyping::PointAtCell(*grid, 0, 1, Reach::Click);
            gridtyping::TypeKeys(*grid, typed.toLatin1().constData());
            ASSERT_TRUE(grid->m_editing);
            // Taken before Enter, while the editor still holds the text and the refused key would
            // show.
            shown = grid->m_editor->text();
            QTest::keyClick(gridtyping::KeyTarget(*grid), Qt::Key_Return);
            ASSERT_FALSE(grid->m_editing);
            // The full name opened again and typed on: refused again, with the message again.
            gridtyping::PointAtCell(*grid, 0, 1, Reach::DoubleClick);
            ASSERT_TRUE(grid->m_editing);
            gridtyping::TypeKeys(*grid, "x");
            again = grid->m_editor->text();
            // Copied before Enter and Finish, so the list holds just the messages caused by
            // typing.
            said = messages.Texts();
            QTest::keyClick(gridtyping::KeyTarget(*grid), Qt::Key_Return);
            QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
            EXPECT_FALSE(wizard.isVisible());
        });
    ASSERT_TRUE(seen);
    const std::string refusal =
        "ATTENZIONE! Il campo accetta al massimo " + std::to_string(entry.maximum) + " caratteri.";
    // One message belongs to the last character of the long name, the other to the "x"; the keys
    // that still fitted must not raise any.
    EXPECT_EQ(said, (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(shown, kept);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(result, 0);
    const char16_t* merged = entry.modules ? VociModuli(tables, kTabModuliDisegno)[0].nuovoNome
                                           : VociStili(tables, 6)[0].nuovoNome;
    EXPECT_EQ(QString::fromUtf16(merged), kept);
}

// The two pages keep names of different lengths, so each case brings its own limit, and the
// expected message is built from it.
INSTANTIATE_TEST_SUITE_P(Pages, TargetNameLimit,
                         ::testing::Values(NameLimitCase{"LineStyle", false, kMaxNomeStile},
                                           NameLimitCase{"Drawing", true, kLenNomeModuloCodici - 1}),
                         [](const ::testing::TestParamInfo<NameLimitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace import_name_wizard_test
