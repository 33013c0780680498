// "Stili colore" (212): the style table of colour styles, each a primary and a secondary colour
// set by red, green and blue edits with their scroll bars. The first 20 entries are the
// standard colours: the list leaves them out and a palette of 10 x 2 cells shows them, where
// they can be chosen but not changed. "Visualizza" chooses whether the swatches of the list and
// the palette show the primary colours, the secondary ones or both.
#pragma once

#include <QObject>
#include <cstdint>

#include "cad/views/color_settings.h"
#include "cad/views/style_table_base.h"

class QScrollBar;

inline constexpr int32_t kColoriStandardNascosti = 20;

class CTabellaColoreDlg : public CTableDlg {
  public:
    explicit CTabellaColoreDlg(QWidget* parent = nullptr);

    // Colours as red, green, blue (0-255).
    int32_t m_nPrimary[3] = {0, 0, 0};
    int32_t m_nSecondary[3] = {0, 0, 0};
    int32_t m_nShowWhich = -1; // "Visualizza": 0 primary, 1 secondary, 2 both
    int32_t m_nPaletteIndex = -1; // the standard colour chosen in the palette (0-19), -1 none

    // The palette's cell geometry (pixels) and the cell at a point of the palette, -1 outside.
    int32_t m_nCellWidth = 0;
    int32_t m_nCellHeight = 0;
    int32_t PaletteIndexAt(QPoint point) const;
    // Chooses the standard colour of palette index 0-19, as a click on its cell does.
    void ChoosePaletteColour(int32_t index);
    // Fills a swatch with the colours of the entry at a 1-based table position by the swatch mode.
    void FillColourSwatch(QPainter& painter, const QRect& rect, int32_t position) const;

    void DrawListSample(uint8_t* grc, HDC dc, const RECT& rect, int32_t itemData) override;
    StyleEntryBlock* CollectFields() override;
    void LoadCurrentStyle() override;
    void UpdateControls() override;
    void ExchangeFields(CDataExchange* pDX) override;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnColourEdit();
    void OnColourScroll(int bar);
    void SetScrollBars();
    void RepaintSamples();
    void PaintPalette(QWidget* palette);
    void UpdateSample();
    bool StandardChosen() const { return m_nCurrent < 0 && m_nPaletteIndex >= 0; }
    int32_t& Component(int bar);
    bool m_bSettingBars = false;
    CColorSample m_sample;
};
