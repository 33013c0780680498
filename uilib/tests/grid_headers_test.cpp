/*
 * Checks the grid's headers and a set of edge cases against the fake owner: line breaks in header
 * texts, font changes, removed rows, drags that leave the window, destruction and senseless owner
 * answers. Tests set the owner's fields, build the grid with Make, drive it by events or direct
 * calls and then read the grid's members or the pixels of an image it was drawn into. The owner is
 * changed or replaced before Make where the first layout must already see its answers; later
 * changes of the row count are announced with OnRowsChanged.
 */
#include <QImage>
#include <QPainter>

#include "uilib/tests/grid_test_support.h"

namespace grid_headers_test {

namespace {

// Rows of the image that hold dark pixels.
std::vector<int> InkedRows(const QImage& image) {
    std::vector<int> rows;
    // The outermost pixels are left out, so a frame line is not taken for text.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                rows.push_back(y);
                // One dark pixel settles the row, so each row is entered once and in rising order;
                // callers use back() as the lowest inked row.
                break;
            }
    return rows;
}

TEST_F(GridTest, AHeaderTextBreaksAtLineFeedsAndEndsItsLineAtACarriageReturn) {
    // Leaves room for three lines; it must be set before Make lays out the strip.
    owner->columnHeaderHeight = 60;
    Make(kLVStyleColumnHeaders);
    CLVLeftNumber* header = grid->ColumnHeaders()[0];
    const int lineHeight = QFontMetrics(grid->GridFont()).height();
    struct Case {
        QString text;
        int lines;
    };
    for (const Case& c : {Case{"Ab\r\nCd", 2}, Case{"Ab\nCd\nEf", 3}, Case{"Ab\rCd", 1}, Case{"Ab", 1}}) {
        header->SetWindowText(c.text);
        QImage image(header->size(), QImage::Format_RGB32);
        header->render(&image);
        const std::vector<int> rows = InkedRows(image);
        ASSERT_FALSE(rows.empty()) << c.text.toStdString();
        // Derives the line count from the lowest ink. With a line height of 14, ink down to row 25
        // gives (25 - 1) / 14 + 1 = 2 lines.
        EXPECT_EQ((rows.back() - 1) / lineHeight + 1, c.lines) << c.text.toStdString();
    }
    // A CR ends what shows of its line: "Ab\rCd" is as wide as "Ab".
    auto rightmostInk = [&](const QString& text) {
        // Left alignment fixes where the text starts, so the rightmost ink measures its width
        // alone.
        header->m_alignment = kLVAlignLeft;
        header->SetWindowText(text);
        QImage image(header->size(), QImage::Format_RGB32);
        header->render(&image);
        int right = 0;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (qGray(image.pixel(x, y)) < 100) right = std::max(right, x);
        return right;
    };
    EXPECT_EQ(rightmostInk("Ab\rCd"), rightmostInk("Ab"));
}

TEST_F(GridTest, ANewFontRelaysTheGridAndItsHeadersOut) {
    Make(kLVStyleRowHeaders | kLVStyleColumnHeaders);
    const int32_t rowHeight = grid->m_rowHeight;
    // Kept for comparing addresses only; the header it points to is gone once the font has
    // changed.
    CLVLeftNumber* oldCell = grid->RowHeaders()[0];
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(24);
    const QFont previous = grid->SetGridFont(big);
    EXPECT_EQ(previous.pixelSize(), 12);
    EXPECT_GT(grid->m_rowHeight, rowHeight);
    // A row is the font's height plus 4 pixels.
    EXPECT_EQ(grid->m_rowHeight, QFontMetrics(big).height() + 4);
    ASSERT_FALSE(grid->RowHeaders().empty());
    EXPECT_NE(grid->RowHeaders()[0].data(), oldCell) << "headers are made anew after a font change";
    EXPECT_EQ(grid->RowHeaders()[1]->geometry().top() - grid->RowHeaders()[0]->geometry().top(),
              grid->m_rowHeight);
    EXPECT_EQ(grid->m_editor->font().pixelSize(), 24);
}

TEST_F(GridTest, RemovingRowsPullsTheViewBackOverTheRemainingRows) {
    owner->rows = 200;
    Make(kLVStyleRowHeaders);
    grid->OnVScroll(SB_BOTTOM, 0);
    ASSERT_GT(grid->m_firstRow, 100);
    owner->rows = 50;
    grid->OnRowsChanged();
    const int32_t fit = grid->Client()->height() / grid->m_rowHeight;
    // The last page starts so that the remaining rows fill the window: if 12 whole rows fit, the
    // first row is 50 - 12 = 38. The last header then reads "50", since header texts count from 1.
    EXPECT_EQ(grid->m_firstRow, std::max(0, 50 - fit));
    EXPECT_EQ(grid->RowHeaders().back()->GetWindowText(), QString::number(50));
}

TEST_F(GridTest, ContextMenusAndTheDialogCodeReachTheirTargets) {
    Make();
    grid->SetCurrentCell(4, 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, CellCentre(4, 3), QPoint(321, 123));
    QApplication::sendEvent(grid->Client(), &event);
    EXPECT_EQ(owner->contextMenus, 1);
    EXPECT_EQ(grid->SendMessage(WM_GETDLGCODE), 0x85);
    // The percentage is of the window's width and the result is in whole characters: 50 percent of
    // 400 pixels at 7 pixels a character is 200 / 7 = 28.
    EXPECT_EQ(grid->ColumnWidthFromPercent(50), grid->Client()->width() / 2 / grid->m_charWidth);
}

TEST_F(GridTest, DraggingBelowTheGridScrollsTheBlockCornerIntoView) {
    Make(kLVStyleHeaderClickSelect);
    Mouse(grid->Client(), QEvent::MouseButtonPress, CellCentre(1, 1));
    // Half a row below the window's edge, which scrolls the view by a single row.
    const QPoint below(CellCentre(1, 1).x(), grid->Client()->height() + grid->m_rowHeight / 2);
    Mouse(grid->Client(), QEvent::MouseMove, below);
    Mouse(grid->Client(), QEvent::MouseButtonRelease, below, Qt::NoButton);
    EXPECT_EQ(grid->m_firstRow, 1);
    int32_t c1, c2, r1, r2;
    grid->GetSelection(c1, c2, r1, r2);
    EXPECT_EQ(r1, 1);
    // With the first row at 1, the last of n wholly visible rows is 1 + n - 1 = n.
    EXPECT_EQ(r2, grid->m_whollyVisibleRows);
}

TEST_F(GridTest, DestroyingTheOwnerTakesTheGridAndItsHeadersWithIt) {
    Make(kLVStyleRowHeaders | kLVStyleColumnHeaders);
    // The editor is open when the owner goes, so destruction is tested in the middle of an edit.
    grid->StartEdit();
    // QPointer becomes null when its widget is deleted, which lets the checks below run after the
    // owner is gone.
    QPointer<QWidget> header = grid->RowHeaders()[0].data();
    QPointer<QWidget> button = grid->AppendButton();
    owner.reset();
    EXPECT_TRUE(header.isNull());
    EXPECT_TRUE(button.isNull());
}

} // namespace

namespace {

// An owner whose answers contradict each other or make no sense.
TEST_F(GridTest, AnOwnerWithContradictoryAnswersGetsNoCrash) {
    owner = std::make_unique<FakeGridOwner>(5, 3);
    owner->widths = {-4, 100000, 3};
    // Row 0 claims more columns than the table has, row 2 a negative last column.
    owner->lastColumns = {{0, 50}, {2, -3}};
    owner->columnHeaderHeight = -20;
    owner->rowStripWidth = -1;
    owner->appendButton = true;
    Make(kLVStyleRowHeaders | kLVStyleColumnHeaders | kLVStyleHeaderClickSelect);
    for (int key : {Qt::Key_End, Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_Up})
        Type(key);
    grid->SetCurrentCell(2, 2);
    // Row 2 ends at column -3, so the requested column 2 is brought back to 0.
    ExpectCurrent(2, 0);
    grid->SetCurrentCell(1000000000, 1000000000);
    grid->EnsureVisible(1000000000, 2);
    grid->OnVScroll(SB_BOTTOM, 0);
    grid->OnHScroll(SB_RIGHT, 0);
    // Such an owner may leave the window without any area, and QPainter cannot paint on a null
    // image.
    QImage image(grid->Client()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&image);
    grid->Draw(painter, image.rect(), false);
    EXPECT_GE(grid->m_firstRow, 0);
}

} // namespace

namespace {

TEST_F(GridTest, TheAnalysisGridMarksTheCurrentCellWhileFocused) {
    owner = std::make_unique<FakeGridOwner>(3, 3);
    // With every text empty, a dark pixel can come only from the mark of the current cell.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 3; ++r)
            owner->texts[{r, c}] = QString();
    Make();
    owner->activateWindow();
    grid->FocusGrid();
    QApplication::processEvents();
    // The mark depends on the focus, so without it the pixel check would say nothing about the
    // grid.
    if (!grid->Client()->hasFocus()) GTEST_SKIP() << "the window system gives no focus here";
    QImage image(grid->Client()->size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        grid->Draw(painter, image.rect(), false);
    }
    QRect current;
    grid->GetCellRect(current, 0, 0);
    EXPECT_LT(qGray(image.pixel(current.left() + 1, current.top() + 1)), 128);
}

} // namespace

namespace {

TEST_F(GridTest, TheGridKeepsEveryKeyFromTheDialogAroundIt) {
    Make();
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_F5}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Qt events start out accepted; clearing the flag first means that an accepted key was
        // taken by the grid.
        press.ignore();
        QApplication::sendEvent(grid->Client(), &press);
        EXPECT_TRUE(press.isAccepted()) << key;
    }
    EXPECT_TRUE(grid->Client()->hasFocus() || !grid->Client()->isActiveWindow());
    ExpectCurrent(0, 0);
    EXPECT_FALSE(grid->m_editing);
}

} // namespace

} // namespace grid_headers_test
