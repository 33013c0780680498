// "Stili punto" (152): the style table of point styles. A point style is a symbol picked from a
// grid of drawn symbols (three per row), its size in the current linear unit, a line thickness in
// percent of the size, two proportions the symbol may use, and the zoom and fill switches.
#pragma once

#include <cstdint>

#include "cad/shell/style_rules.h"
#include "cad/views/style_table_base.h"

class CStyleShapeList;
struct RecordStilePunto;

class CTabellaPuntoDlg : public CTableDlg {
  public:
    explicit CTabellaPuntoDlg(QWidget* parent = nullptr);

    int32_t m_bFill = 0;
    int32_t m_nRow = -1;       // symbol row (list index)
    double m_dThickness = 0;   // percent of the size
    int32_t m_nProportion1 = 0; // percent of the size, 0-250
    int32_t m_nProportion2 = 0;
    double m_dSize = 1.0; // metres
    int32_t m_bZoom = 0;
    int32_t m_nColumn = 0; // 0-2
    int32_t m_nSymbols = kNumeroSimboliPunto;

    // The symbol the panel shows, 1 to the number of symbols.
    int32_t Symbol() const { return m_nRow * 3 + m_nColumn + 1; }
    // A click on the symbol grid: row and column chosen, the panel refreshed.
    void PickSymbol(int32_t row, int32_t column);
    CStyleShapeList* SymbolList() const { return m_pSymbols; }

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
    RecordStilePunto& Record();
    CStyleShapeList* m_pSymbols = nullptr;
};
