// "Stili linea" (138): the style table of line styles. Its panel edits the dash pattern type,
// the width and the pattern length in the current linear unit, up to four pattern percentages
// that always add up to 100 % of the pattern length, the cap and join styles and three flags.
// The percentage rules (presets, spin steps, rebalancing) are plain functions so that they can be
// checked without a window.
#pragma once

#include <cstdint>

#include "cad/views/style_table_base.h"

struct RecordStileLinea;

// Pattern percentages f1..f5 of the panel (f5 is shown, never used).
using DashFields = double[5];

// The fields a pattern type index (0 continuous, 1 "2/2", 2 "3/4", 3 "3/6", 4 "4/4") starts with
// when it is chosen; index 0 keeps them.
void PresetDashFields(int32_t typeIndex, DashFields& fields);
// The step of a field's spin (field 1-5) for a type index 1-4; 0 for another type.
double DashSpinStep(int32_t field, int32_t typeIndex);
// Makes the fields of a stored type (2-5) add up to 100 % again after field k (1-5) changed:
// the changed field keeps its value where it can and the type's last field takes the difference;
// everything is counted in half percent. Another type gives f1 100 and the rest 0.
void RebalanceDashFields(int32_t type, int32_t changed, DashFields& fields);
// The fields shown for a stored record (the last field of each type is derived), and the record's
// half-percent bytes for the fields.
void DashFieldsFromRecord(const RecordStileLinea& record, DashFields& fields);
void DashFieldsToRecord(const DashFields& fields, RecordStileLinea& record);

inline constexpr int32_t kMsgTipoLinea = 978; // "Attenzione! Scegliere un tipo di linea."

class CTabellaLineeDlg : public CTableDlg {
  public:
    explicit CTabellaLineeDlg(QWidget* parent = nullptr);

    DashFields m_f{};            // percentages f1..f5
    int32_t m_nAlignment = -1;   // 0 "Sinistra", 1 "Centro", 2 "Destra"
    int32_t m_nTypeIndex = -1;   // 0-4, 5 for a stored type 0
    double m_dWidth = 0;         // metres
    double m_dPatternLength = 0; // metres
    int32_t m_nCap = -1;
    int32_t m_nJoin = -1;
    int32_t m_bZoomWidth = 0;
    int32_t m_bSolid = 0;
    int32_t m_bZoomPattern = 0;

    void DrawPreview(StylePreviewRequest* request) override;
    StyleEntryBlock* CollectFields() override;
    void LoadCurrentStyle() override;
    void UpdateControls() override;
    void ExchangeFields(CDataExchange* pDX) override;
    BOOL ValidateFields() override;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    bool StepField(int id, int32_t delta) override;

  private:
    void OnLineTypeChange();
    void OnKillFocusPattern();
    void OnKillFocusWidth();
    RecordStileLinea& Record();
};
