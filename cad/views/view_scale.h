// Hands a drawing view's window and device to its engine view record.
#pragma once

#include <QRect>
#include <cstdint>

#include "platform/gdi/gdi_types.h"

class QWidget;

// Sets the window of the view record (view operation 1): the view (none: 0), the device's
// technology, the rectangle's size in pixels and the paper size of one pixel in metres, from the
// device's size in millimetres over its pixels less one, times the monitor scale factors of the
// preferences.
void SetViewDeviceScale(QWidget* view, const QRect& rect, uint8_t* grc, HDC dc, double monitorScaleH = 1.0,
                        double monitorScaleV = 1.0);
