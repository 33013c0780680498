// "Stili quota" (160): the style table of dimension styles. The attribute half is a strip of
// eleven pages (dimension line, the two symbols, the first, intermediate and last marks, text
// placement, text style, prefix and suffix, tolerance, units), one shown at a time and flipped
// with the spin in the strip's corner. Percentages of the size D and of the text height are
// bytes of the record; thicknesses use the record's thickness code.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "cad/views/color_settings.h"
#include "cad/views/style_table_base.h"
#include "cad/views/text_style_table.h"
#include "cad/views/type_chooser.h"

class CStyleShapeList;
struct RecordStileQuota;

inline constexpr int32_t kPagineQuota = 11;

// The thickness code of dimension styles: t (% D, 0 to 20) as steps of 0.05 below 5 and of 0.1
// from 5, the latter from 100 on.
uint8_t EncodeThickness(double percent);
double DecodeThickness(uint8_t code);

class CTabellaQuotaDlg : public CTableDlg {
  public:
    explicit CTabellaQuotaDlg(QWidget* parent = nullptr);
    ~CTabellaQuotaDlg() override;

    double m_dSize = 0; // D, metres
    int32_t m_nKindIndex = -1; // "Modalità:" index 0-7
    int32_t m_bZoom = 0;
    int32_t m_nPage = 0;
    // One value per field of the pages (switches 0/1, percentages, radio indices), by field index.
    std::array<double, 128> m_values{};
    QString m_strTexts[4]; // prefix, suffix, first and second tolerance text
    double m_dNumbers[3] = {0, 0, 0}; // rounding, first and second tolerance limit
    uint32_t m_colours[7][2] = {};    // primary and secondary of the seven colour groups
    TextStyleFields m_text;           // the measure text's style
    uint8_t m_linearUnit[96] = {};
    uint8_t m_angleUnit[104] = {};
    int32_t m_nShapes = 9;

    // Shows page 0-10: its controls shown, the others' hidden.
    void ShowPage(int32_t page);
    CStyleShapeList* ShapeList(int symbol) const { return m_pShapes[symbol]; }
    CCADTabStatic m_strip;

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
    RecordStileQuota& Record();
    double& Value(int id);
    bool On(int id);
    void OnColour(int group);
    void OnUnits(bool linear);
    void ShowColours();
    CStyleShapeList* m_pShapes[2] = {nullptr, nullptr};
    CColorSample m_samples[7];
    std::vector<std::vector<QWidget*>> m_pageControls;
};
