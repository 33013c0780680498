// The grid and object-snap dialogs of a drawing view. Both read their values from the module's
// view record when they open and write them back on "OK"; "Annulla" leaves the record as it was.
#pragma once

#include <cstdint>

#include "cad/shell/module_record_check.h"
#include "platform/ui/dialog.h"

struct RecordModulo;

// The object-snap mode bits of the snap masks (view values 251 and 252), in the order of the
// dialog's rows.
inline constexpr int kSnapModes = kModiSnap;

// "Griglia" (149): the steps (view values 201-203, metres, shown in the current length unit),
// the snap divisions of a step (204-206, 1 to 20), the orientation (207: 1 XY, 2 XZ, 3 YZ), the
// display (208: 0 none, 1 pixels, 2 crosses, 3 lines) and the axes switch (221).
class CImpostaGrigliaDlg : public CDialog {
  public:
    explicit CImpostaGrigliaDlg(RecordModulo& module, QWidget* parent = nullptr);

    double m_dStep[3] = {1, 1, 1};
    int32_t m_nDivisions[3] = {1, 1, 1};
    int32_t m_nOrientation = 0; // radio index: the view value less 1
    int32_t m_nDisplay = 0;
    int32_t m_bAxes = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    RecordModulo& m_module;
};

// "Impostazione Snap" (197): the permanent mask (view value 251) and the temporary one (252);
// the temporary column can be changed only when the opener allows it.
class CImpostaSnapDlg : public CDialog {
  public:
    CImpostaSnapDlg(RecordModulo& module, bool temporaryEditable, QWidget* parent = nullptr);

    uint32_t m_nPermanent = 0;
    uint32_t m_nTemporary = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    RecordModulo& m_module;
    bool m_bTemporaryEditable;
};
