// "Colori" (186): the ten interaction colours of a module's view (background, cursor, selection,
// trace, grid, snap marker, cross-hair, axes and the two selection-rectangle colours), each in a
// swatch beside the button that opens the colour picker, with a live sample of the view drawn
// by the engine in the chosen colours. Also the colour swatches the program's dialogs put on
// their static controls: CICColorSample (one colour through a pointer), CColorSample (a framed
// sample of one or two colours) and CGRCColorPreview (a pane its dialog draws into).
#pragma once

#include <QObject>
#include <QRect>
#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/dialog.h"

struct RecordModulo;
class CImpostaColoriDlg;

// A swatch attached to a control: it paints the control's whole area in *m_pColour (nothing
// while the pointer is not set).
class CICColorSample : public QObject {
  public:
    explicit CICColorSample(QObject* parent = nullptr) : QObject(parent) {}
    // Paints the control from now on.
    void SubclassDlgItem(QWidget* control);
    const uint32_t* m_pColour = nullptr; // 0x00BBGGRR

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A framed sample: the frame colour all round, 4 pixels inside it the first colour (mode 0), the
// second (mode 1) or the first on the left half and the second from the middle + 1 (mode 2);
// any other mode shows the frame only.
class CColorSample : public QObject {
  public:
    explicit CColorSample(QObject* parent = nullptr) : QObject(parent) {}
    void SubclassDlgItem(QWidget* control);
    // Paints the sample into an image of the control's size (what the control shows).
    void Paint(QPainter& painter, const QRect& rect) const;
    uint32_t m_first = 0;
    uint32_t m_second = 0;
    uint32_t m_frame = 0;
    int32_t m_nMode = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The preview pane of the colour dialog: each paint asks its dialog to draw into it.
class CGRCColorPreview : public QObject {
  public:
    explicit CGRCColorPreview(QObject* parent = nullptr) : QObject(parent) {}
    void SubclassDlgItem(QWidget* control);
    CImpostaColoriDlg* m_pPainter = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The view values of the ten colours, in the dialog's order.
inline constexpr int32_t kViewColourCodes[10] = {101, 102, 103, 104, 105, 106, 107, 108, 111, 112};

class CImpostaColoriDlg : public CDialog {
  public:
    explicit CImpostaColoriDlg(QWidget* parent = nullptr);

    // The colours (0x00BBGGRR) in the order of kViewColourCodes; loaded and stored by the opener.
    uint32_t m_colours[10] = {};

    // Reads the ten colours from a module's view record, and writes them back.
    void LoadColours(RecordModulo& module);
    void StoreColours(RecordModulo& module) const;
    // Draws the view's sample figure with the chosen colours into rect of the context.
    void DrawPreview(HDC dc, const QRect& rect);

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;

  private:
    void OnColourButton(int32_t index);
    CICColorSample m_swatches[10];
    CGRCColorPreview m_preview;
};
