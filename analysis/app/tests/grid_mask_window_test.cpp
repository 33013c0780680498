// The table masks as a user works them, opened by the program's own commands: rows added with
// "+" and filled from the keyboard, and rows deleted from the context menu, asserted on what the
// table shows afterwards.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/app/document.h"
#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/mask_column_unit.h"
#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/calc/shear_verification.h"
#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "app_fixture.h"
#include "platform/ui/menu.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"
#include "uilib/tests/grid_typing_support.h"
#include "uilib/header_cell.h"

namespace grid_mask_window_test {

namespace {

using pxrtest::MenuItem;
using pxrtest::PxrAppTest;

// The pages before the one under test, answered as a user who goes straight on through them.
int32_t GoOn(MaskDescriptor&, int32_t flags) {
    if (flags & kDialogNext) return kMaskButtonNext;
    if (flags & kDialogFinish) return kMaskButtonFinish;
    return kMaskButtonOk;
}

// What the table shows in a cell.
QString CellText(CDOCMaskInputDlg& table, int32_t row, int32_t column) {
    LVCellInfo info;
    info.row = row;
    info.column = column;
    table.WindowProc(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&info));
    return info.text.trimmed();
}

// Types text and then Return, each key to the widget that has the focus when it is pressed, as
// the keyboard delivers them.
void TypeAndReturn(const QString& text) {
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget takes the keys";
        QTest::keyClick(focus, c.toLatin1());
    }
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
}

// A mouse click in the middle of a cell of the grid.
void ClickCell(CLVGridWnd* grid, int32_t row, int32_t column) {
    QRect cell;
    grid->GetCellRect(cell, row, column);
    QTest::mouseClick(grid->Client(), Qt::LeftButton, {}, cell.center());
}

// Opens a mask and hands its table to the user while it stands open; the mask's grid pages are
// answered by the real table for the page with key `key` (0: every grid page), by GoOn otherwise.
class GridMaskWindow : public PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        Start();
        forms = pxr::shell::SetRecordFormHook(&GoOn);
        real = pxr::shell::SetGridMaskHook({});
        pxr::shell::SetGridMaskHook(real);
        routines = SetAnalysisInputRoutines({});
        SetAnalysisInputRoutines(routines);
    }
    void TearDown() override {
        pxr::shell::SetRecordFormHook(forms);
        pxr::shell::SetGridMaskHook(real);
        SetAnalysisInputRoutines(routines);
        PxrAppTest::TearDown();
    }
    // The first table of page key is the user's; the command's later pages are gone on through.
    void Run(int32_t key, const std::function<void()>& command,
             const std::function<void(CDOCMaskInputDlg&)>& user) {
        shown = nullptr;
        pxr::shell::SetGridMaskHook([this, key](MaskDescriptor& descriptor, int32_t flags) {
            if ((key != 0 && descriptor.key != key) || shown) return GoOn(descriptor, flags);
            shown = &descriptor;
            return real(descriptor, flags);
        });
        const bool seen = modaltest::WhileModal<CDOCMaskInputDlg>(command, [&](CDOCMaskInputDlg& table) {
            QPointer<CDOCMaskInputDlg> open = &table;
            user(table);
            // Whatever the user's steps left, the table closes so that the command ends.
            if (open && open->isVisible()) {
                ADD_FAILURE() << "the table stayed open";
                open->EndDialog(kMaskButtonCancel);
            }
        });
        EXPECT_TRUE(seen) << "the table did not open";
    }

    pxr::shell::MaskDialogHook forms, real;
    AnalysisInputRoutines routines{};
    MaskDescriptor* shown = nullptr; // the table handed to the user, while it is open
};

// A row's last cell typed, then "+" clicked: what is typed next fills the new row from its first
// cell, and the cell typed before the click keeps its value, in the bar table of ARMATURE GRUPPO 1
// and in the actions table of VERIFICA A TAGLIO.
struct AppendCase {
    const char* name;
    int32_t key; // the page of the mask that holds the table
    std::function<void()> project;
    std::function<void()> command;
};

void PrintTo(const AppendCase& entry, std::ostream* out) {
    *out << entry.name;
}

class TypingAfterAppend : public GridMaskWindow, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(TypingAfterAppend, FillsTheNewRowFromItsFirstCell) {
    const AppendCase& entry = GetParam();
    entry.project();
    QStringList first, added;
    int32_t rows = 0;
    Run(entry.key, entry.command, [&](CDOCMaskInputDlg& table) {
        CLVGridWnd* grid = table.Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0), 1);
        ClickCell(grid, 0, 2);
        for (const QChar c : QStringLiteral("2.5"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        ASSERT_TRUE(grid->AppendButton()->isVisible());
        QTest::mouseClick(grid->AppendButton(), Qt::LeftButton);
        for (const char* value : {"10", "20", "3.14"})
            TypeAndReturn(QString::fromLatin1(value));
        rows = static_cast<int32_t>(table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0));
        for (int32_t column = 0; column < 3; ++column) {
            first << CellText(table, 0, column);
            added << CellText(table, 1, column);
        }
        table.EndDialog(kMaskButtonCancel);
    });
    ASSERT_EQ(rows, 2);
    ASSERT_EQ(first.size(), 3);
    EXPECT_DOUBLE_EQ(first[2].section(QLatin1Char(' '), 0, 0).toDouble(), 2.5)
        << first.join(" | ").toStdString();
    const double typed[3] = {10, 20, 3.14};
    for (int32_t column = 0; column < 3; ++column)
        EXPECT_DOUBLE_EQ(added[column].section(QLatin1Char(' '), 0, 0).toDouble(), typed[column])
            << "column " << column + 1 << ": " << added.join(" | ").toStdString();
}

void BarGroupWithOneBar() {
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.5));
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 1;
    const double bar[3] = {0.15, 0.45, 3.14e-4};
    std::memcpy(bars->element.bars, bar, sizeof bar);
    PutBoxPacket(bars.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2001, 1);
}

// Data > Armature > Armature 1, or Analisi > Verifica a taglio, as the user chooses them.
std::function<void()> Choose(int menu, const char* text) {
    return [menu, text] {
        auto* frame = qobject_cast<QMainWindow*>(QApplication::activeWindow());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!frame) frame = qobject_cast<QMainWindow*>(top);
        ASSERT_NE(frame, nullptr);
        QAction* item = MenuItem(frame->menuBar()->actions().at(menu)->menu(), QString::fromUtf8(text));
        ASSERT_NE(item, nullptr) << text;
        ASSERT_TRUE(item->isEnabled()) << text;
        item->trigger();
    };
}

void ShearProjectWithOneAction() {
    BarGroupWithOneBar();
    calctest::SetFrame(0, 0, 0.1, 3, 5);
    DOC().shearKind = 1;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal;
    AzioneTaglio action{};
    action.NEd = -1e5;
    action.MEd = 2e4;
    action.VEd = 5e4;
    PutBoxPacket(&action, sizeof action, 1, kBoxShearActions, 0);
    // The data check of a project this small is not the subject: it finds every group clean.
    AnalysisInputRoutines clean = SetAnalysisInputRoutines({});
    clean.checkGroup = [](const int32_t&, int32_t& errors) { errors = 0; };
    SetAnalysisInputRoutines(clean);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, TypingAfterAppend,
    ::testing::Values(AppendCase{"BarsOfArmature", 0, &BarGroupWithOneBar, Choose(2, "Armature 1")},
                      AppendCase{"ActionsOfVerificaATaglio", kShearMaskActions, &ShearProjectWithOneAction,
                                 Choose(3, "Verifica a taglio")}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

// The user's choice in the table's context menu.
QAction* DeleteSelectedRows(QMenu* popup, const QPoint&) {
    for (QAction* action : popup->actions())
        if (action->text() == QStringLiteral("&Elimina righe selezionate")) return action;
    ADD_FAILURE() << "the context menu has no delete item";
    return nullptr;
}

// Dark pixels in the band of a row of the grid's cell area, as the grid paints it.
int DarkPixelsInRow(CLVGridWnd* grid, int32_t row) {
    const QImage image = grid->Client()->grab().toImage();
    QRect band;
    grid->GetCellRect(band, row, 0);
    band = QRect(0, band.top(), image.width(), band.height()).intersected(image.rect());
    int dark = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (qGray(image.pixel(x, y)) < 64) ++dark;
    return dark;
}

// The last bar's row selected by its number and deleted from the context menu, or the middle
// two: where the rows stood the table is empty, and what it shows is the rows left, one current
// cell on them.
TEST_F(GridMaskWindow, DeletedRowsLeaveNoMarkWhereTheyStood) {
    struct Case {
        int32_t first, last; // the rows selected, 0-based
    };
    for (const Case& c : {Case{3, 3}, Case{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "rows " << c.first + 1 << "-" << c.last + 1);
        calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.5));
        auto bars = std::make_unique<SezArmRecord>();
        bars->element.arrangementType = 2001;
        bars->element.barCount = 4;
        const double placed[4][3] = {
            {0.05, 0.05, 3e-4}, {0.25, 0.05, 3e-4}, {0.05, 0.45, 3e-4}, {0.25, 0.45, 3e-4}};
        std::memcpy(bars->element.bars, placed, sizeof placed);
        PutBoxPacket(bars.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2001, 1);
        int32_t rows = 0, current = -1;
        std::vector<int> dark;
        Run(0, Choose(2, "Armature 1"), [&](CDOCMaskInputDlg& table) {
            CLVGridWnd* grid = table.Grid();
            ASSERT_NE(grid, nullptr);
            ASSERT_GT(grid->RowHeaders().size(), static_cast<size_t>(c.last));
            QWidget* number = grid->RowHeaders()[static_cast<size_t>(c.first)].data();
            QTest::mousePress(number, Qt::LeftButton, {}, number->rect().center());
            // Dragged down the numbers to the last row selected, the button held.
            QWidget* to = grid->RowHeaders()[static_cast<size_t>(c.last)].data();
            const QPoint end = number->mapFromGlobal(to->mapToGlobal(to->rect().center()));
            QMouseEvent drag(QEvent::MouseMove, end, number->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                             {});
            QApplication::sendEvent(number, &drag);
            QTest::mouseRelease(number, Qt::LeftButton, {}, end);
            SetPopupMenuRunner(&DeleteSelectedRows);
            QRect cell;
            grid->GetCellRect(cell, c.first, 0);
            QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                                    grid->Client()->mapToGlobal(cell.center()));
            QApplication::sendEvent(grid->Client(), &click);
            SetPopupMenuRunner(nullptr);
            // The chosen item's command is posted, as a menu's is.
            QCoreApplication::processEvents();
            rows = static_cast<int32_t>(table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0));
            current = grid->m_currentRow;
            grid->Client()->setFocus();
            for (int32_t row = 0; row < 4; ++row)
                dark.push_back(DarkPixelsInRow(grid, row));
            table.EndDialog(kMaskButtonCancel);
        });
        EXPECT_EQ(rows, 4 - (c.last - c.first + 1));
        EXPECT_LT(current, rows);
        ASSERT_EQ(dark.size(), 4u);
        for (int32_t row = rows; row < 4; ++row)
            EXPECT_EQ(dark[static_cast<size_t>(row)], 0) << "row " << row + 1 << ", deleted";
    }
}

// A value typed into the second cell of a table's first row after the user reached that cell by a
// click, a double click or Return, and left it with Return or Tab before the table was given, in
// Italian, German and with no language: the value typed is the value the project keeps. A single
// click and typing replace the cell's value, also when Return has just opened the cell with its
// value selected; a double click edits the value at the caret (here after its last digit).
using gridtyping::Reach;

struct TypedCellGesture {
    const char* name;
    Reach reach;
    bool tab; // the value is left with Tab, else with Return
};

struct TypedCellTable {
    const char* name;
    int32_t key; // the page of the mask that holds the table
    std::function<void()> project;
    std::function<void()> command;
    std::function<double(int32_t column)> stored; // row 1 of the table as the project keeps it
};

void PrintTo(const TypedCellGesture& entry, std::ostream* out) {
    *out << entry.name;
}
void PrintTo(const TypedCellTable& entry, std::ostream* out) {
    *out << entry.name;
}

double StoredBar(int32_t column) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, 2001, b);
    if (!data || size < static_cast<int32_t>(sizeof(SezArmRecord))) return NAN;
    SezArmRecord record;
    std::memcpy(&record, data, sizeof record);
    return record.element.bars[0][column];
}

double StoredShearAction(int32_t column) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, kBoxShearActions, b);
    if (!data || rows < 1 || size < static_cast<int32_t>(sizeof(AzioneTaglio))) return NAN;
    double value = 0;
    std::memcpy(&value, data + sizeof(double) * static_cast<size_t>(column), sizeof value);
    return value;
}

// SOLLECITAZIONI DI VERIFICA: a rectangular domain section with no actions yet.
void VerificationProject() {
    int32_t* kind = reinterpret_cast<int32_t*>(NewBoxPacket(5404, 0, 1001, 1));
    if (kind) *kind = 1;
    DOC().domainType = 3;
}

double StoredVerificationAction(int32_t column) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, 4011, b);
    if (!data || rows < 1 || size < static_cast<int32_t>(sizeof(double)) * (column + 1)) return NAN;
    double value = 0;
    std::memcpy(&value, data + sizeof(double) * static_cast<size_t>(column), sizeof value);
    return value;
}

// Keys to the widget that has the focus as each comes.
void TypeKeys(const char* keys) {
    for (const char* key = keys; *key; ++key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget takes the keys";
        QTest::keyClick(focus, *key);
    }
}

// A table with no row is given one with its "+" button, as the user adds the row to type into.
void GiveARow(CDOCMaskInputDlg& mask, CLVGridWnd& grid) {
    if (mask.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0) < 1) {
        ASSERT_TRUE(grid.AppendButton()->isVisible());
        QTest::mouseClick(grid.AppendButton(), Qt::LeftButton);
    }
}

// The table given with its OK, or with the button that goes on from its page.
void GiveTable(CDOCMaskInputDlg& mask) {
    for (int id : {1, 1007, 1008}) {
        auto* button = qobject_cast<QAbstractButton*>(mask.GetDlgItem(id));
        if (button && button->isVisible() && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
    }
}

class TypedCell
    : public GridMaskWindow,
      public ::testing::WithParamInterface<std::tuple<const char*, TypedCellTable, TypedCellGesture>> {
  protected:
    void TearDown() override {
        GridMaskWindow::TearDown();
        std::setlocale(LC_ALL, "C");
    }
};

TEST_P(TypedCell, IsTheValueTheProjectKeeps) {
    const auto& [locale, table, gesture] = GetParam();
    // The toolkit sets the C library to the desktop's locale.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    table.project();
    constexpr int32_t kColumn = 1;
    QString before, typed;
    int32_t unitCode = 0;
    bool closed = false;
    std::vector<std::string> refusals; // the boxes raised by the typing
    Run(table.key, table.command, [&](CDOCMaskInputDlg& mask) {
        const size_t earlier = boxes.size(); // what the command said before the table
        CLVGridWnd* grid = mask.Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(shown, nullptr);
        unitCode = shown->unitCodes[kColumn];
        ASSERT_NO_FATAL_FAILURE(GiveARow(mask, *grid));
        ASSERT_GE(mask.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0), 1);
        if (gridtyping::AfterReturn(gesture.reach)) {
            // The first cell typed and given with Return: the second opens with its value selected.
            ClickCell(grid, 0, 0);
            TypeKeys("7");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_TRUE(grid->m_editing);
            ASSERT_EQ(grid->m_currentColumn, kColumn);
            ASSERT_EQ(grid->m_editor->selectedText(), grid->m_editor->text());
        }
        gridtyping::PointAtCell(*grid, 0, kColumn, gesture.reach);
        const bool doubleClick = gridtyping::ByDoubleClick(gesture.reach);
        typed = QStringLiteral("50");
        if (doubleClick) {
            ASSERT_TRUE(grid->m_editing);
            EXPECT_FALSE(grid->m_editor->hasSelectedText());
            // Clicked after the value: a digit typed goes on its end.
            before = grid->m_editor->text();
            typed = before + QLatin1Char('5');
        }
        ASSERT_EQ(grid->m_currentColumn, kColumn);
        TypeKeys(doubleClick ? "5" : "50");
        ASSERT_TRUE(grid->m_editing);
        EXPECT_EQ(grid->m_editor->text(), typed);
        QTest::keyClick(QApplication::focusWidget(), gesture.tab ? Qt::Key_Tab : Qt::Key_Return);
        refusals.assign(boxes.begin() + static_cast<std::ptrdiff_t>(earlier), boxes.end());
        GiveTable(mask);
        closed = !mask.isVisible();
    });
    ASSERT_TRUE(closed) << "the table stayed open";
    EXPECT_TRUE(refusals.empty()) << refusals.front();
    double shownValue = 0;
    int32_t error = 0;
    ASSERT_TRUE(pxr::shell::ParseMaskReal(typed.toStdString(), shownValue, error)) << typed.toStdString();
    const double expected =
        pxr::shell::ToStoredReal(shownValue, unitCode, pxr::shell::ResolveColumnUnit(unitCode));
    EXPECT_NEAR(table.stored(kColumn), expected, std::fabs(expected) * 1e-12)
        << "typed " << typed.toStdString() << (before.isEmpty() ? "" : " after ") << before.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TypedCell,
    ::testing::Combine(
        ::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
        ::testing::Values(
            TypedCellTable{"BarsOfArmature", 0, &BarGroupWithOneBar, Choose(2, "Armature 1"), &StoredBar},
            TypedCellTable{"ActionsOfVerificaATaglio", kShearMaskActions, &ShearProjectWithOneAction,
                           Choose(3, "Verifica a taglio"), &StoredShearAction},
            TypedCellTable{"SollecitazioniDiVerifica", 0, &VerificationProject,
                           Choose(2, "Sollecitazioni di verifica"), &StoredVerificationAction}),
        ::testing::Values(TypedCellGesture{"ClickReturn", Reach::Click, false},
                          TypedCellGesture{"ClickTab", Reach::Click, true},
                          TypedCellGesture{"ReturnClickReturn", Reach::ReturnThenClick, false},
                          TypedCellGesture{"ReturnClickTab", Reach::ReturnThenClick, true},
                          TypedCellGesture{"ReturnTypeReturn", Reach::Return, false},
                          TypedCellGesture{"DoubleClickReturn", Reach::DoubleClick, false},
                          TypedCellGesture{"ReturnDoubleClickTab", Reach::ReturnThenDoubleClick, true})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, TypedCellTable, TypedCellGesture>>& info) {
        const std::string locale = std::get<0>(info.param);
        return std::string(std::get<1>(info.param).name) + "_" + std::get<2>(info.param).name + "_" +
               locale.substr(0, locale.find('.'));
    });

// A value refused in the second cell of a table's first row (the desktop's decimal comma, a text
// that is no number, a value beyond what the project keeps), given with Return, in Italian, German
// and with no language: the refused value is selected whole in its cell, so that the value typed
// straight after it replaces it, and that value is the one the project keeps.
struct RefusedCellCase {
    const char* name;
    const char* refused;
};

void PrintTo(const RefusedCellCase& entry, std::ostream* out) {
    *out << entry.name;
}

class RefusedCell
    : public GridMaskWindow,
      public ::testing::WithParamInterface<std::tuple<const char*, TypedCellTable, RefusedCellCase>> {
  protected:
    void TearDown() override {
        GridMaskWindow::TearDown();
        std::setlocale(LC_ALL, "C");
    }
};

TEST_P(RefusedCell, IsReplacedWholeByTheValueTypedNext) {
    const auto& [locale, table, refusal] = GetParam();
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    table.project();
    constexpr int32_t kColumn = 1;
    int32_t unitCode = 0;
    bool closed = false, wholeSelected = false;
    QString typed;
    std::vector<std::string> said;
    Run(table.key, table.command, [&](CDOCMaskInputDlg& mask) {
        CLVGridWnd* grid = mask.Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(shown, nullptr);
        unitCode = shown->unitCodes[kColumn];
        ASSERT_NO_FATAL_FAILURE(GiveARow(mask, *grid));
        const size_t earlier = boxes.size();
        ClickCell(grid, 0, kColumn);
        TypeKeys(refusal.refused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(grid->m_editing) << "the refused value stays in its cell";
        wholeSelected =
            grid->m_editor->hasFocus() && grid->m_editor->selectedText() == grid->m_editor->text();
        TypeKeys("2.5");
        typed = grid->m_editor->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        said.assign(boxes.begin() + static_cast<std::ptrdiff_t>(earlier), boxes.end());
        GiveTable(mask);
        closed = !mask.isVisible();
    });
    ASSERT_TRUE(closed) << "the table stayed open";
    EXPECT_TRUE(wholeSelected);
    EXPECT_EQ(typed.toStdString(), "2.5");
    EXPECT_EQ(said.size(), 1u) << "the refusal's box only";
    const double expected = pxr::shell::ToStoredReal(2.5, unitCode, pxr::shell::ResolveColumnUnit(unitCode));
    EXPECT_NEAR(table.stored(kColumn), expected, std::fabs(expected) * 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RefusedCell,
    ::testing::Combine(::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
                       ::testing::Values(TypedCellTable{"BarsOfArmature", 0, &BarGroupWithOneBar,
                                                        Choose(2, "Armature 1"), &StoredBar},
                                         TypedCellTable{"ActionsOfVerificaATaglio", kShearMaskActions,
                                                        &ShearProjectWithOneAction,
                                                        Choose(3, "Verifica a taglio"), &StoredShearAction}),
                       ::testing::Values(RefusedCellCase{"DecimalComma", "1,5"},
                                         RefusedCellCase{"NoNumber", "1.5abc"},
                                         RefusedCellCase{"BeyondTheLimits", "1e301"})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, TypedCellTable, RefusedCellCase>>& info) {
        const std::string locale = std::get<0>(info.param);
        return std::string(std::get<1>(info.param).name) + "_" + std::get<2>(info.param).name + "_" +
               locale.substr(0, locale.find('.'));
    });

// A name typed past what its cell keeps, in the tables whose cells hold a text: the actions of
// SOLLECITAZIONI DI VERIFICA and the axial forces that Analisi statica asks for a N-Mx-My domain.
// The key past the limit is refused with the message naming the limit, the cell keeps what was
// typed up to it, Return gives it to the table, and the project saved and opened again has it.
// The full cell opened again and typed on is refused with the message again.
struct TextCellTable {
    const char* name;
    std::function<void()> project;
    std::function<void()> command;
    int32_t packet;  // the packet the table's rows are stored in
    int32_t column;  // the name's column, 0-based
    int32_t offset;  // the name's bytes in a stored row
    int32_t maximum; // the characters the name keeps
};

void PrintTo(const TextCellTable& entry, std::ostream* out) {
    *out << entry.name;
}

// N-Mx-My domains by levels of axial force, the data checks past the table failing quietly, so
// that the analysis stops once the table is given.
void AxialForcesProject() {
    BarGroupWithOneBar();
    DOC().domainType = 6;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal;
    AnalysisInputRoutines stop = SetAnalysisInputRoutines({});
    stop.checkGroup = [](const int32_t&, int32_t& errors) { errors = 1; };
    SetAnalysisInputRoutines(stop);
}

// The name of the first stored row of packet, as the project keeps it.
QString StoredName(const TextCellTable& table) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, table.packet, b);
    if (!data || rows < 1 || size < table.offset + 2 * (table.maximum + 1)) return QStringLiteral("<no row>");
    std::u16string name(static_cast<size_t>(table.maximum + 1), u'\0');
    std::memcpy(name.data(), data + table.offset, name.size() * 2);
    name.resize(std::min(name.find(u'\0'), name.size()));
    return QString::fromStdU16String(name);
}

class TextCell : public GridMaskWindow, public ::testing::WithParamInterface<TextCellTable> {};

TEST_P(TextCell, TypedPastItsLimitIsRefusedWithItsMessageAndTheKeptTextIsSaved) {
    const TextCellTable& table = GetParam();
    table.project();
    QString name;
    for (int i = 0; name.size() <= table.maximum; ++i)
        name += QStringLiteral("Azione %1, ").arg(i + 1);
    name.truncate(table.maximum + 1);
    const QString kept = name.left(table.maximum);
    QString shown, again;
    bool closed = false;
    std::vector<std::string> said;
    Run(0, table.command, [&](CDOCMaskInputDlg& mask) {
        CLVGridWnd* grid = mask.Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_NO_FATAL_FAILURE(GiveARow(mask, *grid));
        const size_t earlier = boxes.size();
        ClickCell(grid, 0, table.column);
        TypeKeys(name.toLatin1().constData());
        ASSERT_TRUE(grid->m_editing);
        ASSERT_EQ(grid->m_currentColumn, table.column);
        shown = grid->m_editor->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_FALSE(grid->m_editing);
        // The full cell opened again and typed on: refused again, with the message again.
        gridtyping::PointAtCell(*grid, 0, table.column, Reach::DoubleClick);
        ASSERT_TRUE(grid->m_editing);
        TypeKeys("x");
        again = grid->m_editor->text();
        said.assign(boxes.begin() + static_cast<std::ptrdiff_t>(earlier), boxes.end());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        GiveTable(mask);
        closed = !mask.isVisible();
    });
    ASSERT_TRUE(closed) << "the table stayed open";
    const std::string refusal =
        "ATTENZIONE! Il campo accetta al massimo " + std::to_string(table.maximum) + " caratteri.";
    EXPECT_EQ(said, (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(shown, kept);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(StoredName(table), kept);

    QString path = root.filePath(QStringLiteral("nomi.pxr"));
    const pxr::shell::FileDialogHook previous =
        pxr::shell::SetFileDialogHook([&path](const pxr::shell::FileDialogRequest&, std::string& chosen) {
            chosen = path.toStdString();
            return true;
        });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..."
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    EXPECT_EQ(StoredName(table), QStringLiteral("<no row>"));
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
    pxr::shell::SetFileDialogHook(previous);
    ASSERT_EQ(app.Document()->GetPathName(), path);
    EXPECT_EQ(StoredName(table), kept);
}

// A name pasted into the open cell, longer than the cell keeps: the cell takes what fits and
// says why the rest is left out, with the message naming the limit.
TEST_P(TextCell, PastedPastItsLimitIsSaidWithItsMessage) {
    const TextCellTable& table = GetParam();
    table.project();
    const QString pasted = QString(table.maximum + 7, QLatin1Char('n'));
    QString shown;
    std::vector<std::string> said;
    Run(0, table.command, [&](CDOCMaskInputDlg& mask) {
        CLVGridWnd* grid = mask.Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_NO_FATAL_FAILURE(GiveARow(mask, *grid));
        gridtyping::PointAtCell(*grid, 0, table.column, Reach::DoubleClick);
        ASSERT_TRUE(grid->m_editing);
        ASSERT_EQ(grid->m_currentColumn, table.column);
        QGuiApplication::clipboard()->setText(pasted);
        const size_t earlier = boxes.size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        shown = grid->m_editor->text();
        said.assign(boxes.begin() + static_cast<std::ptrdiff_t>(earlier), boxes.end());
        mask.EndDialog(kMaskButtonCancel);
    });
    EXPECT_EQ(said, std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo " +
                                             std::to_string(table.maximum) + " caratteri."});
    EXPECT_EQ(shown, pasted.left(table.maximum));
}

// The user's choice of "&Incolla" in the table's context menu.
QAction* Paste(QMenu* popup, const QPoint&) {
    for (QAction* action : popup->actions())
        if (action->text().startsWith(QStringLiteral("&Incolla"))) return action;
    ADD_FAILURE() << "the context menu has no paste item";
    return nullptr;
}

// A name pasted with the table's "Incolla" onto the selected cell, longer than the cell keeps: the
// paste is refused with the message naming the limit and the cell keeps its name, instead of
// taking the pasted name cut where the cell ends.
TEST_P(TextCell, PastedOntoTheCellPastItsLimitIsRefusedWithItsMessage) {
    const TextCellTable& table = GetParam();
    table.project();
    QString before, after;
    std::vector<std::string> said;
    Run(0, table.command, [&](CDOCMaskInputDlg& mask) {
        CLVGridWnd* grid = mask.Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_NO_FATAL_FAILURE(GiveARow(mask, *grid));
        ClickCell(grid, 0, table.column);
        TypeKeys("Rara");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_FALSE(grid->m_editing);
        ClickCell(grid, 0, table.column);
        before = CellText(mask, 0, table.column);
        ASSERT_EQ(before, QStringLiteral("Rara"));
        QGuiApplication::clipboard()->setText(QString(table.maximum + 1, QLatin1Char('n')) +
                                              QStringLiteral("\r\n"));
        const size_t earlier = boxes.size();
        SetPopupMenuRunner(&Paste);
        QRect cell;
        grid->GetCellRect(cell, 0, table.column);
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                                grid->Client()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->Client(), &click);
        SetPopupMenuRunner(nullptr);
        // The chosen item's command is posted, as a menu's is.
        QCoreApplication::processEvents();
        said.assign(boxes.begin() + static_cast<std::ptrdiff_t>(earlier), boxes.end());
        after = CellText(mask, 0, table.column);
        mask.EndDialog(kMaskButtonCancel);
    });
    EXPECT_EQ(said, std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo " +
                                             std::to_string(table.maximum) + " caratteri."});
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TextCell,
    ::testing::Values(TextCellTable{"SollecitazioniDiVerifica", &VerificationProject,
                                    Choose(2, "Sollecitazioni di verifica"), 4011, 3, 24, 63},
                      TextCellTable{"AxialForcesOfAnalisiStatica", &AxialForcesProject,
                                    Choose(3, "Analisi statica"), 4004, 1, 8, 63}),
    [](const ::testing::TestParamInfo<TextCellTable>& info) { return std::string(info.param.name); });

} // namespace

} // namespace grid_mask_window_test
