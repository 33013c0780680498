// The user variables dialog.
#include "cad/procedure/var_user_dialog.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/parameter_bindings.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/grid_clipboard.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/shell/shell_message.h"
#include "cad/views/value_dialogs.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

// Shows the module's user-input variables in a grid and writes accepted values straight into the
// module. Opening takes a backup, collects the positions of the marked variables once, and then
// builds the grid. From then on every grid request arrives as a notification and is answered by
// loading the variable afresh, so no cell text is kept here. OK only has to commit the edit still
// open, while Cancel writes the backup back.
constexpr int kUserGridId = 101;
constexpr int kUserPlaceholder = 1444;
constexpr UINT kUserCmdCopy = 57634;
constexpr UINT kUserCmdPaste = 57637;
// A mask, not a bit number: attributes 10 & 8 gives 8 and the variable is listed, 7 & 8 gives 0
// and it is not.
constexpr uint8_t kUserInputBit = 8;
constexpr int32_t kStringNoUserVariables = 461;
const QString kUserSection = QStringLiteral("VarUserInput");

} // namespace

// Keeps references to the document and the module, so both must outlive the dialog. Nothing is
// read from the module until OnInitDialog.
CCADVarUserInputDlg::CCADVarUserInputDlg(RecordDocumento& document, RecordModulo& module,
                                         const QString& moduleName, int32_t moduleCode, QWidget* parent)
    : CDialog(CadTemplate(kTemplateVarUserInput), parent), m_document(document), m_module(module),
      m_strModuleName(moduleName), m_nModuleCode(moduleCode) {}

CCADVarUserInputDlg::~CCADVarUserInputDlg() = default;

// Turns a 0-based row into the module's 1-based position and passes it negated, the form that
// selects by position. With positions {3, 7}, row 1 loads -7 and row 2 returns false before the
// vector is indexed.
bool CCADVarUserInputDlg::LoadRow(int32_t row, CCADVarValue& variable) const {
    return row >= 0 && row < Count() &&
           LoadStoredVariable(m_module, -m_aPositions[static_cast<size_t>(row)], variable);
}

BOOL CCADVarUserInputDlg::OnInitDialog() {
    // Taken before the grid exists, so no edit can be stored ahead of the snapshot that OnCancel
    // restores.
    m_pBackup = std::make_unique<VariablesBackup>(m_module);
    m_boundTexts = CaratteriCampiTestoLegati(m_module);
    // Positions are gathered only here. They stay right as long as no variable is added to or
    // removed from the module while the dialog is open.
    for (int32_t k = 1; k <= m_module.variabili.count; ++k) {
        CCADVarValue variable;
        if (LoadStoredVariable(m_module, -k, variable) && (variable.entry.attributi & kUserInputBit))
            m_aPositions.push_back(k);
    }
    CDialog::OnInitDialog();
    if (m_aPositions.empty()) {
        ShellMessageBox(kStringNoUserVariables, platform::MessageIcon::Exclamation);
        // The zero timer ends the dialog after initialisation has returned instead of inside it.
        // Until then m_pGrid is null, which the command, layout and closing methods test for.
        QTimer::singleShot(0, this, [this] { EndDialog(IDCANCEL); });
        return TRUE;
    }
    setWindowTitle(windowTitle().replace(QStringLiteral("%s"), m_strModuleName));

    m_nRowStripWidth = RowStripWidth(font(), m_module.variabili.count + 1);
    m_nHeaderHeight = ColumnHeaderHeight(font());
    QRect area;
    m_pGrid = CreateVariableGrid(*this, kUserGridId, m_nRowStripWidth >= 1, area);
    m_pGrid->ResetGrid(area);
    AddCopyPasteKeys(*this);
    // Must be recorded before OpenResizable can change the size, because LayoutControls moves the
    // controls by the difference from this size.
    m_laidOutSize = size();
    OpenResizable(*this, kUserSection);
    LayoutControls();
    m_pGrid->SetCurrentCell(0, 1);
    m_pGrid->FocusGrid();
    // FALSE tells the dialog that the focus was already set by hand, here to the grid.
    return FALSE;
}

LRESULT CCADVarUserInputDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_NOTIFY) return OnGridNotify(static_cast<int32_t>(wParam), lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// A row that cannot be loaded leaves the cell as the grid passed it. The value column also hands
// over a length limit, which takes account of the text fields bound to the variable.
void CCADVarUserInputDlg::CellText(LVCellInfo& cell) const {
    CCADVarValue variable;
    if (!LoadRow(cell.row, variable)) return;
    switch (cell.column) {
    case 0:
        cell.text = VariableNameText(variable);
        cell.alignment = kLVAlignLeft;
        break;
    case 1:
        cell.text = VariableValueText(variable);
        cell.alignment = kLVAlignRight;
        cell.limit = VariableValueLimit(variable, BoundTextRoom(m_boundTexts, variable));
        break;
    default:
        cell.text = VariableUnitText(variable);
        cell.alignment = kLVAlignRight;
        break;
    }
}

bool CCADVarUserInputDlg::StoreCellText(LVCellInfo& cell) {
    CCADVarValue variable;
    if (cell.column != 1 || !LoadRow(cell.row, variable) || variable.entry.dimensioni != 0) return false;
    // A pasted value is refused without a message of its own: the paste reports its line.
    if (!StoreTypedValue(cell, variable, 0, 0, cell.alignment == 0, BoundTextRoom(m_boundTexts, variable)))
        return false;
    // Reached only when the text was accepted into the local copy, so a refused text leaves both
    // the module and the change flags untouched.
    StoreVariable(m_document, m_module, variable);
    m_nChangeFlags |= 2;
    return true;
}

// The selection must lie wholly in the value column and hold scalars only: a vector anywhere in
// the selected rows refuses the whole paste. The starting values describe an empty selection,
// which is refused too.
bool CCADVarUserInputDlg::CanPaste() {
    if (!m_pGrid) return false;
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    m_pGrid->GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    if (firstColumn != 1 || lastColumn != 1 || lastRow < firstRow) return false;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        CCADVarValue variable;
        if (!LoadRow(row, variable) || variable.entry.dimensioni != 0) return false;
    }
    return ClipboardHoldsText();
}

// The meaning of lParam depends on the code: for a column width it is the column number, not a
// pointer. Use cell only in the cases that really receive one.
LRESULT CCADVarUserInputDlg::OnGridNotify(int32_t code, LPARAM lParam) {
    auto* cell = reinterpret_cast<LVCellInfo*>(lParam);
    switch (code) {
    case kLVCanEditCell: {
        CCADVarValue variable;
        return cell && cell->column == 1 && LoadRow(cell->row, variable) && variable.entry.dimensioni == 0;
    }
    case kLVRowCount:
        return Count();
    case kLVColumnCount:
        return 3;
    case kLVCommitText:
        return StoreCellText(*cell) ? 1 : 0;
    case kLVCellText:
        CellText(*cell);
        return 1;
    case kLVColumnWidth:
        return PercentColumnWidth(m_pGrid, static_cast<int32_t>(lParam));
    case kLVRowHeaderText:
    case kLVColumnHeaderText:
        return AnswerHeaderText(code, *cell, 3) ? 1 : 0;
    case kLVContextMenu:
        // Declarations are not edited here: of the grids' menu only copy and paste apply.
        TrackCopyPasteMenu(*cell, Wnd(), CanPaste());
        return 1;
    case kLVRowStripWidth:
        return m_nRowStripWidth;
    case kLVColumnHeaderHeight:
        return m_nHeaderHeight;
    case kLVLastRow:
        // The last row is a 0-based index, unlike the row count above: five variables give 4.
        return Count() - 1;
    case kLVLastColumn:
        return 2;
    case kLVMayStartEdit:
        return 1;
    default:
        return 0;
    }
}

BOOL CCADVarUserInputDlg::OnCommand(int id, UINT notifyCode) {
    switch (id) {
    case kUserCmdCopy:
        if (m_pGrid) CopyGridSelectionToClipboard(*m_pGrid, Wnd());
        return TRUE;
    case kUserCmdPaste:
        // Checked again here because the command can also come from the keyboard, without the
        // menu's own check.
        if (CanPaste()) PasteClipboardIntoGrid(*m_pGrid, Wnd());
        return TRUE;
    default:
        return CDialog::OnCommand(id, notifyCode);
    }
}

void CCADVarUserInputDlg::OnOK() {
    if (!m_pGrid) return;
    // The value still being typed is stored by CommitEdit. If it is refused, the dialog stays
    // open.
    if (!UpdateData(TRUE) || !m_pGrid->CommitEdit(FALSE)) return;
    EndDialog(IDOK);
}

void CCADVarUserInputDlg::OnCancel() {
    if (m_pBackup) m_pBackup->RestoreInto(m_document, m_module);
    EndDialog(IDCANCEL);
}

void CCADVarUserInputDlg::done(int result) {
    // The flag keeps the size from being stored twice. Without a grid the dialog had nothing to
    // list, and its size is not kept.
    if (!m_bSizeSaved && m_pGrid) {
        m_bSizeSaved = true;
        StoreWindowSize(kUserSection, size());
    }
    CDialog::done(result);
}

void CCADVarUserInputDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    LayoutControls();
}

// Works by differences from the last laid-out size, so repeated calls at the same size move
// nothing. The middle is found by halving each width rather than the difference: growing from 400
// to 401 to 402 moves the buttons by 0 and then 1, where halving each difference would lose that
// pixel.
void CCADVarUserInputDlg::LayoutControls() {
    if (!m_pGrid || !GetDlgItem(IDOK)) return;
    Wnd()->setGeometry(QRect(QPoint(0, 0), size()));
    const int dx = width() - m_laidOutSize.width();
    const int dy = height() - m_laidOutSize.height();
    if (dx == 0 && dy == 0) return;
    // The buttons keep their places relative to the middle and the bottom; the grid takes the rest.
    const int half = (width() / 2) - (m_laidOutSize.width() / 2);
    // Updated only after all the differences have been taken from the old size.
    m_laidOutSize = size();
    setUpdatesEnabled(false);
    for (int id : {IDOK, IDCANCEL})
        if (QWidget* button = GetDlgItem(id)) button->move(button->pos() + QPoint(half, dy));
    if (QWidget* placeholder = GetDlgItem(kUserPlaceholder)) {
        placeholder->resize(placeholder->size() + QSize(dx, dy));
        // The grid takes its rectangle from the placeholder, so the placeholder has to be resized
        // first.
        m_pGrid->SetPlacement(placeholder->geometry());
    }
    setUpdatesEnabled(true);
    update();
}
