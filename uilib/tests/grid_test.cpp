/*
 * Drives the grid through its whole working range against the fake owner: layout of the strips,
 * movement and scrolling, editing, block and header selection, column resizing, the append button,
 * painting and the style bits. A test prepares the owner, calls Make with the style bits it needs,
 * sends keys or mouse events and then compares the grid's state with what the owner logged. The
 * order matters, because the grid takes its sizes and permissions from the owner while it is laid
 * out. Expected positions are computed from the grid's own row height, character width and visible
 * counts, so they hold for whatever font metrics the machine gives.
 */
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "platform/ui/beep.h"
#include "uilib/tests/grid_test_support.h"

namespace grid_test {

namespace {

// ---- owner protocol and layout ----------------------------------------------------------------

TEST_F(GridTest, AMinimalOwnerGetsAReadOnlyGridWithoutStripsOrButton) {
    // Optional queries now get 0, so although both header styles are on, the strips get no size,
    // no cell is editable and there is no append button.
    owner->minimal = true;
    Make(kLVStyleRowHeaders | kLVStyleColumnHeaders);
    ASSERT_FALSE(grid->RowHeaders().empty());
    EXPECT_EQ(grid->RowHeaders()[0]->width(), 0) << "the owner gives the strip no width";
    EXPECT_EQ(grid->GetRowStripWidth(), 0);
    // Strips without width and height push the grid neither right nor down.
    EXPECT_EQ(grid->geometry().topLeft(), kPlacement.topLeft());
    EXPECT_TRUE(grid->AppendButton()->isHidden());
    Type(Qt::Key_A, {}, "a");
    EXPECT_FALSE(grid->m_editing);
    Type(Qt::Key_Down);
    ExpectCurrent(1, 0);
}

TEST_F(GridTest, StripsTakeTheirSizesFromTheOwner) {
    Make(kLVStyleRowHeaders | kLVStyleColumnHeaders | kLVStyleExtraHeaders);
    // With the owner's defaults the grid is shifted by 40 pixels to the right and by 20 + 18 = 38
    // down.
    EXPECT_EQ(grid->geometry().topLeft(),
              kPlacement.topLeft() +
                  QPoint(owner->rowStripWidth, owner->columnHeaderHeight + owner->extraHeaderHeight));
    ASSERT_FALSE(grid->RowHeaders().empty());
    EXPECT_EQ(grid->RowHeaders()[0]->GetWindowText(), "1");
    EXPECT_EQ(grid->RowHeaders()[0]->GetDlgCtrlID(), kLVRowHeaderFirstId);
    EXPECT_EQ(grid->RowHeaders()[0]->geometry().left(), kPlacement.left());
    ASSERT_FALSE(grid->ColumnHeaders().empty());
    EXPECT_EQ(grid->ColumnHeaders()[1]->GetWindowText(), "Col 1\r\nunit");
    EXPECT_EQ(grid->ColumnHeaders()[1]->GetDlgCtrlID(), kLVColumnHeaderFirstId + 1);
    // The extra headers lie on top, the column headers directly beneath them.
    EXPECT_EQ(grid->ColumnHeaders()[0]->geometry().top(), kPlacement.top() + owner->extraHeaderHeight);
}

TEST_F(GridTest, OneColumnGroupStretchesItsExtraHeaderToThePlacementsRightEdge) {
    owner->columns = 2;
    // Ten characters in all leave part of the placement empty, which the one extra header has to
    // cover.
    owner->widths = {5, 5};
    Make(kLVStyleColumnHeaders | kLVStyleExtraHeaders);
    ASSERT_EQ(grid->ExtraHeaders().size(), 1u);
    const QRect extra = grid->ExtraHeaders()[0]->geometry();
    // left() + width() is used because QRect::right() is one less than the true edge.
    EXPECT_EQ(extra.left() + extra.width(), kPlacement.left() + kPlacement.width());
    EXPECT_EQ(extra.top(), kPlacement.top());
    EXPECT_EQ(grid->ExtraHeaders()[0]->GetWindowText(), "Group 0");
}

TEST_F(GridTest, AdjacentColumnsOfOneGroupShareAnExtraHeader) {
    // Columns 0 to 2 form group 0, columns 3 to 5 group 1, and so on.
    owner->group = [](int32_t column) { return column / 3; };
    Make(kLVStyleColumnHeaders | kLVStyleExtraHeaders);
    ASSERT_GE(grid->ExtraHeaders().size(), 2u);
    const QRect first = grid->ExtraHeaders()[0]->geometry();
    EXPECT_EQ(first.left(), grid->ColumnHeaders()[0]->geometry().left());
    // Group 0 must end exactly where the header of column 3 begins.
    EXPECT_EQ(first.left() + first.width(), grid->ColumnHeaders()[3]->geometry().left());
    // The owner builds this text from the column field, so "Group 1" shows that the grid passes
    // the group number there; the group's first column would give "Group 3".
    EXPECT_EQ(grid->ExtraHeaders()[1]->GetWindowText(), "Group 1");
}

TEST_F(GridTest, ScrollingByOneRowKeepsTheRowHeaderWindows) {
    Make(kLVStyleRowHeaders);
    // The addresses are noted to show that a scroll by one row keeps the windows and changes just
    // their index and text.
    std::vector<CLVLeftNumber*> before;
    for (const auto& cell : grid->RowHeaders())
        before.push_back(cell.data());
    grid->OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(grid->m_firstRow, 1);
    ASSERT_EQ(grid->RowHeaders().size(), before.size());
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(grid->RowHeaders()[k].data(), before[k]);
    // After the scroll the first header stands for row 1, whose text is "2".
    EXPECT_EQ(grid->RowHeaders()[0]->GetWindowText(), "2");
    EXPECT_EQ(grid->RowHeaders()[0]->m_index, 1);
}

// ---- keyboard and scrolling -------------------------------------------------------------------

TEST_F(GridTest, KeysMoveTheCurrentCellWithinTheTable) {
    // The last row is shorter than the others, so End must ask for that row's own last column and
    // land on (9999, 4), not (9999, 19).
    owner->lastColumns[9999] = 4;
    Make();
    struct Step {
        int key;
        int32_t row;
        int32_t column;
    };
    // The steps build on each other: each starts from the cell the one before reached, and a key
    // with no room to move leaves the cell as it is.
    const Step steps[] = {
        {Qt::Key_Left, 0, 0},   {Qt::Key_Up, 0, 0},      {Qt::Key_Right, 0, 1},    {Qt::Key_Down, 1, 1},
        {Qt::Key_End, 9999, 4}, {Qt::Key_Down, 9999, 4}, {Qt::Key_Right, 9999, 4}, {Qt::Key_Home, 0, 0},
    };
    for (const Step& step : steps) {
        Type(step.key);
        ExpectCurrent(step.row, step.column);
    }
    ASSERT_FALSE(owner->currentCells.empty());
    EXPECT_EQ(owner->currentCells.back(), std::make_pair(0, 0));
}

TEST_F(GridTest, PagesAndArrowsKeepTheCurrentCellInView) {
    Make();
    // Page keys move by the visible rows, which are counted apart from the wholly visible ones
    // used for scrolling into view.
    const int32_t page = grid->m_visibleRows;
    ASSERT_GT(grid->m_whollyVisibleRows, 3);
    // Five steps more than the window holds, so the view has to follow.
    for (int k = 0; k < grid->m_whollyVisibleRows + 5; ++k)
        Type(Qt::Key_Down);
    const int32_t row = grid->m_currentRow;
    // The current row ends up as the last wholly visible one: with 10 such rows the cell reaches
    // row 15 and the first row is 15 - 10 + 1 = 6.
    EXPECT_EQ(grid->m_firstRow, row - grid->m_whollyVisibleRows + 1);
    Type(Qt::Key_PageDown);
    EXPECT_EQ(grid->m_currentRow, row + page);
    EXPECT_LE(grid->m_firstRow, grid->m_currentRow);
    EXPECT_GT(grid->m_firstRow + grid->m_whollyVisibleRows, grid->m_currentRow);
    EXPECT_EQ(grid->VerticalBar()->value(), grid->m_firstRow);
    Type(Qt::Key_End);
    EXPECT_EQ(grid->m_firstRow, 9999 - grid->m_whollyVisibleRows + 1);
    // End already stands on column 19, so these presses must neither leave the table nor push the
    // view past it.
    for (int k = 0; k < 25; ++k)
        Type(Qt::Key_Right);
    EXPECT_LE(grid->m_firstColumn, 19);
    EXPECT_GE(grid->m_firstColumn + grid->m_whollyVisibleColumns, 20);
    Type(Qt::Key_Home);
    EXPECT_EQ(grid->m_firstRow, 0);
    EXPECT_EQ(grid->m_firstColumn, 0);
}

TEST_F(GridTest, ScrollBarRequestsStopAtTheEnds) {
    Make();
    const int32_t wholly = grid->m_whollyVisibleRows;
    // Whole rows that fit the window's height; the scroll limit is the row count less this number.
    const int32_t fit = grid->Client()->height() / grid->m_rowHeight;
    grid->OnVScroll(SB_PAGEDOWN, 0);
    // A page keeps one row of the old view: with 10 wholly visible rows it moves by 9.
    EXPECT_EQ(grid->m_firstRow, wholly - 1);
    grid->OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(grid->m_firstRow, 10000 - fit);
    grid->OnVScroll(SB_LINEDOWN, 0);
    // At the bottom a further line has no effect.
    EXPECT_EQ(grid->m_firstRow, 10000 - fit);
    grid->OnVScroll(SB_THUMBTRACK, 500);
    EXPECT_EQ(grid->m_firstRow, 500);
    grid->OnVScroll(SB_TOP, 0);
    EXPECT_EQ(grid->m_firstRow, 0);
    grid->OnHScroll(SB_LINERIGHT, 0);
    EXPECT_EQ(grid->m_firstColumn, 1);
    // Horizontal positions count characters, vertical ones rows. The column ends lie at 8, 16 and
    // 24, and 24 is the first not below 17, so three columns are skipped.
    grid->OnHScroll(SB_THUMBTRACK, 17); // columns 0-2 (8 characters each) are the first to reach 17
    EXPECT_EQ(grid->m_firstColumn, 3);
    grid->OnHScroll(SB_RIGHT, 0);
    const int32_t right = grid->m_firstColumn;
    grid->OnHScroll(SB_LINERIGHT, 0);
    EXPECT_EQ(grid->m_firstColumn, right);
    // At the right end the last wholly visible column is column 19.
    EXPECT_EQ(grid->m_firstColumn + grid->m_whollyVisibleColumns, 20);
}

TEST_F(GridTest, ShiftArrowsExtendTheBlockWithinTheTable) {
    Make();
    Type(Qt::Key_Right, Qt::ShiftModifier);
    Type(Qt::Key_Down, Qt::ShiftModifier);
    Type(Qt::Key_Down, Qt::ShiftModifier);
    // ExpectSelection takes first and last column, then first and last row, while ExpectCurrent
    // takes the row first. Here the block covers columns 0 to 1 and rows 0 to 2.
    ExpectSelection(0, 1, 0, 2);
    Type(Qt::Key_Left, Qt::ShiftModifier);
    Type(Qt::Key_Left, Qt::ShiftModifier);
    // The first Left shrinks the block to column 0 and the second is stopped there by the table's
    // edge.
    ExpectSelection(0, 0, 0, 2);
    grid->SetCurrentCell(0, 19);
    Type(Qt::Key_Right, Qt::ShiftModifier);
    ExpectSelection(19, 19, 0, 0);
    // The extent itself must stay 0, not just the reported block; otherwise a later Shift+Left
    // would first have to undo an invisible step.
    EXPECT_EQ(grid->m_columnExtent, 0);
}

TEST_F(GridTest, ResizingSoThatAllColumnsFitBringsColumnZeroBackAndHidesTheBar) {
    owner->columns = 4;
    owner->widths = {10, 10, 10, 10};
    Make();
    // Forty characters do not fit 120 pixels, so the view can scroll to the right; at 600 pixels
    // they do fit and no offset may remain.
    grid->SetPlacement(QRect(10, 10, 120, 300));
    grid->OnHScroll(SB_RIGHT, 0);
    EXPECT_GT(grid->m_firstColumn, 0);
    EXPECT_FALSE(grid->HorizontalBar()->isHidden());
    grid->SetPlacement(QRect(10, 10, 600, 300));
    EXPECT_EQ(grid->m_firstColumn, 0);
    EXPECT_TRUE(grid->HorizontalBar()->isHidden());
}

// ---- editing ----------------------------------------------------------------------------------

TEST_F(GridTest, TypingALetterReplacesTheTextAndABlankKeepsIt) {
    Make();
    Type(Qt::Key_X, {}, "x");
    ASSERT_TRUE(grid->m_editing);
    EXPECT_EQ(grid->m_editor->text(), "x");
    // The owner is told once when the editor appears and once when it goes, also when the edit is
    // given up.
    EXPECT_EQ(owner->asked[kLVEditorShown], 1);
    Type(Qt::Key_Escape);
    EXPECT_FALSE(grid->m_editing);
    EXPECT_EQ(owner->asked[kLVEditorHidden], 1);
    // Escape drops the text without offering it to the owner.
    EXPECT_TRUE(owner->commits.empty());
    Type(Qt::Key_Space, {}, " ");
    ASSERT_TRUE(grid->m_editing);
    EXPECT_EQ(grid->m_editor->text(), "0:0");
    EXPECT_FALSE(grid->m_editor->hasSelectedText());
    // The caret stands behind the three characters of "0:0", with nothing selected, so further
    // typing is appended.
    EXPECT_EQ(grid->m_editor->cursorPosition(), 3);
}

// A character typed on a cell whose editor is closed opens the editor with that character in
// place of the value, whatever its script: only ASCII up to "Z" did, so the first letter of a
// Cyrillic, Greek or Japanese value (and "à", "_", "[") was dropped. Control and format
// characters do not start editing.
TEST_F(GridTest, AnyPrintableCharacterTypedOnAClosedCellStartsEditingWithIt) {
    struct Case {
        int key;
        QString text;
        bool starts;
    };
    const Case cases[] = {
        {Qt::Key_X, QStringLiteral("x"), true},
        {Qt::Key_Q, QStringLiteral("Q"), true},
        {Qt::Key_7, QStringLiteral("7"), true},
        {Qt::Key_Underscore, QStringLiteral("_"), true},
        {Qt::Key_BracketLeft, QStringLiteral("["), true},
        {Qt::Key_Agrave, QStringLiteral("à"), true},
        {Qt::Key_unknown, QStringLiteral("Ж"), true},
        {Qt::Key_unknown, QStringLiteral("Ω"), true},
        {Qt::Key_unknown, QStringLiteral("東"), true},
        {Qt::Key_unknown, QStringLiteral("\U0001D400"), true}, // beyond the basic plane: two units
        {Qt::Key_Backspace, QStringLiteral("\b"), false},
        {Qt::Key_Escape, QStringLiteral("\x1b"), false},
        {Qt::Key_Delete, QStringLiteral("\x7f"), false},
        {Qt::Key_unknown, QStringLiteral("\u200d"), false}, // a zero-width joiner
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each round relies on the one before having left the editor closed: the refused
        // characters never open it, and the accepted ones are followed by Escape.
        ASSERT_FALSE(grid->m_editing);
        Type(c.key, {}, c.text);
        ASSERT_EQ(grid->m_editing, c.starts);
        if (!c.starts) continue;
        EXPECT_EQ(grid->m_editor->text(), c.text);
        EXPECT_FALSE(grid->m_editor->hasSelectedText());
        // Positions count UTF-16 units, so the character beyond the basic plane puts the caret at
        // 2.
        EXPECT_EQ(grid->m_editor->cursorPosition(), c.text.size());
        Type(Qt::Key_Escape);
    }
    // Every edit was abandoned, so the cell still holds its first value and the owner saw no text.
    EXPECT_TRUE(owner->commits.empty());
}

TEST_F(GridTest, EnterWalksAlongTheRowOrDownTheColumnByStyle) {
    struct Case {
        bool alongRows;
        std::pair<int32_t, int32_t> next;
    };
    for (const Case& c : {Case{true, {0, 1}}, Case{false, {1, 0}}}) {
        // The grid goes down with the old owner, so each round starts with a fresh table and an
        // empty log.
        owner = std::make_unique<FakeGridOwner>(3, 3);
        Make();
        grid->SetEnterAlongRows(c.alongRows);
        Type(Qt::Key_1, {}, "1");
        Type(Qt::Key_Return);
        ASSERT_EQ(owner->commits.size(), 1u);
        // In a commit the alignment field carries the reason: 0 for the user's Enter, 1 for
        // ValidateEdit.
        EXPECT_EQ(owner->commits[0].alignment, 0) << "the user committed";
        EXPECT_EQ(owner->Text(0, 0), "1");
        EXPECT_TRUE(grid->m_editing);
        ExpectCurrent(c.next.first, c.next.second);
        // The next cell opens with its value selected, so typing replaces it.
        EXPECT_TRUE(grid->m_editor->hasSelectedText());
        EXPECT_TRUE(owner->currentCells.empty()) << "editor moves send no code 19";
    }
}

TEST_F(GridTest, EnterSkipsReadOnlyCellsAndWrapsAtTheRowEnd) {
    owner = std::make_unique<FakeGridOwner>(3, 3);
    // Column 0 is read-only except in row 0.
    owner->editable = [](int32_t row, int32_t column) { return column != 0 || row == 0; };
    Make();
    grid->SetCurrentCell(0, 2);
    owner->currentCells.clear();
    grid->StartEdit();
    Type(Qt::Key_Return);
    // From the end of row 0 the walk reaches (1, 0), which is read-only, and goes on to (1, 1).
    ExpectCurrent(1, 1);
    grid->SetEnterAlongRows(FALSE);
    Type(Qt::Key_Return);
    // Now the walk goes down the column.
    ExpectCurrent(2, 1);
    Type(Qt::Key_Return);
    // Column 1 ends at row 2, so the walk continues at the top of column 2.
    ExpectCurrent(0, 2);
}

TEST_F(GridTest, EnterOnTheLastCellOrWithNoOtherEditableCellClosesTheEditor) {
    owner = std::make_unique<FakeGridOwner>(3, 3);
    Make();
    grid->SetCurrentCell(2, 2);
    ASSERT_TRUE(grid->StartEdit());
    Type(Qt::Key_Return);
    // No cell follows (2, 2) and the walk does not start again at the top, so the commit ends the
    // edit.
    EXPECT_FALSE(grid->m_editing);
    ExpectCurrent(2, 2);

    // The search for the next cell finds no other editable one and must stop without coming back
    // to the same cell.
    owner->editable = [](int32_t row, int32_t column) { return row == 1 && column == 1; };
    grid->SetCurrentCell(1, 1);
    ASSERT_TRUE(grid->StartEdit());
    Type(Qt::Key_Return);
    EXPECT_FALSE(grid->m_editing);
    ExpectCurrent(1, 1);
}

TEST_F(GridTest, ARefusedCommitKeepsTheEditorWithTheWrongCharacterSelected) {
    Make();
    struct Case {
        int32_t reported;
        QString selected;
    };
    // The "!" stands at position 3 of "12.!5", so a reported 3 selects that character; -1 names no
    // position and selects the whole text.
    for (const Case& c : {Case{3, "!"}, Case{-1, "12.!5"}}) {
        owner->refusePosition = c.reported;
        grid->SetCurrentCell(0, 0);
        ASSERT_TRUE(grid->StartEdit());
        grid->m_editor->setText("12.!5");
        // The counter runs on across edits, so the check compares the difference.
        const int64_t beeps = platform::MessageBeepCount();
        Type(Qt::Key_Return);
        EXPECT_TRUE(grid->m_editing);
        ExpectCurrent(0, 0);
        EXPECT_EQ(grid->m_editor->selectedText(), c.selected);
        EXPECT_EQ(platform::MessageBeepCount(), beeps + 1);
        // A press elsewhere waits for the text too.
        Mouse(grid->Client(), QEvent::MouseButtonPress, CellCentre(2, 2));
        Mouse(grid->Client(), QEvent::MouseButtonRelease, CellCentre(2, 2), Qt::NoButton);
        ExpectCurrent(0, 0);
        // The text is still refused, so the edit cannot be ended by a call either; only Escape
        // gets out, and it brings the stored value back.
        EXPECT_FALSE(grid->EndEdit());
        Type(Qt::Key_Escape);
        EXPECT_FALSE(grid->m_editing);
        EXPECT_EQ(owner->Text(0, 0), "0:0");
    }
}

TEST_F(GridTest, ValidateCommitsForTheOwnerAndKeepsTheEditorOpen) {
    Make();
    ASSERT_TRUE(grid->StartEdit());
    grid->m_editor->setText("7");
    EXPECT_TRUE(grid->ValidateEdit());
    EXPECT_TRUE(grid->m_editing);
    ASSERT_EQ(owner->commits.size(), 1u);
    // The reason 1 tells the owner that the grid was asked to validate, not that the user
    // finished.
    EXPECT_EQ(owner->commits[0].alignment, 1);
    EXPECT_TRUE(grid->EndEdit());
    EXPECT_FALSE(grid->m_editing);
}

TEST_F(GridTest, CtrlArrowsInTheEditorMoveToTheNextEditableCell) {
    // Just the even columns can be edited, so a step to the right from column 0 skips column 1.
    owner->editable = [](int32_t, int32_t column) { return column % 2 == 0; };
    Make();
    ASSERT_TRUE(grid->StartEdit());
    Type(Qt::Key_Right, Qt::ControlModifier);
    ExpectCurrent(0, 2);
    Type(Qt::Key_Down, Qt::ControlModifier);
    ExpectCurrent(1, 2);
    Type(Qt::Key_Left, Qt::ControlModifier);
    ExpectCurrent(1, 0);
    Type(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End aims at column 19, which is odd and so read-only.
    ExpectCurrent(1, 0); // the last cell is read-only: the editor stays
    Type(Qt::Key_Left);  // a plain arrow is the edit line's own
    ExpectCurrent(1, 0);
    EXPECT_TRUE(grid->m_editing);
}

TEST_F(GridTest, DoubleClickOnAReadOnlyCellNotifiesTheOwnerOnly) {
    owner->editable = [](int32_t, int32_t column) { return column != 1; };
    Make();
    Click(grid->Client(), CellCentre(0, 1));
    Mouse(grid->Client(), QEvent::MouseButtonDblClick, CellCentre(0, 1));
    EXPECT_FALSE(grid->m_editing);
    // The double click is reported to the owner once instead of opening an editor.
    EXPECT_EQ(owner->asked[kLVReadOnlyDoubleClick], 1);
    Click(grid->Client(), CellCentre(0, 2));
    Mouse(grid->Client(), QEvent::MouseButtonDblClick, CellCentre(0, 2));
    EXPECT_TRUE(grid->m_editing);
    EXPECT_EQ(grid->m_editor->text(), "0:2");
}

// A value typed into a cell after the user reached it by a click, a double click or Enter, into a
// cell that shows "0.00": a single click and typing replace the value, also when Enter has just
// opened the cell's editor with the value selected; a double click edits at the caret.
TEST_F(GridTest, AClickAndTypingReplaceTheValueAndADoubleClickEditsAtTheCaret) {
    // The ways in which the user arrives at cell (0, 1) before typing.
    enum class Reach { Click, EnterThenClick, Enter, DoubleClick, EnterThenDoubleClick };
    enum class Where { Left, Right }; // over the value, or in the empty part of the cell
    struct Case {
        const char* name;
        Reach reach;
        Where where;
        const char* typed;
        const char* stored;
    };
    // The stored text shows where the typing went: "50" means the old value was replaced, "0.005"
    // that the caret stood behind "0.00", and "50.00" that it stood before it.
    const Case cases[] = {
        {"click over the value", Reach::Click, Where::Left, "50", "50"},
        {"click after the value", Reach::Click, Where::Right, "50", "50"},
        {"click into the editor Enter opened, over the value", Reach::EnterThenClick, Where::Left, "50",
         "50"},
        {"click into the editor Enter opened, after the value", Reach::EnterThenClick, Where::Right, "50",
         "50"},
        {"Enter alone", Reach::Enter, Where::Right, "50", "50"},
        {"double click after the value", Reach::DoubleClick, Where::Right, "5", "0.005"},
        {"double click before the value", Reach::DoubleClick, Where::Left, "5", "50.00"},
        {"double click into the editor Enter opened, after the value", Reach::EnterThenDoubleClick,
         Where::Right, "5", "0.005"},
        {"double click into the editor Enter opened, before the value", Reach::EnterThenDoubleClick,
         Where::Left, "5", "50.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner = std::make_unique<FakeGridOwner>(3, 3);
        for (int32_t column = 0; column < 3; ++column)
            owner->texts[{0, column}] = QStringLiteral("0.00");
        Make();
        QRect cell;
        grid->GetCellRect(cell, 0, 1);
        // Three pixels inside the cell: on the left this touches the value's start, on the right
        // it lies well behind the short text.
        const QPoint point(c.where == Where::Left ? cell.left() + 3 : cell.right() - 3, cell.center().y());
        const bool enter = c.reach == Reach::EnterThenClick || c.reach == Reach::Enter ||
                           c.reach == Reach::EnterThenDoubleClick;
        if (enter) {
            // The value of the cell before, given with Enter: the editor opens on (0, 1).
            Type(Qt::Key_1, {}, "1");
            Type(Qt::Key_Return);
            ASSERT_TRUE(grid->m_editing);
            ExpectCurrent(0, 1);
            // This selection is what the following click must not lose, as the typed text would
            // then be inserted instead of replacing the value.
            ASSERT_EQ(grid->m_editor->selectedText(), "0.00");
        }
        // Where the user clicks, the editor lies over the cell once it is open.
        QWidget* target = grid->m_editing ? static_cast<QWidget*>(grid->m_editor) : grid->Client();
        // Mouse events carry positions relative to the widget that receives them, so the point is
        // converted for the editor.
        const QPoint at = grid->m_editing ? grid->m_editor->mapFrom(grid->Client(), point) : point;
        switch (c.reach) {
        case Reach::Click:
        case Reach::EnterThenClick:
            Click(target, at);
            break;
        case Reach::DoubleClick:
        case Reach::EnterThenDoubleClick:
            // As the window system gives it: press, release, press, double click, release.
            Click(target, at);
            Mouse(target, QEvent::MouseButtonPress, at);
            Mouse(target, QEvent::MouseButtonDblClick, at);
            Mouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
            break;
        case Reach::Enter:
            break;
        }
        ExpectCurrent(0, 1);
        // Turns each digit into its key code and its text: '5' becomes Qt::Key_5 with "5".
        for (const char* key = c.typed; *key; ++key)
            Type(Qt::Key_0 + (*key - '0'), {}, QString(QLatin1Char(*key)));
        Type(Qt::Key_Return);
        EXPECT_EQ(owner->Text(0, 1), c.stored);
    }
}

// ---- mouse and header selection ---------------------------------------------------------------

TEST_F(GridTest, DraggingOverCellsSelectsABlock) {
    Make(kLVStyleHeaderClickSelect);
    Mouse(grid->Client(), QEvent::MouseButtonPress, CellCentre(1, 1));
    Mouse(grid->Client(), QEvent::MouseMove, CellCentre(3, 2));
    Mouse(grid->Client(), QEvent::MouseButtonRelease, CellCentre(3, 2), Qt::NoButton);
    ExpectCurrent(1, 1);
    // The pressed cell stays current and anchors the block; the cell under the mouse is the
    // opposite corner.
    ExpectSelection(1, 2, 1, 3);
    EXPECT_TRUE(grid->IsCellSelected(2, 2));
    EXPECT_FALSE(grid->IsCellSelected(4, 2));
    EXPECT_FALSE(grid->HasCapture());
    // Without a held button the move must not extend the block, since the release ended the drag.
    Mouse(grid->Client(), QEvent::MouseMove, CellCentre(5, 5), Qt::NoButton);
    ExpectSelection(1, 2, 1, 3);
}

TEST_F(GridTest, HeaderClicksSelectWholeRowsAndColumns) {
    Make(kLVStyleRowHeaders | kLVStyleColumnHeaders | kLVStyleHeaderClickSelect);
    CLVLeftNumber* row2 = grid->RowHeaders()[2];
    Mouse(row2, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(grid->HasCapture());
    // Dragging from the header over the grid extends the row selection.
    const QPoint over = row2->mapFromGlobal(grid->Client()->mapToGlobal(CellCentre(4, 3)));
    // The press gave the grid the capture, yet the events are sent to the header, so the cell's
    // position is given in the header's coordinates.
    Mouse(row2, QEvent::MouseMove, over);
    Mouse(row2, QEvent::MouseButtonRelease, over, Qt::NoButton);
    EXPECT_FALSE(grid->HasCapture());
    EXPECT_EQ(grid->m_selectionMode, kLVSelectRows);
    // A row selection covers every column, 0 to 19, and runs from the pressed row 2 to the row
    // under the mouse.
    ExpectSelection(0, 19, 2, 4);
    EXPECT_TRUE(grid->SendMessage(WM_LVGRID_NOTIFY, kLVIsRowSelected, 3));
    EXPECT_FALSE(grid->SendMessage(WM_LVGRID_NOTIFY, kLVIsColumnSelected, 3));
    // The press makes the first cell of the pressed row current and tells the owner so.
    EXPECT_EQ(owner->currentCells.back(), std::make_pair(2, 0));

    // At x = 20 the click is clear of the header's edges.
    Click(grid->ColumnHeaders()[1], QPoint(20, 5));
    EXPECT_EQ(grid->m_selectionMode, kLVSelectColumns);
    ExpectSelection(1, 1, 0, 9999);
    EXPECT_TRUE(grid->SendMessage(WM_LVGRID_NOTIFY, kLVIsColumnSelected, 1));
}

TEST_F(GridTest, HeaderClicksNeedTheirStyleBit) {
    Make(kLVStyleRowHeaders | kLVStyleColumnHeaders);
    // Turns on selection for the row headers alone; a click on a column header must then leave the
    // block mode as it is.
    grid->SetRowHeaderSelect(TRUE);
    Click(grid->ColumnHeaders()[1], QPoint(20, 5));
    EXPECT_EQ(grid->m_selectionMode, kLVSelectBlock);
    Click(grid->RowHeaders()[1], QPoint(5, 5));
    EXPECT_EQ(grid->m_selectionMode, kLVSelectRows);
    // The grid answers this query itself, separately for each kind of header.
    EXPECT_TRUE(grid->SendMessage(WM_LVGRID_NOTIFY, kLVHeaderSelectable, kLVRowHeader));
    EXPECT_FALSE(grid->SendMessage(WM_LVGRID_NOTIFY, kLVHeaderSelectable, kLVColumnHeader));
}

TEST_F(GridTest, WholeRowSelectionMakesEveryClickSelectRowsWithoutCapture) {
    Make(kLVStyleRowHeaders | kLVStyleRowHeaderSelect);
    grid->SetWholeRowSelection(TRUE);
    Click(grid->Client(), CellCentre(3, 2));
    EXPECT_EQ(grid->m_selectionMode, kLVSelectRows);
    // A plain cell click selects the row across all its columns.
    ExpectSelection(0, 19, 3, 3);
    Mouse(grid->RowHeaders()[5], QEvent::MouseButtonPress, QPoint(5, 5));
    // Unlike a usual header press, this one takes no capture.
    EXPECT_FALSE(grid->HasCapture());
    ExpectSelection(0, 19, 5, 5);
}

TEST_F(GridTest, AHeaderSelectionWaitsForARefusedEdit) {
    Make(kLVStyleRowHeaders | kLVStyleHeaderClickSelect);
    ASSERT_TRUE(grid->StartEdit());
    // The "!" makes the owner refuse the text, so the editor cannot close and the click on the
    // header must leave mode and current cell alone.
    grid->m_editor->setText("bad!");
    Click(grid->RowHeaders()[3], QPoint(5, 5));
    EXPECT_TRUE(grid->m_editing);
    EXPECT_EQ(grid->m_selectionMode, kLVSelectBlock);
    ExpectCurrent(0, 0);
}

// ---- column resizing --------------------------------------------------------------------------

TEST_F(GridTest, DraggingAColumnBorderResizesTheColumn) {
    Make(kLVStyleColumnHeaders | kLVStyleColumnResize);
    CLVLeftNumber* header = grid->ColumnHeaders()[0];
    // Two pixels inside the right edge, within the zone where a press starts a resize.
    const int right = header->width() - 2;
    Mouse(header, QEvent::MouseButtonPress, QPoint(right, 5));
    ASSERT_EQ(grid->TrackingBands().size(), 1u);
    Mouse(header, QEvent::MouseMove, QPoint(right + 10, 5));
    Mouse(header, QEvent::MouseMove, QPoint(right + 23, 5));
    // A move shifts the band rather than adding a second one.
    ASSERT_EQ(grid->TrackingBands().size(), 1u);
    Mouse(header, QEvent::MouseButtonRelease, QPoint(right + 23, 5), Qt::NoButton);
    EXPECT_TRUE(grid->TrackingBands().empty());
    ASSERT_EQ(owner->resizes.size(), 1u);
    EXPECT_EQ(owner->resizes[0].column, 0);
    // The header is 8 characters plus 4 pixels wide; the drag adds 23, the 4 are taken off and the
    // rest is cut to whole characters. At 7 pixels a character this is (60 + 23 - 4) / 7 = 11.
    const int32_t expected = (8 * grid->m_charWidth + 4 + 23 - 4) / grid->m_charWidth;
    EXPECT_EQ(owner->resizes[0].point.x, expected);
    EXPECT_EQ(owner->widths[0], expected);
    EXPECT_EQ(grid->ColumnHeaders()[0]->width(), expected * grid->m_charWidth + 4);
    // The total counts characters: nineteen columns keep 8 and the resized one has its new width,
    // so 152 + 11 = 163 in that example.
    EXPECT_EQ(grid->m_totalWidth, 19 * 8 + expected);
}

TEST_F(GridTest, ResizeHotZonesNeedTheOwnersLeaveAndSkipColumnZerosLeftEdge) {
    Make(kLVStyleColumnHeaders | kLVStyleColumnResize | kLVStyleColumnHeaderSelect);
    // Column 0 has no left neighbour whose border could be dragged, so the press counts as an
    // ordinary header click.
    Click(grid->ColumnHeaders()[0], QPoint(2, 5));
    EXPECT_TRUE(owner->resizes.empty());
    EXPECT_EQ(grid->m_selectionMode, kLVSelectColumns) << "the press selected the column instead";
    Click(grid->ColumnHeaders()[1], QPoint(2, 5));
    ASSERT_EQ(owner->resizes.size(), 1u);
    EXPECT_EQ(owner->resizes[0].column, 0) << "the left edge of column 1 is column 0's border";
    // The owner is asked at each press, so its refusal holds at once and the count of resizes
    // stays at 1.
    owner->resizable = false;
    Click(grid->ColumnHeaders()[1], QPoint(grid->ColumnHeaders()[1]->width() - 2, 5));
    EXPECT_EQ(owner->resizes.size(), 1u);
}

TEST_F(GridTest, ARefusedWidthLeavesTheColumnAndNoBand) {
    owner->acceptResize = false;
    Make(kLVStyleColumnHeaders | kLVStyleColumnResize);
    CLVLeftNumber* header = grid->ColumnHeaders()[2];
    const int before = header->width();
    Mouse(header, QEvent::MouseButtonPress, QPoint(before - 1, 5));
    Mouse(header, QEvent::MouseMove, QPoint(before + 30, 5));
    Mouse(header, QEvent::MouseButtonRelease, QPoint(before + 30, 5), Qt::NoButton);
    // The owner was offered the width and logged it, but its answer 0 leaves the column as it was.
    EXPECT_EQ(owner->resizes.size(), 1u);
    EXPECT_EQ(grid->ColumnHeaders()[2]->width(), before);
    EXPECT_TRUE(grid->TrackingBands().empty());
}

TEST_F(GridTest, ATrackingBandSentTwiceLeavesTheGridAsItWas) {
    owner = std::make_unique<FakeGridOwner>(5, 3);
    // No header styles are needed, as the band message is sent directly.
    Make(0, LVGridFlavour::Cad);
    const QSize size = grid->Client()->size();
    QImage before(size, QImage::Format_RGB32), after(size, QImage::Format_RGB32),
        between(size, QImage::Format_RGB32);
    auto paint = [&](QImage& image) {
        QPainter painter(&image);
        grid->Draw(painter, QRect(QPoint(0, 0), size), false);
    };
    paint(before);
    LVCellInfo info;
    info.point.x = 40;
    grid->SendMessage(WM_LVGRID_NOTIFY, kLVTrackingBand, reinterpret_cast<LPARAM>(&info));
    paint(between);
    grid->SendMessage(WM_LVGRID_NOTIFY, kLVTrackingBand, reinterpret_cast<LPARAM>(&info));
    paint(after);
    // The first band must change the picture; without this check a band that is never drawn would
    // pass the next one.
    EXPECT_NE(before, between);
    // The second message at the same position takes the band away, as tracking needs when the
    // mouse moves on or lets go.
    EXPECT_EQ(before, after);
}

// ---- append button ----------------------------------------------------------------------------

TEST_F(GridTest, TheAppendButtonStandsUnderTheLastRowAndReachesTheOwner) {
    // Three rows leave room below the last one, where the button belongs.
    owner = std::make_unique<FakeGridOwner>(3, 4);
    owner->appendButton = true;
    Make(kLVStyleRowHeaders);
    QPushButton* button = grid->AppendButton();
    ASSERT_FALSE(button->isHidden());
    EXPECT_EQ(GetDlgCtrlID(button), kLVAppendButtonId);
    // The button is a child of the owner, not of the grid, so its click reaches the owner's
    // WindowProc as WM_COMMAND.
    EXPECT_EQ(button->parentWidget(), owner.get());
    const QRect lastHeader = grid->RowHeaders().back()->geometry();
    // top() + height() gives the first pixel below the header; QRect::bottom() would be one less.
    EXPECT_EQ(button->geometry().top(), lastHeader.top() + lastHeader.height());
    EXPECT_EQ(button->geometry().left(), kPlacement.left());
    button->click();
    EXPECT_EQ(owner->appendClicks, 1);

    // The owner appends a row and tells the grid.
    owner->rows = 4;
    // The grid does not notice a changed row count by itself; this call makes it ask again and
    // move the button.
    grid->OnRowsChanged();
    grid->EnsureVisible(3, 0);
    EXPECT_EQ(grid->RowHeaders().size(), 4u);
    EXPECT_EQ(grid->AppendButton()->geometry().top(),
              grid->RowHeaders().back()->geometry().top() + grid->m_rowHeight);
}

TEST_F(GridTest, WithoutRowHeadersTheAppendButtonTakesAStripOfZeroPlusZero) {
    owner->appendButton = true;
    Make();
    // With no row headers to set a width, the strip is as wide as the text "0+0" in the grid's
    // font.
    const int32_t strip = QFontMetrics(grid->font()).horizontalAdvance("0+0");
    EXPECT_EQ(grid->GetRowStripWidth(), strip);
    EXPECT_EQ(grid->geometry().left(), kPlacement.left() + strip);
    // The button is placed in the owner's coordinates, so the top of the grid's client area is
    // mapped there for the comparison.
    EXPECT_EQ(grid->AppendButton()->geometry().top(), grid->Client()->mapTo(owner.get(), QPoint(0, 0)).y());
    EXPECT_EQ(grid->AppendButton()->width(), strip);
}

// ---- painting ---------------------------------------------------------------------------------

// Whether any pixel of the cell's inner area is dark (text drawn there).
bool HasInk(const QImage& image, const QRect& cell) {
    // Leaves a margin inside the cell so that grid lines and the mark around the current cell do
    // not count as text.
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
            if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
}

TEST_F(GridTest, LongTextsSpillOverEmptyNeighboursButNeverIntoTheLastColumn) {
    owner = std::make_unique<FakeGridOwner>(3, 4);
    owner->widths = {4, 4, 4, 4};
    // Forty wide letters are far longer than the four columns of 4 characters, so only the rules
    // for spilling can stop the text.
    const QString longText(40, QLatin1Char('W'));
    // Emptied cells let a neighbour's text run over them; the default "row:column" texts would
    // stop it and leave ink of their own.
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 3; ++r)
            owner->texts[{r, c}] = QString();
    owner->texts[{0, 0}] = longText; // left: runs right over columns 1 and 2, not 3
    owner->texts[{1, 3}] = longText; // right: runs left to column 0
    owner->alignments[{1, 3}] = kLVAlignRight;
    owner->texts[{2, 1}] = longText; // centred: clipped
    owner->alignments[{2, 1}] = kLVAlignCentre;
    Make();
    const QSize size = grid->Client()->size();
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        grid->Draw(painter, QRect(QPoint(0, 0), size), true);
    }
    auto cell = [&](int32_t r, int32_t c) {
        QRect rect;
        return grid->GetCellRect(rect, r, c);
    };
    EXPECT_TRUE(HasInk(image, cell(0, 2)));
    // The last column stays clear even though its cell is empty.
    EXPECT_FALSE(HasInk(image, cell(0, 3)));
    // The text belongs to column 3 and is right-aligned, so it runs left across all the empty
    // cells.
    EXPECT_TRUE(HasInk(image, cell(1, 0)));
    // A centred text stays within its own column and reaches neither neighbour.
    EXPECT_FALSE(HasInk(image, cell(2, 0)));
    EXPECT_FALSE(HasInk(image, cell(2, 2)));
}

TEST_F(GridTest, TheCadGridMarksTheSelectionWithoutTheFocus) {
    for (LVGridFlavour flavour : {LVGridFlavour::Cad, LVGridFlavour::Analysis}) {
        owner = std::make_unique<FakeGridOwner>(3, 3);
        // No texts are drawn, so the pixel read below shows the selection mark and nothing else.
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t r = 0; r < 3; ++r)
                owner->texts[{r, c}] = QString();
        Make(0, flavour);
        // The focus is the point of the test: without it the Cad flavour still shows its mark and
        // the Analysis flavour does not.
        grid->Client()->clearFocus();
        QImage image(grid->Client()->size(), QImage::Format_RGB32);
        {
            QPainter painter(&image);
            grid->Draw(painter, image.rect(), false);
        }
        QRect current;
        grid->GetCellRect(current, 0, 0);
        // One pixel in from the corner lies on the mark, which runs along the cell's edge and
        // leaves the middle normal.
        const bool inverted = qGray(image.pixel(current.left() + 1, current.top() + 1)) < 128;
        EXPECT_EQ(inverted, flavour == LVGridFlavour::Cad);
        EXPECT_GT(qGray(image.pixel(current.center())), 128) << "the current cell's inside stays normal";
    }
}

TEST(GridStyle, SettersKeepTheirBitsConsistent) {
    FakeGridOwner owner(1, 1);
    // Declared after its owner and so destroyed first; a grid on the stack must not still be a
    // child when the owner deletes its children.
    CLVGridWnd grid(&owner);
    EXPECT_EQ(grid.m_style, 0x60u);
    // A style that depends on column headers is refused and leaves all bits alone until those
    // headers are on.
    EXPECT_FALSE(grid.SetExtraHeaderStyle(TRUE));
    EXPECT_EQ(grid.m_style, 0x60u) << "extra headers need column headers";
    EXPECT_FALSE(grid.SetColumnResize(TRUE));
    EXPECT_EQ(grid.m_style, 0x60u);
    grid.SetColumnHeaderStyle(TRUE);
    grid.SetExtraHeaderStyle(TRUE);
    EXPECT_EQ(grid.m_style & 0x4u, 0x4u);
    grid.SetHeaderClickSelect(TRUE);
    // Selecting by header click sets the combined bit 0x8 together with the bits for row headers,
    // 0x100, and column headers, 0x200.
    EXPECT_EQ(grid.m_style & 0x308u, 0x308u);
    grid.SetRowHeaderSelect(TRUE);
    // Asking for one kind of header ends the combined style: 0x8 and 0x200 go and 0x100 remains.
    EXPECT_EQ(grid.m_style & 0x308u, 0x100u);
    grid.SetColumnHeaderSelect(TRUE);
    EXPECT_EQ(grid.m_style & 0x308u, 0x200u);
    EXPECT_TRUE(grid.SetStyleBits(0x600, FALSE));
    // The same call again finds the bits already clear and reports that nothing changed.
    EXPECT_FALSE(grid.SetStyleBits(0x600, FALSE));
    grid.SetWholeRowSelection(TRUE);
    // Whole-row selection switches the mode at once, without waiting for a click.
    EXPECT_EQ(grid.m_selectionMode, kLVSelectRows);
}

TEST(GridStyle, AnEmptyGridHasAnEmptySelectionAndNoEditing) {
    FakeGridOwner owner(0, 0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    owner.setFont(font);
    // Made with new because the owner, its parent, deletes it.
    auto* grid = new CLVGridWnd(&owner);
    ASSERT_TRUE(grid->CreateGrid(0, QRect(0, 0, 100, 100), &owner, 1));
    grid->ResetGrid(QRect(0, 0, 300, 200));
    int32_t c1, c2, r1, r2;
    grid->GetSelection(c1, c2, r1, r2);
    EXPECT_EQ(c1, 0);
    // Ranges include both ends, so a last index of -1 after a first of 0 describes an empty range.
    EXPECT_EQ(c2, -1);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, -1);
    owner.editable = [](int32_t, int32_t) { return false; };
    EXPECT_FALSE(grid->StartEdit());
    // Drawing a table without cells must still work; the image is at least one pixel in size so
    // that the painter has something to paint on.
    QImage image(grid->Client()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&image);
    grid->Draw(painter, image.rect(), false);
}

} // namespace

} // namespace grid_test
