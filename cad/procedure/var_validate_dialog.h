// CCADVarValidateDlg ("Validazione %s", template 281): the two input-validation conditions of an
// integer or real variable, each "Nessuna" or a comparison of the value x with its bound (x1,
// x2), and the rule they make as an example text. The opener sets the members and reads them
// back after IDOK. Real bounds are typed in the variable's unit (the current linear or angle
// unit for lengths and angles) and kept in metres and radians.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/ui/dialog.h"

inline constexpr int32_t kTemplateVarValidate = 281;

class CCADVarValidateDlg : public CDialog {
  public:
    explicit CCADVarValidateDlg(QWidget* parent = nullptr);

    // Conditions 0 "Nessuna", 1 "x < x1", 2 "x <= x1", 3 "x > x1", 4 "x >= x1", 5 "x != x1"
    // (the same for x2).
    int32_t m_nCondition1 = 0;
    int32_t m_nCondition2 = 0;
    int32_t m_nX1 = 0; // bounds of an integer variable
    int32_t m_nX2 = 0;
    double m_dX1 = 0; // bounds of a real variable
    double m_dX2 = 0;
    int32_t m_nType = 0;      // 0 integer, 1 real
    int32_t m_nAttribute = 0; // 0 none, 1 length, 2 angle
    QString m_strName;

    // The validation word: condition 2 x 256 + condition 1.
    int32_t RuleWord() const { return m_nCondition2 * 256 + m_nCondition1; }
    // The example text of the rule now shown.
    QString ExampleText() const;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void Refresh();

    bool m_bReading = false;
};
