#include "cad/engine/render/thick_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/dashed_lines.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"

namespace {

// A round cap is a half circle of 16 points, 15 steps of pi/15.
constexpr double kPassoArco = std::numbers::pi / 15;
// A turn sharper than about 179.19 degrees is mitred as if it were that sharp, which keeps the
// mitre point within about 141 half widths of its vertex.
constexpr double kDotMinimo = -0.9999;
// The most points a cap adds to one side: a side holds n + 2k - 2 points, k at most 16 (round).
constexpr int32_t kPuntiCapoMassimi = 16;
// The first size of the run block of the thick dashed polyline (100 vertex records).
constexpr int32_t kBloccoTratto = 4000;
// Vertex records of a dash run closer than the segment length over this are dropped.
constexpr double kFrazioneVicini = 1e-6;

Vettore3 At(double x, double y) {
    return Vettore3{x, y, 0};
}

int32_t Cap(const uint8_t* grc, int32_t at) {
    return grc::Int(grc, at);
}

// k of the side room n + 2k - 2 of a cap.
int32_t PuntiCapo(int32_t cap) {
    switch (cap) {
    case kCapoTondo:
        return 16;
    case kCapoAppuntito:
        return 3;
    default:
        return 2;
    }
}

// The side room of the cap in force for single segments and dashes; the blocks themselves are
// sized for the largest cap, so that no code read from a style can make a side overflow.
int32_t Stanza(const uint8_t* grc, int32_t n) {
    return n + 2 * PuntiCapo(Cap(grc, kGRCCapoSegmento)) - 2;
}
int32_t StanzaBlocco(int32_t n) {
    return std::max(n, 1) + 2 * kPuntiCapoMassimi - 2;
}

// A block of count points, or null when its size does not fit a block (the outline of a
// polyline of tens of millions of points): the caller then draws nothing.
Vettore3* BloccoPunti(int64_t count) {
    const int64_t bytes = count * static_cast<int64_t>(sizeof(Vettore3));
    Vettore3* block = nullptr;
    if (count > 0 && bytes <= INT32_MAX) Allocate(block, static_cast<int32_t>(bytes));
    return block;
}

struct Lato {
    Vettore3* p;
    int32_t n;
    void Add(double x, double y) { p[n++] = At(x, y); }
};

// Left and right points at a vertex, P +- h n of its own direction.
void Piatti(const PuntoSpessore& r, Lato& left, Lato& right) {
    left.Add(r.x - r.h * r.s, r.y + r.h * r.c);
    right.Add(r.x + r.h * r.s, r.y - r.h * r.c);
}

// The mitre at vertex at, the incoming segment having the direction of record in.
void Mitra(const PuntoSpessore& in, const PuntoSpessore& at, Lato& left, Lato& right) {
    const double ax = in.c, ay = in.s;
    const double cross = ax * at.s - ay * at.c;
    const double dot = ax * at.c + ay * at.s;
    double e = std::fabs(cross) * at.h / (std::max(dot, kDotMinimo) + 1);
    if (cross < 0) e = -e;
    const double nx = -ay, ny = ax;
    left.Add(at.x + at.h * nx - e * ax, at.y + at.h * ny - e * ay);
    right.Add(at.x - at.h * nx + e * ax, at.y - at.h * ny + e * ay);
}

void CapoIniziale(const uint8_t* grc, const PuntoSpessore& r, Lato& left, Lato& right) {
    const double h = r.h, ux = r.c, uy = r.s, nx = -uy, ny = ux;
    switch (Cap(grc, kGRCCapoIniziale)) {
    case kCapoPiatto:
        Piatti(r, left, right);
        return;
    case kCapoQuadrato:
        left.Add(r.x + h * (nx - ux), r.y + h * (ny - uy));
        right.Add(r.x + h * (-nx - ux), r.y + h * (-ny - uy));
        return;
    case kCapoTondo: {
        left.Add(r.x + h * nx, r.y + h * ny);
        const double t = std::atan2(uy, ux);
        for (int32_t k = 1; k <= 15; ++k) {
            const double a = t + std::numbers::pi / 2 + k * kPassoArco;
            right.Add(r.x + h * std::cos(a), r.y + h * std::sin(a));
        }
        return;
    }
    case kCapoAppuntito:
        left.Add(r.x + h * nx, r.y + h * ny);
        right.Add(r.x - h * ux, r.y - h * uy);
        right.Add(r.x - h * nx, r.y - h * ny);
        return;
    default:
        CADFatalError("SpessorePoligonale_StartCap");
        Piatti(r, left, right);
        return;
    }
}

void CapoFinale(const uint8_t* grc, const PuntoSpessore& r, Lato& left, Lato& right) {
    const double h = r.h, ux = r.c, uy = r.s, nx = -uy, ny = ux;
    switch (Cap(grc, kGRCCapoFinale)) {
    case kCapoPiatto:
        Piatti(r, left, right);
        return;
    case kCapoQuadrato:
        left.Add(r.x + h * (nx + ux), r.y + h * (ny + uy));
        right.Add(r.x + h * (-nx + ux), r.y + h * (-ny + uy));
        return;
    case kCapoTondo: {
        right.Add(r.x - h * nx, r.y - h * ny);
        left.Add(r.x + h * nx, r.y + h * ny);
        const double t = std::atan2(uy, ux);
        for (int32_t k = 1; k <= 14; ++k) {
            const double a = t + std::numbers::pi / 2 - k * kPassoArco;
            left.Add(r.x + h * std::cos(a), r.y + h * std::sin(a));
        }
        return;
    }
    case kCapoAppuntito:
        right.Add(r.x - h * nx, r.y - h * ny);
        left.Add(r.x + h * nx, r.y + h * ny);
        left.Add(r.x + h * ux, r.y + h * uy);
        return;
    default:
        CADFatalError("SpessorePoligonale_EndCap");
        Piatti(r, left, right);
        return;
    }
}

// The closed outline of an open thick line: the right side, then the left side reversed.
int32_t Contorno(const Vettore3* left, int32_t leftCount, const Vettore3* right, int32_t rightCount,
                 Vettore3* outline) {
    std::copy(right, right + rightCount, outline);
    std::reverse_copy(left, left + leftCount, outline + rightCount);
    return leftCount + rightCount;
}

// Half widths in force: the two ends of what is drawn (equal unless the element tapers).
void SemiSpessori(const uint8_t* grc, double& inizio, double& fine) {
    if (grc::Int(grc, kGRCSpessoriElemento) == 1) {
        inizio = grc::Real(grc, kGRCSpessoreIniziale) / 2;
        fine = grc::Real(grc, kGRCSpessoreFinale) / 2;
    } else {
        inizio = fine = grc::Real(grc, kGRCSpessore) / 2;
    }
}

double Distanza(const Vettore3& a, const Vettore3& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Vertex records of a thick continuous polyline: n records when open, n + 1 when closed (see
// DrawPolylineCS). A segment of zero length takes the direction of the segment before it (or of
// the first one that has a length): the unit x direction it would otherwise get would put a
// false mitre at a repeated point and notch the line there.
void RecordPolilinea(const uint8_t* grc, const Vettore3* points, int32_t n, bool chiusa, PuntoSpessore* rec) {
    const int32_t segments = chiusa ? n : n - 1;
    double totale = 0;
    int32_t primo = -1;
    for (int32_t i = 0; i < n; ++i)
        rec[i] = PuntoSpessore{points[i].x, points[i].y, 1, 0, 0};
    for (int32_t i = 0; i < segments; ++i) {
        double length = 0, c = 1, s = 0;
        DirezioneSegmento(&points[i].x, &points[(i + 1) % n].x, length, c, s);
        totale += length;
        if (length > 0) {
            rec[i].c = c, rec[i].s = s;
            if (primo < 0) primo = i;
        } else {
            rec[i].h = -1; // marks a zero-length segment until its direction is settled
        }
    }
    if (primo >= 0) {
        for (int32_t j = 1; j < segments; ++j) {
            const int32_t i = chiusa ? (primo + j) % segments : j;
            const int32_t prima = chiusa ? (i + segments - 1) % segments : (i < primo ? primo : i - 1);
            if (rec[i].h < 0) rec[i].c = rec[prima].c, rec[i].s = rec[prima].s;
        }
        if (!chiusa)
            for (int32_t i = 0; i < primo; ++i)
                rec[i].c = rec[primo].c, rec[i].s = rec[primo].s;
    }
    if (!chiusa && n >= 2) rec[n - 1].c = rec[n - 2].c, rec[n - 1].s = rec[n - 2].s;
    if (chiusa) {
        rec[n] = PuntoSpessore{points[0].x, points[0].y, rec[n - 1].c, rec[n - 1].s, 0};
        const int32_t tipo = grc::Int(grc, kGRCTipoOggettoCorrente);
        if (grc::Int(grc, kGRCSpessoriElemento) == 1 && (tipo == kTipoCerchio || tipo == kTipoEllisse))
            rec[n].c = rec[0].c, rec[n].s = rec[0].s;
    }

    double inizio = 0, fine = 0;
    SemiSpessori(grc, inizio, fine);
    const double pendenza = (fine - inizio) / (totale == 0 ? 1 : totale);
    double s = 0;
    const int32_t records = chiusa ? n + 1 : n;
    for (int32_t i = 0; i < records; ++i) {
        rec[i].h = inizio + pendenza * s;
        if (i < segments) s += Distanza(points[i], points[(i + 1) % n]);
    }
}

// The pattern of the pen state can be walked: a positive dash unit and dash values of a positive
// total length. Another pattern could never reach the end of a segment.
// The phase after a segment of length L: the next segment starts where this one ends.
void AggiornaFase(uint8_t* grc, double f0, double L) {
    const double t = f0 + L / grc::Real(grc, kGRCPassoTratteggio);
    grc::SetReal(grc, kGRCFaseTratteggio, t - std::trunc(t));
}

BoxQuattroAngoli BoxCresciuto(const uint8_t* grc, int32_t at) {
    BoxQuattroAngoli out;
    BoxSpessore(grc, grc::Get<BoxQuattroAngoli>(grc, at), out);
    return out;
}

// One thick piece of a segment, from distance a to distance b after q along u, half widths
// h0 + g x (offset + distance); both ends get capoSegmento.
void PezzoSpesso(uint8_t* grc, const Vettore3& q, double c, double s, double a, double b, double h0, double g,
                 double offset) {
    const SegmentoSpessore piece{q.x + c * a, q.y + s * a, c, s, h0 + g * (offset + a),
                                 q.x + c * b, q.y + s * b, c, s, h0 + g * (offset + b)};
    Vettore3 outline[kMaxPuntiSegmentoSpessore];
    int32_t count = 0;
    SpessoreSegmento(grc, piece, outline, count);
    if (count > 0) DrawPolygon(grc, outline, count);
}

// Draws a pending run of thick dash vertices as one outline and empties it. L is the length of
// the segment being walked: records closer than a millionth of it to the last one kept add
// nothing but a false mitre, and are dropped (as are exact repeats, for a segment of no length).
void TrattoSpesso(uint8_t* grc, int32_t& r, PuntoSpessore* rec, double L) {
    if (r < 2) {
        r = 0;
        return;
    }
    const double vicino = L * kFrazioneVicini;
    int32_t kept = 1;
    for (int32_t i = 1; i < r; ++i) {
        const double d = std::hypot(rec[i].x - rec[kept - 1].x, rec[i].y - rec[kept - 1].y);
        if (d < vicino || d == 0) continue;
        rec[kept++] = rec[i];
    }
    r = kept;
    if (kept < 2) {
        r = 0;
        return;
    }
    const int32_t iniziale = Cap(grc, kGRCCapoIniziale), finale = Cap(grc, kGRCCapoFinale);
    const int32_t capo = Cap(grc, kGRCCapoSegmento);
    grc::SetInt(grc, kGRCCapoIniziale, capo);
    grc::SetInt(grc, kGRCCapoFinale, capo);
    for (int32_t i = 0; i + 1 < kept; ++i) {
        const double dx = rec[i + 1].x - rec[i].x, dy = rec[i + 1].y - rec[i].y;
        double length = std::hypot(dx, dy);
        if (length == 0) length = 1;
        rec[i].c = dx / length, rec[i].s = dy / length;
    }
    rec[kept - 1].c = rec[kept - 2].c, rec[kept - 1].s = rec[kept - 2].s;

    const int32_t stanza = Stanza(grc, kept), blocco = StanzaBlocco(kept);
    Vettore3* block = BloccoPunti(4 * static_cast<int64_t>(blocco));
    if (block) {
        Vettore3* left = block;
        Vettore3* right = block + blocco;
        Vettore3* outline = block + 2 * blocco;
        int32_t lc = 0, rc = 0;
        SpessorePoligonale(grc, rec, kept, left, right, lc, rc, kSpessoreAperto);
        if (lc > stanza || rc > stanza) CADFatalError("DrawPolylineTS");
        DrawPolygon(grc, outline, Contorno(left, lc, right, rc, outline));
        Deallocate(block);
    }
    grc::SetInt(grc, kGRCCapoIniziale, iniziale);
    grc::SetInt(grc, kGRCCapoFinale, finale);
    r = 0;
}

} // namespace

void SpessoreSegmento(const uint8_t* grc, const SegmentoSpessore& g, Vettore3* p, int32_t& count) {
    count = 0;
    const double n1x = -g.s1, n1y = g.c1, n2x = -g.s2, n2y = g.c2;
    const double h1 = g.h1, h2 = g.h2;
    switch (Cap(grc, kGRCCapoSegmento)) {
    case kCapoPiatto:
        p[0] = At(g.x1 + h1 * n1x, g.y1 + h1 * n1y);
        p[1] = At(g.x1 - h1 * n1x, g.y1 - h1 * n1y);
        p[2] = At(g.x2 - h2 * n2x, g.y2 - h2 * n2y);
        p[3] = At(g.x2 + h2 * n2x, g.y2 + h2 * n2y);
        count = 4;
        return;
    case kCapoQuadrato:
        p[0] = At(g.x1 + h1 * (n1x - g.c1), g.y1 + h1 * (n1y - g.s1));
        p[1] = At(g.x1 + h1 * (-n1x - g.c1), g.y1 + h1 * (-n1y - g.s1));
        p[2] = At(g.x2 + h2 * (-n2x + g.c2), g.y2 + h2 * (-n2y + g.s2));
        p[3] = At(g.x2 + h2 * (n2x + g.c2), g.y2 + h2 * (n2y + g.s2));
        count = 4;
        return;
    case kCapoTondo: {
        const double t1 = std::atan2(g.s1, g.c1), t2 = std::atan2(g.s2, g.c2);
        for (int32_t k = 0; k < 16; ++k) {
            const double a = t1 + std::numbers::pi / 2 + k * kPassoArco;
            p[k] = At(g.x1 + h1 * std::cos(a), g.y1 + h1 * std::sin(a));
        }
        for (int32_t k = 0; k < 16; ++k) {
            const double a = t2 - std::numbers::pi / 2 + k * kPassoArco;
            p[16 + k] = At(g.x2 + h2 * std::cos(a), g.y2 + h2 * std::sin(a));
        }
        count = 32;
        return;
    }
    case kCapoAppuntito:
        p[0] = At(g.x1 + h1 * n1x, g.y1 + h1 * n1y);
        p[1] = At(g.x1 - h1 * g.c1, g.y1 - h1 * g.s1);
        p[2] = At(g.x1 - h1 * n1x, g.y1 - h1 * n1y);
        p[3] = At(g.x2 - h2 * n2x, g.y2 - h2 * n2y);
        p[4] = At(g.x2 + h2 * g.c2, g.y2 + h2 * g.s2);
        p[5] = At(g.x2 + h2 * n2x, g.y2 + h2 * n2y);
        count = 6;
        return;
    default:
        CADFatalError("SpessoreSegmento");
        return;
    }
}

void SpessorePoligonale(const uint8_t* grc, const PuntoSpessore* records, int32_t n, Vettore3* left,
                        Vettore3* right, int32_t& leftCount, int32_t& rightCount, int32_t mode) {
    leftCount = rightCount = 0;
    if (mode != kSpessoreAperto && mode != kSpessoreChiuso) {
        CADFatalError("SpessorePoligonale");
        return;
    }
    if (n < 2) {
        CADFatalError("SpessorePoligonale");
        // One record still has its two caps; without a record there is nothing to read.
        if (n < 1) return;
    }
    Lato l{left, 0}, r{right, 0};
    if (mode == kSpessoreAperto) {
        CapoIniziale(grc, records[0], l, r);
        for (int32_t k = 1; k + 1 < n; ++k)
            Mitra(records[k - 1], records[k], l, r);
        CapoFinale(grc, records[n - 1], l, r);
    } else {
        // A constant width closes the ring with a mitre at the first point; a tapering one has
        // two widths there, so the ring is cut square at the first point instead.
        const bool costante = records[n].h == records[0].h;
        if (costante)
            Mitra(records[n], records[0], l, r);
        else
            Piatti(records[0], l, r);
        for (int32_t k = 1; k < n; ++k)
            Mitra(records[k - 1], records[k], l, r);
        if (!costante) Piatti(records[n], l, r);
    }
    leftCount = l.n;
    rightCount = r.n;
}

void DrawLine(uint8_t* grc, const Vettore3 (&segment)[2]) {
    switch (grc::Int(grc, kGRCTipoLinea)) {
    case kLineaContinuaSottile:
        DrawLineCF(grc, segment);
        return;
    case kLineaContinuaSpessa:
        DrawLineCS(grc, segment);
        return;
    case kLineaTratteggiataSottile:
        DrawLineTF(grc, segment);
        return;
    case kLineaTratteggiataSpessa:
        DrawLineTS(grc, segment);
        return;
    default:
        return;
    }
}

void DrawPolyline(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed) {
    switch (grc::Int(grc, kGRCTipoLinea)) {
    case kLineaContinuaSottile:
        DrawPolylineCF(grc, points, n, closed);
        return;
    case kLineaContinuaSpessa:
        DrawPolylineCS(grc, points, n, closed);
        return;
    case kLineaTratteggiataSottile:
        DrawPolylineTF(grc, points, n, closed);
        return;
    case kLineaTratteggiataSpessa:
        DrawPolylineTS(grc, points, n, closed);
        return;
    default:
        return;
    }
}

void DrawLineCS(uint8_t* grc, const Vettore3 (&segment)[2]) {
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    ScalaSpessoreTrasf(grc, 1);
    ScalaSpessoreTrasf(grc, 2);
    double h1 = 0, h2 = 0, length = 0, c = 1, s = 0;
    SemiSpessori(grc, h1, h2);
    DirezioneSegmento(&segment[0].x, &segment[1].x, length, c, s);
    const SegmentoSpessore piece{segment[0].x, segment[0].y, c, s, h1, segment[1].x, segment[1].y, c, s, h2};
    Vettore3 outline[kMaxPuntiSegmentoSpessore];
    int32_t count = 0;
    SpessoreSegmento(grc, piece, outline, count);
    if (count > 0) DrawPolygon(grc, outline, count);
    ScalaSpessoreTrasf(grc, 3);
}

void DrawPolylineCS(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed) {
    if (closed != kSpessoreAperto && closed != kSpessoreChiuso) return;
    ScalaSpessoreTrasf(grc, 1);
    ScalaSpessoreTrasf(grc, 2);
    const bool chiusa = closed == kSpessoreChiuso;
    const int32_t records = std::max(n, 0) + (chiusa ? 1 : 0);
    // One block: the vertex records (5 doubles each, counted as points rounded up), then the two
    // sides, then the outline.
    const int32_t blocco = chiusa ? std::max(n, 0) + 1 : StanzaBlocco(n);
    const int64_t puntiRecord = (static_cast<int64_t>(records) * 5 + 2) / 3;
    Vettore3* block = n >= 1 ? BloccoPunti(puntiRecord + 4 * static_cast<int64_t>(blocco)) : nullptr;
    PuntoSpessore* rec = reinterpret_cast<PuntoSpessore*>(block);
    if (block) {
        RecordPolilinea(grc, points, n, chiusa, rec);
        Vettore3* left = block + puntiRecord;
        Vettore3* right = left + blocco;
        int32_t lc = 0, rc = 0;
        if (!chiusa) {
            Vettore3* outline = right + blocco;
            SpessorePoligonale(grc, rec, n, left, right, lc, rc, kSpessoreAperto);
            if (lc > Stanza(grc, n) || rc > Stanza(grc, n)) CADFatalError("DrawPolylineCS");
            DrawPolygon(grc, outline, Contorno(left, lc, right, rc, outline));
        } else {
            SpessorePoligonale(grc, rec, n, left, right, lc, rc, kSpessoreChiuso);
            if (lc > blocco || rc > blocco) CADFatalError("DrawPolylineCS");
            // The right ring goes right after the left one: the filled area is the band between.
            std::memmove(left + lc, right, sizeof(Vettore3) * static_cast<size_t>(rc));
            int32_t counts[2] = {lc, rc};
            if (lc > 0 && rc > 0) DrawPolyPolygon(grc, left, counts, 2);
        }
        Deallocate(block);
    } else if (n < 1) {
        int32_t lc = 0, rc = 0;
        SpessorePoligonale(grc, nullptr, n, nullptr, nullptr, lc, rc, closed);
    }
    ScalaSpessoreTrasf(grc, 3);
}

void DrawLineTS(uint8_t* grc, const Vettore3 (&segment)[2]) {
    if (!LoadSchemaTratteggio(grc).usable) {
        // A pattern that cannot be walked draws the line continuous rather than lose it.
        DrawLineCS(grc, segment);
        return;
    }
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    ScalaSpessoreTrasf(grc, 1);
    ScalaSpessoreTrasf(grc, 2);
    ScalaTratteggioTrasf(grc, segment, 1);
    ScalaTratteggioTrasf(grc, segment, 2);
    const SchemaTratteggio schema = LoadSchemaTratteggio(grc);
    const bool cammina = schema.usable;

    double L = 0, c = 1, s = 0;
    DirezioneSegmento(&segment[0].x, &segment[1].x, L, c, s);
    double h0 = 0, h1 = 0;
    SemiSpessori(grc, h0, h1);
    const double g = (h1 - h0) / (L == 0 ? 1 : L);
    const double U = schema.passo;
    const double f0 = grc::Real(grc, kGRCFaseTratteggio);
    if (cammina) AggiornaFase(grc, f0, L);

    Vettore3 q[2] = {segment[0], segment[1]};
    int32_t flag = 0;
    TestSegmentoBox(BoxCresciuto(grc, kGRCBoxRidisegno), q, flag);
    if (flag) ClipSegmentoBox(BoxCresciuto(grc, kGRCBoxVista), q, flag);
    if (flag) {
        const double D = Distanza(q[0], q[1]);
        const double H = Distanza(q[0], segment[0]);
        if (!SchemaPercorribile(schema, D)) {
            PezzoSpesso(grc, q[0], c, s, 0, D, h0, g, H);
        } else {
            const double pos = f0 + H / U;
            double F = -U * (pos - std::trunc(pos));
            double C = 0;
            const int32_t m = schema.count;
            bool fine = false;
            while (F < D && !fine) {
                for (int32_t k = 0; k < m; ++k) {
                    if (grc::Stopped(grc)) {
                        fine = true;
                        break;
                    }
                    const double d = schema.tratti[k];
                    F += std::fabs(d);
                    if (F > 0 && d >= 0) PezzoSpesso(grc, q[0], c, s, C, std::min(F, D), h0, g, H);
                    C = std::max(F, 0.0);
                    if (F >= D) {
                        fine = true;
                        break;
                    }
                }
            }
        }
    }
    ScalaTratteggioTrasf(grc, segment, 3);
    ScalaSpessoreTrasf(grc, 3);
}

void DrawPolylineTS(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed) {
    const bool chiusa = closed == kSpessoreChiuso;
    if (!LoadSchemaTratteggio(grc).usable) {
        DrawPolylineCS(grc, points, n, chiusa ? kSpessoreChiuso : kSpessoreAperto);
        return;
    }
    const int32_t segments = n < 2 ? 0 : (chiusa ? n : n - 1);
    if (segments < 1) return;
    ScalaSpessoreTrasf(grc, 1);
    ScalaSpessoreTrasf(grc, 2);
    int32_t size = kBloccoTratto;
    PuntoSpessore* run = nullptr;
    Allocate(run, size);
    if (!run) {
        ScalaSpessoreTrasf(grc, 3);
        return;
    }
    ScalaTratteggioTrasf(grc, points, 1);

    double totale = 0;
    for (int32_t i = 0; i < segments; ++i)
        totale += Distanza(points[i], points[(i + 1) % n]);
    double h0 = 0, h1 = 0;
    SemiSpessori(grc, h0, h1);
    const double g = (h1 - h0) / (totale == 0 ? 1 : totale);
    const BoxQuattroAngoli ridisegno = BoxCresciuto(grc, kGRCBoxRidisegno);
    const BoxQuattroAngoli vista = BoxCresciuto(grc, kGRCBoxVista);

    int32_t r = 0;
    double inizio = 0; // distance of the segment's start from point 1 along the polyline
    double L = 0;
    bool interrotto = false;
    for (int32_t i = 0; i < segments && !interrotto; ++i) {
        const Vettore3 segment[2] = {points[i], points[(i + 1) % n]};
        ScalaTratteggioTrasf(grc, segment, 3);
        ScalaTratteggioTrasf(grc, segment, 2);
        double c = 1, s = 0;
        DirezioneSegmento(&segment[0].x, &segment[1].x, L, c, s);
        const double f0 = grc::Real(grc, kGRCFaseTratteggio);
        const SchemaTratteggio schema = LoadSchemaTratteggio(grc);
        if (schema.usable) AggiornaFase(grc, f0, L);
        const double partenza = inizio;
        inizio += L;

        Vettore3 q[2] = {segment[0], segment[1]};
        int32_t flag = 0;
        TestSegmentoBox(ridisegno, q, flag);
        if (flag) ClipSegmentoBox(vista, q, flag);
        if (!flag) {
            // The dash pending at the end of the previous segment ends there: carried on, it
            // would be drawn straight across this culled segment into the next.
            TrattoSpesso(grc, r, run, L);
            continue;
        }
        const double D = Distanza(q[0], q[1]);
        const double H = Distanza(q[0], segment[0]);
        if (H > 0) TrattoSpesso(grc, r, run, L);

        auto punto = [&](double at) {
            return PuntoSpessore{q[0].x + c * at, q[0].y + s * at, c, s, h0 + g * (partenza + H + at)};
        };
        auto aggiungi = [&](double at) {
            void* cell = run;
            ExpandMemoryDouble(cell, size, (r + 1) * static_cast<int32_t>(sizeof(PuntoSpessore)));
            run = static_cast<PuntoSpessore*>(cell);
            if (run && size >= (r + 1) * static_cast<int32_t>(sizeof(PuntoSpessore))) run[r++] = punto(at);
        };
        if (!SchemaPercorribile(schema, D)) {
            // Dashes closer than a pixel: the visible piece goes on the run as one stretch.
            if (r == 0) aggiungi(0);
            aggiungi(D);
            continue;
        }
        if (r == 0) {
            r = 1;
            run[0] = punto(0);
        }
        const double U = schema.passo;
        const int32_t m = schema.count;
        const double pos = f0 + H / U;
        double F = -U * (pos - std::trunc(pos));
        bool lascia = false;
        while (F < D && !lascia) {
            for (int32_t j = 0; j < m; j += 2) {
                TestInterruzione(grc);
                if (grc::Stopped(grc)) {
                    interrotto = true;
                    break;
                }
                F += std::fabs(schema.tratti[j]);
                if (F > 0) {
                    if (F >= D) {
                        aggiungi(D);
                        lascia = true;
                        break;
                    }
                    aggiungi(F);
                    TrattoSpesso(grc, r, run, L);
                }
                if (j + 1 < m) F += std::fabs(schema.tratti[j + 1]);
                if (F > 0) {
                    TrattoSpesso(grc, r, run, L);
                    if (F < D) {
                        r = 1;
                        run[0] = punto(F);
                    } else {
                        r = 0;
                    }
                }
                if (F >= D) {
                    lascia = true;
                    break;
                }
            }
            if (interrotto) break;
        }
    }
    if (!interrotto) TrattoSpesso(grc, r, run, L);
    ScalaTratteggioTrasf(grc, points, 3);
    ScalaSpessoreTrasf(grc, 3);
    Deallocate(run);
}
