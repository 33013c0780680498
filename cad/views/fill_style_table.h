// "Stili tratteggio" (153): the style table of fill (hatch) styles. A fill style is a size, a
// zoom switch and up to 32 families of parallel lines, each with its own steps, offsets,
// inclination, line pattern, thickness and cap. The attribute half shows one family at a time
// on a strip titled "Linea %d"; the spin beside the strip moves between the families in use and
// the first one after them.
#pragma once

#include <cstdint>

#include "cad/engine/database/style_record.h"
#include "cad/views/style_table_base.h"
#include "cad/views/type_chooser.h"

inline constexpr int32_t kMsgPassoNullo = 2122; // "... spostamento della linea deve essere maggiore di 0."

// The panel's values of one hatch family.
struct FillFamilyFields {
    int32_t use = 0;
    int32_t type = 0; // 0 continuous, 1 dashed 2/2, 2 dashed 4/4, 3 dashed 6/6
    int32_t cap = 0;  // 0 flat, 1 square, 2 round, 3 triangle
    int32_t solid = 0;
    int32_t zoom = 0;
    int32_t intervals = 1;
    int32_t lines = 0;
    int32_t solidStart = 0; // "Inizio pieno": the pattern starts with a dash
    double thickness = 0;
    double pattern = 0;
    double offsetX = 0, offsetY = 0;
    double stepX = 0, stepY = 0;
    double inclination = 0; // degrees
    double values[6] = {0, 0, 0, 0, 0, 0};
};

// Brings the pattern values of a family back to fractions adding up to 1 after value k (1-6)
// changed.
void RebalanceHatchFields(FillFamilyFields& family, int32_t k);

class CTabellaTrattDlg : public CTableDlg {
  public:
    explicit CTabellaTrattDlg(QWidget* parent = nullptr);

    double m_dSize = 0; // metres
    int32_t m_bZoom = 0;
    int32_t m_nFamily = 0; // shown family, 0-31
    FillFamilyFields m_families[kFamiglieTratteggio];
    int32_t m_bLoaded = 0;
    int32_t m_nLastPatternField = 0; // 1-6, the pattern field left last
    int32_t m_bStepCheckPending = 0;
    int m_nRefocusId = 0;
    CCADTabStatic m_strip;

    // The highest family in use, -1 for none.
    int32_t HighestFamilyInUse() const;
    // Number of pages of the strip: highest family in use + 2, or 1 with none.
    int32_t PageCount() const;

    void DrawPreview(StylePreviewRequest* request) override;
    StyleEntryBlock* CollectFields() override;
    void LoadCurrentStyle() override;
    void UpdateControls() override;
    void ExchangeFields(CDataExchange* pDX) override;
    BOOL ValidateFields() override;

  protected:
    void LoadData() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    BOOL OnSpin(int id, int32_t delta) override;
    bool StepField(int id, int32_t delta) override;

  private:
    // False (and the message 100 ms later) when the family's lines would coincide.
    bool CheckHatchStep(int leftId, bool familyChange);
    void ShowFamilyTitle();
    void OnFamilySpin(int32_t delta);
    void OnFillTypeChange();
    void OnUseFamily();
    void ShowValues();
    RecordStileTratteggio& Record();
};
