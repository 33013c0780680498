// The primitive records of the reduced exchange kind: LINE, CIRCLEARC, ELLIPSEARC, CIRCLE,
// ELLIPSE and POLYLINE with its "Line" and "CircleArc" element sub-blocks, in absolute x and y of
// the module.
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/exchange/gif_styles.h"
#include "cad/engine/exchange/object_blocks.h"
#include "cad/engine/exchange/reduced_common.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"

using namespace ridotto;

// Writes objects already reduced to primitives as tagged records. Each writer builds a Frame from
// the object's fixed part, maps points through it into module coordinates, and puts out head,
// geometry, mode byte and the object's own styles. Arc angles are multiplied by the frame's sense,
// since a frame seen from below turns them the other way. A polyline's variable part holds the
// element heads, then the bodies in the same order; PulisciElementiPL compacts such a list in
// place and EsportaGIF_WriteElemPL walks it. Both count what they leave out in the context.
void SaltaDatoRidotto(ContestoGIF& context) {
    ++context.datiSaltati;
}

namespace ridotto {

void StiliCurva(ContestoGIF& ctx, const OggettoEspanso& o) {
    if (const auto* c = StileProprio<RecordStileColore>(o, kIndiceColore))
        EsportaGIF_StileColoreOggetto(ctx, *c);
    if (const auto* l = StileProprio<RecordStileLinea>(o, kIndiceLinea))
        EsportaGIF_StileLineaOggetto(ctx, *l);
}

void PulisciElementiPL(ContestoGIF& ctx, OggettoEspanso& o) {
    const int32_t count = RdI(o.fissa, kOffPolilineaNumElementi);
    // The smaller of the two sizes bounds the reads below, so a recorded size larger than the list
    // cannot lead past its end.
    const int32_t bytes = std::min(o.dimVariabile, RdI(o.fissa, kOffPolilineaDimVariabile));
    if (count <= 0 || !o.variabile) return;
    if (int64_t{count} * kDimTestaElementoPL > bytes) {
        // A directory longer than the list: nothing of it can be trusted.
        SaltaDatoRidotto(ctx);
        WrI(o.fissa, kOffPolilineaNumElementi, 0);
        WrI(o.fissa, kOffPolilineaDimVariabile, 0);
        return;
    }
    std::vector<uint8_t> heads, bodies;
    int64_t body = int64_t{count} * kDimTestaElementoPL;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tipo = RdI(o.variabile, i * kDimTestaElementoPL);
        const int32_t size = RdI(o.variabile, i * kDimTestaElementoPL + 4);
        // Splines count as known here, although the record writer takes just segments and arcs:
        // they are cut into segments before they reach it.
        const bool known = tipo == kElementoSegmento || tipo == kElementoQSpline ||
                           tipo == kElementoCSpline || tipo == kElementoArco;
        // Without a usable size the start of later bodies is unknown, so the walk ends; this
        // element and those after it count as one skipped piece.
        if (size < 0 || body + size > bytes) {
            SaltaDatoRidotto(ctx);
            break;
        }
        if (known && size == DimCorpoElementoPL(tipo)) {
            heads.insert(heads.end(), o.variabile + i * kDimTestaElementoPL,
                         o.variabile + (i + 1) * kDimTestaElementoPL);
            bodies.insert(bodies.end(), o.variabile + body, o.variabile + body + size);
            ++kept;
        } else {
            SaltaDatoRidotto(ctx);
        }
        // Advances past dropped bodies too, or the next element would be read from the wrong
        // bytes.
        body += size;
    }
    if (kept == count) return;
    // With fewer heads the bodies start earlier: 2 kept of 3 moves them up by at least one head.
    // Both parts were collected as copies, so the list can be overwritten in place.
    std::memcpy(o.variabile, heads.data(), heads.size());
    if (!bodies.empty()) std::memcpy(o.variabile + heads.size(), bodies.data(), bodies.size());
    WrI(o.fissa, kOffPolilineaNumElementi, kept);
    WrI(o.fissa, kOffPolilineaDimVariabile, static_cast<int32_t>(heads.size() + bodies.size()));
}

} // namespace ridotto

void EsportaGIF_WriteLine(ContestoGIF& ctx, const OggettoEspanso& o) {
    const Frame f = Frame::Di(o.fissa);
    Testa(ctx, "LINE", o.layer);
    Punto(ctx, "x1", "y1", f.O);
    Punto(ctx, "x2", "y2", f.Mondo(Rd(o.fissa, 96), Rd(o.fissa, 104), Rd(o.fissa, 112)));
    SaveGIFInt(ctx, "FL", ModoByte(o));
    StiliCurva(ctx, o);
}

void EsportaGIF_WriteCircleArc(ContestoGIF& ctx, const OggettoEspanso& o) {
    const Frame f = Frame::Di(o.fissa);
    // The sense flips start angle and sweep together: seen from below with Theta 0, a start of 0.5
    // and a sweep of 1 go out as -0.5 and -1.
    const double s = f.Senso();
    Testa(ctx, "CIRCLEARC", o.layer);
    Punto(ctx, "xc", "yc", f.O);
    SaveGIFReal(ctx, "rc", Rd(o.fissa, 96));
    // The absolute direction of the start point, within one turn of either sign.
    SaveGIFReal(ctx, "xy", std::fmod(f.Theta() + s * Rd(o.fissa, 104), kDuePi));
    SaveGIFReal(ctx, "aa", s * Rd(o.fissa, 112));
    SaveGIFInt(ctx, "FL", ModoByte(o));
    StiliCurva(ctx, o);
}

void EsportaGIF_WriteEllipseArc(ContestoGIF& ctx, const OggettoEspanso& o) {
    const Frame f = Frame::Di(o.fissa);
    const double s = f.Senso();
    Testa(ctx, "ELLIPSEARC", o.layer);
    Punto(ctx, "xc", "yc", f.O);
    SaveGIFReal(ctx, "rx", Rd(o.fissa, 96));
    SaveGIFReal(ctx, "ry", Rd(o.fissa, 104));
    // The axis direction has its own field, so the start angle below stays relative to it; in
    // CIRCLEARC the direction is added in.
    SaveGIFReal(ctx, "xy", f.Theta());
    SaveGIFReal(ctx, "a1", s * Rd(o.fissa, 112));
    SaveGIFReal(ctx, "aa", s * Rd(o.fissa, 120));
    SaveGIFInt(ctx, "FL", ModoByte(o));
    StiliCurva(ctx, o);
}

void EsportaGIF_WriteCircle(ContestoGIF& ctx, const OggettoEspanso& o) {
    const Frame f = Frame::Di(o.fissa);
    Testa(ctx, "CIRCLE", o.layer);
    Punto(ctx, "xc", "yc", f.O);
    SaveGIFReal(ctx, "rc", Rd(o.fissa, 96));
    SaveGIFReal(ctx, "xy", f.Theta());
    SaveGIFInt(ctx, "FL", ModoByte(o));
    StiliCurva(ctx, o);
}

void EsportaGIF_WriteEllipse(ContestoGIF& ctx, const OggettoEspanso& o) {
    const Frame f = Frame::Di(o.fissa);
    Testa(ctx, "ELLIPSE", o.layer);
    Punto(ctx, "xc", "yc", f.O);
    SaveGIFReal(ctx, "rx", Rd(o.fissa, 96));
    SaveGIFReal(ctx, "ry", Rd(o.fissa, 104));
    // No sense is applied, because a full ellipse looks the same with its y axis flipped.
    SaveGIFReal(ctx, "xy", f.Theta());
    SaveGIFInt(ctx, "FL", ModoByte(o));
    StiliCurva(ctx, o);
}

void EsportaGIF_WriteElemPL(ContestoGIF& ctx, const uint8_t* fissa, const uint8_t* lista, int32_t bytes) {
    const int32_t count = RdI(fissa, kOffPolilineaNumElementi);
    if (count <= 0 || !lista || int64_t{count} * kDimTestaElementoPL > bytes) return;
    const Frame f = Frame::Di(fissa);
    // The running point in the polyline's own coordinates. Segments (3, 0, 0) and (0, 4, 0) run
    // from (0, 0) to (3, 0) and on to (3, 4).
    Vettore3 C{0, 0, 0};
    int64_t body = int64_t{count} * kDimTestaElementoPL;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tipo = RdI(lista, i * kDimTestaElementoPL);
        const int32_t size = RdI(lista, i * kDimTestaElementoPL + 4);
        if (size < 0 || body + size > bytes) {
            SaltaDatoRidotto(ctx);
            return;
        }
        double v[6] = {};
        // A body shorter than six numbers leaves zeros behind it, a longer one is cut to the
        // buffer.
        std::memcpy(v, lista + body, static_cast<size_t>(std::min<int32_t>(size, sizeof v)));
        body += size;
        if (tipo == kElementoSegmento && size >= 24) {
            const Vettore3 P2{C.x + v[0], C.y + v[1], C.z + v[2]};
            SaveGIFKey(ctx, "<<");
            SaveGIFText(ctx, "Line");
            Punto(ctx, "x1", "y1", f.Mondo(C));
            Punto(ctx, "x2", "y2", f.Mondo(P2));
            SaveGIFKey(ctx, ">>");
            C = P2;
        } else if (tipo == kElementoArco && size >= 48) {
            const Vettore3 P1{C.x + v[0], C.y + v[1], C.z + v[2]};
            // Both arc points are offsets from the arc's start, so P2 does not build on P1.
            const Vettore3 P2{C.x + v[3], C.y + v[4], C.z + v[5]};
            Vettore3 Q{};
            MatriceRotazione R{};
            double r = 0, phi = 0;
            ArcoCerchio3Punti(C, P1, P2, Q, R, r, phi);
            const MatriceRotazione W = ProdottoMatrici(f.M, R);
            SaveGIFKey(ctx, "<<");
            SaveGIFText(ctx, "CircleArc");
            Punto(ctx, "xc", "yc", f.Mondo(Q));
            SaveGIFReal(ctx, "xy", std::atan2(W.m[1], W.m[0]));
            SaveGIFReal(ctx, "rc", r);
            // The sign comes from the combined matrix, so an arc turned over within a frame that
            // is itself seen from below keeps the sign of phi.
            SaveGIFReal(ctx, "aa", W.m[8] < 0 ? -phi : phi);
            SaveGIFKey(ctx, ">>");
            C = P2;
        } else {
            // Splines are cut into segments before they get here; anything else is damaged data.
            SaltaDatoRidotto(ctx);
        }
    }
}

void EsportaGIF_WritePolyline(ContestoGIF& ctx, const OggettoEspanso& o) {
    Testa(ctx, "POLYLINE", o.layer);
    SaveGIFInt(ctx, "CH", static_cast<int8_t>(o.fissa[kOffPolilineaChiusa]));
    SaveGIFInt(ctx, "FL", ModoByte(o));
    // Elements go out before the styles; the size passed is the limit against which each body is
    // checked.
    EsportaGIF_WriteElemPL(ctx, o.fissa, o.variabile,
                           std::min(o.dimVariabile, RdI(o.fissa, kOffPolilineaDimVariabile)));
    StiliCurva(ctx, o);
    EsportaGIF_SPRows(ctx, o);
}
