#include "cad/engine/render/fill_style_scale.h"

#include "cad/engine/database/style_record.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/line_widths.h"

namespace {

constexpr uint8_t kDimensioneCarta = 1; // MD of the style and of a family: sizes in paper units

// The divisor that brings a length of the style or of a family to drawing units: 1 when it is
// kept in paper units and the view honours that, else the view scale.
double Divisore(const uint8_t* grc, uint8_t mode) {
    if ((mode & kDimensioneCarta) != 0 && grc::Int(grc, kGRCAttributoDimensioni) != 0) return 1.0;
    return grc::Scala(grc);
}

} // namespace

void ScalaStileFill(uint8_t* grc, RecordStileTratteggio& style, double factor) {
    const double a = Divisore(grc, style.MD);
    style.dm = factor * style.dm / a;
    const bool shown = grc::Int(grc, kGRCAttributoSpessori) != 0;
    for (int32_t k = 0; k < kFamiglieTratteggio; ++k) {
        if ((style.maschera & (uint32_t{1} << k)) == 0) continue;
        FamigliaTratteggio& family = style.LF[k];
        double d = 0;
        if (shown) {
            d = a * family.fs / Divisore(grc, family.MD);
            // The width drawn is the family's width times the pattern size.
            if (SpessoreCtrl(grc, style.dm * d)) d = 0;
        }
        family.fs = d;
        // A dash unit that is not positive (or not a number) would make dashes of no length.
        if (!(family.fc > 0)) family.fc = 1;
    }
}
