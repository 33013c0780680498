/*
 * Paints colour swatches on plain dialog controls and runs the dialog that edits a module view's
 * ten interaction colours. The painting classes are event filters: each takes over the Paint event
 * of the control it is attached to and lets other events through. The dialog's colour array is the
 * shared state: swatches read it through pointers, the picker writes to it, and the preview copies
 * it into a temporary module for the engine to draw. The opener fills the array with LoadColours
 * before the dialog shows, and the real module changes only when StoreColours is called on it.
 */
#include "cad/views/color_settings.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/color_dialog.h"
#include "cad/views/value_dialogs.h"
#include "cad/views/view_scale.h"
#include "platform/core/memory.h"
#include "platform/gdi/colorref.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"

namespace {

constexpr int kPreviewPane = 1358;
// Swatch and button of each colour, in the order of kViewColourCodes.
constexpr int kSwatches[10] = {1343, 1345, 1347, 1349, 1351, 1357, 1360, 1362, 1353, 1355};
// The three tables run in parallel: button 1359 is at index 5, so it edits m_colours[5], shown by
// swatch 1357 and stored under view value 106.
constexpr int kButtons[10] = {1344, 1346, 1348, 1350, 1352, 1359, 1361, 1363, 1354, 1356};

// Colours are packed with red in the low byte, so 0x000080FF becomes QColor(255, 128, 0).
QColor ToQColor(uint32_t colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

bool IsPaint(QEvent* event) {
    return event->type() == QEvent::Paint;
}

} // namespace

// ---- swatches -----------------------------------------------------------------------------------

void CICColorSample::SubclassDlgItem(QWidget* control) {
    if (control) control->installEventFilter(this);
}

bool CICColorSample::eventFilter(QObject* watched, QEvent* event) {
    if (!IsPaint(event)) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (m_pColour) {
        QPainter painter(control);
        painter.fillRect(control->rect(), ToQColor(*m_pColour));
    }
    // The paint event is consumed even when no colour is set, so the control's own drawing never
    // appears.
    return true;
}

void CColorSample::SubclassDlgItem(QWidget* control) {
    if (control) control->installEventFilter(this);
}

void CColorSample::Paint(QPainter& painter, const QRect& rect) const {
    painter.fillRect(rect, ToQColor(m_frame));
    const QRect inner = rect.adjusted(4, 4, -4, -4);
    // A control 8 pixels or less in width or height has no room inside the border and shows the
    // frame colour only.
    if (inner.isEmpty()) return;
    switch (m_nMode) {
    case 0:
        painter.fillRect(inner, ToQColor(m_first));
        break;
    case 1:
        painter.fillRect(inner, ToQColor(m_second));
        break;
    case 2: {
        // Right edges exclusive: the first colour up to the middle, the second from middle + 1.
        const int left = inner.left(), right = inner.right() + 1;
        // For a control 108 pixels wide, left is 4, right is 104 and middle is 54: the first
        // colour fills columns 4 to 53, the second 55 to 103, and column 54 keeps the frame colour
        // as a divider.
        const int middle = (left + right) / 2;
        painter.fillRect(QRect(left, inner.top(), middle - left, inner.height()), ToQColor(m_first));
        // An inner area one or two pixels wide leaves no column after the divider.
        if (right > middle + 1)
            painter.fillRect(QRect(middle + 1, inner.top(), right - middle - 1, inner.height()),
                             ToQColor(m_second));
        break;
    }
    default:
        break;
    }
}

bool CColorSample::eventFilter(QObject* watched, QEvent* event) {
    if (!IsPaint(event)) return false;
    auto* control = static_cast<QWidget*>(watched);
    QPainter painter(control);
    Paint(painter, control->rect());
    return true;
}

void CGRCColorPreview::SubclassDlgItem(QWidget* control) {
    if (control) control->installEventFilter(this);
}

bool CGRCColorPreview::eventFilter(QObject* watched, QEvent* event) {
    if (!IsPaint(event)) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (!m_pPainter || control->width() <= 0 || control->height() <= 0) return true;
    // The engine draws through a device context, so the sample goes to an off-screen one of the
    // control's size and is then copied with QPainter, before DeleteDC ends the context.
    HDC dc = CreateRasterDC(control->width(), control->height(), ScreenDotsPerInch());
    if (!dc) return true;
    m_pPainter->DrawPreview(dc, control->rect());
    if (QImage* image = RasterDCImage(dc)) {
        QPainter painter(control);
        painter.drawImage(0, 0, *image);
    }
    DeleteDC(dc);
    return true;
}

// ---- the dialog ---------------------------------------------------------------------------------

CImpostaColoriDlg::CImpostaColoriDlg(QWidget* parent) : CDialog(CadTemplate(186), parent) {}

void CImpostaColoriDlg::LoadColours(RecordModulo& module) {
    for (int i = 0; i < 10; ++i) {
        int32_t colour = 0;
        LoadValueGRC(module, &colour, kViewColourCodes[i]);
        m_colours[i] = static_cast<uint32_t>(colour);
    }
}

void CImpostaColoriDlg::StoreColours(RecordModulo& module) const {
    for (int i = 0; i < 10; ++i) {
        int32_t colour = static_cast<int32_t>(m_colours[i]);
        StoreValueGRC(module, &colour, kViewColourCodes[i]);
    }
}

BOOL CImpostaColoriDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_preview.m_pPainter = this;
    m_preview.SubclassDlgItem(GetDlgItem(kPreviewPane));
    for (int i = 0; i < 10; ++i) {
        // The swatch points into the array instead of holding a copy, so a changed colour needs
        // only a repaint to show.
        m_swatches[i].m_pColour = &m_colours[i];
        m_swatches[i].SubclassDlgItem(GetDlgItem(kSwatches[i]));
    }
    return TRUE;
}

BOOL CImpostaColoriDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == BN_CLICKED) {
        const int* button = std::find(std::begin(kButtons), std::end(kButtons), id);
        if (button != std::end(kButtons)) {
            OnColourButton(static_cast<int32_t>(button - std::begin(kButtons)));
            return TRUE;
        }
    }
    return CDialog::OnCommand(id, notifyCode);
}

void CImpostaColoriDlg::OnColourButton(int32_t index) {
    uint32_t custom[16];
    for (int32_t i = 0; i < 16; ++i)
        custom[i] = CLVColorDialog::LoadCustomColor(i, 0x00FFFFFFu);
    CLVColorDialog::SetCustomColors(custom);
    CLVColorDialog picker(this);
    picker.setOption(QColorDialog::DontUseNativeDialog);
    picker.setCurrentColor(ToQColor(m_colours[index]));
    // Cancelling the picker leaves the colour as it was.
    if (picker.exec() != QDialog::Accepted) return;
    const QColor chosen = picker.selectedColor();
    m_colours[index] = RGB(chosen.red(), chosen.green(), chosen.blue());
    if (QWidget* swatch = GetDlgItem(kSwatches[index])) swatch->update();
    // The preview is redrawn whichever colour changed, since each of its paints rebuilds the
    // sample from the whole array.
    if (QWidget* pane = GetDlgItem(kPreviewPane)) pane->update();
}

void CImpostaColoriDlg::DrawPreview(HDC dc, const QRect& rect) {
    // A module of its own, so that the engine draws its sample with these colours and the view
    // of the real module stays as it is until "OK".
    int64_t real = 0;
    auto* module = static_cast<RecordModulo*>(
        platform::AllocateZeroed(static_cast<int64_t>(sizeof(RecordModulo)), real));
    if (!module) return;
    CreateModulo(*module, kModuloDisegno);
    InitGRCModulo(*module);
    // Stored after InitGRCModulo, so that the initialisation cannot replace the chosen colours.
    StoreColours(*module);
    uint8_t* grc = nullptr;
    LoadValueMD(*module, &grc, 10);
    if (grc) {
        SetDeviceGRC(grc, dc, 0);
        SetViewDeviceScale(GetDlgItem(kPreviewPane), rect, grc, dc);
        HBRUSH brush = CreateSolidBrush(m_colours[0]);
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, rect.x(), rect.y(), rect.width(), rect.height(), PATCOPY);
        // The previous brush goes back first, because a GDI brush must not be deleted while it is
        // selected into a context.
        SelectObject(dc, old);
        DeleteObject(brush);
        DisegnaCampioneColori(grc);
    }
    // The module is terminated while its block is still valid, and only then is the memory
    // released.
    TerminateModulo(*module);
    platform::ReleaseBlock(module);
}
