/*
 * Converts a dimension style in place for one view: the size first, then the line widths judged at
 * that new size, then the colours and the text style. The result overwrites the input, so a second
 * call on the same record would scale it again.
 */
#include "cad/engine/render/dimension_style_scale.h"

#include <algorithm>

#include "cad/services/engine_services.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/render/dimension_parts.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/line_widths.h"

namespace {

using quota_parti::kModoDimensioneCarta;

// One pen and brush colour pair of the style under the view's colour rule (the record is
// packed, so the pair is copied out and back).
template <typename Record>
void Colori(uint8_t* grc, Record& record, int32_t Record::*pen, int32_t Record::*brush) {
    RecordStileColore pair{record.*pen, record.*brush};
    ColoreModoGRC(grc, pair);
    record.*pen = pair.C1;
    record.*brush = pair.C2;
}

} // namespace

double DimensioneStileQuota(const uint8_t* grc, const RecordStileQuota& style, double factor) {
    const double size = factor * style.dm;
    if (!grc) return size;
    // With factor 2, style size 3 and view scale 4, a kept size returns 6 here, any other 6 / 4 =
    // 1.5 below.
    if ((style.MD & kModoDimensioneCarta) != 0 && grc::Int(grc, kGRCAttributoDimensioni) != 0) return size;
    return size / grc::Scala(grc);
}

void ScalaStileQuota(uint8_t* grc, RecordStileQuota& style, double factor) {
    style.dm = DimensioneStileQuota(grc, style, factor);
    uint8_t* widths[6] = {&style.SG[0].L1, &style.SG[1].L1, &style.SG[2].L1,
                          &style.MK[0].SP, &style.MK[1].SP, &style.L2};
    const bool shown = grc::Int(grc, kGRCAttributoSpessori) != 0;
    // When widths are off, the test stops at shown and SpessoreCtrl is not called.
    for (uint8_t* code : widths)
        if (!shown || SpessoreCtrl(grc, SpessoreDaCodice(style.dm, *code, 1))) *code = 0;
    for (GruppoLineeQuota& group : style.SG)
        Colori(grc, group, &GruppoLineeQuota::C1, &GruppoLineeQuota::C2);
    for (SimboloQuota& mark : style.MK)
        Colori(grc, mark, &SimboloQuota::C1, &SimboloQuota::C2);
    Colori(grc, style, &RecordStileQuota::L8, &RecordStileQuota::L9);
    // QuotaTesti later sets this pair for the texts without applying the colour rule again.
    Colori(grc, style, &RecordStileQuota::Tk, &RecordStileQuota::Tl);
    StileTestoToGRC(grc, style.ST, factor);
}
