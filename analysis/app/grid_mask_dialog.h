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

#include <cstdint>

#include "analysis/app/mask_column_unit.h"
#include "analysis/app/mask_dialog_flags.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "platform/ui/dialog.h"

class CLVGridWnd;
class QLabel;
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

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;
    void OnCancel() override {} // Esc does nothing
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the window's size for the next time this mask is shown.
    void done(int result) override;

  private:
    LRESULT Notify(int32_t code, LPARAM lParam);
    bool FixedRows() const;
    bool MayAddRows() const;
    pxr::shell::MaskColumnUnit CellUnit(int32_t row, int32_t column) const;
    void CellText(LVCellInfo& info) const;
    bool StoreCellText(LVCellInfo& info);
    void ComputeHeaderMetrics();
    void RepositionControls();
    void CloseChecked(int32_t button, bool selectionHook);
    void RowsChanged();

    MaskDescriptor& m_descriptor;
    int32_t m_nFlags;
    pxr::shell::MaskColumnUnit m_units[kMaskSlots];
    CLVGridWnd* m_pGrid = nullptr;
    QLabel* m_pStatus = nullptr;
    int32_t m_nMoveDirection = 1;
    int32_t m_nRowStripWidth = 0;
    int32_t m_nExtraHeaderHeight = 0;
    int32_t m_nColumnHeaderHeight = 0;
};
