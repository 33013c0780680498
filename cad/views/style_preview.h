// The "Anteprima" window of the style-table dialogs: a small resizable tool window owned by the
// table dialog, showing the style being edited drawn large, with its own scale and, for text
// styles, the choice of which of nine points of the sample text is anchored. The window draws
// nothing itself: each paint asks the table dialog to draw into a view record it supplies
// (WM_TSL_PREVIEW code 1 with a StylePreviewRequest).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/point_rect.h"
#include "platform/ui/dialog.h"

class CStylePreviewDlg;
class QLabel;

// The preview window and its table dialog talk with one message: wParam 1 draw the request in
// lParam (to the table), 2 the window is closing (to the table), 3 repaint (to the window).
inline constexpr UINT WM_TSL_PREVIEW = WM_APP + 1;
inline constexpr WPARAM kPreviewDraw = 1;
inline constexpr WPARAM kPreviewClosing = 2;
inline constexpr WPARAM kPreviewRepaint = 3;

// The drawing request of one paint.
struct StylePreviewRequest {
    uint8_t* grc; // view record bound to the paint's device context
    RECT rect;    // client rectangle of the drawing area
    int32_t unused;
    double scale;  // in and out
    int32_t flags; // bit 0: use the given scale, else choose a fitting one and return it
};

// Control ids of template 143 and 185.
inline constexpr int IDC_PREVIEW_AREA = 1072;
inline constexpr int IDC_PREVIEW_SCALELABEL = 1073;
inline constexpr int IDC_PREVIEW_SCALE = 1070;
inline constexpr int IDC_PREVIEW_SPIN = 1071;
inline constexpr int IDC_PREVIEW_ORIGIN = 1491;
inline constexpr int IDC_ORIGIN_FIRST = 1322;

// The window; created by the table dialog, which is its parent and gets its requests.
class CTSLPreviewFrame : public CWnd {
  public:
    // section: the placement's profile section; origin: the table's origin index, or nullptr.
    CTSLPreviewFrame(QWidget* table, const QString& section, int32_t* origin);
    ~CTSLPreviewFrame() override;

    // Builds the child dialog, places the window (100, 100 the first time, else where it was
    // left) and shows it; false when the child dialog cannot be made.
    bool Create(const QString& title);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The table dialog's message window.
    QWidget* Table() const;

    CStylePreviewDlg* m_pDialog = nullptr;
    QString m_strSection;
    int32_t* m_pOrigin = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* m_pTable;
    bool m_bPlacementSaved = false;
    friend class CStylePreviewDlg;
    void SavePlacement();
};

// The child dialog (template 143): drawing area, "Scala,   1 :" edit and spin, "Origine...".
class CStylePreviewDlg : public CDialog {
  public:
    explicit CStylePreviewDlg(CTSLPreviewFrame* frame);

    double m_dScale = 1.0;
    int32_t m_bOriginOpen = 0;

    // Lays the controls out over the frame's client area.
    void Layout();
    // Repaints the drawing area.
    void RepaintArea();
    // The drawing area's control.
    QWidget* Area() const;
    // Draws the area into a device context of its size: the request goes to the table dialog.
    void PaintArea(HDC dc, int32_t width, int32_t height);

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override {}

  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void OnOrigin();
    CTSLPreviewFrame* m_pFrame;
    int32_t m_bFirstPaint = 1;
    int32_t m_bTyping = 0; // the scale edit holds typed text not yet left
    // Distances measured at start from the client area's edges.
    int m_nAreaBottom = 0;
    int m_nLabelRight = 0, m_nLabelBottom = 0;
    int m_nEditRight = 0, m_nEditBottom = 0;
    int m_nButtonLeft = 0, m_nButtonBottom = 0;
};

// "Origine" (185): which of the nine points of the sample text is anchored (0-8).
class CTSTLorgDlg : public CDialog {
  public:
    explicit CTSTLorgDlg(QWidget* parent = nullptr);
    int32_t m_nOrigin = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
