// The grid editor: a table of an engine mask (MaskDescriptor with many rows) in a resizable window
// around a data-less grid that asks this dialog for every cell. Typed cells are converted into the
// stored unit, written into the descriptor's value buffer and checked by the engine at once
// (InputControlField); the whole table is checked (InputControl) before the window closes.
// The "+" button of the grid appends a row (the engine sets its defaults); the buffer is replaced
// then, so callers read the descriptor's buffer and rows afterwards.
//
// The profile keeps the move direction of Enter in the grid ("MKInput", "Priority": 1 along the
// row, 0 down the column; written when the window closes through any button but "Annulla") and
// the window's size per mask ("MKInput#<mask id>", "Width" and "Height").
//
// The engine reaches it through DOCMaskInput (descriptor, flags, result), the shell call-back.
// Flags: 0x01 clear selects the wizard row ("< &Indietro", "&Avanti >", "&Fine", "Annulla",
// enabled by 0x04, 0x08, 0x10); 0x40 the update row (OK, "Annulla", "Aggiorna"); else OK and
// "Annulla". result (and the descriptor's pressed button) is the MaskButton that closed it.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/app/mask_column_unit.h"
#include "analysis/app/mask_dialog_flags.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "platform/ui/dialog.h"

class CLVGridWnd;
class QFontMetrics;
class QLabel;
class QPoint;
struct LVCellInfo;

class CDOCMaskInputDlg : public CDialog {
  public:
    CDOCMaskInputDlg(MaskDescriptor& descriptor, int32_t flags, QWidget* owner);
    ~CDOCMaskInputDlg() override;

    CLVGridWnd* Grid() const { return m_pGrid; }
    // The help text of the current cell's column, as the status line shows it.
    QString StatusText() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Rows of the value buffer: a zero-filled record inserted before index (0-based) with the
    // engine's defaults, or the record at index removed. The buffer is replaced.
    void InsertRow(int32_t index);
    void DeleteRow(int32_t index);

    // The commands of the context menu and the accelerators, on the grid's selection. Every cell
    // they write is checked by the engine as a typed one is.
    void OnEditCopy();
    void OnEditPaste();
    // Whether the clipboard's text may be pasted into the selection.
    bool CanPaste();
    // Copies cell (sourceRow, sourceColumn) into (row, column), adds increment (in the column's
    // shown unit) and lets the engine check the result. 0-based. A sum the cell or the project
    // cannot keep leaves the target as it was: the refusal text is returned (else empty).
    std::string CopyCell(int32_t sourceRow, int32_t sourceColumn, int32_t row, int32_t column,
                         double increment);
    void CopyAcrossColumns(bool fromFirst);
    void CopyAcrossRows(bool fromFirst);
    void SayRefusedSum(const std::string& refusal);
    void OnSeries();
    void OnInterleavedSeries();
    // Copies the selected rows to the top, sizes the table to 2 (mode 1, 2) or 4 (mode 3) times
    // them and lets the engine mirror them.
    void ApplySymmetry(int32_t mode);
    void OnInsertRow();
    void OnInsertRows();
    void OnDeleteSelectedRows();
    // The context menu at a screen point for the cell clicked.
    void OnContextMenu(int32_t row, int32_t column, const QPoint& screenPoint);
    // Columns first-last (0-based) all editable, not texts, and of the first one's type.
    bool AreColumnsCompatible(int32_t first, int32_t last) const;
    bool MayAddRows() const;
    // Runs a command of the context menu or the accelerators; false for any other id.
    bool RunGridCommand(int id);
    // The row of the last context-menu click.
    int32_t ClickedRow() const { return m_nClickedRow; }

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;
    // Esc does nothing, so that the rows typed into a table are kept from a stray key (in a cell
    // being edited it drops only that cell's text); the window's close button is "Annulla".
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the window's size for the next time this mask is shown.
    void done(int result) override;

  private:
    LRESULT Notify(int32_t code, LPARAM lParam);
    bool FixedRows() const;
    pxr::shell::MaskColumnUnit CellUnit(int32_t row, int32_t column) const;
    void CellText(LVCellInfo& info) const;
    // The characters a text column's cells keep (their store ends in a zero); 0 for other types.
    int32_t TextLimit(int32_t column) const;
    // A column's width in the grid's average characters: the mask's own, or more where a shown
    // number needs it, so no digit is cut. Kept until the values change (ValuesChanged).
    int32_t ColumnWidth(int32_t column) const;
    void ValuesChanged() { m_columnWidths.clear(); }
    // A cell of row written (and checked, which may set the row's other cells): the columns
    // widen where the row's values need it, without a look at the other rows, so that a paste of
    // many cells stays linear.
    void RowChanged(int32_t row);
    int32_t CellWidth(int32_t row, int32_t column, const QFontMetrics& metrics, int charWidth) const;
    // sayRefusal: a refused text raises its box (a paste says its own line instead).
    bool StoreCellText(LVCellInfo& info, bool sayRefusal = true);
    void ComputeHeaderMetrics();
    void RepositionControls();
    void CloseChecked(int32_t button, bool selectionHook);
    void RowsChanged();
    // Makes the first editable cell of row (0-based) the current cell, shown and focused.
    void CurrentCellToRowStart(int32_t row);

    MaskDescriptor& m_descriptor;
    int32_t m_nFlags;
    pxr::shell::MaskColumnUnit m_units[kMaskSlots];
    CLVGridWnd* m_pGrid = nullptr;
    QLabel* m_pStatus = nullptr;
    int32_t m_nMoveDirection = 1;
    bool m_bRefusing = false; // a refused cell's box is open
    int32_t m_nRowStripWidth = 0;
    int32_t m_nExtraHeaderHeight = 0;
    int32_t m_nColumnHeaderHeight = 0;
    QRect m_gridRect; // the grid with its headings, as last placed
    int32_t m_nClickedRow = 0;
    int32_t m_nClickedColumn = 0;
    mutable std::vector<int32_t> m_columnWidths;
    mutable int m_nWidthsCharWidth = 0; // the grid font's average character the widths are in
    friend class CMaskInputSerieIntercalataDlg;
};
