/*
 * Decides whether a line width is too small to show at the view's scale, and turns style width
 * codes into lengths; neither function keeps state.
 */
#include "cad/engine/render/line_widths.h"

#include <algorithm>

#include "cad/services/engine_services.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"

namespace {

constexpr int32_t kUltimoCodiceSottile = 100;
constexpr int32_t kUltimoCodiceSpessore = 250;

} // namespace

bool SpessoreCtrl(const uint8_t* grc, double width) {
    const int32_t scopo = grc::Scopo(grc);
    if (scopo >= kScopoScambio && scopo <= kScopoEsplodi) return false;
    if (scopo < kScopoVisualizza || scopo > kScopoEsplodi) {
        CADFatalError("SpessoreCtrl");
        return false;
    }
    // A width of exactly one pixel stays wide: at scale 2 with pixels 0.5 and 0.8, width 0.25
    // gives false, 0.2 true.
    return grc::Scala(grc) * width < std::min(grc::Real(grc, kGRCPixelX), grc::Real(grc, kGRCPixelY));
}

double SpessoreDaCodice(double size, int32_t code, int32_t mode) {
    double w = 0;
    if (mode == 1) {
        // The ranges join without a jump: 100 gives 0.05, 101 gives (202 - 100) x 0.0005 = 0.051.
        // Negative codes keep 0.
        if (code >= 0 && code <= kUltimoCodiceSottile)
            w = code * 0.0005;
        else if (code > kUltimoCodiceSottile && code <= kUltimoCodiceSpessore)
            w = (2.0 * code - 100) * 0.0005;
    } else if (mode == 2) {
        w = code * 0.00025;
    }
    return w * size;
}
