// Conversion of curves into polylines.
#include "cad/engine/geometry/curve_to_polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

// The element-list header repeats the polyline field offsets that polyline_element.h defines, so
// the two cannot share a translation unit; the routines needed here are declared by themselves.
void AccessElemPL(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access);
void CopyPar(OggettoEspanso& target, const OggettoEspanso& source);

namespace {

constexpr int32_t kAccessoAggiungi = 12;
constexpr int32_t kPuntiEllissePL = 160;
// CopySpe in element_list_geometry.cpp steps over 50 target elements for a spline, so this must
// stay one more than its kSegmentiSpline.
constexpr int32_t kPuntiSplineDXF = 51;
// Likewise one more than kSegmentiArco: 100 points are joined by 99 segments.
constexpr int32_t kPuntiArcoDXF = 100;
// Serves both as the size asked for the target's fixed part and as the cap on the bytes copied
// into it.
constexpr int32_t kDimFissaPolilinea = 160;
// Compared with the cosine of the tilt between the arc's normal and world z, so 1e-4 admits a tilt
// of about 0.8 degrees.
constexpr double kTolleranzaPianoDXF = 1e-4;

// The matrix is stored by columns: m[0], m[1], m[2] are the image of the local x axis. The product
// therefore takes a vector from the object's frame to the world.
Vettore3 Per(const MatriceRotazione& M, const Vettore3& v) {
    return {M.m[0] * v.x + M.m[3] * v.y + M.m[6] * v.z, M.m[1] * v.x + M.m[4] * v.y + M.m[7] * v.z,
            M.m[2] * v.x + M.m[5] * v.y + M.m[8] * v.z};
}

Vettore3 Meno(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The kind alone decides how many bytes are read from corpo, so the caller's array must hold at
// least SizeEPL of that kind. The rest of the buffer stays zero.
void Aggiungi(OggettoEspanso& polilinea, int32_t tipo, const double* corpo) {
    TestaElementoPL testa{tipo, 0};
    double copia[kMaxRealiElemento] = {};
    std::memcpy(copia, corpo, static_cast<size_t>(SizeEPL({tipo, 0})));
    int32_t posizione = 0;
    AccessElemPL(polilinea, posizione, &testa, copia, kAccessoAggiungi);
}

// A segment body is a displacement and not an end point; each element starts where the one before
// it ended.
void AggiungiSegmento(OggettoEspanso& polilinea, const Vettore3& v) {
    const double corpo[3] = {v.x, v.y, v.z};
    Aggiungi(polilinea, kElementoSegmento, corpo);
}

// Segments through the points in order, closed back to the first when asked.
void SegmentiDaPunti(OggettoEspanso& polilinea, const Vettore3* punti, int32_t n, bool chiusa) {
    // n points give n - 1 segments. Only differences are used, so adding the same offset to every
    // point changes nothing.
    for (int32_t k = 1; k < n; ++k)
        AggiungiSegmento(polilinea, Meno(punti[k], punti[k - 1]));
    // A single point has nothing to close, hence the test on n.
    if (chiusa && n > 1) AggiungiSegmento(polilinea, Meno(punti[0], punti[n - 1]));
}

// The source's matrix with its origin moved to the point p of its own frame.
void Piazzamento(OggettoEspanso& polilinea, const OggettoEspanso& sorgente, const Vettore3& p) {
    Vettore3 O{};
    MatriceRotazione M{};
    RiferimentoFissa(sorgente.fissa, O, M);
    // p is turned into world axes before it is added to the origin. The matrix itself is then
    // copied unchanged, so displacements measured in the source's frame stay valid in the
    // polyline. For a circle of radius 5 and p = (5, 0, 0), the origin moves by five times the
    // matrix's first column.
    const Vettore3 d = Per(M, p);
    ScriviVettoreFissa(polilinea.fissa, kOffOrigine, {O.x + d.x, O.y + d.y, O.z + d.z});
    std::memcpy(polilinea.fissa + kOffMatrice, &M, sizeof M);
}

void CopiaReali(OggettoEspanso& target, const OggettoEspanso& source) {
    if (source.numReali <= 0 || !source.reali) return;
    // Sizes here are in bytes while numReali counts doubles. A short list still gets a block of
    // kDimBloccoIniziale bytes.
    const int32_t size = std::max(8 * source.numReali, kDimBloccoIniziale);
    Reallocate(target.reali, size);
    // Without a block the count is not written, so it never announces reals that were not copied.
    if (!target.reali) return;
    target.dimReali = size;
    std::memcpy(target.reali, source.reali, static_cast<size_t>(8 * source.numReali));
    target.numReali = source.numReali;
}

// Code, layer, style block and closed flag before the elements are added.
void Inizio(OggettoEspanso& polilinea, const OggettoEspanso& sorgente, bool chiusa) {
    polilinea.codice = sorgente.codice;
    polilinea.layer = sorgente.layer;
    const LayoutOggetto* da = LayoutTipoOggetto(sorgente.tipo);
    const LayoutOggetto* a = LayoutTipoOggetto(kTipoPolilinea);
    // The style fields sit at offsets that depend on the object type, so each copy reads through
    // the source's layout and writes through the polyline's. If either layout is not found, the
    // target keeps the style it was created with.
    if (da && a) {
        polilinea.fissa[a->modo] = sorgente.fissa[da->modo];
        std::memcpy(polilinea.fissa + a->riferimento[kIndiceColore],
                    sorgente.fissa + da->riferimento[kIndiceColore], 4);
        std::memcpy(polilinea.fissa + a->riferimento[kIndiceLinea],
                    sorgente.fissa + da->riferimento[kIndiceLinea], 4);
        std::memcpy(polilinea.fissa + a->slot[kIndiceColore], sorgente.fissa + da->slot[kIndiceColore], 8);
        std::memcpy(polilinea.fissa + a->slot[kIndiceLinea], sorgente.fissa + da->slot[kIndiceLinea], 32);
    }
    polilinea.fissa[kOffPolilineaChiusa] = chiusa ? 1 : 0;
}

// Only the rectangle and the polygon pass parametri as true; the other conversions leave CopyPar
// out.
void Fine(OggettoEspanso& polilinea, const OggettoEspanso& sorgente, bool parametri) {
    CopyTieOggetto(polilinea, sorgente);
    CopiaReali(polilinea, sorgente);
    if (parametri) CopyPar(polilinea, sorgente);
}

// A curve whose body becomes one element unchanged.
void UnElemento(OggettoEspanso& polilinea, const OggettoEspanso& sorgente, int32_t tipo, int32_t reali) {
    Inizio(polilinea, sorgente, false);
    // The element starts at the source's own origin, so its reference block is taken over whole
    // and Piazzamento is not needed.
    std::memcpy(polilinea.fissa, sorgente.fissa, kDimRiferimento);
    double corpo[kMaxRealiElemento] = {};
    // The geometry of these curves begins at byte 96 of the fixed part; reali tells how many
    // doubles of it form the element body.
    std::memcpy(corpo, sorgente.fissa + 96, static_cast<size_t>(8 * reali));
    Aggiungi(polilinea, tipo, corpo);
    Fine(polilinea, sorgente, false);
}

// Points relative to the first, which becomes the origin; then segments through them.
void DaPuntiRelativi(OggettoEspanso& polilinea, const OggettoEspanso& sorgente, Vettore3* punti, int32_t n,
                     bool chiusa) {
    // The placement has to be taken first, because the loop below turns punti[0] into zero. The
    // array must hold at least one point.
    Piazzamento(polilinea, sorgente, punti[0]);
    // This must be a copy: the first pass of the loop overwrites punti[0], and a reference would
    // then subtract zero from all later points.
    const Vettore3 primo = punti[0];
    for (int32_t k = 0; k < n; ++k)
        punti[k] = Meno(punti[k], primo);
    SegmentiDaPunti(polilinea, punti, n, chiusa);
}

} // namespace

void RettangoloToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& rettangolo) {
    Inizio(polilinea, rettangolo, true);
    std::memcpy(polilinea.fissa, rettangolo.fissa, kDimRiferimento);
    const double a = RealeFissa(rettangolo.fissa, 96), b = RealeFissa(rettangolo.fissa, 104);
    // The first corner lies on the frame's origin, so the reference block copied above already
    // places the polyline. With a = 4 and b = 3 the segments are (4, 0), (0, 3), (-4, 0) and (0,
    // -3).
    const Vettore3 angoli[4] = {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}};
    SegmentiDaPunti(polilinea, angoli, 4, true);
    Fine(polilinea, rettangolo, true);
}

void PoligonoToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& poligono) {
    Inizio(polilinea, poligono, true);
    const double r = RealeFissa(poligono.fissa, 96);
    const int32_t n = InteroFissa(poligono.fissa, 104);
    // Keeps the loop inside the fixed array and turns a negative count into zero.
    const int32_t m = std::min(std::max(n, 0), kMaxVerticiPoligono);
    Vettore3 vertici[kMaxVerticiPoligono];
    // The vertices as the drawing code steps them, the angle added up side by side.
    const double passo = n > 0 ? kDuePi / n : 0.0;
    double theta = 0.0;
    // For r = 2 and n = 4 this gives (2, 0), (0, 2), (-2, 0) and (0, -2), up to rounding.
    for (int32_t k = 0; k < m; ++k) {
        vertici[k] = {r * std::cos(theta), r * std::sin(theta), 0};
        theta += passo;
    }
    // With no vertex there is no first point to place the polyline on, so the polygon's own
    // reference is kept and no element is added.
    if (m > 0)
        DaPuntiRelativi(polilinea, poligono, vertici, m, true);
    else
        std::memcpy(polilinea.fissa, poligono.fissa, kDimRiferimento);
    Fine(polilinea, poligono, true);
}

void CerchioToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& cerchio) {
    Inizio(polilinea, cerchio, true);
    const double r = RealeFissa(cerchio.fissa, 96);
    // An arc element is given by its middle and end point relative to its start, which cannot
    // describe a full turn because start and end would coincide. The circle is therefore split
    // into two halves at Q0 and Q2.
    const Vettore3 Q0{r, 0, 0}, Q1{0, r, 0}, Q2{-r, 0, 0}, Q3{0, -r, 0};
    Piazzamento(polilinea, cerchio, Q0);
    // For r = 5 the first half has middle (-5, 5, 0) and end (-10, 0, 0), the second (5, -5, 0)
    // and (10, 0, 0), so the ends add up to zero and the path closes.
    const Vettore3 m1 = Meno(Q1, Q0), e1 = Meno(Q2, Q0), m2 = Meno(Q3, Q2), e2 = Meno(Q0, Q2);
    const double primo[6] = {m1.x, m1.y, m1.z, e1.x, e1.y, e1.z};
    const double secondo[6] = {m2.x, m2.y, m2.z, e2.x, e2.y, e2.z};
    Aggiungi(polilinea, kElementoArco, primo);
    Aggiungi(polilinea, kElementoArco, secondo);
    Fine(polilinea, cerchio, false);
}

void EllisseToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& ellisse) {
    Inizio(polilinea, ellisse, true);
    Vettore3 punti[kPuntiEllissePL];
    EllisseToRP(ellisse.fissa, punti, kPuntiEllissePL);
    // The closing segment makes 160 elements out of 160 points; the open elliptical arc below gets
    // 159.
    DaPuntiRelativi(polilinea, ellisse, punti, kPuntiEllissePL, true);
    Fine(polilinea, ellisse, false);
}

void ArcoEllisseToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& arco) {
    Inizio(polilinea, arco, false);
    Vettore3 punti[kPuntiEllissePL];
    ArcoEllisseToRP(arco.fissa, punti, kPuntiEllissePL);
    DaPuntiRelativi(polilinea, arco, punti, kPuntiEllissePL, false);
    Fine(polilinea, arco, false);
}

void ArcoCerchioToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& arco) {
    Inizio(polilinea, arco, false);
    const double r = RealeFissa(arco.fissa, 96), a0 = RealeFissa(arco.fissa, 104),
                 s = RealeFissa(arco.fissa, 112);
    const Vettore3 p0{r * std::cos(a0), r * std::sin(a0), 0};
    // The point at half the sweep tells which of the two arcs between the end points is meant, and
    // so carries the sign of s. For r = 2, a0 = 0 and s = π, the body becomes (-2, 2, 0) and (-4,
    // 0, 0).
    const Vettore3 p1{r * std::cos(a0 + s / 2), r * std::sin(a0 + s / 2), 0};
    const Vettore3 p2{r * std::cos(a0 + s), r * std::sin(a0 + s), 0};
    Piazzamento(polilinea, arco, p0);
    const Vettore3 m = Meno(p1, p0), e = Meno(p2, p0);
    const double corpo[6] = {m.x, m.y, m.z, e.x, e.y, e.z};
    Aggiungi(polilinea, kElementoArco, corpo);
    Fine(polilinea, arco, false);
}

void QSplineToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& spline) {
    UnElemento(polilinea, spline, kElementoQSpline, 6);
}

void CSplineToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& spline) {
    UnElemento(polilinea, spline, kElementoCSpline, 9);
}

void RettaToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& retta) {
    UnElemento(polilinea, retta, kElementoSegmento, 3);
}

void PolilineaToDXF(OggettoEspanso& polilinea, const OggettoEspanso& sorgente) {
    polilinea.layer = sorgente.layer;
    const int32_t n = InteroFissa(sorgente.fissa, kOffPolilineaNumElementi);
    void* cella = polilinea.fissa;
    ExpandMemoryDouble(cella, polilinea.dimFissa, kDimFissaPolilinea);
    // The pointer is written back before the null test, so the object holds whatever the expansion
    // left in cella.
    polilinea.fissa = static_cast<uint8_t*>(cella);
    if (!polilinea.fissa) return;
    std::memcpy(polilinea.fissa, sorgente.fissa,
                static_cast<size_t>(std::min(kDimFissaPolilinea, sorgente.dimFissa)));
    // The copied block still carries the source's element count and list size. They are reset
    // because the target's list is rebuilt from nothing by the calls to Aggiungi.
    const int32_t zero = 0;
    std::memcpy(polilinea.fissa + kOffPolilineaNumElementi, &zero, 4);
    std::memcpy(polilinea.fissa + kOffPolilineaDimVariabile, &zero, 4);
    Vettore3 O{};
    MatriceRotazione M{};
    RiferimentoFissa(sorgente.fissa, O, M);
    Vettore3 punti[kPuntiArcoDXF];
    for (int32_t i = 1; i <= n; ++i) {
        Vettore3 inizio{};
        TestaElementoPL testa{};
        double corpo[kMaxRealiElemento] = {};
        PolilineaGetElemKE(sorgente, i, inizio, testa, corpo);
        switch (testa.tipo) {
        case kElementoSegmento:
            Aggiungi(polilinea, kElementoSegmento, corpo);
            break;
        case kElementoQSpline:
            PlQSplineToRP(corpo, punti, kPuntiSplineDXF);
            SegmentiDaPunti(polilinea, punti, kPuntiSplineDXF, false);
            break;
        case kElementoCSpline:
            PlCSplineToRP(corpo, punti, kPuntiSplineDXF);
            SegmentiDaPunti(polilinea, punti, kPuntiSplineDXF, false);
            break;
        case kElementoArco: {
            Vettore3 centro{};
            MatriceRotazione L{};
            double r = 0, ampiezza = 0;
            // The start is the zero vector because the body's points are relative to it; L and the
            // centre are thus in the polyline's own frame, and M is needed to reach the world.
            ArcoCerchio3Punti({0, 0, 0}, {corpo[0], corpo[1], corpo[2]}, {corpo[3], corpo[4], corpo[5]},
                              centro, L, r, ampiezza);
            // Row 3, column 3 of M·L: the world z of the arc's normal.
            const double z = ElementoMatrice(M, 3, 1) * ElementoMatrice(L, 1, 3) +
                             ElementoMatrice(M, 3, 2) * ElementoMatrice(L, 2, 3) +
                             ElementoMatrice(M, 3, 3) * ElementoMatrice(L, 3, 3);
            // Both signs of z pass, since an arc seen from below still lies in a plane parallel to
            // xy. A tilt of 60 degrees gives z = 0.5 and the arc is broken into segments.
            if (std::fabs(std::fabs(z) - 1.0) < kTolleranzaPianoDXF) {
                Aggiungi(polilinea, kElementoArco, corpo);
            } else {
                PlArcoToRP(corpo, punti, kPuntiArcoDXF);
                SegmentiDaPunti(polilinea, punti, kPuntiArcoDXF, false);
            }
            break;
        }
        default:
            CADFatalError("PolilineaToDXF");
            break;
        }
    }
    CopyTieOggetto(polilinea, sorgente);
    CopiaReali(polilinea, sorgente);
}
