// CCADVarUserInputDlg ("Variabili: %s", template 270): the user sets the values of the
// variables of a module that are marked for user input, without seeing their declarations. The
// grid has a row per such variable, in the module's order (name, value, unit); only the values
// of scalars can be typed. Each accepted value is written into the module at once; Cancel puts
// the values back as they were at opening. The window is resizable and keeps its size in the
// profile section "VarUserInput".
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/dialog.h"

class CLVGridWnd;
class VariablesBackup;
struct LVCellInfo;
struct RecordDocumento;
struct RecordModulo;

inline constexpr int32_t kTemplateVarUserInput = 270;

class CCADVarUserInputDlg : public CDialog {
  public:
    CCADVarUserInputDlg(RecordDocumento& document, RecordModulo& module, const QString& moduleName,
                        int32_t moduleCode, QWidget* parent = nullptr);
    ~CCADVarUserInputDlg() override;

    CLVGridWnd* Grid() const { return m_pGrid; }
    // The 1-based positions in the module of the variables listed, in row order.
    const std::vector<int32_t>& Listed() const { return m_aPositions; }
    bool CanPaste();

    // Set to 2 (values changed) when a value was stored.
    int32_t m_nChangeFlags = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

  private:
    int32_t Count() const { return static_cast<int32_t>(m_aPositions.size()); }
    bool LoadRow(int32_t row, class CCADVarValue& variable) const;
    LRESULT OnGridNotify(int32_t code, LPARAM lParam);
    void CellText(LVCellInfo& cell) const;
    bool StoreCellText(LVCellInfo& cell);
    void LayoutControls();

    RecordDocumento& m_document;
    RecordModulo& m_module;
    // The fewest characters a text field bound to each variable keeps (CaratteriCampiTestoLegati).
    std::unordered_map<int32_t, int32_t> m_boundTexts;
    QString m_strModuleName;
    int32_t m_nModuleCode;
    std::unique_ptr<VariablesBackup> m_pBackup;
    std::vector<int32_t> m_aPositions;
    CLVGridWnd* m_pGrid = nullptr;
    int32_t m_nRowStripWidth = 0;
    int32_t m_nHeaderHeight = 0;
    QSize m_laidOutSize;
    bool m_bSizeSaved = false;
};
