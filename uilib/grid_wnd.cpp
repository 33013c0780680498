// The grid window: creation, style, font, placement, visible counts, scroll bars, size handling,
// scrolling and the owner questions. Painting, input, editing and the header strips are in
// grid_paint.cpp, grid_input.cpp, grid_editing.cpp and grid_headers.cpp.
#include "uilib/grid_wnd.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/field_limit.h"
#include "uilib/grid_edit.h"
#include "uilib/header_cell.h"

namespace {

// Border of the grid window: a 1-pixel border and a 1-pixel sunken client edge.
constexpr int kBorder = 2;

// The cell area: paints through the grid and hands it its keys, mouse and focus.
class GridClient : public QWidget {
  public:
    explicit GridClient(CLVGridWnd* grid) : QWidget(grid), grid_(grid) {
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not erase the background under an opaque widget, so every pixel of the clip has
        // to be painted. Draw sees to that by filling the clip first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        grid_->Draw(painter, event->rect(), false);
    }
    // The grid wants every key (arrows, characters, Enter, Esc and Tab), as its dialog code
    // says: keys it has no use for do nothing rather than reach the dialog around it. Shortcuts
    // of the window are not keys and still work.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Taken before QWidget::event, which would use Tab and Backtab to move the focus and
            // not pass them on as keys.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                keyPressEvent(static_cast<QKeyEvent*>(event));
                return true;
            }
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        event->accept();
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        // The grid is offered the key first, and only a key it has no use for goes on as a
        // character. Otherwise a key that both moves and carries text, such as Enter, could count
        // twice.
        if (grid_->OnKeyDown(event->key(), 1, shift)) return;
        const QString text = event->text();
        // Ctrl shortcuts are not typing; Ctrl+Alt is AltGr on some keyboards and types characters.
        const bool shortcut =
            (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
        if (text.isEmpty() || shortcut) return;
        // A character beyond the basic plane comes as two UTF-16 units: the grid takes it whole.
        const char32_t character = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate()
                                       ? QChar::surrogateToUcs4(text[0], text[1])
                                       : text[0].unicode();
        grid_->OnChar(character);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            grid_->OnLButtonDown(event->position().toPoint());
        else
            QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override { grid_->OnMouseMove(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) grid_->OnLButtonUp();
    }
    // Qt sends press, release, double-click, release, so the first click has already gone through
    // OnLButtonDown, and the second press arrives only here.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) grid_->OnLButtonDblClk(event->position().toPoint());
    }
    void contextMenuEvent(QContextMenuEvent* event) override { grid_->OnContextMenu(event->globalPos()); }
    void focusInEvent(QFocusEvent*) override { grid_->OnSetFocus(); }
    void focusOutEvent(QFocusEvent*) override { grid_->OnKillFocus(); }

  private:
    CLVGridWnd* grid_;
};

// The vertical codes serve both bars, because the horizontal ones have the same values:
// SB_LINEDOWN equals SB_LINERIGHT, SB_TOP equals SB_LEFT. Other actions become SB_ENDSCROLL, on
// which OnVScroll and OnHScroll return without scrolling.
int ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

} // namespace

CLVGridWnd::CLVGridWnd(CWnd* owner, LVGridFlavour flavour)
    : CWnd(nullptr), m_owner(owner), m_flavour(flavour) {}

CLVGridWnd::~CLVGridWnd() {
    // The cell area goes first, while the grid is whole: losing the focus calls back into it.
    m_created = false;
    // Cleared before the cell area is deleted, so that a late callback which tests the flag does
    // not reach for the editor.
    m_editing = false;
    delete m_client;
    m_client = nullptr;
    m_editor = nullptr;
    DestroyHeaders();
    // The button is a child of the owner, not of the grid, so it would not go with the grid by
    // itself.
    delete m_appendButton.data();
}

// Works once per grid and needs an owner that can already answer questions, since column count and
// widths are asked before it returns. The unnamed style and context parameters are ignored.
BOOL CLVGridWnd::CreateGrid(uint32_t, const QRect& rect, CWnd* owner, int controlId, void*) {
    if (m_created || !owner) return FALSE;
    m_owner = owner;
    setParent(owner);
    SetDlgCtrlID(controlId);
    m_font = owner->font();
    setFont(m_font);

    m_client = new GridClient(this);
    m_client->setFont(m_font);
    setFocusProxy(m_client);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar->hide();
    m_hbar->hide();
    // A click on a bar must not take the focus from the cells: in flavours other than Cad the
    // selection is shown only while the cell area has it.
    m_vbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->setFocusPolicy(Qt::NoFocus);
    // Qt sends this signal after moving the slider position but before taking it over as the
    // value. The grid does its own scrolling and then puts the position back to the row it really
    // reached, and the value follows that.
    QObject::connect(m_vbar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        OnVScroll(ScrollCode(action), m_vbar->sliderPosition());
        m_vbar->setSliderPosition(m_firstRow);
    });
    // This bar counts in average characters, not in columns. Putting back the summed widths of the
    // columns scrolled off makes the thumb rest on a column boundary.
    QObject::connect(m_hbar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        OnHScroll(ScrollCode(action), m_hbar->sliderPosition());
        m_hbar->setSliderPosition(SumColumnWidths(0, m_firstColumn));
    });

    m_editor = new CGridEdit(this, m_client);
    // Each cell's limit cuts what is typed or pasted; a cut never keeps half a character.
    platform::KeepWholeCharacters(m_editor);
    m_editor->setFont(m_font);
    m_editor->hide();

    m_appendButton = new QPushButton(QStringLiteral("+"), owner);
    ::SetDlgCtrlID(m_appendButton, kLVAppendButtonId);
    m_appendButton->setFont(m_font);
    // Not a default button of the dialog (Enter must never append), and not a Tab stop.
    m_appendButton->setAutoDefault(false);
    m_appendButton->setDefault(false);
    m_appendButton->setFocusPolicy(Qt::ClickFocus);
    m_appendButton->hide();
    // The owner hears of the click as it would from a native button with this id. The grid is the
    // context object, so the connection ends with it.
    QObject::connect(m_appendButton.data(), &QPushButton::clicked, this, [this]() {
        ::SendMessage(m_owner, WM_COMMAND, MAKEWPARAM(kLVAppendButtonId, BN_CLICKED), 0);
    });

    ComputeFontMetrics();
    m_totalWidth = SumColumnWidths(0, GetColumnCount());
    // Set only once all children exist, because OnSize and UpdateScrollBars use them without a
    // test after checking this flag. It comes before setGeometry so that the resize this causes is
    // not ignored.
    m_created = true;
    setGeometry(rect);
    LayoutChildren();
    show();
    return TRUE;
}

// ---- style ------------------------------------------------------------------------------------

BOOL CLVGridWnd::SetStyleBits(uint32_t mask, BOOL on) {
    const BOOL any = (m_style & mask) ? TRUE : FALSE;
    if (on)
        m_style |= mask;
    else
        m_style &= ~mask;
    return any;
}

BOOL CLVGridWnd::SetRowHeaderStyle(BOOL on) {
    return SetStyleBits(kLVStyleRowHeaders, on);
}
BOOL CLVGridWnd::SetColumnHeaderStyle(BOOL on) {
    return SetStyleBits(kLVStyleColumnHeaders, on);
}

BOOL CLVGridWnd::SetExtraHeaderStyle(BOOL on) {
    // The extra header can be switched on only while column headers are on. The FALSE of a refusal
    // looks the same as that of a style that was off before.
    if (on && !(m_style & kLVStyleColumnHeaders)) return FALSE;
    return SetStyleBits(kLVStyleExtraHeaders, on);
}

// Switching this on also allows selection by row and by column headers. Switching it off leaves
// those two bits as they are.
BOOL CLVGridWnd::SetHeaderClickSelect(BOOL on) {
    const BOOL previous = SetStyleBits(kLVStyleHeaderClickSelect, on);
    if (on) m_style |= kLVStyleRowHeaderSelect | kLVStyleColumnHeaderSelect;
    return previous;
}

// Row-only selection excludes the other two header styles, so switching it on clears them.
// SetColumnHeaderSelect does the same the other way round.
BOOL CLVGridWnd::SetRowHeaderSelect(BOOL on) {
    const BOOL previous = SetStyleBits(kLVStyleRowHeaderSelect, on);
    if (on) m_style &= ~(kLVStyleColumnHeaderSelect | kLVStyleHeaderClickSelect);
    return previous;
}

BOOL CLVGridWnd::SetColumnHeaderSelect(BOOL on) {
    const BOOL previous = SetStyleBits(kLVStyleColumnHeaderSelect, on);
    if (on) m_style &= ~(kLVStyleRowHeaderSelect | kLVStyleHeaderClickSelect);
    return previous;
}

BOOL CLVGridWnd::SetWholeRowSelection(BOOL on) {
    const BOOL previous = SetStyleBits(kLVStyleWholeRowSelection, on);
    if (on) m_selectionMode = kLVSelectRows;
    return previous;
}

BOOL CLVGridWnd::SetStyleBit4(BOOL on) {
    return SetStyleBits(kLVStyleBit4, on);
}
BOOL CLVGridWnd::SetGridLines(BOOL on) {
    return SetStyleBits(kLVStyleGridLines, on);
}
BOOL CLVGridWnd::SetEnterAlongRows(BOOL on) {
    return SetStyleBits(kLVStyleEnterAlongRows, on);
}

BOOL CLVGridWnd::SetColumnResize(BOOL on) {
    if (on && !(m_style & kLVStyleColumnHeaders)) return FALSE;
    return SetStyleBits(kLVStyleColumnResize, on);
}

// ---- font and placement -----------------------------------------------------------------------

void CLVGridWnd::ComputeFontMetrics() {
    const QFontMetrics metrics(m_font);
    // The 4 extra pixels are the 2 above and 2 below the text that Draw leaves free: a font height
    // of 16 gives rows of 20. The character width is kept at 1 or more because it is used as a
    // divisor.
    m_rowHeight = metrics.height() + 4;
    m_charWidth = std::max(1, metrics.averageCharWidth());
}

QFont CLVGridWnd::SetGridFont(const QFont& font) {
    const QFont previous = m_font;
    m_font = font;
    setFont(font);
    if (m_client) m_client->setFont(font);
    if (m_editor) m_editor->setFont(font);
    if (m_appendButton) m_appendButton->setFont(font);
    ComputeFontMetrics();
    // Only notes the wish. OnSize, reached through SetPlacement, passes it to the header layout
    // and clears it.
    m_rebuildHeaders = true;
    if (m_created) {
        SetPlacement(m_placement);
        m_client->update();
    }
    return previous;
}

// Gives the width in average characters, the unit of the owner's answers. With a cell area of 800
// pixels and characters of 8, 25 percent is 200 pixels and so 25. Fractions are dropped, and
// before creation the result is 0.
int32_t CLVGridWnd::ColumnWidthFromPercent(int32_t percent) const {
    const int32_t width = m_client ? m_client->width() : 0;
    return percent * width / 100 / m_charWidth;
}

// The rectangle covers the grid with its headers; the window itself gets what the strip and the
// header rows leave. With a strip of 40 and headers of 20 and 18, it starts 40 to the right and 38
// down, with the same bottom right corner. Before creation the rectangle is only remembered.
void CLVGridWnd::SetPlacement(const QRect& rect) {
    m_placement = rect;
    if (!m_created) return;
    const int32_t strip = GetRowStripWidth();
    const int32_t top = ((m_style & kLVStyleColumnHeaders) ? GetColumnHeaderHeight() : 0) +
                        ((m_style & kLVStyleExtraHeaders) ? GetExtraHeaderHeight() : 0);
    const QRect target(QPoint(rect.left() + strip, rect.top() + top), rect.bottomRight());
    setGeometry(target);
    // The window system may hold the resize back until the window is shown; the layout must not.
    LayoutChildren();
    // Called outright because an unchanged size brings no resize event, while counts, bars and
    // headers may still need renewal.
    OnSize();
}

// Returns to the first cell with no extent. Position and total width are set before SetPlacement,
// since the layout it starts reads both. Refresh is the gentler call, which leaves the current
// cell alone.
void CLVGridWnd::ResetGrid(const QRect& rect) {
    m_currentRow = m_currentColumn = 0;
    m_rowExtent = m_columnExtent = 0;
    m_firstRow = m_firstColumn = 0;
    ResetSelectionMode();
    m_totalWidth = SumColumnWidths(0, GetColumnCount());
    m_rebuildHeaders = true;
    SetPlacement(rect);
    if (m_client) m_client->update();
}

void CLVGridWnd::OnRowsChanged() {
    if (!m_created) return;
    const int32_t rows = GetRowCount();
    const int32_t fit = m_rowHeight > 0 ? m_client->height() / m_rowHeight : 0;
    // If the rows left no longer fill the window, the view moves back. With room for 10, first row
    // 8 and 12 rows remaining in the table, 4 would show, so the first row becomes 2. This comes
    // before UpdateScrollBars, which counts from m_firstRow.
    if (rows - m_firstRow <= fit) m_firstRow = std::max(0, rows - fit);
    UpdateScrollBars();
    LayoutRowHeaders(true);
    m_client->update();
}

void CLVGridWnd::Refresh() {
    if (!m_created) return;
    m_totalWidth = SumColumnWidths(0, GetColumnCount());
    m_rebuildHeaders = true;
    SetPlacement(m_placement);
    m_client->update();
}

// Qt's mapTo needs the target to be an ancestor of the cell area, which holds because CreateGrid
// makes the owner the grid's parent.
QPoint CLVGridWnd::ClientToOwner(const QPoint& point) const {
    return m_client ? m_client->mapTo(m_owner, point) : point;
}

// ---- layout, counts and scroll bars -----------------------------------------------------------

QSize CLVGridWnd::ClientSize() const {
    return m_client ? m_client->size() : QSize();
}

void CLVGridWnd::LayoutChildren() {
    if (!m_client) return;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    // Asks isHidden, not isVisible: before the window is first shown no child counts as visible,
    // although a bar may already be meant to show and need its room.
    const int width = std::max(0, inner.width() - (m_vbar->isHidden() ? 0 : extent));
    const int height = std::max(0, inner.height() - (m_hbar->isHidden() ? 0 : extent));
    m_client->setGeometry(inner.left(), inner.top(), width, height);
    m_vbar->setGeometry(inner.left() + width, inner.top(), extent, height);
    m_hbar->setGeometry(inner.left(), inner.top() + height, width, extent);
}

// Counts from the first row and column, including those cut off at the edge. A height of 105 with
// rows of 20 gives 6 visible rows, if the table has them, and 5 whole ones. Columns of 40 pixels
// in a width of 100 give 3 visible and 2 whole. m_visibleWidths gets one entry per visible column,
// on which Draw relies when it indexes by m_visibleColumns.
void CLVGridWnd::CountVisible() {
    const QSize client = ClientSize();
    const int32_t rows = GetRowCount();
    const int32_t columns = GetColumnCount();
    const int32_t height = std::max(0, client.height());
    const int32_t fullRows = m_rowHeight > 0 ? (height + m_rowHeight - 1) / m_rowHeight : 0;
    m_visibleRows = std::max(0, std::min(fullRows, rows - m_firstRow));
    m_whollyVisibleRows = m_rowHeight > 0 ? height / m_rowHeight : 0;
    m_visibleWidths.clear();
    m_visibleColumns = 0;
    m_whollyVisibleColumns = 0;
    int32_t pixels = 0;
    for (int32_t column = m_firstColumn; column < columns; ++column) {
        const int32_t width = GetColumnWidth(column);
        m_visibleWidths.push_back(width);
        ++m_visibleColumns;
        pixels += ColumnPixels(width);
        if (pixels > client.width()) break;
        ++m_whollyVisibleColumns;
    }
}

// Counts anew, sets both bars and repeats while a bar has to appear or vanish. Callers must have
// set m_firstRow, m_firstColumn and m_totalWidth before. The flag keeps a nested call from
// starting over in the middle.
void CLVGridWnd::UpdateScrollBars() {
    if (m_inScrollBars || !m_created) return;
    m_inScrollBars = true;
    // Showing or hiding one bar changes the client size and so the counts; two passes settle it.
    for (int pass = 0; pass < 3; ++pass) {
        CountVisible();
        const int32_t columns = GetColumnCount();
        const int32_t rows = GetRowCount();
        // The page is summed in average characters, like m_totalWidth. With a total of 100 and
        // whole columns worth 60, hMax is 99 and the bar runs from 0 to 40.
        int32_t hPage = 0;
        for (int32_t k = 0; k < m_whollyVisibleColumns; ++k)
            hPage += m_visibleWidths[static_cast<size_t>(k)];
        const int32_t hMax = m_totalWidth - 1;
        const bool hShow = m_flavour == LVGridFlavour::Analysis ? m_whollyVisibleColumns < columns
                                                                : hMax >= 0 && hPage <= hMax;
        // The append button counts as one more row. With 25 rows, the button and room for 10, the
        // bar runs from 0 to 16, the same limit that MaxFirstRow gives.
        const int32_t vMax = rows - 1 + (HasAppendButton() ? 1 : 0);
        const int32_t vPage = m_whollyVisibleRows;
        if (vMax <= 0) m_firstRow = 0;
        const bool vShow = vMax > 0 && vPage <= vMax;

        m_hbar->setRange(0, std::max(0, hMax - hPage + 1));
        m_hbar->setPageStep(std::max(1, hPage));
        // Setting the value from code does not send actionTriggered, so this does not scroll the
        // grid again.
        m_hbar->setValue(SumColumnWidths(0, m_firstColumn));
        m_vbar->setRange(0, std::max(0, vMax - vPage + 1));
        m_vbar->setPageStep(std::max(1, vPage));
        m_vbar->setValue(m_firstRow);

        // Once both bars already are as they should be, the counts match the client size and no
        // further pass is needed.
        if (hShow == !m_hbar->isHidden() && vShow == !m_vbar->isHidden()) break;
        m_hbar->setVisible(hShow);
        m_vbar->setVisible(vShow);
        LayoutChildren();
    }
    m_inScrollBars = false;
}

// Walks left from the last column for as long as the columns fit together. With pixel widths 30,
// 40, 50 and 40 in a window of 100, the last two take 90 and a third would make 130, so the result
// is 2. A column wider than the window gives itself.
int32_t CLVGridWnd::LastFirstColumn(int32_t lastColumn) {
    const int32_t width = ClientSize().width();
    if (lastColumn < 0) return 0;
    int32_t first = lastColumn;
    int32_t pixels = ColumnPixels(GetColumnWidth(lastColumn));
    while (first > 0) {
        const int32_t next = pixels + ColumnPixels(GetColumnWidth(first - 1));
        if (next > width) break;
        pixels = next;
        --first;
    }
    return first;
}

int32_t CLVGridWnd::MaxFirstRow() {
    const int32_t fit = m_rowHeight > 0 ? ClientSize().height() / m_rowHeight : 0;
    return std::max(0, GetRowCount() + (HasAppendButton() ? 1 : 0) - fit);
}

// Settles everything that depends on the size, in this order: bars and counts, first row and
// column, bars again if those moved, and then the headers, which need the final position.
void CLVGridWnd::OnSize() {
    if (m_inSize || !m_created) return;
    m_inSize = true;
    // The editor is out of sight while its cell may move. It is placed, shown and given back the
    // focus at the end, since hiding it takes the focus away.
    if (m_editing) m_editor->hide();
    UpdateScrollBars();
    const int32_t oldFirstRow = m_firstRow;
    const int32_t oldFirstColumn = m_firstColumn;
    const int32_t lastColumn = GetLastColumn(0);
    // If the last column was already in view, a wider window would leave blank room on the right,
    // so the first column moves left as far as the width allows. It is not moved right here.
    if (m_visibleColumns > 0 && m_firstColumn + m_visibleColumns - 1 >= lastColumn)
        m_firstColumn = std::min(m_firstColumn, LastFirstColumn(lastColumn));
    const int32_t rows = GetRowCount();
    const int32_t fit = m_rowHeight > 0 ? ClientSize().height() / m_rowHeight : 0;
    if (rows - m_firstRow <= fit) m_firstRow = std::max(0, rows - fit);
    const bool moved = m_firstRow != oldFirstRow || m_firstColumn != oldFirstColumn;
    if (moved) UpdateScrollBars();
    LayoutRowHeaders(m_rebuildHeaders);
    LayoutColumnHeaders(m_rebuildHeaders);
    m_rebuildHeaders = false;
    if (moved) m_client->update();
    if (m_editing) {
        PlaceEditor();
        m_editor->show();
        m_editor->setFocus();
    }
    m_inSize = false;
}

void CLVGridWnd::resizeEvent(QResizeEvent*) {
    // The children come first, as OnSize counts by the size of the cell area.
    LayoutChildren();
    OnSize();
}

void CLVGridWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect();
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    painter.setPen(QColor(64, 64, 64));
    // Qt's one-pixel outline reaches one pixel beyond the rectangle's width and height, hence -2
    // at right and bottom to land on the second pixel from the edge.
    painter.drawRect(frame.adjusted(1, 1, -2, -2));
}

// ---- scrolling --------------------------------------------------------------------------------

void CLVGridWnd::ScrollToRow(int32_t firstRow) {
    firstRow = std::max(0, firstRow);
    if (firstRow == m_firstRow) return;
    const int64_t dy = static_cast<int64_t>(m_firstRow - firstRow) * m_rowHeight;
    m_firstRow = firstRow;
    CountVisible();
    // A move shorter than the window shifts the picture and repaints only the uncovered strip.
    // Going from row 10 to 12 with rows of 20 gives -40, so the picture moves up. Longer moves
    // have nothing to reuse. The distance is 64-bit, as a jump across a huge table would overflow
    // an int.
    if (std::abs(dy) < ClientSize().height())
        m_client->scroll(0, static_cast<int>(dy));
    else
        m_client->update();
    if (m_editing) PlaceEditor();
    UpdateScrollBars();
    LayoutRowHeaders(false);
}

void CLVGridWnd::ScrollToColumn(int32_t firstColumn) {
    firstColumn = std::max(0, firstColumn);
    if (firstColumn == m_firstColumn) return;
    int32_t dx = 0;
    // Adds the pixels of the columns between the old and new position; the sign is turned for a
    // move to the right, where the picture goes left.
    for (int32_t c = std::min(firstColumn, m_firstColumn); c < std::max(firstColumn, m_firstColumn); ++c)
        dx += ColumnPixels(GetColumnWidth(c));
    if (firstColumn > m_firstColumn) dx = -dx;
    m_firstColumn = firstColumn;
    CountVisible();
    if (std::abs(dx) < ClientSize().width())
        m_client->scroll(dx, 0);
    else
        m_client->update();
    if (m_editing) PlaceEditor();
    UpdateScrollBars();
    LayoutColumnHeaders(false);
}

void CLVGridWnd::OnVScroll(int code, int position) {
    const int32_t maxFirst = MaxFirstRow();
    // A page is one row less than fits, so one row stays in sight for orientation: with 10 whole
    // rows it moves by 9.
    const int32_t page = std::max(1, m_whollyVisibleRows - 1);
    int32_t first = m_firstRow;
    switch (code) {
    case SB_LINEUP:
        first = std::max(0, first - 1);
        break;
    case SB_LINEDOWN:
        first = std::min(first + 1, maxFirst);
        break;
    case SB_PAGEUP:
        first = std::max(0, first - page);
        break;
    case SB_PAGEDOWN:
        first = std::min(first + page, maxFirst);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        first = std::max(0, position);
        break;
    case SB_TOP:
        first = 0;
        break;
    case SB_BOTTOM:
        first = maxFirst;
        break;
    default:
        return;
    }
    ScrollToRow(first);
}

void CLVGridWnd::OnHScroll(int code, int position) {
    const int32_t columns = GetColumnCount();
    if (columns <= 0) return;
    const int32_t maxFirst = std::min(LastFirstColumn(columns - 1), columns - 1);
    const int32_t page = std::max(1, m_whollyVisibleColumns - 1);
    int32_t first = m_firstColumn;
    switch (code) {
    case SB_LINELEFT:
        first = std::max(0, first - 1);
        break;
    case SB_LINERIGHT:
        first = std::min(first + 1, maxFirst);
        break;
    case SB_PAGELEFT:
        first = std::max(0, first - page);
        break;
    case SB_PAGERIGHT:
        first = std::min(first + page, maxFirst);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        int32_t k = 0;
        int32_t sum = 0;
        // Turns the bar's position in characters into a column, rounding up to the next boundary.
        // With widths 10, 20 and 30, position 15 gives column 2, where the sum is 30. The walk
        // ends at maxFirst at the latest.
        while (k < maxFirst && sum < position)
            sum += GetColumnWidth(k++);
        first = k;
        break;
    }
    case SB_LEFT:
        first = 0;
        break;
    case SB_RIGHT:
        first = maxFirst;
        break;
    default:
        return;
    }
    ScrollToColumn(first);
}

// Scrolls no further than needed and tells whether it scrolled. A cell above or to the left
// becomes the first one shown; a row below becomes the last whole one: with first row 0 and 10
// whole rows, row 12 makes row 3 the first. In a window lower than one row, one is still assumed.
BOOL CLVGridWnd::EnsureVisible(int32_t row, int32_t column) {
    bool scrolled = false;
    int32_t firstRow = std::min(m_firstRow, row);
    if (row >= firstRow + std::max(1, m_whollyVisibleRows))
        firstRow = row - std::max(1, m_whollyVisibleRows) + 1;
    if (firstRow != m_firstRow) {
        ScrollToRow(firstRow);
        scrolled = true;
    }
    const int32_t columns = GetColumnCount();
    int32_t firstColumn = std::min(m_firstColumn, column);
    int32_t pixels = 0;
    for (int32_t c = firstColumn; c <= column; ++c)
        pixels += ColumnPixels(GetColumnWidth(c));
    // The run from the first column to the wanted one is too wide, so the view starts at the
    // leftmost column that still leaves the wanted one whole.
    if (pixels > ClientSize().width())
        firstColumn = std::min(LastFirstColumn(column), std::max(0, columns - 1));
    firstColumn = std::max(0, firstColumn);
    if (firstColumn != m_firstColumn) {
        ScrollToColumn(firstColumn);
        scrolled = true;
    }
    return scrolled ? TRUE : FALSE;
}

// ---- owner questions --------------------------------------------------------------------------

LRESULT CLVGridWnd::Ask(int32_t code, LPARAM lParam) {
    return ::SendMessage(m_owner, WM_LVGRID_NOTIFY, static_cast<WPARAM>(code), lParam);
}

// The record belongs to the caller and is both question and answer: the owner writes into it while
// the message is being sent.
LRESULT CLVGridWnd::AskCell(int32_t code, LVCellInfo& info) {
    return Ask(code, reinterpret_cast<LPARAM>(&info));
}

BOOL CLVGridWnd::CanEditCell(int32_t row, int32_t column) {
    LVCellInfo info;
    info.row = row;
    info.column = column;
    return AskCell(kLVCanEditCell, info) ? TRUE : FALSE;
}

// Answers are clamped to what a table can hold, so an owner's slip cannot overflow the layout
// arithmetic.
int32_t CLVGridWnd::GetRowCount() {
    return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVRowCount), 0, 0x3FFFFFFF));
}
int32_t CLVGridWnd::GetColumnCount() {
    return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVColumnCount), 0, 0x3FFFFFFF));
}
int32_t CLVGridWnd::GetColumnWidth(int32_t column) {
    return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVColumnWidth, column), 0, 0xFFFF));
}
int32_t CLVGridWnd::GetColumnHeaderHeight() {
    return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVColumnHeaderHeight), 0, 0x7FFF));
}
int32_t CLVGridWnd::GetExtraHeaderHeight() {
    return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVExtraHeaderHeight), 0, 0x7FFF));
}
int32_t CLVGridWnd::GetLastRow() {
    // Here and in GetLastColumn, -1 is let through, so an owner can say that there is no last one.
    return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVLastRow), -1, 0x3FFFFFFF));
}
int32_t CLVGridWnd::GetLastColumn(int32_t row) {
    return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVLastColumn, row), -1, 0x3FFFFFFF));
}
BOOL CLVGridWnd::HasAppendButton() {
    return Ask(kLVHasAppendButton) ? TRUE : FALSE;
}

int32_t CLVGridWnd::GetRowStripWidth() {
    if (m_style & kLVStyleRowHeaders)
        return static_cast<int32_t>(std::clamp<LRESULT>(Ask(kLVRowStripWidth), 0, 0x7FFF));
    // Without row headers a strip is still kept free for the append button, wide enough for its
    // sign and some margin.
    if (HasAppendButton()) return QFontMetrics(font()).horizontalAdvance(QStringLiteral("0+0"));
    return 0;
}

// The sum is in average characters, not pixels, and 0 for a count of 0. Each column costs one
// question to the owner.
int32_t CLVGridWnd::SumColumnWidths(int32_t firstColumn, int32_t count) {
    int32_t sum = 0;
    for (int32_t c = firstColumn; c < firstColumn + count; ++c)
        sum += GetColumnWidth(c);
    return sum;
}

LRESULT CLVGridWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_MOVE) return OnMove(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    // The same message runs in two directions: the grid sends it to its owner through Ask, and
    // what arrives here comes from the header cells.
    if (message == WM_LVGRID_NOTIFY) return OnHeaderNotify(static_cast<int32_t>(wParam), lParam);
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    return CWnd::WindowProc(message, wParam, lParam);
}

namespace {

// Watches a grid's cell area for an Esc the grid has no use for and hands it to the dialog.
class EscapeToDialog : public QObject {
  public:
    EscapeToDialog(CLVGridWnd& grid, CDialog& dialog)
        : QObject(grid.Client()), grid_(grid), dialog_(dialog) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the key before the cell area does. While a cell is being edited Esc is
        // left alone, so it does not close the dialog from under the editor.
        if (event->type() == QEvent::KeyPress && !grid_.m_editing) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Esc counts only without modifiers, apart from the keypad mark; Shift+Esc, for
            // example, goes on to the grid.
            if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) {
                dialog_.Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    CLVGridWnd& grid_;
    CDialog& dialog_;
};

} // namespace

void PassEscapeToDialog(CLVGridWnd& grid, CDialog& dialog) {
    // The cell area has to exist for this, so call it after CreateGrid; without one nothing is
    // installed.
    if (QWidget* cells = grid.Client()) cells->installEventFilter(new EscapeToDialog(grid, dialog));
}
