// The grid editor's commands on its selection, driven as a user drives them (context menu,
// accelerators, the commands' own dialogs) and asserted on the cells shown and the messages.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

#include "analysis/app/grid_mask_command_dialogs.h"
#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/mask_column_unit.h"
#include "analysis/app/units_menu.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/symmetry_command.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/ui/menu.h"
#include "platform/ui/profile.h"
#include "testsupport/decimal_comma_locale.h"
#include "testsupport/dialog_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"
#include "uilib/tests/grid_typing_support.h"

namespace grid_mask_commands_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::TypeInto;

struct Column {
    int32_t type;
    int32_t bytes;
    int32_t unit;
};

// A table of the vertex mask (the engine mirrors it) whose columns each test chooses; its values
// are written as doubles, texts or integers row by row.
class GridCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile_.path());
        platform::SetProfileKey("Velbo Software", "PXR");
        previous_ =
            SetMaskRoutines(kMaskDbVertices, MaskRoutines{[](MaskDescriptor&, const int32_t&) {}, nullptr,
                                                          [](ErrorList&, MaskDescriptor&) {}});
        previousBoxes_ = pxr::shell::SetMessageBoxHook([this](const pxr::shell::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return kIdOk;
        });
        Build({{kMaskDouble, 8, -1200}, {kMaskDouble, 8, -1200}}, 3);
    }
    void TearDown() override {
        dialog.reset();
        FreeMaskValues(descriptor);
        SetMaskRoutines(kMaskDbVertices, previous_);
        pxr::shell::SetMessageBoxHook(previousBoxes_);
        SetPopupMenuRunner(nullptr);
    }

    void Build(const std::vector<Column>& columns, int32_t rows) {
        FreeMaskValues(descriptor);
        std::memset(&descriptor, 0, sizeof descriptor);
        descriptor.maskId = kMaskDbVertices;
        descriptor.key = 1; // not the data-base page the engine rebuilds
        descriptor.options = kMaskSymmetry | kMaskCopyCommands | kMaskInsertRows | kMaskDeleteRows;
        descriptor.columns = static_cast<int32_t>(columns.size());
        for (size_t c = 0; c < columns.size(); ++c) {
            descriptor.dataTypes[c] = columns[c].type;
            descriptor.byteSizes[c] = columns[c].bytes;
            descriptor.unitCodes[c] = columns[c].unit;
            descriptor.widths[c] = 8;
            descriptor.rowSize += columns[c].bytes;
        }
        descriptor.rows = rows;
        AllocateMaskValues(descriptor, rows * descriptor.rowSize);
        for (int32_t row = 1; row <= rows; ++row)
            for (int32_t column = 1; column <= descriptor.columns; ++column)
                if (descriptor.dataTypes[column - 1] == kMaskDouble) SetReal(row, column, row * 10 + column);
    }
    void SetReal(int32_t row, int32_t column, double value) {
        std::memcpy(MaskCellAddress(descriptor, row, column), &value, 8);
    }
    double Real(int32_t row, int32_t column) {
        double value;
        std::memcpy(&value, MaskCellAddress(descriptor, row, column), 8);
        return value;
    }
    void Open() {
        dialog = std::make_unique<CDOCMaskInputDlg>(descriptor, kMaskWizardClear, nullptr);
        ASSERT_TRUE(dialog->Create());
    }
    // Selects the block from (row, column) to (lastRow, lastColumn), 0-based.
    void Select(int32_t row, int32_t column, int32_t lastRow, int32_t lastColumn) {
        dialog->Grid()->SetCurrentCell(row, column);
        dialog->Grid()->ExtendSelection(lastRow, lastColumn);
    }
    QString Text(int32_t row, int32_t column) {
        LVCellInfo info;
        info.row = row;
        info.column = column;
        dialog->WindowProc(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&info));
        return info.text;
    }
    // A command as the menu sends it.
    void Command(int id) { dialog->Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Acts on the modal dialog a command opens, then lets it run.
    static void WhenModal(std::function<void(CDialog&)> act) {
        QTimer::singleShot(0, [act] {
            auto* modal = dynamic_cast<CDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(modal, nullptr);
            act(*modal);
        });
    }

    QTemporaryDir profile_;
    MaskDescriptor descriptor{};
    std::unique_ptr<CDOCMaskInputDlg> dialog;
    std::vector<std::string> boxes;
    MaskRoutines previous_{};
    pxr::shell::MessageBoxHook previousBoxes_;
};

struct PasteCase {
    const char* name;
    const char* clipboard;
    int32_t lastRow; // the selection: rows 0-lastRow of both columns
    const char* message;
    double cells[2][2]; // rows 1-2 afterwards
};

void PrintTo(const PasteCase& entry, std::ostream* out) {
    *out << entry.name;
}

class GridPasteTest : public GridCommandsTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(GridPasteTest, StoresFieldsUntilTheFirstErrorAndNamesIt) {
    const PasteCase& entry = GetParam();
    Open();
    Select(0, 0, entry.lastRow, 1);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(entry.clipboard));
    Command(57637);
    if (entry.message[0] == '\0') {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], entry.message);
    }
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 2; ++column)
            EXPECT_EQ(Real(row + 1, column + 1), entry.cells[row][column]) << row << "," << column;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GridPasteTest,
    ::testing::Values(
        PasteCase{"TabsAndCommas", "5\t6\r\n7,8\r\n", 1, "", {{5, 6}, {7, 8}}},
        PasteCase{"ExtraLinesAndFieldsIgnored", "1,2,3\r\n4,5\r\n6\r\n", 1, "", {{1, 2}, {4, 5}}},
        PasteCase{
            "NoFinalCrLf", "1,2\r\n3,4", 1, "ATTENZIONE! Numero di righe insufficienti.", {{1, 2}, {21, 22}}},
        PasteCase{
            "Semicolon", "1;2\r\n", 0, "ATTENZIONE! Errore di sintassi alla riga 1.", {{11, 12}, {21, 22}}},
        PasteCase{"SecondLineShort",
                  "1,2\r\n3\r\n",
                  1,
                  "ATTENZIONE! Numero di valori insufficiente alla riga 2..",
                  {{1, 2}, {3, 22}}}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(GridCommandsTest, CopyThenPasteBackRestoresEveryCell) {
    Build({{kMaskAnsiText, 8, 0}, {kMaskAnsiText, 8, 0}}, 3);
    const char* texts[3][2] = {{"", "x1"}, {"ab", "x2"}, {"cd", "x3"}};
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t column = 1; column <= 2; ++column)
            std::strcpy(reinterpret_cast<char*>(MaskCellAddress(descriptor, row, column)),
                        texts[row - 1][column - 1]);
    const std::vector<uint8_t> before(MaskValues(descriptor),
                                      MaskValues(descriptor) + 3 * descriptor.rowSize);
    Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    Select(0, 0, 2, 1);
    QTest::keyClick(dialog->Grid()->Client(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\tx1\r\nab\tx2\r\ncd\tx3\r\n");
    std::memset(MaskValues(descriptor), 0x11, size_t(3 * descriptor.rowSize));
    Command(57637);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(std::vector<uint8_t>(MaskValues(descriptor), MaskValues(descriptor) + 3 * descriptor.rowSize),
              before);
}

TEST_F(GridCommandsTest, SeriesInACelsiusColumnAddsTheIncrementInDegrees) {
    InitUnitDefaults();
    pxr::app::InstallColumnUnits();
    Build({{kMaskDouble, 8, 1500}}, 3);
    SetReal(1, 1, 293.15);
    Open();
    Select(0, 0, 2, 0);
    WhenModal([](CDialog& series) {
        EXPECT_FALSE(series.GetDlgItem(1564)->isEnabled());
        EXPECT_TRUE(series.GetDlgItem(1565)->isEnabled());
        TypeInto(series, 1566, "10");
        ClickControl(series, IDOK);
    });
    Command(21108);
    pxr::shell::SetColumnUnitResolver({});
    EXPECT_EQ(Text(0, 0), "20.00");
    EXPECT_EQ(Text(1, 0), "30.00");
    EXPECT_EQ(Text(2, 0), "40.00");
}

// A series increment typed with the desktop's comma is refused with one box and selected whole,
// so that the increment typed next replaces it and is the one the series adds.
TEST_F(GridCommandsTest, ARefusedSeriesIncrementIsSelectedWholeAndTheNextOneReplacesIt) {
    Build({{kMaskDouble, 8, -1200}}, 3);
    Open();
    Select(0, 0, 2, 0);
    QString selected;
    WhenModal([&selected](CDialog& series) {
        TypeInto(series, 1566, "1,5");
        ClickControl(series, IDOK);
        auto* edit = qobject_cast<QLineEdit*>(series.GetDlgItem(1566));
        ASSERT_NE(edit, nullptr);
        selected = edit->selectedText();
        QTest::keyClicks(edit, "2");
        ClickControl(series, IDOK);
    });
    Command(21108);
    EXPECT_EQ(selected, "1,5");
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Immettere un numero con il punto come separatore decimale (1.5, non 1,5)."});
    EXPECT_EQ(Real(2, 1), Real(1, 1) + 2);
    EXPECT_EQ(Real(3, 1), Real(1, 1) + 4);
}

// A series whose sum a cell cannot keep leaves that cell as it was and says so once; the sums
// that fit are taken.
TEST_F(GridCommandsTest, SeriesSumsBeyondTheLimitsLeaveTheirCellsAndAreSaidOnce) {
    Build({{kMaskDouble, 8, -1200}, {kMaskInt8, 1, 0}}, 3);
    for (int32_t row = 1; row <= 3; ++row)
        MaskCellAddress(descriptor, row, 2)[0] = static_cast<uint8_t>(row * 10);
    Open();
    struct Case {
        int32_t column;
        const char* increment;
        std::vector<double> after; // rows 1-3
        std::string box;
    };
    const Case cases[] = {
        {0, "1e300", {11.0, 11.0 + 1e300, 31.0}, "Immettere un numero compreso tra -1e+300 e 1e+300."},
        {1, "60", {10.0, 70.0, 30.0}, "Immettere un numero intero compreso tra -128 e 127."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.increment);
        boxes.clear();
        Select(0, c.column, 2, c.column);
        WhenModal([&c](CDialog& series) {
            TypeInto(series, 1566, c.increment);
            ClickControl(series, IDOK);
        });
        Command(21108);
        for (int32_t row = 1; row <= 3; ++row) {
            const double value =
                c.column == 0 ? Real(row, 1) : static_cast<int8_t>(MaskCellAddress(descriptor, row, 2)[0]);
            EXPECT_EQ(value, c.after[static_cast<size_t>(row - 1)]) << row;
        }
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    }
}

TEST_F(GridCommandsTest, InterleavedSeriesWritesEveryStepRowOnly) {
    Build({{kMaskDouble, 8, -1200}}, 5);
    Open();
    Select(0, 0, 4, 0);
    WhenModal([](CDialog& series) {
        TypeInto(series, 1017, "2");
        ClickControl(series, IDOK);
    });
    Command(21109);
    EXPECT_EQ(Real(3, 1), 12.0);
    EXPECT_EQ(Real(5, 1), 13.0);
    EXPECT_EQ(Real(2, 1), 21.0);
    EXPECT_EQ(Real(4, 1), 41.0);
}

// A typed increment with decimals is shown back with the point under an Italian desktop, and
// the series takes it; one typed with the desktop's comma is refused in one box.
TEST_F(GridCommandsTest, InterleavedIncrementKeepsItsPointUnderADecimalCommaLocale) {
    testsupport::DecimalCommaLocale italian(LC_ALL, "it_IT.UTF-8");
    ASSERT_TRUE(italian.set());
    Build({{kMaskDouble, 8, -1200}}, 5);
    Open();
    Select(0, 0, 4, 0);
    QString shown;
    WhenModal([&shown](CDialog& series) {
        CLVGridWnd* grid = nullptr;
        for (QWidget* child : series.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<CLVGridWnd*>(child)) grid = found;
        ASSERT_NE(grid, nullptr);
        grid->Client()->setFocus();
        // The increment as the desktop writes it is refused with one box that says why.
        QTest::keyClick(grid->Client(), '0');
        QTest::keyClicks(grid->m_editor, ",5");
        QTest::keyClick(grid->m_editor, Qt::Key_Return);
        ASSERT_TRUE(grid->m_editor->isVisible());
        // Selected whole, the refused increment is replaced by the one typed next.
        EXPECT_EQ(grid->m_editor->selectedText(), "0,5");
        QTest::keyClicks(grid->m_editor, "0.5");
        QTest::keyClick(grid->m_editor, Qt::Key_Return);
        LVCellInfo info;
        series.WindowProc(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&info));
        shown = info.text;
        TypeInto(series, 1017, "2");
        ClickControl(series, IDOK);
    });
    Command(21109);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Immettere un numero con il punto come separatore decimale (0.5, non 0,5)."});
    EXPECT_EQ(shown, "0.5");
    EXPECT_EQ(Real(3, 1), 11.5);
    EXPECT_EQ(Real(5, 1), 12.0);
}

// The grid of a dialog, found among its children.
CLVGridWnd* GridOf(CDialog& dialog) {
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (auto* grid = dynamic_cast<CLVGridWnd*>(child)) return grid;
    return nullptr;
}

// The second increment of "Serie intercalata" typed after the user reached its cell by a click, a
// double click or Return, and left with Return or Tab before OK, in Italian, German and with no
// language: the series adds the increment typed. A single click and typing replace the shown
// increment, also when Return has just opened the cell; a double click edits it at the caret.
using gridtyping::Reach;

struct SeriesGesture {
    const char* name;
    Reach reach;
    bool tab; // the increment is left with Tab, else with Return
};

void PrintTo(const SeriesGesture& entry, std::ostream* out) {
    *out << entry.name;
}

class SeriesIncrementTyping : public GridCommandsTest,
                              public ::testing::WithParamInterface<std::tuple<const char*, SeriesGesture>> {
  protected:
    void TearDown() override {
        GridCommandsTest::TearDown();
        std::setlocale(LC_ALL, "C");
    }
};

TEST_P(SeriesIncrementTyping, IsTheIncrementTheSeriesAdds) {
    const auto& [locale, gesture] = GetParam();
    // The toolkit sets the C library to the desktop's locale.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    Build({{kMaskDouble, 8, -1200}, {kMaskDouble, 8, -1200}}, 5);
    Open();
    Select(0, 0, 4, 1);
    QString typed;
    WhenModal([&](CDialog& series) {
        CLVGridWnd* grid = GridOf(series);
        ASSERT_NE(grid, nullptr);
        // Keys where the user's focus is: the editor while a cell is edited, else the grid.
        const auto key = [grid](Qt::Key key) { QTest::keyClick(gridtyping::KeyTarget(*grid), key); };
        if (gridtyping::AfterReturn(gesture.reach)) {
            // The first increment typed and given with Return: the second opens, selected.
            QRect first;
            grid->GetCellRect(first, 0, 0);
            QTest::mouseClick(grid->Client(), Qt::LeftButton, {}, first.center());
            gridtyping::TypeKeys(*grid, "2");
            key(Qt::Key_Return);
            ASSERT_TRUE(grid->m_editing);
            ASSERT_EQ(grid->m_currentColumn, 1);
            ASSERT_EQ(grid->m_editor->selectedText(), grid->m_editor->text());
        }
        typed = QStringLiteral("50");
        gridtyping::PointAtCell(*grid, 0, 1, gesture.reach);
        const bool doubleClick = gridtyping::ByDoubleClick(gesture.reach);
        if (doubleClick) {
            ASSERT_TRUE(grid->m_editing);
            EXPECT_FALSE(grid->m_editor->hasSelectedText());
            typed = grid->m_editor->text() + QLatin1Char('5');
        }
        ASSERT_EQ(grid->m_currentColumn, 1);
        gridtyping::TypeKeys(*grid, doubleClick ? "5" : "50");
        EXPECT_EQ(grid->m_editor->text(), typed);
        key(gesture.tab ? Qt::Key_Tab : Qt::Key_Return);
        TypeInto(series, 1017, "2");
        ClickControl(series, IDOK);
        EXPECT_FALSE(series.isVisible());
    });
    Command(21109);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    bool number = false;
    const double increment = typed.toDouble(&number);
    ASSERT_TRUE(number) << typed.toStdString();
    // Row 3 is the first of the series after row 1: its second column gets 12 plus the increment.
    EXPECT_DOUBLE_EQ(Real(3, 2), 12.0 + increment) << "typed " << typed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, SeriesIncrementTyping,
    ::testing::Combine(::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
                       ::testing::Values(SeriesGesture{"ClickReturn", Reach::Click, false},
                                         SeriesGesture{"ClickTab", Reach::Click, true},
                                         SeriesGesture{"ReturnClickReturn", Reach::ReturnThenClick, false},
                                         SeriesGesture{"ReturnClickTab", Reach::ReturnThenClick, true},
                                         SeriesGesture{"ReturnTypeReturn", Reach::Return, false},
                                         SeriesGesture{"DoubleClickReturn", Reach::DoubleClick, false},
                                         SeriesGesture{"ReturnDoubleClickTab", Reach::ReturnThenDoubleClick,
                                                       true})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, SeriesGesture>>& info) {
        const std::string locale = std::get<0>(info.param);
        return std::string(std::get<1>(info.param).name) + "_" + locale.substr(0, locale.find('.'));
    });

// "Serie intercalata" left with Esc on its grid or with the window's close button, as with
// "Annulla": it closes and the table keeps its values, the increment typed included.
// Esc on the interleaved series' grid is the grid's own: in a cell being typed it drops that
// cell's text, else it does nothing; the window's close button is "Annulla", and no increment typed
// is applied.
TEST_F(GridCommandsTest, InterleavedSeriesKeepsEscOnItsGridAndClosesWithTheCloseButtonAsAnnulla) {
    Build({{kMaskDouble, 8, -1200}}, 5);
    Open();
    Select(0, 0, 4, 0);
    bool stayed = false;
    bool closed = false;
    WhenModal([&](CDialog& series) {
        CLVGridWnd* grid = GridOf(series);
        ASSERT_NE(grid, nullptr);
        grid->Client()->setFocus();
        QTest::keyClick(grid->Client(), '7');
        QTest::keyClick(grid->m_editor, Qt::Key_Return);
        if (grid->m_editing) QTest::keyClick(grid->m_editor, Qt::Key_Escape);
        ASSERT_FALSE(grid->m_editing);
        QTest::keyClick(grid->Client(), Qt::Key_Escape);
        stayed = series.isVisible();
        series.close();
        closed = !series.isVisible();
        if (!closed) series.EndDialog(IDCANCEL);
    });
    Command(21109);
    EXPECT_TRUE(stayed) << "Esc on the grid closed the series";
    EXPECT_TRUE(closed);
    for (int32_t row = 1; row <= 5; ++row)
        EXPECT_EQ(Real(row, 1), row * 10 + 1) << "row " << row;
}

TEST_F(GridCommandsTest, CopiesAcrossRowsAndColumnsFromEitherEnd) {
    Open();
    Select(0, 0, 2, 1);
    Command(21107); // from the last row up
    EXPECT_EQ(Real(1, 1), 31.0);
    EXPECT_EQ(Real(2, 2), 32.0);
    Command(21104); // from the first column to the right
    EXPECT_EQ(Real(1, 2), 31.0);
}

struct SymmetryCase {
    int32_t maximum;
    int32_t rows;    // afterwards
    size_t messages; // 20339 shown
};

void PrintTo(const SymmetryCase& entry, std::ostream* out) {
    *out << "maximum " << entry.maximum;
}

class GridSymmetryTest : public GridCommandsTest, public ::testing::WithParamInterface<SymmetryCase> {};

TEST_P(GridSymmetryTest, AboutBothAxesMakesFourTimesTheSelectedRowsWithinTheMaximum) {
    descriptor.maxRows = GetParam().maximum;
    Open();
    const QRect placed = dialog->Grid()->geometry();
    Select(0, 0, 2, 1);
    Command(21137);
    EXPECT_EQ(descriptor.rows, GetParam().rows);
    // Placed in its own rectangle again (the strip of the "+" button goes when the table is full).
    EXPECT_EQ(dialog->Grid()->geometry().top(), placed.top());
    EXPECT_EQ(dialog->Grid()->geometry().bottomRight(), placed.bottomRight());
    ASSERT_EQ(boxes.size(), GetParam().messages);
    if (GetParam().messages == 0) {
        // The second quarter mirrors the first about the y axis, the second half about the x axis.
        EXPECT_EQ(Real(4, 1), -31.0);
        EXPECT_EQ(Real(4, 2), 32.0);
        EXPECT_EQ(Real(12, 1), 11.0);
        EXPECT_EQ(Real(12, 2), -12.0);
        EXPECT_EQ(Text(11, 1), "-12.00");
    } else {
        EXPECT_EQ(boxes[0], "Numero di righe oltre il massimo consentito.");
    }
}

INSTANTIATE_TEST_SUITE_P(Maxima, GridSymmetryTest,
                         ::testing::Values(SymmetryCase{0, 12, 0}, SymmetryCase{12, 12, 0},
                                           SymmetryCase{10, 3, 1}));

TEST_F(GridCommandsTest, InsertingSomeRowsPutsThemBeforeTheRowAsked) {
    Open();
    WhenModal([](CDialog& rows) {
        TypeInto(rows, 1013, "2");
        TypeInto(rows, 1014, "2");
        ClickControl(rows, IDOK);
    });
    Command(21103);
    ASSERT_EQ(descriptor.rows, 5);
    EXPECT_EQ(Real(1, 1), 11.0);
    EXPECT_EQ(Real(4, 1), 21.0);
    EXPECT_EQ(Real(5, 1), 31.0);
}

TEST_F(GridCommandsTest, InsertingRowsRefusesAFirstRowOutsideTheTable) {
    CDOCMaskAddrowDlg rows(nullptr);
    rows.m_nRows = 3;
    ASSERT_TRUE(rows.Create());
    TypeInto(rows, 1014, "4");
    ClickControl(rows, IDOK);
    EXPECT_TRUE(rows.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ATTENZIONE! Numero della riga iniziale non valido.");
    // The refused row is selected whole: the row typed next replaces it and is taken.
    auto* first = qobject_cast<QLineEdit*>(rows.GetDlgItem(1014));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->selectedText(), "4");
    QTest::keyClicks(first, "2");
    ClickControl(rows, IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(rows.isVisible());
    EXPECT_EQ(rows.m_nFirstRow, 2);
}

TEST_F(GridCommandsTest, FullTableAddsNoRowAndDeletingPastTheEndDeletesExistingRows) {
    descriptor.maxRows = 3;
    Open();
    Command(21102);
    Command(21103);
    EXPECT_EQ(descriptor.rows, 3);
    Select(1, 0, 6, 0);
    Command(21100);
    EXPECT_EQ(descriptor.rows, 1);
    EXPECT_EQ(Real(1, 1), 11.0);
}

// The menu the grid's right click shows: every item with its enabled state.
std::vector<std::pair<QString, bool>>& MenuSeen() {
    static std::vector<std::pair<QString, bool>> seen;
    return seen;
}

QAction* RecordMenu(QMenu* popup, const QPoint&) {
    MenuSeen().clear();
    const std::function<void(QMenu*)> walk = [&walk](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            MenuSeen().emplace_back(action->isSeparator() ? QStringLiteral("-") : action->text(),
                                    action->isEnabled());
            if (action->menu()) walk(action->menu());
        }
    };
    walk(popup);
    return nullptr;
}

TEST_F(GridCommandsTest, ContextMenuOffersTheCommandsTheMaskAllows) {
    SetPopupMenuRunner(&RecordMenu);
    QGuiApplication::clipboard()->clear();
    descriptor.options = kMaskCopyCommands | kMaskDeleteRows;
    Open();
    Select(0, 0, 2, 0);
    LVCellInfo info;
    info.row = 1;
    dialog->WindowProc(WM_LVGRID_NOTIFY, kLVContextMenu, reinterpret_cast<LPARAM>(&info));
    const std::vector<std::pair<QString, bool>> expected = {{"&Copia\tCtrl+C", true},
                                                            {"&Incolla\tCtrl+V", false},
                                                            {"-", true},
                                                            {"&Ricopia", true},
                                                            {"In &basso", true},
                                                            {"A &destra", false},
                                                            {"In al&to", true},
                                                            {"A &sinistra", false},
                                                            {"-", true},
                                                            {"Se&rie", true},
                                                            {"Serie &Intercalata", true},
                                                            {"-", true},
                                                            {"&Elimina righe selezionate", true}};
    EXPECT_EQ(MenuSeen(), expected);
    EXPECT_EQ(dialog->ClickedRow(), 1);
}

} // namespace

} // namespace grid_mask_commands_test
