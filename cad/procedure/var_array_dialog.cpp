// The array editing dialog of a variable.
#include "cad/procedure/var_array_dialog.h"

#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "cad/engine/database/parameter_bindings.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/grid_clipboard.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/views/value_dialogs.h"
#include "platform/core/codepage.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"
#include "uilib/profile_cache.h"

namespace {

// Edits a two-dimensional array through a grid that asks this dialog for everything it shows. The
// values live in m_pVariable, a working copy; the grid's messages reach OnGridNotify, which reads
// cells from that copy and stores typed text into it. OnInitDialog must load the copy before it
// creates the grid, because the row and column counts come from the loaded bounds. Only OnOK
// carries the copy out, to the caller's buffer or to the module, while done keeps the window size
// and column width.
constexpr int kArrayGridId = 101;
constexpr int kArrayEnterDown = 1422;
constexpr int kArrayEnterRight = 1423;
constexpr UINT kArrayCmdCopy = 57634;
constexpr UINT kArrayCmdPaste = 57637;
constexpr int kBottomMargin = 8;
// Taken when the profile holds no column width yet.
constexpr int32_t kDefaultColumnWidth = 14;
const QString kArraySection = QStringLiteral("VarInputArray");

} // namespace

// Leaves the outside buffer null, which is how OnOK knows to store into the module. The document
// and module are held by address and must outlive the dialog.
CCADVarEditArray::CCADVarEditArray(RecordDocumento& document, RecordModulo& module, int32_t key,
                                   QWidget* parent)
    : CDialog(CadTemplate(kTemplateVarEditArray), parent), m_pDocument(&document), m_module(module),
      m_nKey(key), m_pOutsideValue(nullptr), m_pVariable(std::make_unique<CCADVarValue>()) {}

// The buffer is not owned and is used twice, in OnInitDialog and in OnOK, so it has to stay valid
// until the dialog has closed.
CCADVarEditArray::CCADVarEditArray(RecordModulo& module, int32_t key, const QString& title,
                                   uint8_t* outsideValue, QWidget* parent)
    : CDialog(CadTemplate(kTemplateVarEditArray), parent), m_pDocument(nullptr), m_module(module),
      m_nKey(key), m_strTitle(title), m_pOutsideValue(outsideValue),
      m_pVariable(std::make_unique<CCADVarValue>()) {}

// Defined here, where CCADVarValue is a complete type; the header only declares that class, and
// unique_ptr cannot delete an incomplete one.
CCADVarEditArray::~CCADVarEditArray() = default;

// Meaningful only once OnInitDialog has run; before that it is false for every key.
bool CCADVarEditArray::HasVariable() const {
    return m_bFound;
}

BOOL CCADVarEditArray::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strTitle.isEmpty()) setWindowTitle(m_strTitle);
    CCADVarValue& variable = *m_pVariable;
    m_bFound = LoadStoredVariable(m_module, m_nKey, variable);
    m_boundTexts = CaratteriCampiTestoLegati(m_module);
    // The module supplies the type and bounds, the buffer only the value. The copy must follow the
    // load, since GetValueSize depends on the loaded variable.
    if (m_bFound && m_pOutsideValue)
        std::memcpy(variable.value, m_pOutsideValue, static_cast<size_t>(variable.GetValueSize()));
    if (!m_bFound) {
        // Nothing to edit: the dialog ends as soon as its loop runs.
        QTimer::singleShot(0, this, [this] { EndDialog(IDCANCEL); });
        // The grid is never created on this path, which is why the other methods test m_pGrid
        // before using it.
        return TRUE;
    }

    QRect area;
    m_pGrid = CreateVariableGrid(*this, kArrayGridId, TRUE, area);
    m_pGrid->SetColumnResize(TRUE);
    m_nMarginLeft = area.left();
    m_nMarginTop = area.top();
    // A stored width of 0 or less is raised to 1, so that the columns stay visible.
    m_nColumnWidth =
        std::max(1, LVGetProfileInt(kArraySection, QStringLiteral("ColWidth"), kDefaultColumnWidth));
    const VoceVariabile& entry = variable.entry;
    // Bounds are inclusive: an array from 1 to 12 has 12 - 1 + 1 = 12 rows.
    m_nRowStripWidth = RowStripWidth(font(), entry.superiore1 - entry.inferiore1 + 1);
    m_nHeaderHeight = ColumnHeaderHeight(font());

    m_nEnterDirection = 0;
    InitEnterButtons(*this, m_nEnterDirection);
    OpenResizable(*this, kArraySection);
    // Follows the sizing of the window, because the positions are worked out from its current
    // width and height.
    LayoutControls();
    m_pGrid->ResetGrid(m_pGrid->geometry());
    m_pGrid->SetCurrentCell(0, 0);
    m_pGrid->FocusGrid();
    // FALSE tells the dialog that the focus has already been placed, here on the grid.
    return FALSE;
}

// Returns early until the grid exists, so a resize that arrives during start-up does nothing.
// Positions are worked out upwards from the bottom edge: first the row of buttons, then the grid
// in the space above it.
void CCADVarEditArray::LayoutControls() {
    if (!m_pGrid) return;
    Wnd()->setGeometry(QRect(QPoint(0, 0), size()));
    QWidget* ok = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    if (!ok || !cancel) return;
    // OK and Annulla as a centred pair, keeping the gap between them.
    const int gap = std::max(0, cancel->x() - ok->x() - ok->width());
    const int pair = ok->width() + gap + cancel->width();
    const int top = height() - kBottomMargin - ok->height();
    // With a width of 400, two buttons of 80 and a gap of 10, the pair is 170 wide, so OK goes to
    // 115 and Annulla to 205.
    const int left = (width() - pair) / 2;
    ok->move(left, top);
    cancel->move(left + ok->width() + gap, top);
    for (int id : {kArrayEnterDown, kArrayEnterRight})
        if (QWidget* button = GetDlgItem(id)) button->move(button->x(), top);
    // One top margin lies above the grid and one between it and the buttons, hence twice the
    // margin. The lower limit of 1 keeps the size positive in a very small window.
    m_pGrid->SetPlacement(QRect(m_nMarginLeft, m_nMarginTop, std::max(1, width() - 2 * m_nMarginLeft),
                                std::max(1, top - 2 * m_nMarginTop)));
}

void CCADVarEditArray::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    LayoutControls();
}

// Stores the layout whatever the result, so cancelling keeps it as well. The flag makes this
// happen once, and without a grid nothing is written, which protects the saved settings when the
// variable was not found.
void CCADVarEditArray::done(int result) {
    if (!m_bSizeSaved && m_pGrid) {
        m_bSizeSaved = true;
        StoreWindowSize(kArraySection, size());
        LVWriteProfileInt(kArraySection, QStringLiteral("ColWidth"), m_nColumnWidth);
    }
    CDialog::done(result);
}

LRESULT CCADVarEditArray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_NOTIFY) return OnGridNotify(static_cast<int32_t>(wParam), lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CCADVarEditArray::OnCommand(int id, UINT notifyCode) {
    switch (id) {
    case kArrayEnterDown:
    case kArrayEnterRight:
        // Both buttons make the same call and the id is not passed on, so the helper has to find
        // the chosen direction from the dialog itself.
        if (m_pGrid) ApplyEnterDirection(*this, *m_pGrid, m_nEnterDirection);
        return TRUE;
    case kArrayCmdCopy:
        if (m_pGrid) CopyGridSelectionToClipboard(*m_pGrid, Wnd());
        return TRUE;
    case kArrayCmdPaste:
        if (m_pGrid && ClipboardHoldsText()) PasteClipboardIntoGrid(*m_pGrid, Wnd());
        return TRUE;
    default:
        return CDialog::OnCommand(id, notifyCode);
    }
}

void CCADVarEditArray::OnOK() {
    if (!m_bFound || !m_pGrid) return;
    // An open cell editor must be finished first, or its text would be missing from the copy
    // stored below. If the text is refused, the dialog stays open with the focus back in the grid.
    if (!m_pGrid->CommitEdit(FALSE)) {
        m_pGrid->FocusGrid();
        return;
    }
    CCADVarValue& variable = *m_pVariable;
    // Exactly one target is written: the buffer when there is one, otherwise the module.
    if (m_pOutsideValue)
        std::memcpy(m_pOutsideValue, variable.value, static_cast<size_t>(variable.GetValueSize()));
    else if (m_pDocument)
        StoreVariable(*m_pDocument, m_module, variable);
    EndDialog(IDOK);
}

void CCADVarEditArray::CellText(LVCellInfo& cell) const {
    const CCADVarValue& variable = *m_pVariable;
    const VoceVariabile& entry = variable.entry;
    cell.alignment = kLVAlignRight;
    // Grid positions start at 0 and array indices at the lower bounds, so with bounds starting at
    // 1 the cell in row 0, column 2 shows element (1, 3). A null element gives an empty cell.
    const uint8_t* element = variable.ElementAt(entry.inferiore1 + cell.row, entry.inferiore2 + cell.column);
    // Lengths and angles in the current units, as a typed value is read.
    cell.text = element ? QString::fromStdU16String(variable.FormatElementText(element, false)) : QString();
    cell.limit = VariableValueLimit(variable, BoundTextRoom(m_boundTexts, variable));
}

void CCADVarEditArray::OnContextMenu(const LVCellInfo& cell) {
    TrackCopyPasteMenu(cell, Wnd(), ClipboardHoldsText());
}

// The meaning of the result depends on the code: a count, a size, or 1 and 0 for yes and no. The
// cell pointer may be used only in the cases whose message carries an LVCellInfo.
LRESULT CCADVarEditArray::OnGridNotify(int32_t code, LPARAM lParam) {
    if (!m_bFound) return 0;
    auto* cell = reinterpret_cast<LVCellInfo*>(lParam);
    const VoceVariabile& entry = m_pVariable->entry;
    const int32_t rows = entry.superiore1 - entry.inferiore1 + 1;
    const int32_t columns = entry.superiore2 - entry.inferiore2 + 1;
    switch (code) {
    case kLVCanEditCell:
        return 1;
    case kLVRowCount:
        return rows;
    case kLVColumnCount:
        return columns;
    case kLVCommitText:
        // Returns 1 when the text was stored and 0 when it was refused. For this code alignment is
        // an input: whether it is zero is passed on to StoreTypedValue.
        return StoreTypedValue(*cell, *m_pVariable, entry.inferiore1 + cell->row,
                               entry.inferiore2 + cell->column, cell->alignment == 0,
                               BoundTextRoom(m_boundTexts, *m_pVariable))
                   ? 1
                   : 0;
    case kLVCellText:
        CellText(*cell);
        return 1;
    case kLVColumnWidth:
        return m_nColumnWidth;
    case kLVRowHeaderText:
        cell->text = QString::number(entry.inferiore1 + cell->row);
        cell->alignment = kLVAlignCentre;
        return 1;
    case kLVColumnHeaderText:
        cell->text = QString::number(entry.inferiore2 + cell->column);
        cell->alignment = kLVAlignCentre;
        return 1;
    case kLVContextMenu:
        OnContextMenu(*cell);
        return 1;
    case kLVRowStripWidth:
        return m_nRowStripWidth;
    case kLVColumnHeaderHeight:
        return m_nHeaderHeight;
    case kLVLastRow:
        // Positions count from 0, so five rows end at 4.
        return rows - 1;
    case kLVLastColumn:
        return columns - 1;
    case kLVMayStartEdit:
    case kLVCanResizeColumn:
        return 1;
    case kLVColumnResized: {
        // The new width arrives in point.x. It becomes the width of all columns, and 0 is returned
        // when nothing changed.
        const int32_t width = std::max(1, cell->point.x);
        if (width == m_nColumnWidth) return 0;
        m_nColumnWidth = width;
        return 1;
    }
    case kLVEditorShown:
        // The Enter direction buttons are on view only while a cell is being edited.
        ShowEnterButtons(*this, true);
        return 0;
    case kLVEditorHidden:
        ShowEnterButtons(*this, false);
        return 0;
    default:
        return 0;
    }
}
