// CCADVarInputDlg ("Variabili: %s", template 130): the user declares and edits the variables of
// one module. The grid on the left has a row per variable (name, value, unit) and a "+" button
// that adds one; the right part shows the declaration of the current row: type, attribute,
// dimensions and index bounds, text length, size, use count, and either the link to a global
// variable or the user-input flag and the input validation.
//
// Every accepted edit is written into the module at once. A change of the declaration waits
// 250 ms after the last change (so that a run of spin clicks rebuilds the values once, from the
// values as they were), and is written to its own variable at the latest when another row
// becomes current, another command runs, or the dialog closes. Cancel puts back the variables
// as they were at opening, with the use counts of the global variables.
//
// Module mode edits the variables of a module shown in a module frame; variables-module mode
// opens (or, for code 0, creates) a variables module by name and edits its global variables.
// The opener reads the change flags afterwards.
#pragma once

#include <QString>
#include <QTimer>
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

inline constexpr int32_t kTemplateVarInput = 130;

// Change flags the variable dialogs hand to the refresh of a module frame.
inline constexpr int32_t kVarNamesChanged = 1;
inline constexpr int32_t kVarValuesChanged = 2;
inline constexpr int32_t kVarAdded = 4;
inline constexpr int32_t kVarDeleted = 8;

// How long a declaration change waits for the next one before it is written.
inline constexpr int kVarApplyDelayMs = 250;

class CCADVarInputDlg : public CDialog {
  public:
    // Module mode: the variables of module (kind chooses the title).
    CCADVarInputDlg(RecordDocumento& document, RecordModulo& module, const QString& moduleName,
                    int32_t moduleCode, int32_t moduleKind, QWidget* parent = nullptr);
    // Variables-module mode: the variables module of that code, or a new one of that name when
    // the code is 0. m_nModuleCode holds the code of the module opened or created.
    CCADVarInputDlg(RecordDocumento& document, const QString& moduleName, int32_t moduleCode,
                    QWidget* parent = nullptr);
    ~CCADVarInputDlg() override;

    RecordModulo* Module() const { return m_pModule; }
    CLVGridWnd* Grid() const { return m_pGrid; }
    bool ModuleMode() const { return m_nMode == 1; }
    // Whether a declaration change is waiting to be written.
    bool ApplyPending() const { return m_nPendingCode >= 0; }
    // Whether a variable was deleted or declared anew (type, shape, link) while the dialog was open,
    // and the codes of the variables deleted: objects of the module's undo and redo history that
    // name them must no longer be bound to them.
    bool DeclarationsChanged() const { return m_bDeclarationsChanged; }
    const std::vector<int32_t>& DeletedCodes() const { return m_aDeletedCodes; }

    int32_t m_nModuleCode = 0;
    int32_t m_nChangeFlags = 0;

    // The declaration controls (the current row's declaration, or the defaults of an empty module).
    int32_t m_nType = 0;       // 0 integer, 1 real, 2 text, 3 logical
    int32_t m_nAttribute = 0;  // 0 none, 1 length, 2 angle
    int32_t m_bUserInput = 0;  // "Variabile di input utente"
    int32_t m_nDimensions = 0; // 0 scalar, 1 vector, 2 matrix
    int32_t m_nFrom1 = 0, m_nTo1 = 1, m_nFrom2 = 0, m_nTo2 = 1;
    int32_t m_nTextLength = 1; // visible characters
    int32_t m_nExternal = 0;   // 0 internal, 1 external
    int32_t m_nLinkModule = 0;
    int32_t m_nLinkVariable = 0;
    int32_t m_nRuleWord = 0;
    int32_t m_nBound1 = 0, m_nBound2 = 0;
    double m_dBound1 = 0, m_dBound2 = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Checks a name typed for a row (0-based) as the name column does: the cleaned name on
    // success; else the message is shown and errorPos is where the text went wrong.
    bool ValidateVariableName(const QString& text, int32_t row, QString& cleaned, int32_t& errorPos);
    // The commands of the dialog and its context menu.
    void OnNewVariable();
    void OnDeleteVariable();
    void OnEditArray();
    bool CanDeleteVariables();
    bool CanPaste();

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

  private:
    bool m_bDeclarationsChanged = false;
    std::vector<int32_t> m_aDeletedCodes;

    int32_t Count() const;
    LRESULT OnGridNotify(int32_t code, LPARAM lParam);
    void CellText(LVCellInfo& cell);
    bool StoreCellText(LVCellInfo& cell);
    void OnContextMenu(const LVCellInfo& cell);
    void LoadVariable(int32_t row);
    void UpdateControlStates();
    // Ends the grid's edit and reads the controls; typed bounds and lengths become declaration
    // changes of the shown row.
    bool EndEditAndRead();
    bool ReadControls();
    void ScheduleApply(int32_t changeCode);
    // Writes a waiting declaration change to its own row.
    void FlushApply();
    void ApplyDeclaration(bool relink);
    void OnType();
    void OnAttributeOrUserInput();
    void OnDimensions();
    void OnSpinDeltaPos(int id, int32_t delta);
    void OnInternalExternal();
    void OnSetValidation();
    void OnPaste();
    void LayoutControls();
    QString ModuleTitle() const;

    RecordDocumento& m_document;
    RecordModulo* m_pModule = nullptr;
    // The fewest characters a text field bound to each variable keeps (CaratteriCampiTestoLegati).
    std::unordered_map<int32_t, int32_t> m_boundTexts;
    int32_t m_nMode;
    int32_t m_nModuleKind = 0;
    QString m_strModuleName;
    std::unique_ptr<VariablesBackup> m_pBackup;
    CLVGridWnd* m_pGrid = nullptr;
    int32_t m_nEnterDirection = 0;
    int32_t m_nRowStripWidth = 0;
    int32_t m_nHeaderHeight = 0;
    QString m_strUseFormat;
    int32_t m_nLoadedRow = 0; // 1-based row whose declaration the controls show, 0 for none
    int32_t m_nSize = 0;
    int32_t m_nUseCount = 0;
    QString m_strRuleText;
    QString m_strLinkModuleName;
    QString m_strLinkVariableName;
    bool m_bBrokenLink = false;
    int32_t m_nPendingCode = -1; // conversion mode of the waiting change, -1 for none
    int32_t m_nPendingRow = 0;
    QTimer m_applyTimer;
    QSize m_laidOutSize;
    bool m_bSizeSaved = false;
    bool m_bReading = false;
};
