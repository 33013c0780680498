// The linear-unit dialog (template 134): kind of unit (metres, centimetres, millimetres, inches
// or a user unit), its size in metres, decimals, plus sign, abbreviation and name. It works on
// its own copy of the record (m_unit), which the caller copies in before and back after OK.
#pragma once

#include <QString>

#include "cad/shell/unit_records.h"
#include "platform/ui/dialog.h"

class CUnitaMisuraLin : public CDialog {
  public:
    explicit CUnitaMisuraLin(QWidget* parent = nullptr);

    // Shows the kind chosen: the fixed factor, abbreviation and name of metres to inches, or the
    // user unit's own values, which only then can be edited.
    void ApplyKind();

    LinearUnit m_unit{}; // the working record

    // Control values.
    int32_t m_nUnit = 0;     // 1500-1504: metres, centimetres, millimetres, inches, user
    double m_dFactor = 1.0;  // 1121, metres per unit
    QString m_strAbbrev;     // 1117
    QString m_strName;       // 1116
    int32_t m_nDecimals = 0; // 1124, 1136-1143
    int32_t m_bPlusSign = 0; // 1342

    // The user unit's values while another kind is shown.
    double m_dUserFactor = 1.0;
    QString m_strUserAbbrev;
    QString m_strUserName;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;
};

// Runs the dialog on a copy of unit; unit takes the copy only on OK, true then.
bool EditLinearUnit(LinearUnit& unit, QWidget* parent = nullptr);
