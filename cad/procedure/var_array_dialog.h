// CCADVarEditArray ("Modifica array", template 211): a grid of the elements of one array
// variable, a row per first index and a column per second index, headed by the index values.
// The module variables dialog opens it on a variable stored in a module, and OK replaces that
// variable there; the array-input block opens it at run time on a value buffer of its own, and
// OK writes the edited copy back into that buffer. Cancel writes nothing.
//
// The window is resizable; its size and the width of the columns (one width for all of them)
// are kept in the profile section "VarInputArray" ("Width", "Height", "ColWidth").
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/ui/dialog.h"

class CCADVarValue;
class CLVGridWnd;
struct LVCellInfo;
struct RecordDocumento;
struct RecordModulo;

inline constexpr int32_t kTemplateVarEditArray = 211;

class CCADVarEditArray : public CDialog {
  public:
    // Edits the stored value of variable key (a code, or minus a 1-based position) of the
    // module; OK replaces the variable in the module.
    CCADVarEditArray(RecordDocumento& document, RecordModulo& module, int32_t key, QWidget* parent = nullptr);
    // Edits a copy of outsideValue, which holds the variable's value size in bytes in the
    // variable's layout; OK copies the result back into it and the module is only read. A title
    // that is not empty replaces the caption.
    CCADVarEditArray(RecordModulo& module, int32_t key, const QString& title, uint8_t* outsideValue,
                     QWidget* parent = nullptr);
    ~CCADVarEditArray() override;

    // False when the module has no such variable (the dialog then ends at once with IDCANCEL).
    bool HasVariable() const;
    // The variable with the edited value.
    const CCADVarValue& Variable() const { return *m_pVariable; }
    CLVGridWnd* Grid() const { return m_pGrid; }
    // 0: Enter in the grid's editor moves down, 1: right.
    int32_t EnterDirection() const { return m_nEnterDirection; }
    // The width of every column, in characters.
    int32_t ColumnWidth() const { return m_nColumnWidth; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

  private:
    LRESULT OnGridNotify(int32_t code, LPARAM lParam);
    void CellText(LVCellInfo& cell) const;
    void OnContextMenu(const LVCellInfo& cell);
    void LayoutControls();

    RecordDocumento* m_pDocument;
    RecordModulo& m_module;
    // The fewest characters a text field bound to each variable keeps (CaratteriCampiTestoLegati).
    std::unordered_map<int32_t, int32_t> m_boundTexts;
    int32_t m_nKey;
    QString m_strTitle;
    uint8_t* m_pOutsideValue;
    std::unique_ptr<CCADVarValue> m_pVariable;
    bool m_bFound = false;
    CLVGridWnd* m_pGrid = nullptr;
    int32_t m_nEnterDirection = 0;
    int32_t m_nColumnWidth = 14;
    int32_t m_nRowStripWidth = 0;
    int32_t m_nHeaderHeight = 0;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    bool m_bSizeSaved = false;
};
