// The angle-unit dialog (template 159): kind of unit, decimals, zero direction, sense, plus sign,
// reduction and abbreviation of an angle record, with a sample of one full turn in the unit
// being edited. It works on its own copy of the record (m_unit); while it runs the program's
// current angle record is that copy, so the zero direction it shows is in the unit edited.
#pragma once

#include <QString>

#include "cad/shell/unit_records.h"
#include "platform/ui/dialog.h"

class CUnitaMisuraAng : public CDialog {
  public:
    explicit CUnitaMisuraAng(QWidget* parent = nullptr);

    // Shows the kind chosen: its abbreviation, its factor, the zero direction, the sample.
    void ApplyKind();
    // Sets the sample text: one full turn in the working record.
    void UpdateSample();

    AngleUnit m_unit{}; // the working record

    // Control values.
    QString m_strAbbrev;      // 1117
    int32_t m_nDirection = 0; // 1186-1190: East, North, West, South, user
    int32_t m_nSense = 0;     // 1184-1185: anticlockwise, clockwise
    int32_t m_nUnit = 0;      // 1179-1183: radians, sexagesimal, centesimal, deg-min-sec, topographic
    int32_t m_nDecimals = 0;  // 1124, 1136-1143
    double m_dDirection = 0;  // 1121, radians
    int32_t m_bPlusSign = 0;  // 1342
    int32_t m_nRange = 0;     // 1712

    QString m_aUnitAbbrev[4];    // per unit kind: what its abbreviation is while the dialog runs
    double m_dUserDirection = 0; // the last user direction typed
    QString m_strSampleFormat;   // the text of 1122 as the template gives it

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;

  private:
    // Reads the controls when an edit loses the focus; false when one could not be read. The
    // focus changes that a failed reading itself causes (its message, the focus put back on the
    // control) do not read and complain again.
    bool ReadControls();
    bool m_bReading = false;
};

// Runs the dialog on a copy of unit: the current angle record is the copy while it runs and
// the program's own angle unit again afterwards. unit takes the copy only on OK; true then.
bool EditAngleUnit(AngleUnit& unit, QWidget* parent = nullptr);
