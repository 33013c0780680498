// "Stili testo" (107): the style table of text styles. Its panel edits the font face, the
// character height in the current linear unit, the width factor, the deformation, the spacing
// factors along the base line (B) and the height (H), the stroke thickness in percent of the
// height and eight switches. Its preview shows "AaBbCc" anchored at one of nine points that the
// preview's "Origine..." chooses; that choice is the preview's own and is never stored.
#pragma once

#include <QString>
#include <cstdint>

#include "cad/views/style_table_base.h"

struct RecordStileTesto;

// The panel's values of a text style record, and the record from them (the bits the panel does
// not show are kept as read). Factors are plain numbers (0.35), the thickness is a percentage.
struct TextStyleFields {
    int32_t bold = 0, italic = 0, solid = 0, border = 0;
    int32_t zoom = 0, proportional = 0, upsideDown = 0, reversed = 0;
    double height = 0;      // metres
    double thickness = 0;   // percent of the height
    double widthFactor = 0; // 0.01 - 2.55
    double deformation = 0; // -2.55 - 2.55
    double spacingB = 0;
    double spacingH = 0;
    QString face;
};
void TextFieldsFromRecord(const RecordStileTesto& record, TextStyleFields& fields);
// Values beyond what a byte holds are clamped into it.
void TextFieldsToRecord(const TextStyleFields& fields, RecordStileTesto& record);

// The controls of a text style panel (the text style table's, the dimension style table's text
// page).
struct TextFieldControls {
    int height, widthFactor, deformation, spacingB, spacingH, thickness;
};
// The control of the first field whose value the text style rules refuse (DamagedTextValue, the
// check a style read from a file gets too), with the message that says why; 0 when every field is
// taken.
int RefusedTextField(const TextStyleFields& fields, const TextFieldControls& controls, QString& message);

class CTabellaTestiDlg : public CTableDlg {
  public:
    explicit CTabellaTestiDlg(QWidget* parent = nullptr);

    TextStyleFields m_fields;
    int32_t m_nOrigin = 0; // preview anchor 0-8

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
    RecordStileTesto& Record();
};
