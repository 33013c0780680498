// The dialog that picks a global variable to link to.
#include "cad/procedure/var_import_dialog.h"

#include <QListWidget>
#include <algorithm>

#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/views/value_dialogs.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

constexpr int kImportGridId = 102;
constexpr int kModuleList = 1451;
constexpr int32_t kColumns = 4;
// In the order of the columns in CellText: name, value, unit and type.
constexpr int32_t kColumnWidths[kColumns] = {18, 14, 5, 8};

} // namespace

// The type choice is turned into the entry's type code at once, because FillVariables compares it
// with the stored entries.
CCADVarCreateDlg::CCADVarCreateDlg(RecordDocumento& document, RecordModulo& module, int32_t typeChoice,
                                   int32_t linkModule, int32_t linkVariable, QWidget* parent)
    : CDialog(CadTemplate(kTemplateVarCreate), parent), m_document(document), m_module(module),
      m_nType(VariableTypeOfChoice(typeChoice)), m_nLinkModule(linkModule), m_nLinkVariable(linkVariable) {}

CCADVarCreateDlg::~CCADVarCreateDlg() = default;

QListWidget* CCADVarCreateDlg::ModuleList() const {
    return qobject_cast<QListWidget*>(GetDlgItem(kModuleList));
}

BOOL CCADVarCreateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    QListWidget* list = ModuleList();
    int32_t count = 0;
    if (list && GetNumModuli(m_document, count, kModuloVariabili)) {
        for (int32_t position = 1; position <= count; ++position) {
            DOC_ValueMD summary{};
            ReadValueModulo(m_document, summary, position, kModuloVariabili);
            // A name may fill its slot without a terminator, so the search stops at the slot's
            // end.
            const auto units = std::find(summary.nome, summary.nome + kSlotNomeModulo, u'\0') - summary.nome;
            auto* item = new QListWidgetItem(QString::fromUtf16(summary.nome, units));
            // Each item carries its module's code. Once the list is sorted, a row no longer tells
            // the module's position in the document.
            item->setData(Qt::UserRole, summary.codice);
            list->addItem(item);
        }
        // Sorting comes before the search for the linked module's row. If that module is not
        // listed, the first row is selected.
        list->sortItems();
        int selected = 0;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == m_nLinkModule) selected = i;
        if (list->count() > 0) list->setCurrentRow(selected);
        // Connected after the first selection: OnSelChangeModule fills the grid, which does not
        // exist yet at this point. The first filling is done at the end of this method.
        connect(list, &QListWidget::currentRowChanged, this, [this] { OnSelChangeModule(); });
    }

    m_nHeaderHeight = ColumnHeaderHeight(font());
    // Whole rows are chosen; the headers select nothing.
    m_pGrid = CreateVariableGrid(*this, kImportGridId, TRUE, m_gridRect);
    m_pGrid->SetHeaderClickSelect(FALSE);
    m_pGrid->SetRowHeaderSelect(FALSE);
    m_pGrid->SetColumnHeaderSelect(FALSE);
    m_pGrid->SetWholeRowSelection(TRUE);
    m_pGrid->m_selectionMode = kLVSelectRows;
    FillVariables();
    return TRUE;
}

RecordModulo* CCADVarCreateDlg::SelectedModule() const {
    return FindVariablesModule(m_document, SelectedModuleCode());
}

// Returns 0 when nothing is selected, which FindVariablesModule answers with nullptr.
int32_t CCADVarCreateDlg::SelectedModuleCode() const {
    const QListWidget* list = ModuleList();
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void CCADVarCreateDlg::OnSelChangeModule() {
    UpdateData(TRUE);
    FillVariables();
}

// Rebuilds m_aPositions, which translates grid rows into positions of the module, since variables
// of other types are left out. If positions 2 and 5 have the wanted type, the second row stands
// for position 5. OnOK and CellText read their variable through it.
void CCADVarCreateDlg::FillVariables() {
    m_aPositions.clear();
    const RecordModulo* globals = SelectedModule();
    if (!globals) {
        // Row 0 makes OnOK refuse.
        m_nCurrentRow = 0;
        if (m_pGrid) m_pGrid->ResetGrid(m_gridRect);
        return;
    }
    for (int32_t k = 1; k <= globals->variabili.count; ++k) {
        CCADVarValue variable;
        if (!LoadStoredVariable(*globals, -k, variable) || variable.entry.tipo != m_nType) continue;
        m_aPositions.push_back(k);
        if (m_nLinkVariable > 0 && variable.entry.codice == m_nLinkVariable)
            m_nCurrentRow = static_cast<int32_t>(m_aPositions.size());
    }
    const auto listed = static_cast<int32_t>(m_aPositions.size());
    // The row carried over from the module shown before is cut to the new list: row 6 of a list of
    // 4 becomes 4. The empty list is handled apart, because clamp needs a lower bound that is not
    // above the upper one.
    m_nCurrentRow = listed == 0 ? 0 : std::clamp(m_nCurrentRow, 1, listed);
    m_nRowStripWidth = RowStripWidth(font(), globals->variabili.count + 1);
    m_pGrid->ResetGrid(m_gridRect);
    if (m_nCurrentRow > 0) m_pGrid->SetCurrentCell(m_nCurrentRow - 1, 0);
    m_pGrid->Refresh();
}

// With no module or row chosen the dialog stays open. The result codes are set just before
// closing, so after a cancel they are still 0.
void CCADVarCreateDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    const RecordModulo* globals = SelectedModule();
    if (!globals || m_nCurrentRow < 1 || m_nCurrentRow > ListedCount()) return;
    CCADVarValue variable;
    if (!LoadStoredVariable(*globals, -m_aPositions[static_cast<size_t>(m_nCurrentRow - 1)], variable))
        return;
    m_nModuleCode = SelectedModuleCode();
    m_nVariableCode = variable.entry.codice;
    EndDialog(IDOK);
}

LRESULT CCADVarCreateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_NOTIFY) return OnGridNotify(static_cast<int32_t>(wParam), lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// The variable is read from the document for each cell asked for, so there is no cached text to
// keep in step.
void CCADVarCreateDlg::CellText(LVCellInfo& cell) const {
    const RecordModulo* globals = SelectedModule();
    CCADVarValue variable;
    if (!globals || cell.row < 0 || cell.row >= ListedCount() ||
        !LoadStoredVariable(*globals, -m_aPositions[static_cast<size_t>(cell.row)], variable))
        return;
    cell.alignment = cell.column == 0 ? kLVAlignLeft : kLVAlignRight;
    switch (cell.column) {
    case 0:
        cell.text = VariableNameText(variable);
        break;
    case 1:
        cell.text = VariableValueText(variable);
        break;
    case 2:
        cell.text = VariableUnitText(variable);
        break;
    default:
        cell.text = VariableTypeName(variable);
        break;
    }
}

LRESULT CCADVarCreateDlg::OnGridNotify(int32_t code, LPARAM lParam) {
    if (!SelectedModule()) return 0;
    // For most codes lParam points to a cell record, but for the column width it is the column
    // number itself. The pointer may be used only in the cases that carry a cell.
    auto* cell = reinterpret_cast<LVCellInfo*>(lParam);
    switch (code) {
    case kLVRowCount:
        return ListedCount();
    case kLVColumnCount:
        return kColumns;
    case kLVCellText:
        CellText(*cell);
        return 1;
    case kLVColumnWidth:
        return kColumnWidths[std::clamp<int32_t>(static_cast<int32_t>(lParam), 0, kColumns - 1)];
    case kLVRowHeaderText:
    case kLVColumnHeaderText:
        return AnswerHeaderText(code, *cell, kColumns) ? 1 : 0;
    case kLVRowStripWidth:
        return m_nRowStripWidth;
    case kLVColumnHeaderHeight:
        return m_nHeaderHeight;
    case kLVCurrentCellChanged:
        // The grid counts rows from 0 and the dialog from 1, with 0 kept for no choice. This is
        // how a click selects the variable that OnOK returns.
        m_nCurrentRow = cell->row + 1;
        return 0;
    case kLVLastRow:
        return ListedCount() - 1;
    case kLVLastColumn:
        return kColumns - 1;
    default:
        return 0;
    }
}
