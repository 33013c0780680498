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

#include <functional>

#include "platform/ui/dialog.h"

class QScrollBar;

inline constexpr int32_t kColoriStandardNascosti = 20;

// The red, green and blue of a primary and a secondary colour as the colour dialogs edit them:
// six edits (a typed value is kept within 0-255), each beside a scroll bar that is upside down
// (its top is 255).
struct ColourComponents {
    int32_t primary[3] = {0, 0, 0}; // red, green, blue
    int32_t secondary[3] = {0, 0, 0};
    int32_t& operator[](int index) { return index < 3 ? primary[index] : secondary[index - 3]; }
    int32_t Primary() const;   // as COLORREF
    int32_t Secondary() const; // as COLORREF
    void Set(int32_t primaryColour, int32_t secondaryColour);

    // Index 0-5 of an edit's control id, -1 for another control.
    static int EditIndex(int id);
    void Exchange(CDataExchange* pDX);
    // Puts the bars at the values; a bar moved by the user calls moved with its index.
    void SetBars(CDialog& dialog);
    void ConnectBars(CDialog& dialog, std::function<void(int)> moved);
    // The value of a bar from its position.
    void TakeBar(CDialog& dialog, int index);
    // Enables or disables the edits and bars of the secondary colour.
    static void EnableSecondary(CDialog& dialog, bool enable);

    bool settingBars = false;
};

// "Imposta colore" (142): a primary and a secondary colour outside any table. The opener sets
// the components (and may allow the primary colour only) and reads them after IDOK.
class CStileColoreDlg : public CDialog {
  public:
    explicit CStileColoreDlg(QWidget* parent = nullptr);
    ColourComponents m_colours;
    int32_t m_bPrimaryOnly = 0;
    uint32_t m_frame = 0xFFFFFF; // frame colour of the two samples

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void UpdateSamples();
    CColorSample m_primarySample;
    CColorSample m_secondarySample;
};

class CTabellaColoreDlg : public CTableDlg {
  public:
    explicit CTabellaColoreDlg(QWidget* parent = nullptr);

    ColourComponents m_colours;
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
    void RepaintSamples();
    void PaintPalette(QWidget* palette);
    void UpdateSample();
    bool StandardChosen() const { return m_nCurrent < 0 && m_nPaletteIndex >= 0; }
    CColorSample m_sample;
};
