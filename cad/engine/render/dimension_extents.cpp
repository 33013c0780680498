#include "cad/engine/render/dimension_extents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_parts.h"
#include "cad/engine/render/dimension_style_scale.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/repaint.h"

namespace {

using quota_parti::kPassoBase;
using quota_parti::kRovesciata;
// The two reals xp and yp at the head of a point's body.
constexpr int32_t kDimCorpoMinimo = 16;
// SetAttributiOggetto's mode that takes the switches from the view's rules and the object's mode.
constexpr int32_t kAttributiDaVista = 2;

bool Polare(int32_t kind) {
    return kind == kQuotaAngolare || kind == kQuotaAngolareBase;
}

// The dimension's own style, refreshed from the module's table when its style code is positive.
// A code the table lacks is damaged document data: reported once, and the default style stands
// in, as the drawing does.
RecordStileQuota StileQuota(const RecordModulo& module, const OggettoEspanso& quota,
                            const LayoutOggetto& layout) {
    RecordStileQuota style;
    std::memcpy(&style, quota.fissa + layout.slot[kIndiceQuota], sizeof style);
    const int32_t code = InteroFissa(quota.fissa, layout.riferimento[kIndiceQuota]);
    if (code <= 0) return style;
    const Box& entries = module.stili[kIndiceQuota].voci;
    const int32_t position = BoxElementFind(entries, code);
    if (position < 1) {
        ReportDatoInutilizzabile("PointerStile");
        InitStileQuota(style);
        return style;
    }
    const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, position));
    const uint8_t* stream = BoxElementData(entries, position);
    EspandiStileQuota(stream, stream + head->dataSize, style);
    return style;
}

// The points where an arc about the origin of radius r, from angle a over the signed sweep w,
// reaches farthest along an axis: the quarter turns it passes, which its ends do not bound (at most
// four, the sweep being reduced to one turn).
void QuartiArco(double r, double a, double w, Vettore3* points, int32_t& count) {
    if (!std::isfinite(r) || !std::isfinite(a) || !std::isfinite(w) || w == 0.0) return;
    constexpr double kQuarto = kDuePi / 4;
    const double from = std::min(a, a + w), to = std::max(a, a + w);
    const double first = std::floor(from / kQuarto) + 1;
    for (int32_t k = 0; k < 4; ++k) {
        const double angle = (first + k) * kQuarto;
        if (!(angle < to)) return;
        points[count++] = {r * std::cos(angle), r * std::sin(angle), 0};
    }
}

// The sweep of an arc of an angular dimension: reduced to one turn, positive or negative by the
// sign of the angle it ends at, as the arc is drawn.
double Apertura(double sweep, double end) {
    return NormalizzaAngoloSegno(sweep, end >= 0 ? 0 : 1);
}

// D as the dimension is drawn: whether a style in paper units keeps its size depends on the
// view's per-object switch, which the drawing sets for each object from the view's rules and the
// object's own mode. The switch is set so for this object while D is taken, and the view's
// switches are left as they were (the extents may be asked for between the drawing of two
// objects).
double DimensioneDisegnata(uint8_t* grc, OggettoEspanso& quota, const RecordStileQuota& style,
                           double factor) {
    if (!grc) return DimensioneStileQuota(grc, style, factor);
    const int32_t switches[3] = {grc::Int(grc, kGRCAttributoColori), grc::Int(grc, kGRCAttributoSpessori),
                                 grc::Int(grc, kGRCAttributoDimensioni)};
    SetAttributiOggetto(grc, quota, kAttributiDaVista);
    const double D = DimensioneStileQuota(grc, style, factor);
    grc::SetInt(grc, kGRCAttributoColori, switches[0]);
    grc::SetInt(grc, kGRCAttributoSpessori, switches[1]);
    grc::SetInt(grc, kGRCAttributoDimensioni, switches[2]);
    return D;
}

} // namespace

void QuotaNodi(const OggettoEspanso& quota, Vettore3* nodes) {
    // The node array of every type is built in one place; a dimension's is taken from there.
    if (quota.tipo != kTipoQuota || !quota.fissa || quota.dimFissa < kOffQuotaTipo + 1) return;
    const int32_t room = std::max(0, InteroFissa(quota.fissa, kOffQuotaNumElementi)) + 2;
    Vettore3* block = nullptr;
    int32_t count = 0;
    NodeObject(quota, block, count);
    if (block && count > 0)
        std::memcpy(static_cast<void*>(nodes), block, sizeof(Vettore3) * std::min(count, room));
    if (block) Deallocate(block);
}

void LimitiQuota(RecordModulo& module, OggettoEspanso& quota, Vettore3* points, int32_t& count) {
    count = 0;
    const LayoutOggetto& layout = *LayoutTipoOggetto(kTipoQuota);
    if (quota.tipo != kTipoQuota || !quota.fissa || quota.dimFissa < layout.dimFissa) return;
    uint8_t* f = quota.fissa;

    RecordStileQuota style = StileQuota(module, quota, layout);
    style.dm = DimensioneDisegnata(module.grc, quota, style, RealeFissa(f, kOffQuotaScalaStile));
    std::memcpy(f + layout.slot[kIndiceQuota], &style, sizeof style);

    const int32_t kind = f[kOffQuotaTipo];
    const double ds = RealeFissa(f, kOffQuotaDistanza);
    const bool base = kind == kQuotaLineareBase || kind == kQuotaAngolareBase;
    // The spacing is a signed step count.
    double b = base ? static_cast<int8_t>(style.L5) * style.dm * kPassoBase : 0.0;
    if (kind == kQuotaLineareBase && (f[layout.modo] & kRovesciata) != 0) b = -b;

    points[count++] = {0, 0, 0};
    points[count++] = {ds, 0, 0};
    const int32_t n = InteroFissa(f, kOffQuotaNumElementi);
    double before = 0.0; // the angle of the point before
    for (int32_t i = 0; i < n; ++i) {
        uint8_t *header = nullptr, *body = nullptr;
        if (!ElementoLista(quota, i + 1, header, body)) return;
        // A point whose body is too short to hold its two reals is damaged data: stop there.
        if (InteroFissa(header, 4) < kDimCorpoMinimo) return;
        const double xp = RealeFissa(body, 0);
        const double yp = RealeFissa(body, 8);
        if (Polare(kind)) {
            const double r = i * b + ds;
            const double c = std::cos(yp), s = std::sin(yp);
            points[count++] = {r * c, r * s, 0};
            points[count++] = {xp * c, xp * s, 0};
            if (kind == kQuotaAngolareBase) points[count++] = {r, 0, 0};
            // The arcs may run the long way round, past the axes.
            if (kind == kQuotaAngolareBase)
                QuartiArco(r, 0.0, Apertura(yp, yp), points, count);
            else if (i > 0)
                QuartiArco(ds, before, Apertura(yp - before, yp), points, count);
            before = yp;
        } else {
            points[count++] = {xp, i * b, 0};
            points[count++] = {xp, yp, 0};
            if (kind == kQuotaLineareBase) points[count++] = {0, i * b, 0};
        }
    }
}

void PuntiArcoQuota(double r, double start, double sweep, std::vector<Vettore3>& points) {
    if (!std::isfinite(r) || !std::isfinite(start) || !std::isfinite(sweep)) return;
    points.push_back({r * std::cos(start), r * std::sin(start), 0});
    points.push_back({r * std::cos(start + sweep), r * std::sin(start + sweep), 0});
    Vettore3 quarters[4];
    int32_t count = 0;
    QuartiArco(r, start, sweep, quarters, count);
    points.insert(points.end(), quarters, quarters + count);
}
