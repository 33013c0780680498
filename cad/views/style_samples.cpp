#include "cad/views/style_samples.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "cad/engine/database/view_record.h"
#include "cad/views/view_scale.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/dialog_template.h"

void DrawEngineCell(QPainter* painter, QWidget* viewport, const QRect& cell,
                    const std::function<void(uint8_t* grc, HDC dc, const RECT& rect)>& draw) {
    if (cell.width() <= 0 || cell.height() <= 0) return;
    HDC dc = CreateRasterDC(viewport->width(), viewport->height(), ScreenDotsPerInch());
    if (!dc) return;
    HRGN clip = CreateRectRgn(cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    uint8_t* grc = nullptr;
    CreateGRC(grc);
    if (grc) {
        SetDeviceGRC(grc, dc, 0);
        SetViewDeviceScale(viewport, viewport->rect(), grc, dc);
        draw(grc, dc, RECT{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1});
        TerminateGRC(grc);
    }
    if (QImage* image = RasterDCImage(dc)) painter->drawImage(cell.topLeft(), *image, cell);
    DeleteDC(dc);
}

QRect DrawItemFrame(QPainter* painter, const QRect& cell) {
    const QRect frame = cell.adjusted(2, 2, -2, -2);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    return frame.adjusted(1, 1, -1, -1);
}
