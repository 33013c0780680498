// Device contexts over a QPainter that the caller has begun on a printer, a PDF writer or any other
// paint device: the print and preview paths draw through the same calls as the screen. Not for
// engine code.
#pragma once

#include "platform/gdi/gdi_types.h"

class QPainter;

// A context that draws with painter, in the painter's device pixels, without antialiasing. The
// painter must stay active for the life of the context. technology is what GetDeviceCaps reports
// (DT_RASPRINTER for printers and PDF). Binary raster operations other than R2_COPYPEN and R2_NOP
// are carried out only when the painter's device supports them (images do, printers and PDF do
// not: there they draw as R2_COPYPEN). Pixels cannot be read back (GetPixel fails, and the
// context is no BitBlt source). 0 when painter is null or not active.
HDC CreatePainterDC(QPainter* painter, int32_t technology);
