/*
 * Turns a dimension's record into end marks: the fields are read once, the element list is walked,
 * and for each kind a point, direction and extension-line number are worked out where marks
 * belong. Each place then goes through one helper that picks the symbols enabled for that line,
 * makes a pen for each and calls the shape drawer. The shape drawer builds the outline in frame
 * coordinates, transforms it and hands it to the polyline or polygon wrapper. Both wrappers first
 * report to one shared observer, so it sees the final points just before they are drawn.
 */
#include "cad/engine/render/dimension_marks.h"

#include <cmath>
#include <numbers>

#include "cad/services/engine_services.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_parts.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/line_widths.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/transforms.h"

namespace {

using namespace quota_parti;

constexpr double kMezzoPi = std::numbers::pi / 2;
constexpr int32_t kAperta = 1;
constexpr int32_t kChiusa = 2;
constexpr int32_t kPoligonoPieno = 0;
constexpr int32_t kSoloContorni = 4;   // modoColore: outlines only
constexpr int32_t kRiempiSempre = 2;   // modoRiempimento: always filled
// Also the size of the vertex buffer in the shape drawer, so no shape may have more vertices than
// the dot.
constexpr int32_t kPuntiPallino = 16;

OsservatoreMark g_observer;

void Polilinea(uint8_t* grc, const Vettore3* p, int32_t n, int32_t closed) {
    if (g_observer.forma) g_observer.forma(g_observer.context, p, n, closed);
    DrawPolyline(grc, p, n, closed);
}

void Poligono(uint8_t* grc, const Vettore3* p, int32_t n) {
    if (g_observer.forma) g_observer.forma(g_observer.context, p, n, kPoligonoPieno);
    DrawPolygon(grc, p, n);
}

// How the mirroring of a placement is decided: by the symbol flag and the span's direction, or
// by the flag alone (radius, diameter and leader kinds).
enum class Specchio { ConVerso, SoloFlag };

// Symbol 1 then symbol 2 of extension line k at (x, y), each with its own pen.
void Simboli(uint8_t* grc, const DatiQuota& q, RecordStileLinea& linea, double x, double y, double angle,
             double sign, int32_t k, Specchio rule) {
    // k is 1-based and indexes the style's three line groups; any other value draws nothing rather
    // than reading outside SG.
    if (k < 1 || k > 3) return;
    const GruppoLineeQuota& group = q.stile.SG[k - 1];
    const uint8_t flags[2] = {group.M1, group.M2};
    // In each flag byte bit value 1 switches the symbol on and bit value 2 asks for mirroring. M1
    // goes with MK[0] and M2 with MK[1], so both symbols can stand at the same point.
    for (int32_t i = 0; i < 2; ++i) {
        if ((flags[i] & 1) == 0) continue;
        if (grc::Stopped(grc)) return;
        const SimboloQuota& mark = q.stile.MK[i];
        ParametriMark p{};
        // A reversed dimension passes a negative size, which negates A, B, C and E together and so
        // turns the shape by half a turn, while the angle stays as given.
        p.dimensione = q.rovesciata ? -q.D() : q.D();
        p.tipo = mark.TY;
        p.pieno = (mark.MD & 1) ? 1 : 0;
        const bool flag = (flags[i] & 2) != 0;
        // With ConVerso the flag and a negative direction cancel each other: flag set and sign -1
        // gives 0, flag clear and sign -1 gives 1. SoloFlag ignores sign altogether.
        p.specchiato = (rule == Specchio::SoloFlag ? flag : flag != (sign < 0)) ? 1 : 0;
        p.spessore = mark.SP;
        for (int32_t d = 0; d < 4; ++d)
            p.D[d] = mark.D[d];
        if (grc::Int(grc, kGRCModoColore) == kColoriOggetto) SetColoreGRC(grc, RecordStileColore{mark.C1, mark.C2});
        // The working style is shared by successive marks, so it is reset here before the fields
        // of this one are filled in.
        InitStileLinea(linea);
        linea.MD = static_cast<uint8_t>(kContornoPieno | (q.stile.MD & kModoDimensioneCarta));
        linea.sp = SpessoreDaCodice(q.D(), mark.SP, 1);
        StileLinea(grc, linea);
        PennaLinea pen;
        CreatePenLine(grc, pen);
        QuotaMark_GRC_Mark(grc, q.origine, q.matrice, x, y, angle, p);
        DeletePenLine(grc, pen);
    }
}

// The sweep of span c of an angular chain: the angle from the previous point reduced to one
// turn, positive or negative by the sign of the point's own angle.
double Apertura(double from, double to) {
    return NormalizzaAngoloSegno(to - from, to >= 0 ? 0 : 1);
}

} // namespace

OsservatoreMark SetOsservatoreMark(const OsservatoreMark& observer) {
    const OsservatoreMark before = g_observer;
    g_observer = observer;
    return before;
}

void QuotaMark_GRC_Mark(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double x, double y,
                        double angle, const ParametriMark& mark) {
    const int32_t type = mark.tipo;
    if (type < 1 || type > 9) {
        // The mark type comes from a dimension style read from a file.
        ReportDatoInutilizzabile("QuotaMark_GRC_Mark");
        return;
    }
    if (grc::Stopped(grc)) return;
    const double Dm = mark.dimensione;
    // The four sizes are percentages: D[0] = 30 with a size of 2.5 gives A = 0.75.
    double A = mark.D[0] * Dm / 100, B = mark.D[1] * Dm / 100;
    double C = mark.D[2] * Dm / 100;
    const double E = mark.D[3] * Dm / 100;
    // Mirroring flips only the lengths along the direction; B and E run across it and stay. Types
    // 6, 7 and 8 are symmetric about their point, so they need no change.
    if (mark.specchiato & 1) {
        if (type == 1 || type == 2 || type == 5 || type == 9 || type == 3 || type == 4) A = -A;
        if (type == 3 || type == 4) C = -C;
    }
    const double ux = std::cos(angle), uy = std::sin(angle);
    // u points along the angle and v is a quarter turn counterclockwise from it. The arrow shapes
    // have their tip at P(0, 0) and their body towards positive a, or towards negative a when A is
    // negative.
    const double vx = -uy, vy = ux;
    // X + a u + b v.
    auto P = [&](double a, double b) { return Vettore3{x + a * ux + b * vx, y + a * uy + b * vy, 0}; };

    Vettore3 p[kPuntiPallino];
    int32_t n = 0;
    bool closed = true;
    switch (type) {
    case 1:
        p[n++] = P(A, -B / 2), p[n++] = P(0, 0), p[n++] = P(A, B / 2);
        closed = false;
        break;
    case 2:
        p[n++] = P(A, B / 2), p[n++] = P(0, 0), p[n++] = P(A, -B / 2);
        break;
    case 3:
        // The back vertex C lies on the axis: between 0 and A it notches the arrow, beyond A it
        // makes a kite.
        p[n++] = P(C, 0), p[n++] = P(A, B / 2), p[n++] = P(0, 0), p[n++] = P(A, -B / 2);
        break;
    case 4:
        p[n++] = P(C, E / 2), p[n++] = P(A, B / 2), p[n++] = P(0, 0), p[n++] = P(A, -B / 2);
        p[n++] = P(C, -E / 2);
        break;
    case 5:
        p[n++] = P(-A / 2, -B / 2), p[n++] = P(A / 2, B / 2);
        closed = false;
        break;
    case 6:
        for (int32_t k = 0; k < kPuntiPallino; ++k) {
            // Sixteen steps of pi/8 make one full turn of radius A / 2; B plays no part.
            const double t = angle + k * std::numbers::pi / 8;
            p[n++] = {x + A / 2 * std::cos(t), y + A / 2 * std::sin(t), 0};
        }
        break;
    case 7:
        p[n++] = P(-A / 2, -B / 2), p[n++] = P(A / 2, -B / 2), p[n++] = P(A / 2, B / 2), p[n++] = P(-A / 2, B / 2);
        break;
    case 8:
        p[n++] = P(A / 2, 0), p[n++] = P(0, B / 2), p[n++] = P(-A / 2, 0), p[n++] = P(0, -B / 2);
        break;
    // Only type 9 gets here, since the range was checked on entry.
    default:
        p[n++] = P(A, 0), p[n++] = P(0, B / 2), p[n++] = P(0, -B / 2);
        break;
    }

    // A mark whose size or place is not a number comes from damaged data and is skipped.
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return;
    // The transform is set only after the vertices have passed the number check, so a skipped mark
    // leaves the previous one in force.
    SetTrasfGRC(grc, origin, frame);
    TrasPuntiGRC(grc, p, n);
    TrasPW(grc, p, n);
    if (!closed) {
        Polilinea(grc, p, n, kAperta);
        return;
    }
    if (mark.pieno && grc::Int(grc, kGRCModoColore) != kSoloContorni) {
        const int32_t fill = grc::Int(grc, kGRCModoRiempimento);
        // Filling is forced for this polygon only; the old mode is put back before any of the
        // returns below, so later objects keep their own.
        grc::SetInt(grc, kGRCModoRiempimento, kRiempiSempre);
        Poligono(grc, p, n);
        grc::SetInt(grc, kGRCModoRiempimento, fill);
        // After a fill the outline is added only for the thick continuous line type. Unfilled
        // marks and the outlines-only colour mode go straight to the outline.
        if (grc::Int(grc, kGRCTipoLinea) != kLineaContinuaSpessa) return;
        if (grc::Stopped(grc)) return;
    }
    Polilinea(grc, p, n, kChiusa);
}

void QuotaMarkLinea(uint8_t* grc, const uint8_t* fissa, RecordStileLinea& style, double x, double y, double angle,
                    int32_t sign, int32_t k) {
    DatiQuota q;
    // Reads without a length check, so the caller must pass at least kDimFissa bytes.
    q.Leggi(fissa);
    Simboli(grc, q, style, x, y, angle, sign, k, Specchio::ConVerso);
}

void QuotaMarks(uint8_t* grc, OggettoEspanso& quota) {
    DatiQuota q;
    if (!q.Leggi(quota)) return;
    RecordStileLinea linea;
    const int32_t n = q.n;
    if (q.tipo == kQuotaRaggio || q.tipo == kQuotaDiametro) {
        // Radius and diameter marks stand at (ds, 0) whatever the element filter passes.
        if (!grc::Stopped(grc)) Simboli(grc, q, linea, q.ds, 0, 0, 1, 1, Specchio::SoloFlag);
        return;
    }
    double xPrima = 0, yPrima = 0;
    for (int32_t c = 1; c <= n; ++c) {
        if (grc::Stopped(grc)) return;
        double xp = 0, yp = 0;
        // A point that cannot be read ends the whole walk, because the next span would have no
        // valid start.
        if (!PuntoQuota(quota, c, xp, yp)) return;
        // The previous point is updated before the filter is asked, so a filtered-out element
        // still serves as the start of the next span.
        const double xPrecedente = xPrima, yPrecedente = yPrima;
        xPrima = xp, yPrima = yp;
        int32_t draw = 1;
        FiltroElemento(grc, c, n, draw);
        if (grc::Stopped(grc)) return;
        if (!draw) continue;
        const int32_t k = c < n ? 2 : 3;
        switch (q.tipo) {
        case kQuotaLineare: {
            // A chain has marks only from its second point on. Element 2 also draws the first
            // point's mark, so with n = 2 it uses groups 1 and 3, and filtering it out drops both.
            if (c < 2) break;
            // The angle stays 0 for spans running left; the sign mirrors the marks instead.
            const int32_t s = xp - xPrecedente < 0 ? -1 : 1;
            if (c == 2) QuotaMarkLinea(grc, quota.fissa, linea, xPrecedente, 0, 0, s, 1);
            QuotaMarkLinea(grc, quota.fissa, linea, xp, 0, 0, s, k);
            break;
        }
        case kQuotaAngolare: {
            if (c < 2) break;
            // Here yp is an angle and ds the arc radius. Marks point along the tangent, a quarter
            // turn on from the radius, and the sweep's sign takes the role that the x difference
            // has in a linear chain.
            const double s = Segno(Apertura(yPrecedente, yp));
            if (c == 2)
                Simboli(grc, q, linea, q.ds * std::cos(yPrecedente), q.ds * std::sin(yPrecedente),
                        yPrecedente + kMezzoPi, s, 1, Specchio::ConVerso);
            Simboli(grc, q, linea, q.ds * std::cos(yp), q.ds * std::sin(yp), yp + kMezzoPi, s, k,
                    Specchio::ConVerso);
            break;
        }
        case kQuotaCoordinata:
            // The last element is tested first, so a single coordinate uses group 3, not 1.
            Simboli(grc, q, linea, xp, 0, 0, Segno(xp), c == n ? 3 : c == 1 ? 1 : 2, Specchio::ConVerso);
            break;
        case kQuotaDirettrice:
            // One mark at the frame's origin, directed towards the first point; later elements add
            // none.
            if (c == 1) Simboli(grc, q, linea, 0, 0, std::atan2(yp, xp), 1, 1, Specchio::SoloFlag);
            break;
        case kQuotaLineareBase: {
            // Every element has its own line from 0 to xp, stacked by element number: L5 = 10 and
            // D = 2.5 give a step of 0.5, so element 3 lies at 1.0, or at -1.0 when reversed. Each
            // line has two ends, hence groups 1 and 3 and never 2.
            double y0 = (c - 1) * q.PassoBase();
            if (q.rovesciata) y0 = -y0;
            Simboli(grc, q, linea, 0, y0, 0, Segno(xp), 1, Specchio::ConVerso);
            Simboli(grc, q, linea, xp, y0, 0, Segno(xp), 3, Specchio::ConVerso);
            break;
        }
        case kQuotaAngolareBase: {
            // The stacking goes outwards by radius, and each arc starts at angle 0, where the
            // tangent is pi/2.
            const double R = q.ds + (c - 1) * q.PassoBase();
            Simboli(grc, q, linea, R, 0, kMezzoPi, Segno(yp), 1, Specchio::ConVerso);
            Simboli(grc, q, linea, R * std::cos(yp), R * std::sin(yp), yp + kMezzoPi, Segno(yp), 3,
                    Specchio::ConVerso);
            break;
        }
        default:
            return;
        }
    }
}
