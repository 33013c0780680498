/*
 * Scales a point style's size and then sets the line style for its strokes, whose width is derived
 * from that scaled size. Scaling changes the style in place, so a second call scales it again.
 */
#include "cad/engine/render/point_style_scale.h"

#include "cad/engine/database/style_record.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/line_widths.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/thick_lines.h"

namespace {

constexpr uint8_t kDimensioneCarta = 1; // MD: the size is kept in paper units
constexpr uint8_t kContornoPieno = 8;   // line style MD: filled outlines

double LarghezzaSimbolo(const RecordStilePunto& style) {
    return style.FS * style.dm * 0.0005;
}

} // namespace

void ScalaStilePunto(uint8_t* grc, RecordStilePunto& style, double factor) {
    const bool paper = (style.MD & kDimensioneCarta) && grc::Int(grc, kGRCAttributoDimensioni) != 0;
    style.dm = factor * style.dm;
    // With factor 2, dm 3 and a scale of 4, dm becomes 1.5; a paper size stays at 6.
    if (!paper) style.dm /= grc::Scala(grc);
    const bool shown = grc::Int(grc, kGRCAttributoSpessori) != 0;
    // Tested after dm is scaled, because the width depends on it; FS 0 makes the width in
    // StileLineaPunto 0.
    if (!shown || SpessoreCtrl(grc, LarghezzaSimbolo(style))) style.FS = 0;
}

void StileLineaPunto(uint8_t* grc, const RecordStilePunto& style) {
    RecordStileLinea line;
    InitStileLinea(line);
    line.MD |= kContornoPieno;
    line.LC = kCapoTondo;
    line.LJ = kGiunzioneMitra;
    line.sp = LarghezzaSimbolo(style);
    StileLinea(grc, line);
}
