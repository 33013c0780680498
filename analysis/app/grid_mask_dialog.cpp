/*
 * Shows an engine mask, a table of typed cells described by a MaskDescriptor, as an editable grid
 * in a resizable dialog with plain, update or wizard buttons. The grid asks its parent for
 * everything through WM_LVGRID_NOTIFY, and Notify answers from the descriptor's value buffer; a
 * committed text goes back through StoreCellText, which stores it and then lets the engine's field
 * check judge it. Grid indexes count from zero and the engine's from one, hence the many + 1.
 * Adding or deleting a row replaces the whole buffer and must end in RowsChanged, which brings the
 * cached widths and the grid up to date. OK, Back, Next, Finish and Update pass through
 * CloseChecked, while Cancel skips its checks.
 */
#include "analysis/app/grid_mask_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShortcut>
#include <algorithm>
#include <cstring>

#include "analysis/app/mask_cell.h"
#include "analysis/app/mask_dialog_templates.h"
#include "analysis/app/shell_messages.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/menu.h"
#include "platform/ui/profile.h"
#include "platform/ui/window_title_width.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

constexpr int32_t kGridTemplate = 20005;
constexpr int kGridId = 101;
// Cancel exists twice, once for the plain row and once for the wizard row; both end the dialog
// with kMaskButtonCancel.
constexpr int kOk = 1, kCancel = 1005, kBack = 1006, kNext = 1007, kFinish = 1008, kWizardCancel = 1009,
              kUpdate = 1013, kDown = 1422, kRight = 1423;
constexpr int kMargin = 8;
// The grid's own frame and the scroll bar's room beside the columns.
constexpr int kGridFrame = 24;
// Holds the move direction for all masks together; window sizes go to a section of their own per
// mask.
const QString kSettingsSection = QStringLiteral("MKInput");
// Accelerators 21000: copy, paste (undo has no command here).
const AccelDef kGridAccelerators[] = {{"Ctrl+C", 57634}, {"Ctrl+Ins", 57634}, {"Ctrl+V", 57637}};

// The section that keeps the window size of one mask.
QString SizeSection(int32_t maskId) {
    // Mask 1200, for example, keeps its size under "MKInput#1200".
    return QString::asprintf("MKInput#%d", maskId);
}

// The arrow of a move-direction radio, drawn as a shape in the text colour: the symbol font the
// arrows were once characters of is not on every system, and a font without them shows boxes.
QIcon ArrowIcon(bool right, int side, const QColor& colour, qreal scale) {
    // The pixmap is allocated in device pixels but drawn in logical ones: side 16 at scale 2 gives
    // 32 by 32 pixels, while the path below still runs from 0 to 16.
    QPixmap picture(QSize(side, side) * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (right) {
        // Drawn pointing down, then turned a quarter to the left about the centre.
        painter.translate(side / 2.0, side / 2.0);
        // Negative angles turn counter-clockwise in Qt, so down becomes right. Without the two
        // translations around it the turn would be about the top left corner and carry the arrow
        // out of the picture.
        painter.rotate(-90);
        painter.translate(-side / 2.0, -side / 2.0);
    }
    const qreal s = side;
    // A seventh of the side, but at least 1.5 so that the shaft stays visible in small fonts: side
    // 21 gives 3, side 7 gives 1.5.
    const qreal shaft = std::max<qreal>(1.5, s / 7.0);
    QPainterPath arrow;
    arrow.moveTo(s / 2 - shaft / 2, s * 0.1);
    arrow.lineTo(s / 2 + shaft / 2, s * 0.1);
    arrow.lineTo(s / 2 + shaft / 2, s * 0.55);
    arrow.lineTo(s * 0.85, s * 0.55);
    arrow.lineTo(s / 2, s * 0.92);
    arrow.lineTo(s * 0.15, s * 0.55);
    arrow.lineTo(s / 2 - shaft / 2, s * 0.55);
    arrow.closeSubpath();
    painter.fillPath(arrow, colour);
    painter.end();
    return QIcon(picture);
}

} // namespace

// The comma expression registers the templates before the base class receives the template number,
// since the base is constructed ahead of everything else here. Units are resolved once for every
// slot, used or not; CellUnit replaces the result for columns whose unit varies by cell.
CDOCMaskInputDlg::CDOCMaskInputDlg(MaskDescriptor& descriptor, int32_t flags, QWidget* owner)
    : CDialog((RegisterMaskDialogTemplates(), kGridTemplate), owner), m_descriptor(descriptor),
      m_nFlags(flags) {
    for (int i = 0; i < kMaskSlots; ++i)
        m_units[i] = pxr::shell::ResolveColumnUnit(descriptor.unitCodes[i]);
}

CDOCMaskInputDlg::~CDOCMaskInputDlg() = default;

// The option alone is not enough: without a positive maxRows there is no number of rows to show,
// and the table follows the rows in the buffer.
bool CDOCMaskInputDlg::FixedRows() const {
    return (m_descriptor.options & kMaskFixedRows) != 0 && m_descriptor.maxRows > 0;
}

// A maxRows of zero or less means no upper limit. With maxRows 10, a table of 9 rows may grow and
// one of 10 may not.
bool CDOCMaskInputDlg::MayAddRows() const {
    return (m_descriptor.options & kMaskFixedRows) == 0 &&
           (m_descriptor.maxRows <= 0 || m_descriptor.rows < m_descriptor.maxRows);
}

// Empty until OnInitDialog has created the status line.
QString CDOCMaskInputDlg::StatusText() const {
    return m_pStatus ? m_pStatus->text() : QString();
}

// The order of the steps matters: the header metrics come before the grid styles that read them,
// the grid font before the widths measured with it, and the final size before the controls are
// placed.
BOOL CDOCMaskInputDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowTitle(platform::AnsiToQString(DOCLoadString(m_descriptor.maskId)));
    // Any stored value but 0 counts as 1, Enter moving along the row, which is also the default.
    m_nMoveDirection = platform::GetProfileInt(kSettingsSection, "Priority", 1) == 0 ? 0 : 1;
    // Resizable, unlike the template's fixed size.
    QSize start = size();
    setMinimumSize(start);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Sets m_nRowStripWidth, which decides just below whether the grid gets row headers at all.
    ComputeHeaderMetrics();
    m_pStatus = new QLabel(Wnd());
    m_pStatus->setFrameShape(QFrame::Panel);
    m_pStatus->setFrameShadow(QFrame::Sunken);
    m_pGrid = new CLVGridWnd(Wnd());
    // The rectangle is provisional; RepositionControls gives the grid its real place at the end.
    m_pGrid->CreateGrid(0, QRect(kMargin, kMargin, 100, 100), Wnd(), kGridId);
    // The editor takes each text cell's own limit, what the cell's store keeps: a key or a paste
    // past it says so, as in the program's fields, instead of being dropped without a word.
    pxr::app::WatchShellTextFieldLimit(m_pGrid->m_editor);
    m_pGrid->SetRowHeaderStyle(m_nRowStripWidth > 0);
    m_pGrid->SetColumnHeaderStyle(TRUE);
    if (m_descriptor.headerLineCount > 0) m_pGrid->SetExtraHeaderStyle(TRUE);
    m_pGrid->SetHeaderClickSelect(TRUE);
    m_pGrid->SetEnterAlongRows(m_nMoveDirection == 1);
    // Has to precede the width calculations further down, which measure with GridFont().
    if (m_descriptor.fixedPitch) {
        QFont fixed = font();
        fixed.setFamily("Courier New");
        fixed.setStyleHint(QFont::TypeWriter);
        m_pGrid->SetGridFont(fixed);
    }

    // The button rows: hidden buttons are also disabled.
    const bool wizard = (m_nFlags & kMaskWizardClear) == 0;
    const bool update = !wizard && (m_nFlags & kMaskUpdateRow) != 0;
    // A visible button may still be disabled: Back in a wizard without kMaskBackEnabled is shown
    // but cannot be pressed.
    const auto show = [this](int id, bool visible, bool enabled = true) {
        if (QWidget* button = GetDlgItem(id)) {
            button->setVisible(visible);
            button->setEnabled(visible && enabled);
        }
    };
    show(kOk, !wizard);
    show(kCancel, !wizard);
    show(kUpdate, update);
    show(kBack, wizard, m_nFlags & kMaskBackEnabled);
    show(kNext, wizard, m_nFlags & kMaskNextEnabled);
    show(kFinish, wizard, m_nFlags & kMaskFinishEnabled);
    show(kWizardCancel, wizard);
    // The position in this array is the caption slot in the descriptor, so the order must not
    // change and there must be at least kMaskButtonSlots entries. A caption number of 0 keeps the
    // template's text, and slot 1 also names the wizard's own Cancel.
    const int buttons[] = {kOk, kCancel, kBack, kNext, kFinish, kUpdate};
    for (int k = 0; k < kMaskButtonSlots; ++k) {
        if (m_descriptor.buttonCaptions[k] == 0) continue;
        const QString caption = platform::AnsiToQString(DOCLoadString(m_descriptor.buttonCaptions[k]));
        SetWindowText(GetDlgItem(buttons[k]), caption);
        if (k == 1) SetWindowText(GetDlgItem(kWizardCancel), caption);
    }
    // The move-direction radios show their arrows as pictures, wide enough to show them whole.
    for (int id : {kDown, kRight})
        if (auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
            const int side = radio->fontMetrics().height();
            // The text is kept as the accessible name before it is cleared, as a screen reader
            // would otherwise find nothing to read on a button with just a picture.
            radio->setAccessibleName(radio->text());
            radio->setText(QString());
            radio->setIcon(ArrowIcon(id == kRight, side, radio->palette().color(QPalette::ButtonText),
                                     radio->devicePixelRatioF()));
            radio->setIconSize(QSize(side, side));
            radio->resize(std::max(radio->width(), radio->sizeHint().width()), radio->height());
        }
    // The move-direction radios show only while a cell is edited.
    if (auto* right = qobject_cast<QAbstractButton*>(GetDlgItem(kRight)))
        right->setChecked(m_nMoveDirection == 1);
    if (auto* down = qobject_cast<QAbstractButton*>(GetDlgItem(kDown)))
        down->setChecked(m_nMoveDirection == 0);
    // Notify shows and enables them on kLVEditorShown and hides them again on kLVEditorHidden.
    show(kDown, false);
    show(kRight, false);
    // Wide enough for the title and for the lines of the header over the columns, which spans
    // the grid right of its row numbers.
    {
        // The header lines are drawn by the grid, so its font counts here and not the dialog's,
        // which ComputeHeaderMetrics used.
        const QFontMetrics metrics(m_pGrid->GridFont());
        int wanted = std::max(start.width(), WindowTitleWidth(windowTitle()));
        for (int k = 0; k < std::clamp(m_descriptor.headerLineCount, 0, kMaskSlots); ++k) {
            const QString line = platform::AnsiToQString(DOCLoadString(m_descriptor.headerLines[k]));
            // One average character is added as slack; the margins, the row numbers and the grid's
            // frame come on top in the next line.
            const int header = metrics.horizontalAdvance(line) + metrics.averageCharWidth();
            wanted = std::max(wanted, 2 * kMargin + m_nRowStripWidth + header + kGridFrame);
        }
        // Raises the height if the grid's font is the taller one: two lines of 15 pixels need 2 *
        // 15 + 4 = 34.
        m_nExtraHeaderHeight =
            std::max(m_nExtraHeaderHeight,
                     std::clamp(m_descriptor.headerLineCount, 0, kMaskSlots) * metrics.height() + 4);
        if (wanted > start.width()) {
            start.setWidth(wanted);
            setMinimumSize(start);
        }
    }
    // A stored size smaller than the computed one is not used.
    const QString section = SizeSection(m_descriptor.maskId);
    // With nothing stored the default 0 loses against the computed size, so a mask opened for the
    // first time gets exactly that.
    resize(std::max(start.width(), platform::GetProfileInt(section, "Width", 0)),
           std::max(start.height(), platform::GetProfileInt(section, "Height", 0)));
    // Called directly because resize() to the size the dialog already has brings no resizeEvent,
    // and the new controls would stay unplaced.
    RepositionControls();
    // The accelerators of the grid's commands, ahead of the controls' own keys.
    for (const AccelDef& accel : kGridAccelerators) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(accel.keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT id = accel.id;
        // Sent as a command with 1 in the high word, the mark of an accelerator, so that OnCommand
        // offers it to RunGridCommand just like a menu item.
        QObject::connect(shortcut, &QShortcut::activated, this,
                         [this, id] { Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0); });
    }
    m_pGrid->FocusGrid();
    return TRUE;
}

// Measures with the dialog's font and does not need the grid, so it can run before the grid
// exists. RowsChanged calls it again because the room for the row numbers can depend on the number
// of rows.
void CDOCMaskInputDlg::ComputeHeaderMetrics() {
    const QFontMetrics metrics(font());
    const int rows = m_descriptor.maxRows > 0 ? m_descriptor.maxRows - 1 : m_descriptor.rows;
    // Qt reads %10 as a single two-digit place marker, so the text measured is a 0 followed by the
    // number: maxRows 100 measures "099". A mask without numbered rows gets 0, which also turns
    // the row headers off.
    m_nRowStripWidth =
        (m_descriptor.options & kMaskNumberedRows) ? metrics.horizontalAdvance(QString("0%10").arg(rows)) : 0;
    const int lineHeight = metrics.height();
    m_nExtraHeaderHeight = std::clamp(m_descriptor.headerLineCount, 0, kMaskSlots) * lineHeight + 4;
    int lines = 1;
    for (int i = 0; i < std::clamp(m_descriptor.columns, 0, kMaskSlots); ++i) {
        const std::string label = DOCLoadString(m_descriptor.labels[i]);
        int count = 1;
        // Each line mark adds one line, and the label with the most lines sets the height for the
        // whole header: two marks make three lines, at 15 pixels 3 * 15 + 4 = 49.
        for (size_t at = label.find("[\xa7n]"); at != std::string::npos; at = label.find("[\xa7n]", at + 1))
            ++count;
        lines = std::max(lines, count);
    }
    m_nColumnHeaderHeight = lines * lineHeight + 4;
}

// Lays the dialog out from the bottom up: status line, button row, then the grid in what is left.
// At height 400 with a status line of 20 and buttons of 24, the buttons start at 400 - 20 - 8 - 24
// = 348 and the grid is 348 - 16 = 332 high.
void CDOCMaskInputDlg::RepositionControls() {
    // A resizeEvent can arrive before OnInitDialog has created the controls. The status line is
    // created ahead of the grid, so this one test covers both.
    if (!m_pGrid) return;
    const QSize area = size();
    Wnd()->setGeometry(QRect(QPoint(0, 0), area));
    const int statusHeight = fontMetrics().height() + 6;
    m_pStatus->setGeometry(0, area.height() - statusHeight, area.width(), statusHeight);
    const int buttonHeight = GetDlgItem(kOk)->height();
    const int buttonTop = area.height() - statusHeight - kMargin - buttonHeight;
    QWidget* down = GetDlgItem(kDown);
    QWidget* right = GetDlgItem(kRight);
    down->move(kMargin, buttonTop);
    right->move(down->geometry().right() + 4, buttonTop);
    // The radios' room is kept free even while they are hidden, so the buttons do not jump when
    // editing starts.
    const int left = right->geometry().right() + kMargin;
    const int span = area.width() - left;
    const bool wizard = (m_nFlags & kMaskWizardClear) == 0;
    const bool update = !wizard && (m_nFlags & kMaskUpdateRow) != 0;
    // Each pair is a button and the numerator of its centre within the span. With a span of 600
    // the wizard's four buttons are centred at 75, 225, 375 and 525, the update row's three at
    // 100, 300 and 500, and the plain two at 200 and 400.
    std::vector<std::pair<int, int>> row;
    int denominator = 3;
    if (wizard) {
        row = {{kBack, 1}, {kNext, 3}, {kFinish, 5}, {kWizardCancel, 7}};
        denominator = 8;
    } else if (update) {
        row = {{kOk, 1}, {kCancel, 3}, {kUpdate, 5}};
        denominator = 6;
    } else {
        row = {{kOk, 1}, {kCancel, 2}};
    }
    for (auto [id, numerator] : row) {
        QWidget* button = GetDlgItem(id);
        // Multiplying before dividing keeps the integer arithmetic from rounding the fraction to
        // 0.
        button->move(left + span * numerator / denominator - button->width() / 2, buttonTop);
    }
    m_gridRect = QRect(kMargin, kMargin, area.width() - 2 * kMargin, buttonTop - 2 * kMargin);
    m_pGrid->SetPlacement(m_gridRect);
}

void CDOCMaskInputDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    RepositionControls();
}

// The request code travels in wParam and its argument in lParam; the result goes straight back to
// the grid as the answer.
LRESULT CDOCMaskInputDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_NOTIFY) return Notify(static_cast<int32_t>(wParam), lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// Takes zero-based indexes and expects a valid column, which callers check beforehand. Code 2001
// marks the columns whose unit depends on the row; the others use the unit resolved in the
// constructor.
pxr::shell::MaskColumnUnit CDOCMaskInputDlg::CellUnit(int32_t row, int32_t column) const {
    if (m_descriptor.unitCodes[column] != 2001) return m_units[column];
    // A column whose unit the engine chooses cell by cell.
    int32_t cellUnit = 2001;
    const int32_t cellRow = row + 1, cellColumn = column + 1;
    InputColumnUnit(const_cast<MaskDescriptor*>(&m_descriptor), cellRow, cellColumn, cellUnit);
    return pxr::shell::ResolveColumnUnit(cellUnit);
}

// The byte size includes the closing zero character: 21 bytes of ANSI text or 42 bytes of UTF-16
// both leave 20 characters. Other types report 0.
int32_t CDOCMaskInputDlg::TextLimit(int32_t column) const {
    const int32_t type = m_descriptor.dataTypes[column];
    const int32_t size = m_descriptor.byteSizes[column];
    return type == kMaskAnsiText ? size - 1 : type == kMaskUtf16Text ? size / 2 - 1 : 0;
}

// Fills in alignment, limit, text and colour for one cell. The column must be valid; the row may
// lie beyond the buffer. CellWidth uses the same method, so what is measured is what is shown.
void CDOCMaskInputDlg::CellText(LVCellInfo& info) const {
    const int32_t column = info.column;
    const int32_t type = m_descriptor.dataTypes[column];
    const int32_t code = m_descriptor.checkCodes[column];
    const bool text = type == kMaskAnsiText || type == kMaskUtf16Text;
    info.alignment = text ? kLVAlignLeft : kLVAlignRight;
    info.limit = TextLimit(column);
    // Only rows the buffer holds are read: rows a fixed table shows beyond them stay empty.
    info.text.clear();
    // Columns with check codes 300 to 399 show no text, whatever the buffer holds.
    if (code < 300 || code > 399) {
        const pxr::shell::MaskColumnUnit unit = CellUnit(info.row, column);
        if (MaskCellAddress(m_descriptor, info.row + 1, column + 1)) {
            info.text = QString::fromStdU16String(
                pxr::shell::MaskCellWideText(m_descriptor, info.row + 1, column + 1, unit));
            // Only a unit that varies by cell is written behind the value, as the column header
            // cannot name it. StoreCellText cuts it off again.
            if (m_descriptor.unitCodes[column] == 2001 && !unit.label.empty())
                info.text += " " + platform::AnsiToQString(unit.label);
        }
    }
    // Preset because the engine's colour hook receives the pair to change; of the two, just the
    // first, the text colour, is passed on to the grid.
    int32_t colours[2] = {kColourBlack, kColourWhite};
    InputCellColor(m_descriptor, info.row + 1, column + 1, colours);
    info.foreground = static_cast<COLORREF>(colours[0]);
}

// Returns the width in average characters, rounded up: 50 pixels of text with characters of 7 give
// (50 + 1 + 6) / 7 = 8.
int32_t CDOCMaskInputDlg::CellWidth(int32_t row, int32_t column, const QFontMetrics& metrics,
                                    int charWidth) const {
    // Texts run on into empty neighbours; numbers are right-aligned and would lose their leading
    // digits, so their column takes the widest one (and a pixel for the glyphs' overhang).
    const int32_t type = m_descriptor.dataTypes[column];
    if (type == kMaskAnsiText || type == kMaskUtf16Text) return 0;
    LVCellInfo info;
    info.row = row;
    info.column = column;
    CellText(info);
    if (info.text.isEmpty()) return 0;
    return (metrics.horizontalAdvance(info.text) + 1 + charWidth - 1) / charWidth;
}

// Answers in average characters from a cache that is rebuilt for all columns together when their
// number or the character width has changed. A rebuild formats every numeric cell, so it must not
// happen on each call; RowChanged keeps the cache current after an edit.
int32_t CDOCMaskInputDlg::ColumnWidth(int32_t column) const {
    const QFontMetrics metrics(m_pGrid ? m_pGrid->GridFont() : font());
    const int charWidth = std::max(1, metrics.averageCharWidth());
    const int32_t columns = std::clamp(m_descriptor.columns, 0, kMaskSlots);
    if (column < 0 || column >= columns) return 0;
    if (static_cast<int32_t>(m_columnWidths.size()) != columns || m_nWidthsCharWidth != charWidth) {
        m_nWidthsCharWidth = charWidth;
        m_columnWidths.assign(static_cast<size_t>(columns), 0);
        for (int32_t c = 0; c < columns; ++c) {
            // The descriptor's width plus one is the minimum; cell contents can widen a column but
            // not narrow it.
            int32_t width = m_descriptor.widths[c] + 1;
            for (int32_t r = 0; r < m_descriptor.rows; ++r)
                width = std::max(width, CellWidth(r, c, metrics, charWidth));
            m_columnWidths[static_cast<size_t>(c)] = width;
        }
        // The header over the columns spans just the columns (header clicks select columns, so
        // its cell does not stretch to the grid's edge): they share the room its longest line
        // needs, its cell's border and margin included.
        int header = 0;
        for (int k = 0; k < std::clamp(m_descriptor.headerLineCount, 0, kMaskSlots); ++k)
            header = std::max(header, metrics.horizontalAdvance(platform::AnsiToQString(
                                          DOCLoadString(m_descriptor.headerLines[k]))) +
                                          3);
        int total = 0;
        for (const int32_t width : m_columnWidths)
            total += width * charWidth + 4;
        if (header > total && columns > 0) {
            // The shortfall is rounded up to whole characters and the remainder goes to the last
            // columns. A header of 300 over columns of 250 with characters of 7 lacks (50 + 6) / 7
            // = 8, which three columns share as 2, 3 and 3.
            const int32_t missing = (header - total + charWidth - 1) / charWidth;
            for (int32_t c = 0; c < columns; ++c)
                m_columnWidths[static_cast<size_t>(c)] +=
                    missing / columns + (c >= columns - missing % columns ? 1 : 0);
        }
    }
    return m_columnWidths[static_cast<size_t>(column)];
}

// Widens the cached columns for one row without measuring the rest. A shorter value does not
// shrink its column here, and an empty cache is left for ColumnWidth to build.
void CDOCMaskInputDlg::RowChanged(int32_t row) {
    const QFontMetrics metrics(m_pGrid ? m_pGrid->GridFont() : font());
    const int charWidth = std::max(1, metrics.averageCharWidth());
    for (size_t c = 0; c < m_columnWidths.size(); ++c)
        m_columnWidths[c] =
            std::max(m_columnWidths[c], CellWidth(row, static_cast<int32_t>(c), metrics, charWidth));
}

// Converts and stores the text, then asks the engine's field check. False tells the grid that the
// value was refused; info.limit set to -1 goes back to it through the same structure.
bool CDOCMaskInputDlg::StoreCellText(LVCellInfo& info, bool sayRefusal) {
    const int32_t column = info.column;
    std::u16string text = info.text.toStdU16String();
    const pxr::shell::MaskColumnUnit unit = CellUnit(info.row, column);
    if (m_descriptor.unitCodes[column] == 2001 && !unit.label.empty()) {
        // Everything from the unit label on is dropped: "12.5 mm" with the label "mm" is stored
        // from "12.5 ".
        if (const size_t at = text.find(platform::AnsiToUtf16(unit.label)); at != std::u16string::npos)
            text.resize(at);
    }
    int32_t errorPosition = 0;
    std::string refusal;
    if (!pxr::shell::StoreMaskCellWideText(m_descriptor, info.row + 1, column + 1, text, unit, errorPosition,
                                           refusal)) {
        // The refused value is selected whole in its cell, whatever the reason, so that the value
        // typed next replaces it instead of joining what is left of it.
        info.limit = -1;
        // Said once: a commit asked again while the box is open (its focus, a click behind it)
        // is refused without a second box.
        if (sayRefusal && !m_bRefusing) {
            m_bRefusing = true;
            DOCMessageBox(0, refusal.c_str(), "PXR", kMbOk | kMbIconExclamation);
            m_bRefusing = false;
        }
        return false;
    }
    // Starts as accepted, so a check that does not set it lets the value pass. The value is
    // already in the buffer at this point, which is why widths and display are updated even if the
    // check then refuses it.
    int32_t out = kFieldAccepted;
    InputControlField(m_descriptor, info.row + 1, column + 1, out);
    RowChanged(info.row);
    m_pGrid->Refresh();
    // A value the field's check refuses is selected whole too.
    if (out == kFieldRefused) info.limit = -1;
    return out != kFieldRefused;
}

// The grid's questions about content, size and permissions all end here. For most codes lParam
// points to an LVCellInfo that is both question and answer.
LRESULT CDOCMaskInputDlg::Notify(int32_t code, LPARAM lParam) {
    auto* info = reinterpret_cast<LVCellInfo*>(lParam);
    const int32_t columns = std::clamp(m_descriptor.columns, 0, kMaskSlots);
    // Tests the pointer first, so it may be called for requests that carry no cell.
    const auto validColumn = [&] { return info && info->column >= 0 && info->column < columns; };
    switch (code) {
    // Check codes 0 to 199 are editable, and the row must exist in the buffer: a fixed table
    // showing 10 rows with 5 filled accepts edits up to index 4.
    case kLVCanEditCell:
        return validColumn() && m_descriptor.checkCodes[info->column] >= 0 &&
               m_descriptor.checkCodes[info->column] <= 199 && info->row < m_descriptor.rows;
    case kLVRowCount:
        return FixedRows() ? m_descriptor.maxRows : m_descriptor.rows;
    case kLVColumnCount:
        return columns;
    case kLVCommitText:
        return validColumn() && info->row >= 0 && StoreCellText(*info);
    case kLVCellText:
        if (!validColumn()) return 0;
        CellText(*info);
        return 1;
    case kLVColumnWidth:
        // Here lParam is the column number itself, so info is not a pointer and must not be
        // followed.
        return ColumnWidth(static_cast<int32_t>(lParam));
    case kLVRowHeaderText:
        if (!info) return 0;
        info->text = QString::number(info->row + 1);
        info->alignment = kLVAlignCentre;
        return 1;
    case kLVColumnHeaderText: {
        if (!validColumn()) return 0;
        std::string label = DOCLoadString(m_descriptor.labels[info->column]);
        DOCReplaceText(label, "[\xa7N]", "\n", true);
        // The header belongs to no row, so it takes the column's unit from m_units and not from
        // CellUnit.
        DOCReplaceText(label, "[\xa7UDM]", m_units[info->column].label, true);
        info->text = platform::AnsiToQString(label);
        info->alignment = kLVAlignCentre;
        return 1;
    }
    case kLVContextMenu:
        if (info) OnContextMenu(info->row, info->column, QPoint(info->point.x, info->point.y));
        return 0;
    case kLVRowStripWidth:
        return m_nRowStripWidth;
    case kLVColumnHeaderHeight:
        return m_nColumnHeaderHeight;
    case kLVExtraHeaderText: {
        if (!info) return 0;
        QString text;
        for (int k = 0; k < std::clamp(m_descriptor.headerLineCount, 0, kMaskSlots); ++k)
            text += platform::AnsiToQString(DOCLoadString(m_descriptor.headerLines[k])) + "\n";
        info->text = text;
        return 1;
    }
    case kLVExtraHeaderHeight:
        return m_nExtraHeaderHeight;
    case kLVCurrentCellChanged:
        if (validColumn() && m_pStatus)
            m_pStatus->setText(platform::AnsiToQString(DOCLoadString(m_descriptor.helpTexts[info->column])));
        return 0;
    case kLVLastRow:
        // An index, not a count, so a table without rows answers -1.
        return (FixedRows() ? m_descriptor.maxRows : m_descriptor.rows) - 1;
    case kLVLastColumn:
        return columns - 1;
    case kLVMayStartEdit:
        return 1;
    case kLVEditorShown:
    case kLVEditorHidden:
        for (int id : {kDown, kRight})
            if (QWidget* radio = GetDlgItem(id)) {
                radio->setVisible(code == kLVEditorShown);
                radio->setEnabled(code == kLVEditorShown);
            }
        return 0;
    case kLVHasAppendButton:
        return MayAddRows();
    default:
        return 0;
    }
}

// Builds a new buffer with a gap at index and lets the engine fill it. Inserting at 1 into three
// rows copies row 0, moves rows 1 and 2 to 2 and 3, and leaves row 1 to InputInitialize. An index
// beyond the end appends.
void CDOCMaskInputDlg::InsertRow(int32_t index) {
    const int32_t rows = std::max(0, m_descriptor.rows);
    const int32_t size = std::max(0, m_descriptor.rowSize);
    index = std::clamp(index, 0, rows);
    uint8_t* old = MaskValues(m_descriptor);
    // The allocation works on a copy of the descriptor, so the old buffer remains reachable for
    // copying and a failed allocation leaves the table as it was.
    MaskDescriptor replaced = m_descriptor;
    uint8_t* fresh = AllocateMaskValues(replaced, (rows + 1) * size);
    if (!fresh) return;
    if (old) {
        std::memcpy(fresh, old, size_t(index) * size);
        std::memcpy(fresh + size_t(index + 1) * size, old + size_t(index) * size,
                    size_t(rows - index) * size);
        FreeMaskValues(m_descriptor);
    }
    SetMaskValues(m_descriptor, fresh);
    // Raised before InputInitialize, so the engine finds the new row inside the table.
    m_descriptor.rows = rows + 1;
    const int32_t row = index + 1;
    const int32_t mode = 2;
    InputInitialize(m_descriptor, row, mode);
    RowsChanged();
}

// Closes the gap in a new buffer: deleting row 1 of four keeps row 0 and moves rows 2 and 3 to 1
// and 2. An index outside the table changes nothing.
void CDOCMaskInputDlg::DeleteRow(int32_t index) {
    const int32_t rows = std::max(0, m_descriptor.rows);
    const int32_t size = std::max(0, m_descriptor.rowSize);
    uint8_t* old = MaskValues(m_descriptor);
    if (!old || index < 0 || index >= rows) return;
    MaskDescriptor replaced = m_descriptor;
    // Room for one row is requested even when the last one goes, so the request does not drop to
    // zero rows while the row count does.
    uint8_t* fresh = AllocateMaskValues(replaced, std::max(1, rows - 1) * size);
    if (!fresh) return;
    std::memcpy(fresh, old, size_t(index) * size);
    std::memcpy(fresh + size_t(index) * size, old + size_t(index + 1) * size,
                size_t(rows - index - 1) * size);
    FreeMaskValues(m_descriptor);
    SetMaskValues(m_descriptor, fresh);
    m_descriptor.rows = rows - 1;
    RowsChanged();
}

void CDOCMaskInputDlg::RowsChanged() {
    // The old measures are saved first, as the calls below replace them and the comparisons
    // further down need both states.
    const int32_t strip = m_nRowStripWidth;
    const std::vector<int32_t> widths = m_columnWidths;
    ValuesChanged();
    ComputeHeaderMetrics();
    // The current cell and the selection come back within the rows left: a selection past the
    // last row would be inverted over the empty area where deleted rows stood.
    m_pGrid->SetCurrentCellNoRedraw(m_pGrid->m_currentRow, m_pGrid->m_currentColumn);
    m_pGrid->OnRowsChanged();
    // The row numbers may need another digit: going from 9 to 10 rows without a maximum, the
    // measured text grows from "09" to "010".
    if (strip != m_nRowStripWidth) RepositionControls();
    for (int32_t c = 0; c < static_cast<int32_t>(widths.size()); ++c)
        if (ColumnWidth(c) != widths[static_cast<size_t>(c)]) {
            m_pGrid->Refresh();
            break;
        }
    m_pGrid->FocusGrid();
}

// Looks for the first editable cell from the left and settles for the last column if there is
// none.
void CDOCMaskInputDlg::CurrentCellToRowStart(int32_t row) {
    const int32_t columns = std::clamp(m_descriptor.columns, 0, kMaskSlots);
    int32_t column = 0;
    while (column + 1 < columns && !m_pGrid->CanEditCell(row, column))
        ++column;
    m_pGrid->SetCurrentCell(row, column);
    m_pGrid->FocusGrid();
}

// Closes only after the open cell has been committed and the engine has accepted the whole table;
// a refusal at either step returns the focus to the grid and leaves the dialog open.
void CDOCMaskInputDlg::CloseChecked(int32_t button, bool selectionHook) {
    if (!m_pGrid->EndEdit()) {
        m_pGrid->FocusGrid();
        return;
    }
    // Set before InputControl, so the engine's check can tell which button was pressed.
    m_descriptor.pressedButton = button;
    int32_t refused = 0;
    InputControl(m_descriptor, refused);
    if (refused != 0) {
        m_pGrid->Refresh();
        m_pGrid->FocusGrid();
        return;
    }
    // Reached only on an accepted close, so a direction changed before Cancel is not remembered.
    platform::WriteProfileInt(kSettingsSection, "Priority", m_nMoveDirection);
    if (selectionHook) {
        int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        m_pGrid->GetSelection(firstColumn, lastColumn, firstRow, lastRow);
        const int32_t first = firstRow + 1, last = lastRow + 1, left = firstColumn + 1,
                      right = lastColumn + 1;
        const int32_t mode = 0;
        InputSelectionHook(m_descriptor, first, last, left, right, mode);
    }
    EndDialog(button);
}

BOOL CDOCMaskInputDlg::OnCommand(int id, UINT notifyCode) {
    // Menu items (0) and accelerators (1).
    if ((notifyCode == 0 || notifyCode == 1) && RunGridCommand(id)) return TRUE;
    if (notifyCode != BN_CLICKED) return CDialog::OnCommand(id, notifyCode);
    switch (id) {
    case kOk:
        OnOK();
        return TRUE;
    case kCancel:
    case kWizardCancel:
        // Ends without committing the open cell or asking InputControl; cells stored earlier are
        // not reverted here.
        EndDialog(kMaskButtonCancel);
        return TRUE;
    case kBack:
        CloseChecked(kMaskButtonBack, false);
        return TRUE;
    case kNext:
        CloseChecked(kMaskButtonNext, false);
        return TRUE;
    case kFinish:
        CloseChecked(kMaskButtonFinish, false);
        return TRUE;
    case kUpdate:
        CloseChecked(kMaskButtonUpdate, false);
        return TRUE;
    case kLVAppendButtonId:
        // The open cell is committed first, because InsertRow replaces the buffer that the cell
        // would be stored in.
        if (!m_pGrid->EndEdit()) {
            m_pGrid->FocusGrid();
            return TRUE;
        }
        if (MayAddRows()) {
            InsertRow(m_descriptor.rows);
            // What is typed next goes into the new row, where the user expects it.
            CurrentCellToRowStart(m_descriptor.rows - 1);
        }
        return TRUE;
    case kDown:
    case kRight:
        // Takes effect at once for the Enter key; focus returns to the grid so that typing can go
        // on.
        m_nMoveDirection = id == kRight ? 1 : 0;
        m_pGrid->SetEnterAlongRows(m_nMoveDirection == 1);
        m_pGrid->FocusGrid();
        return TRUE;
    default:
        return CDialog::OnCommand(id, notifyCode);
    }
}

// The size is saved for whichever result, Cancel included, while the window still has it.
void CDOCMaskInputDlg::done(int result) {
    const QString section = SizeSection(m_descriptor.maskId);
    platform::WriteProfileInt(section, "Width", width());
    platform::WriteProfileInt(section, "Height", height());
    CDialog::done(result);
}

// OK is the one button that also reports the selected cells to the engine through
// InputSelectionHook.
void CDOCMaskInputDlg::OnOK() {
    CloseChecked(kMaskButtonOk, true);
}

// Closing the window by its frame counts as Cancel, so no check can hold it open.
void CDOCMaskInputDlg::closeEvent(QCloseEvent* event) {
    EndDialog(kMaskButtonCancel);
    event->accept();
}
