// CCADVarCreateDlg ("Importa variabile globale", template 199): the user picks a variables
// module of the document and one of its variables of a given type; the module variables dialog
// links its current variable to the chosen one. The list on the left holds the variables
// modules by name, the grid on the right the chosen module's variables of that type (name,
// value, unit, type), one row each; the current row is the chosen variable.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/ui/dialog.h"

class CLVGridWnd;
class QListWidget;
struct LVCellInfo;
struct RecordDocumento;
struct RecordModulo;

inline constexpr int32_t kTemplateVarCreate = 199;

class CCADVarCreateDlg : public CDialog {
  public:
    // typeChoice: 0 integer, 1 real, 2 text, 3 logical. The link (variables-module code and
    // variable code, 0 when none) chooses the module and the row shown first.
    CCADVarCreateDlg(RecordDocumento& document, RecordModulo& module, int32_t typeChoice, int32_t linkModule,
                     int32_t linkVariable, QWidget* parent = nullptr);
    ~CCADVarCreateDlg() override;

    // After IDOK: the chosen variables module and variable.
    int32_t m_nModuleCode = 0;
    int32_t m_nVariableCode = 0;

    QListWidget* ModuleList() const;
    CLVGridWnd* Grid() const { return m_pGrid; }
    // The 1-based row of the chosen variable, 0 when the grid is empty.
    int32_t CurrentRow() const { return m_nCurrentRow; }
    // The number of variables listed.
    int32_t ListedCount() const { return static_cast<int32_t>(m_aPositions.size()); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

  private:
    LRESULT OnGridNotify(int32_t code, LPARAM lParam);
    void CellText(LVCellInfo& cell) const;
    void OnSelChangeModule();
    void FillVariables();
    // The variables module of the selected list item, nullptr when none.
    RecordModulo* SelectedModule() const;
    int32_t SelectedModuleCode() const;

    RecordDocumento& m_document;
    RecordModulo& m_module;
    uint8_t m_nType;
    int32_t m_nLinkModule;
    int32_t m_nLinkVariable;
    CLVGridWnd* m_pGrid = nullptr;
    QRect m_gridRect;
    std::vector<int32_t> m_aPositions; // 1-based positions in the selected module
    int32_t m_nCurrentRow = 1;
    int32_t m_nRowStripWidth = 0;
    int32_t m_nHeaderHeight = 0;
};
