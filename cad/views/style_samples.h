// Engine-drawn samples inside Qt item views: the style tables' own lists (symbol grids, colour
// swatches, hatch and mark choosers) draw each cell through a view record bound to a raster
// device context as big as the list's viewport, so the cell's pixels map where the list shows
// them.
#pragma once

#include <QRect>
#include <cstdint>
#include <functional>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/point_rect.h"

class QPainter;
class QWidget;

// Calls draw with a view record and the cell's rectangle (clipped to it) and paints the result
// into the cell through painter.
void DrawEngineCell(QPainter* painter, QWidget* viewport, const QRect& cell,
                    const std::function<void(uint8_t* grc, HDC dc, const RECT& rect)>& draw);
// The black frame of a style list item around the cell shrunk by 2 pixels; returns the inside.
QRect DrawItemFrame(QPainter* painter, const QRect& cell);
