// A value or name typed into a cell of the variable grids after the user reached the cell by a
// click, a double click or Enter, and left it with Enter or Tab before OK, in Italian, German and
// with no language: what was typed is what the module keeps. A single click and typing replace the
// cell's value, also when Enter has just opened the cell with its value selected; a double click
// edits the value at the caret (here after its last digit).
#include <QAbstractButton>
#include <QTest>
#include <clocale>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

#include "cad/procedure/tests/var_dialog_fixture.h"
#include "cad/procedure/var_array_dialog.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/procedure/var_user_dialog.h"
#include "uilib/tests/grid_typing_support.h"

namespace var_grid_typing_test {

namespace {

using vartest::Reals;
using vartest::VariableEntry;

using gridtyping::Reach;

struct Gesture {
    const char* name;
    Reach reach;
    bool tab; // the value is left with Tab, else with Enter
};

class VarGridTyping;

struct GridCase {
    const char* name;
    std::function<std::unique_ptr<CDialog>(VarGridTyping&)> open;
    int32_t fromRow, fromColumn; // the cell whose Enter opens the one typed into
    const char* fromTyped;       // typed into that cell before its Enter
    int32_t row, column;         // the cell typed into
    const char* replacing;       // typed over the value; a double click types "5" after it
    bool number;                 // the cell holds a number, else a text
    std::function<QString(VarGridTyping&)> stored;
};

void PrintTo(const Gesture& entry, std::ostream* out) {
    *out << entry.name;
}
void PrintTo(const GridCase& entry, std::ostream* out) {
    *out << entry.name;
}

class VarGridTyping : public vartest::VarDialogTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, GridCase, Gesture>> {
  protected:
    void SetUp() override {
        VarDialogTest::SetUp();
        // Variables for user input, a whole number and a real, then a whole number and a real
        // array. Their values are whole, so that what a double click appends to a shown value reads
        // the same in every locale.
        auto input = [](VoceVariabile entry) {
            entry.attributi |= 8;
            return entry;
        };
        Add(*drawing, input(VariableEntry(kVariabileIntera)), u"n", vartest::Ints({2}));
        real = Add(*drawing, input(VariableEntry(kVariabileReale)), u"r", Reals({3}));
        whole = Add(*drawing, VariableEntry(kVariabileIntera), u"k", vartest::Ints({4}));
        array = Add(*drawing, VariableEntry(kVariabileReale, 2, 1, 2, 1, 3), u"m", Reals({1, 2, 3, 4, 5, 6}));
    }
    void TearDown() override {
        VarDialogTest::TearDown();
        std::setlocale(LC_ALL, "C");
    }

  public:
    using VarDialogTest::document;
    using VarDialogTest::drawing;

    QString Real(int32_t key, int32_t i1 = 0, int32_t i2 = 0) const {
        CCADVarValue v;
        if (!LoadStoredVariable(*drawing, key, v)) return {};
        const uint8_t* element = v.ElementAt(i1, i2);
        double x = NAN;
        if (element) std::memcpy(&x, element, sizeof x);
        return QString::number(x, 'g', 17);
    }
    QString Name(int32_t key) const { return QString::fromStdString(NameOf(*drawing, key)); }

    QString Whole(int32_t key) const { return QString::number(IntOf(*drawing, key)); }

    int32_t real = 0, whole = 0, array = 0;
};

TEST_P(VarGridTyping, IsTheValueTheModuleKeeps) {
    const auto& [locale, table, gesture] = GetParam();
    // The toolkit sets the C library to the desktop's locale.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    std::unique_ptr<CDialog> dialog = table.open(*this);
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    CLVGridWnd* found = nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (!found) found = dynamic_cast<CLVGridWnd*>(child);
    ASSERT_NE(found, nullptr);
    CLVGridWnd& grid = *found;
    if (gridtyping::AfterReturn(gesture.reach)) {
        // The cell before typed and given with Enter: the cell opens with its value selected.
        QRect from;
        grid.GetCellRect(from, table.fromRow, table.fromColumn);
        QTest::mouseClick(grid.Client(), Qt::LeftButton, {}, from.center());
        gridtyping::TypeKeys(grid, table.fromTyped);
        QTest::keyClick(grid.m_editor, Qt::Key_Return);
        ASSERT_TRUE(grid.m_editing);
        ASSERT_EQ(grid.m_currentRow, table.row);
        ASSERT_EQ(grid.m_currentColumn, table.column);
        ASSERT_EQ(grid.m_editor->selectedText(), grid.m_editor->text());
    }
    QString typed = QString::fromLatin1(table.replacing);
    gridtyping::PointAtCell(grid, table.row, table.column, gesture.reach);
    const bool doubleClick = gridtyping::ByDoubleClick(gesture.reach);
    if (doubleClick) {
        ASSERT_TRUE(grid.m_editing);
        EXPECT_FALSE(grid.m_editor->hasSelectedText());
        // Clicked after the value: a digit typed goes on its end.
        typed = grid.m_editor->text() + QLatin1Char('5');
    }
    ASSERT_EQ(grid.m_currentRow, table.row);
    ASSERT_EQ(grid.m_currentColumn, table.column);
    gridtyping::TypeKeys(grid, doubleClick ? "5" : table.replacing);
    ASSERT_TRUE(grid.m_editing);
    EXPECT_EQ(grid.m_editor->text(), typed);
    QTest::keyClick(grid.m_editor, gesture.tab ? Qt::Key_Tab : Qt::Key_Return);
    auto* ok = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(IDOK));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_TRUE(vartest::Shown().empty()) << vartest::Shown().front();
    if (table.number) {
        bool number = false;
        const double expected = typed.toDouble(&number);
        ASSERT_TRUE(number) << typed.toStdString();
        EXPECT_DOUBLE_EQ(table.stored(*this).toDouble(), expected) << "typed " << typed.toStdString();
    } else {
        EXPECT_EQ(table.stored(*this), typed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, VarGridTyping,
    ::testing::Combine(
        ::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
        ::testing::Values(
            GridCase{"UserInputVariables",
                     [](VarGridTyping& test) -> std::unique_ptr<CDialog> {
                         auto dialog = std::make_unique<CCADVarUserInputDlg>(
                             *test.document, *test.drawing, QStringLiteral("Pianta"), test.drawing->codice);
                         if (!dialog->Create()) return nullptr;
                         return dialog;
                     },
                     0, 1, "7", 1, 1, "50", true, [](VarGridTyping& test) { return test.Real(test.real); }},
            GridCase{"ArrayElements",
                     [](VarGridTyping& test) -> std::unique_ptr<CDialog> {
                         auto dialog =
                             std::make_unique<CCADVarEditArray>(*test.document, *test.drawing, test.array);
                         if (!dialog->Create()) return nullptr;
                         return dialog;
                     },
                     1, 0, "7", 0, 1, "50", true,
                     [](VarGridTyping& test) { return test.Real(test.array, 1, 2); }},
            GridCase{"VariableNames",
                     [](VarGridTyping& test) -> std::unique_ptr<CDialog> {
                         auto dialog = std::make_unique<CCADVarInputDlg>(
                             *test.document, *test.drawing, QStringLiteral("Pianta"), test.drawing->codice,
                             test.drawing->tipo);
                         if (!dialog->Create()) return nullptr;
                         return dialog;
                     },
                     0, 0, "q", 1, 0, "w", false, [](VarGridTyping& test) { return test.Name(test.real); }},
            GridCase{"VariableValues",
                     [](VarGridTyping& test) -> std::unique_ptr<CDialog> {
                         auto dialog = std::make_unique<CCADVarInputDlg>(
                             *test.document, *test.drawing, QStringLiteral("Pianta"), test.drawing->codice,
                             test.drawing->tipo);
                         if (!dialog->Create()) return nullptr;
                         return dialog;
                     },
                     1, 1, "7", 2, 1, "50", true,
                     [](VarGridTyping& test) { return test.Whole(test.whole); }}),
        ::testing::Values(Gesture{"ClickEnter", Reach::Click, false}, Gesture{"ClickTab", Reach::Click, true},
                          Gesture{"EnterClickEnter", Reach::ReturnThenClick, false},
                          Gesture{"EnterClickTab", Reach::ReturnThenClick, true},
                          Gesture{"EnterTypeEnter", Reach::Return, false},
                          Gesture{"DoubleClickEnter", Reach::DoubleClick, false},
                          Gesture{"EnterDoubleClickTab", Reach::ReturnThenDoubleClick, true})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, GridCase, Gesture>>& info) {
        const std::string locale = std::get<0>(info.param);
        return std::string(std::get<1>(info.param).name) + "_" + std::get<2>(info.param).name + "_" +
               locale.substr(0, locale.find('.'));
    });

} // namespace

} // namespace var_grid_typing_test
