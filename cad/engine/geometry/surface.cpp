/*
 * Computes the corner points of prisms, cylinders and pictures from byte offsets in their fixed
 * parts, and packs those points into surface or polyline records. The vertex functions are the
 * common source: the Limiti and Nodi functions forward to them, and the conversions build on the
 * same points, so a changed vertex order must be matched in the face numbering. A packed surface
 * holds its vertices at 24 bytes each, then one node count per face, then the 1-based vertex
 * numbers of the faces in the same order. The measures of a closed point list and the control
 * point comparison stand apart from this.
 */
#include "cad/engine/geometry/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/vector.h"

namespace {

double Rd(const uint8_t* p, int32_t off) {
    double v;
    std::memcpy(&v, p + off, 8);
    return v;
}
int32_t RdI(const uint8_t* p, int32_t off) {
    int32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
void WrI(uint8_t* p, int32_t off, int32_t v) {
    std::memcpy(p + off, &v, 4);
}

// Mode bytes and the offsets of the 48 style bytes of the two solids.
constexpr int32_t kOffPrismaModo = 120;
constexpr int32_t kOffPrismaStili = 128;
constexpr int32_t kOffCilindroModo = 116;
constexpr int32_t kOffCilindroStili = 120;
constexpr int32_t kOffImmagineModo = 188;
constexpr int32_t kOffPolilineaModo = 104;
constexpr int32_t kOffPolilineaStileProprio = 128;
constexpr int32_t kOffPolilineaChiusura = 105;

// The height is stored without regard to mirroring; the mode bit turns it to the other side of the
// base plane, so a height of 5 becomes −5.
double Height(const uint8_t* fissa, int32_t offHeight, int32_t offMode) {
    const double h = Rd(fissa, offHeight);
    return (fissa[offMode] & kModoSpecchiato) != 0 ? -h : h;
}

// Replaces the surface's variable part by a zeroed block and sets its counts.
void BeginSurface(OggettoEspanso& target, const OggettoEspanso& source, int32_t vertices, int32_t faces,
                  int32_t bytes) {
    target.codice = source.codice;
    target.layer = source.layer;
    target.tipo = kTipoSuperficie;
    Reallocate(target.variabile, bytes);
    target.dimVariabile = bytes;
    // Only the leading kDimRiferimento bytes are taken over, because mode and style bytes lie at
    // different offsets in each type. The callers copy those themselves once this returns.
    std::memcpy(target.fissa, source.fissa, kDimRiferimento);
    WrI(target.fissa, kOffSuperficieNumVertici, vertices);
    WrI(target.fissa, kOffSuperficieNumFacce, faces);
    WrI(target.fissa, kOffSuperficieDimVariabile, bytes);
    target.fissa[kOffSuperficieChiusura] = 1;
    CopyTieOggetto(target, source);
    CopyPar(target, source);
}

} // namespace

// Corners 0..3 go round the base and 4..7 repeat them at height h, so corner i + 4 always stands
// over corner i. The face table of PrismaToSuperficie depends on this order.
void PrismaVertici(const uint8_t* fissa, Vettore3* punti) {
    const double dx = Rd(fissa, 96), dy = Rd(fissa, 104), h = Height(fissa, 112, kOffPrismaModo);
    const Vettore3 base[4] = {{0, 0, 0}, {dx, 0, 0}, {dx, dy, 0}, {0, dy, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        punti[i] = base[i];
        punti[i + 4] = {base[i].x, base[i].y, h};
    }
}

void LimitiPrisma(const uint8_t* fissa, Vettore3* punti) {
    PrismaVertici(fissa, punti);
}

int32_t LatiCilindro(const uint8_t* fissa) {
    // A stored count of 2 gives 3 and one of 200 gives 80. The upper bound is what lets
    // CilindroToSuperficie use a fixed array, and the points array given to CilindroVertici needs
    // room for twice this result.
    return std::clamp(RdI(fissa, 112), 3, kMaxLatiCilindro);
}

void CilindroVertici(const uint8_t* fissa, Vettore3* punti) {
    const int32_t m = LatiCilindro(fissa);
    const double r = Rd(fissa, 96), h = Height(fissa, 104, kOffCilindroModo);
    for (int32_t i = 0; i < m; ++i) {
        // The first vertex lies on the local x axis and the circle's closing point is not
        // repeated: m = 4 gives 0, π/2, π and 3π/2.
        const double a = 2 * M_PI * i / m;
        punti[i] = {r * std::cos(a), r * std::sin(a), 0};
        punti[m + i] = {punti[i].x, punti[i].y, h};
    }
}

void LimitiCilindro(const uint8_t* fissa, Vettore3* punti) {
    CilindroVertici(fissa, punti);
}

void PrismaToSuperficie(OggettoEspanso& target, const OggettoEspanso& prisma) {
    constexpr int32_t kBytes = 8 * 24 + 6 * 4 + 24 * 4;
    static_assert(kBytes == 312);
    BeginSurface(target, prisma, 8, 6, kBytes);
    target.fissa[kOffSuperficieModo] = prisma.fissa[kOffPrismaModo];
    std::memcpy(target.fissa + kOffSuperficieStili, prisma.fissa + kOffPrismaStili, kDimStiliSolidi);
    Vettore3 v[8];
    PrismaVertici(prisma.fissa, v);
    std::memcpy(target.variabile, v, sizeof v);
    const int32_t counts[6] = {4, 4, 4, 4, 4, 4};
    // Four sides, then bottom, then top. The bottom runs backwards so that each shared edge is
    // walked in opposite directions: the first side goes 1 to 2, the bottom 2 to 1.
    const int32_t faces[24] = {1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7, 4, 1, 5, 8, 4, 3, 2, 1, 5, 6, 7, 8};
    std::memcpy(target.variabile + sizeof v, counts, sizeof counts);
    std::memcpy(target.variabile + sizeof v + sizeof counts, faces, sizeof faces);
}

void CilindroToSuperficie(OggettoEspanso& target, const OggettoEspanso& cilindro) {
    const int32_t n = LatiCilindro(cilindro.fissa);
    // The vertices take 48n bytes, the n + 2 counts 4n + 8, the side faces 16n and the two end
    // faces 8n. For n = 3 that is 144 + 20 + 48 + 24 = 236.
    const int32_t bytes = 76 * n + 8;
    BeginSurface(target, cilindro, 2 * n, n + 2, bytes);
    target.fissa[kOffSuperficieModo] = cilindro.fissa[kOffCilindroModo];
    std::memcpy(target.fissa + kOffSuperficieStili, cilindro.fissa + kOffCilindroStili, kDimStiliSolidi);
    Vettore3 v[2 * kMaxLatiCilindro];
    CilindroVertici(cilindro.fissa, v);
    uint8_t* p = target.variabile;
    std::memcpy(p, v, static_cast<size_t>(2 * n) * sizeof(Vettore3));
    int32_t at = 2 * n * 24;
    for (int32_t i = 0; i < n; ++i, at += 4)
        WrI(p, at, 4);
    // The two end faces come last among the counts, so their vertex numbers must also be written
    // last.
    WrI(p, at, n);
    WrI(p, at + 4, n);
    at += 8;
    auto put = [&](int32_t value) {
        WrI(p, at, value);
        at += 4;
    };
    for (int32_t i = 1; i < n; ++i) {
        put(i);
        put(i + 1);
        put(n + i + 1);
        put(n + i);
    }
    // The last side wraps round to the first vertex, which the loop's i + 1 would miss. For n = 3
    // it is 3, 1, 4, 6.
    put(n);
    put(1);
    put(n + 1);
    put(2 * n);
    // The bottom is listed backwards from vertex 1 and the top forwards: for n = 3, 1 3 2 and then
    // 4 5 6.
    put(1);
    for (int32_t i = n; i >= 2; --i)
        put(i);
    for (int32_t i = n + 1; i <= 2 * n; ++i)
        put(i);
}

void SuperficieToNodi(const OggettoEspanso& superficie, Vettore3* punti) {
    int32_t v = RdI(superficie.fissa, kOffSuperficieNumVertici);
    if (v <= 0 || superficie.variabile == nullptr) return;
    // The stored count is limited to the whole vertices the block holds: a count of 8 with 100
    // bytes copies 4. An empty surface leaves punti untouched.
    v = std::min<int64_t>(v, superficie.dimVariabile / 24);
    std::memcpy(punti, superficie.variabile, static_cast<size_t>(v) * sizeof(Vettore3));
}

// Each corner is a corner of the w × h rectangle plus its own x and y offset, so the frame need
// not be rectangular. All four stay in the local plane z = 0.
void ImmagineVertici(const uint8_t* fissa, Vettore3* punti) {
    const double w = Rd(fissa, 96), h = Rd(fissa, 104);
    punti[0] = {Rd(fissa, 112), Rd(fissa, 120), 0};
    punti[1] = {w + Rd(fissa, 128), Rd(fissa, 136), 0};
    punti[2] = {w + Rd(fissa, 144), h + Rd(fissa, 152), 0};
    punti[3] = {Rd(fissa, 160), h + Rd(fissa, 168), 0};
}

void ImmagineNodi(const uint8_t* fissa, Vettore3* punti) {
    ImmagineVertici(fissa, punti);
}

void ImmagineToPolilinea(OggettoEspanso& target, const OggettoEspanso& immagine) {
    target.codice = immagine.codice;
    target.layer = immagine.layer;
    Vettore3 c[4], p[4];
    ImmagineVertici(immagine.fissa, c);
    for (int32_t k = 0; k < 4; ++k)
        p[k] = {c[k].x - c[0].x, c[k].y - c[0].y, c[k].z - c[0].z};
    PolilineaDaPunti(target, p, 4, 4);
    double o[3], f[9];
    std::memcpy(o, immagine.fissa, 24);
    std::memcpy(f, immagine.fissa + 24, 72);
    // This is O + M·c[0]; the third column of the frame is left out because the corner's z is 0.
    const double world[3] = {o[0] + f[0] * c[0].x + f[3] * c[0].y, o[1] + f[1] * c[0].x + f[4] * c[0].y,
                             o[2] + f[2] * c[0].x + f[5] * c[0].y};
    std::memcpy(target.fissa, world, 24);
    std::memcpy(target.fissa + 24, f, 72);
    target.fissa[kOffPolilineaModo] = immagine.fissa[kOffImmagineModo];
    target.fissa[kOffPolilineaChiusura] = 1;
    RecordStileLinea stile{};
    InitStileLinea(stile);
    static_assert(sizeof(RecordStileLinea) == 32);
    std::memcpy(target.fissa + kOffPolilineaStileProprio, &stile, sizeof stile);
    CopyTieOggetto(target, immagine);
    CopyPar(target, immagine);
}

// Sums a signed triangle from the local origin for each edge, so area and moment are positive for
// counter-clockwise points and negative for clockwise ones. Both ignore z, while the lengths
// include it. The unit square from (0,0) gives open length 3, perimeter 4, area 1 and moment 1/3.
// An empty list gives four zeros.
void MisurePoligono(const Vettore3* punti, int32_t count, double (&misure)[4]) {
    misure[0] = misure[1] = misure[2] = misure[3] = 0;
    if (count <= 0) return;
    double length = 0, area = 0, moment = 0, closing = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Vettore3& a = punti[i];
        const Vettore3& b = punti[i + 1 < count ? i + 1 : 0];
        const double c = (a.x * b.y - b.x * a.y) / 2;
        area += c;
        moment += c * (a.y * a.y + a.y * b.y + b.y * b.y) / 6;
        const double side =
            std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        length += side;
        if (i + 1 == count) closing = side;
    }
    misure[0] = length - closing;
    misure[1] = length;
    misure[2] = area;
    misure[3] = moment;
}

void ConfrontaPuntoControllo(const RecordInput& record, const VocePuntoControllo& voce, int32_t& risultato) {
    if (record.controlObject != voce.codice || record.controlNode != voce.nodo) {
        risultato = 3;
        return;
    }
    const Vettore3 p = record.point;
    // The comparison is exact, without a tolerance, and z plays no part in it.
    risultato = p.x == voce.x && p.y == voce.y ? 1 : 2;
}
