/*
 * Three modal dialogs collect the parameters of grid commands in public members, which the caller
 * fills before DoModal and reads after IDOK. Two of them exchange plain fields with their
 * controls. The interleaved series also builds a one-row grid at run time and answers that grid's
 * questions in Notify, taking the increments from its own vector and the column widths and headers
 * from the main dialog's grid. The main dialog must therefore outlive it.
 */
#include "analysis/app/grid_mask_command_dialogs.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <numeric>

#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/mask_column_unit.h"
#include "analysis/app/mask_dialog_templates.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/app/number_exchange.h"
#include "analysis/app/shell_messages.h"
#include "platform/core/codepage.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

constexpr int kCount = 1013;
constexpr int kFirstRow = 1014;
constexpr int kRowsRadio = 1564;
constexpr int kColumnsRadio = 1565;
constexpr int kIncrement = 1566;
constexpr int kStepLabel = 1018;
constexpr int kStep = 1017;
constexpr int kSeriesGridId = 102;
constexpr int32_t kMsgFirstRowInvalid = 20330;
constexpr int32_t kTextColumnIncrement = 20334;

// Called inside the base class initialiser, so that the templates are registered before the
// CDialog constructor receives the id.
int32_t RegisteredTemplate(int32_t id) {
    RegisterMaskDialogTemplates();
    return id;
}

} // namespace

// ---- rows to insert ----

CDOCMaskAddrowDlg::CDOCMaskAddrowDlg(QWidget* parent) : CDialog(RegisteredTemplate(20007), parent) {}

void CDOCMaskAddrowDlg::DoDataExchange(CDataExchange* pDX) {
    pxr::app::DDX_Whole(pDX, kCount, m_nCount, 0, INT32_MAX);
    pxr::app::DDX_Whole(pDX, kFirstRow, m_nFirstRow, 0, INT32_MAX);
}

void CDOCMaskAddrowDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    // An empty table accepts only row 1; a table of 8 rows accepts 1 to 8, so rows cannot be
    // appended after the last one from here.
    const bool valid = m_nRows == 0 ? m_nFirstRow == 1 : m_nFirstRow >= 1 && m_nFirstRow <= m_nRows;
    if (!valid) {
        pxr::app::ShowShellMessage(kMsgFirstRowInvalid);
        SelectRefusedValue(GetDlgItem(kFirstRow));
        return;
    }
    // With a maximum of 50 and 45 rows present, a count of 10 becomes 5. The inner max gives 0
    // when the table is already at or above its maximum, which keeps the bounds of clamp in order.
    if (m_nMaximum > 0) m_nCount = std::clamp(m_nCount, 0, std::max(0, m_nMaximum - m_nRows));
    EndDialog(IDOK);
}

// ---- series ----

CMaskInputSerieDlg::CMaskInputSerieDlg(QWidget* parent) : CDialog(RegisteredTemplate(20010), parent) {}

BOOL CMaskInputSerieDlg::OnInitDialog() {
    // A choice that is not possible forces the other.
    if (!m_bRowsPossible) m_nDirection = 1;
    // Tested second, so direction 0 wins when neither is possible.
    if (!m_bColumnsPossible) m_nDirection = 0;
    CDialog::OnInitDialog();
    if (QWidget* rows = GetDlgItem(kRowsRadio)) rows->setEnabled(m_bRowsPossible);
    if (QWidget* columns = GetDlgItem(kColumnsRadio)) columns->setEnabled(m_bColumnsPossible);
    return TRUE;
}

void CMaskInputSerieDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kRowsRadio, m_nDirection);
    pxr::app::DDX_Real(pDX, kIncrement, m_dIncrement);
}

// ---- interleaved series ----

CMaskInputSerieIntercalataDlg::CMaskInputSerieIntercalataDlg(CDOCMaskInputDlg* main, int32_t firstColumn,
                                                             int32_t lastColumn, int32_t largestStep)
    : CDialog(RegisteredTemplate(20011), main), m_nLargestStep(largestStep), m_nFirstColumn(firstColumn),
      m_nLastColumn(lastColumn), m_pMain(main) {}

CMaskInputSerieIntercalataDlg::~CMaskInputSerieIntercalataDlg() = default;

BOOL CMaskInputSerieIntercalataDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const QFontMetrics metrics(font());
    const int zeroHeight = metrics.height();
    const int averageWidth = std::max(1, metrics.averageCharWidth());
    const int columns = m_nLastColumn - m_nFirstColumn + 1;
    // Filled before the grid is created, because Notify answers from this vector and takes the
    // column count from its size. Each increment starts at 1.
    m_increments.assign(static_cast<size_t>(std::max(0, columns)), 1.0);
    m_nExtraHeaderHeight = zeroHeight + 4;

    m_pGrid = new CLVGridWnd(Wnd());
    m_pGrid->CreateGrid(0, QRect(8, 8, 100, 40), Wnd(), kSeriesGridId);
    m_pGrid->SetRowHeaderStyle(FALSE);
    m_pGrid->SetColumnHeaderStyle(TRUE);
    m_pGrid->SetExtraHeaderStyle(TRUE);

    int widths = 0;
    for (int c = 0; c < columns; ++c)
        widths += static_cast<int>(m_pMain->WindowProc(WM_LVGRID_NOTIFY, kLVColumnWidth, m_nFirstColumn + c));
    // The controls come from the template and may be missing, so each use below has a fallback
    // size or position.
    QWidget* step = GetDlgItem(kStep);
    QWidget* label = GetDlgItem(kStepLabel);
    QWidget* ok = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    const int stepRight = step ? step->geometry().right() : 100;
    const int client = std::max(width(), 200);
    // The widths are in characters. 30 characters of 7 pixels need 226 pixels with the margin; if
    // the step field ends at 150 and the client width is 300, the grid gets 226. With 50
    // characters the need is 366, the width is cut to 284, and the height grows by the scroll bar.
    int gridWidth = std::min(std::max(widths * averageWidth + 16, stepRight + 8), client - 16);
    const int headerHeight = static_cast<int>(m_pMain->WindowProc(WM_LVGRID_NOTIFY, kLVColumnHeaderHeight, 0));
    int gridHeight = 2 * zeroHeight + headerHeight + m_nExtraHeaderHeight + 4;
    if (widths * averageWidth + 16 > gridWidth) gridHeight += m_pGrid->HorizontalBar()->sizeHint().height();
    gridWidth = std::max(gridWidth, 60);
    m_pGrid->SetPlacement(QRect(8, 8, gridWidth, gridHeight));

    // The step field and the buttons are stacked below the grid, as its height depends on the font
    // and the main grid's header. The dialog is then fixed to the size that encloses them.
    int y = 8 + gridHeight + 10;
    if (label) label->move(8, y + 2);
    if (step) step->move(label ? label->geometry().right() + 6 : 8, y);
    y += (step ? step->height() : 20) + 10;
    if (ok) ok->move(8, y);
    if (cancel) cancel->move((ok ? ok->geometry().right() : 8) + 10, y);
    const int bottom = y + (ok ? ok->height() : 24) + 8;
    const int right = std::max({gridWidth + 16, cancel ? cancel->geometry().right() + 8 : 0,
                                step ? step->geometry().right() + 8 : 0});
    setFixedSize(right, bottom);
    Wnd()->setGeometry(rect());
    if (QWidget* owner = parentWidget()) move(owner->window()->geometry().center() - rect().center());
    // The focus is set after the dialog has had time to appear. Passing this as the context drops
    // the call if the dialog is destroyed before the timer fires.
    QTimer::singleShot(100, this, [this] { m_pGrid->FocusGrid(); });
    return TRUE;
}

void CMaskInputSerieIntercalataDlg::DoDataExchange(CDataExchange* pDX) {
    // The upper bound is raised to 1, so that a selection of one row still leaves a valid range.
    pxr::app::DDX_Whole(pDX, kStep, m_nStep, 1, std::max(1, m_nLargestStep));
}

void CMaskInputSerieIntercalataDlg::OnOK() {
    // An increment still being typed is committed first; if it is refused, the dialog stays open
    // with the cell as it is.
    if (!m_pGrid->EndEdit()) return;
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

LRESULT CMaskInputSerieIntercalataDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_NOTIFY) return Notify(static_cast<int32_t>(wParam), lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CMaskInputSerieIntercalataDlg::Notify(int32_t code, LPARAM lParam) {
    auto* info = reinterpret_cast<LVCellInfo*>(lParam);
    const auto columns = static_cast<int32_t>(m_increments.size());
    // Only the questions that carry a cell record may read it: for the others lParam is an index.
    const auto valid = [info, columns] { return info && info->column >= 0 && info->column < columns; };
    switch (code) {
    // One row, always editable: these three questions share the answer 1.
    case kLVCanEditCell:
    case kLVRowCount:
    case kLVMayStartEdit:
        return 1;
    case kLVColumnCount:
        return columns;
    case kLVCommitText: {
        if (!valid()) return 0;
        double value = 0;
        int32_t position = 0;
        const std::string typed = platform::Utf16ToAnsi(info->text.toStdU16String());
        if (!pxr::shell::ParseMaskReal(typed, value, position)) {
            // Selected whole, so that the increment typed next replaces it.
            info->limit = -1;
            // Said once: a commit asked again while the box is open is refused quietly.
            if (!m_bRefusing) {
                m_bRefusing = true;
                DOCMessageBox(0, pxr::shell::RealRefusalText(false, 0, typed).c_str(), "PXR",
                              kMbOk | kMbIconExclamation);
                m_bRefusing = false;
            }
            return 0;
        }
        m_increments[static_cast<size_t>(info->column)] = value;
        return 1;
    }
    case kLVCellText:
        if (!valid()) return 0;
        // Shown with six significant digits while the vector keeps the full value: 0.12345678
        // appears as 0.123457.
        info->text = QString::asprintf("%g", m_increments[static_cast<size_t>(info->column)]);
        info->alignment = kLVAlignRight;
        return 1;
    case kLVColumnWidth:
        // Here lParam is a column index of this grid. With a first column of 4, its column 2 asks
        // for the width of column 6 in the main grid.
        return m_pMain->WindowProc(WM_LVGRID_NOTIFY, kLVColumnWidth, m_nFirstColumn + static_cast<int32_t>(lParam));
    case kLVColumnHeaderText: {
        if (!valid()) return 0;
        // The question goes out on a copy, so that the record of this grid keeps its own column
        // number; only text and alignment are taken back.
        LVCellInfo main = *info;
        main.column = m_nFirstColumn + info->column;
        const LRESULT answer = m_pMain->WindowProc(WM_LVGRID_NOTIFY, kLVColumnHeaderText, reinterpret_cast<LPARAM>(&main));
        info->text = main.text;
        info->alignment = main.alignment;
        return answer;
    }
    case kLVColumnHeaderHeight:
        return m_pMain->WindowProc(WM_LVGRID_NOTIFY, kLVColumnHeaderHeight, 0);
    case kLVExtraHeaderText:
        if (!info) return 0;
        info->text = pxr::app::ShellText(kTextColumnIncrement);
        return 1;
    case kLVExtraHeaderHeight:
        return m_nExtraHeaderHeight;
    case kLVLastColumn:
        return columns - 1;
    default:
        return 0;
    }
}
