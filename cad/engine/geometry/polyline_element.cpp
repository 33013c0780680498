/*
 * Reads, measures, samples and edits the elements of a polyline, whose variable part holds one
 * 8-byte header per element and then the bodies in the same order. LettoreElementiPL walks both
 * together and checks kinds and bounds. A body holds vectors relative to its own element's start,
 * and that start is the sum of the earlier end vectors, so reaching element n means reading from
 * the first. The Pl functions work on one body starting at (0, 0, 0); the Polilinea functions that
 * sample or list nodes add the running start. Parameter entries follow the element order, one per
 * real of a body.
 */
#include "cad/engine/geometry/polyline_element.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/curve_eval.h"

namespace {

// Body bytes of an element kind, 0 for an unknown kind (no report).
int32_t DimCorpo(int32_t tipo) {
    // Other counts derive from these sizes: divided by 8 they give reals and parameter entries,
    // divided by 24 they give vectors. An arc's 48 bytes are 6 entries and 2 vectors. A new kind
    // must keep its end vector last, because Fine relies on it.
    switch (tipo) {
    case kElementoSegmento:
        return 24;
    case kElementoQSpline:
    case kElementoArco:
        return 48;
    case kElementoCSpline:
        return 72;
    default:
        return 0;
    }
}

Vettore3 Somma(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 Diff(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The matrix is stored by columns: m[0], m[1], m[2] are where the x axis goes, so (1, 0, 0) maps
// to exactly those three.
Vettore3 Per(const MatriceRotazione& M, const Vettore3& p) {
    return {M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z, M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
            M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
}
Vettore3 Punto(const double* corpo, int32_t i) {
    return {corpo[3 * i], corpo[3 * i + 1], corpo[3 * i + 2]};
}
// The end vector: the last three reals of the body.
Vettore3 Fine(int32_t tipo, const double* corpo) {
    // For a cubic spline 72 / 24 - 1 = 2, the third vector. An unknown kind would give index -1,
    // so the kind must be one that Prossimo has accepted.
    return Punto(corpo, DimCorpo(tipo) / 24 - 1);
}

using Elementi = LettoreElementiPL;

// The arc piece of a body: centre, frame, radius and sweep of the arc from its start through M to E.
void ArcoPezzo(const double* corpo, Vettore3& centro, MatriceRotazione& L, double& r, double& sweep) {
    // The start is passed as the origin, so centro comes out relative to the element's start, not
    // to the polyline's.
    ArcoCerchio3Punti({0, 0, 0}, Punto(corpo, 0), Punto(corpo, 1), centro, L, r, sweep);
}

// A circle arc's fixed part (geometry only) of radius r, start 0 and the sweep.
struct ArcoLocale {
    alignas(8) uint8_t fissa[176] = {};
    // The start angle at offset 104 stays zero, which puts the arc's start on the x axis of its
    // own frame, at (r, 0, 0).
    ArcoLocale(double r, double sweep) {
        ScriviRealeFissa(fissa, 96, r);
        ScriviRealeFissa(fissa, 112, sweep);
    }
};

// Parameter entries before element n (placement included) and of element n; false when the
// elements up to n cannot be read.
bool PostoParametri(const OggettoEspanso& o, int32_t n, int32_t& d, int32_t& c) {
    // Elements have different numbers of entries, so the place cannot be computed from n alone.
    // With 6 placement entries, a segment and then an arc, n = 2 gives d = 6 + 3 = 9 and c = 6.
    Elementi elementi(o);
    if (n < 1 || n > elementi.numero()) return false;
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    d = kParametriRiferimento;
    for (int32_t i = 1; i <= n; ++i) {
        if (!elementi.Prossimo(testa, corpo)) return false;
        c = DimCorpo(testa.tipo) / 8;
        if (i < n) d += c;
    }
    return true;
}

// Points per element: 2 for a segment, 51/q for spline pieces, 100/q for arc pieces; never fewer
// than 2, so that a large divisor still gives the piece's chord.
int32_t PuntiElemento(int32_t tipo, int32_t divisore) {
    // A divisor of zero or less counts as 1, which gives the full number of points and avoids a
    // division by zero.
    const int32_t q = std::max(1, divisore);
    switch (tipo) {
    case kElementoSegmento:
        return 2;
    case kElementoQSpline:
    case kElementoCSpline:
        return std::max(2, kPuntiSpline / q);
    case kElementoArco:
        return std::max(2, kPuntiCerchio / q);
    default:
        return 0;
    }
}

} // namespace

// A negative dimVariabile means the block's real size is not known, and the size stored in the
// fixed part is then the only bound.
LettoreElementiPL::LettoreElementiPL(const uint8_t* fissa, const uint8_t* variabile, int32_t dimVariabile)
    : variabile_(variabile) {
    if (!fissa) return;
    n_ = InteroFissa(fissa, kOffPolilineaNumElementi);
    dimensione_ = InteroFissa(fissa, kOffPolilineaDimVariabile);
    if (dimVariabile >= 0) dimensione_ = std::min(dimensione_, dimVariabile);
    // The header table alone must fit: 3 elements need at least 24 bytes. The product is taken in
    // 64 bits so that a huge stored count cannot wrap round and pass the test.
    valido_ = n_ >= 0 && dimensione_ >= 0 && int64_t{8} * n_ <= dimensione_ && (n_ == 0 || variabile_);
    // Bodies start right after the last header.
    corpo_ = int64_t{8} * std::max(n_, 0);
}

LettoreElementiPL::LettoreElementiPL(const OggettoEspanso& polilinea)
    : LettoreElementiPL(polilinea.fissa, polilinea.variabile, polilinea.dimVariabile) {}

// Copies the next header and body and moves on. On failure the position stays where it is, so
// further calls fail too.
bool LettoreElementiPL::Prossimo(TestaElementoPL& testa, double* corpo) {
    if (!valido_ || i_ >= n_) return false;
    std::memcpy(&testa, variabile_ + 8 * int64_t{i_}, sizeof testa);
    const int32_t size = DimCorpo(testa.tipo);
    // The stored length may exceed what the kind needs, but never fall short of it. The excess is
    // not copied, yet corpo_ advances by the stored length, or the next body would be read from
    // the wrong place.
    if (size == 0 || testa.lunghezza < size || corpo_ + testa.lunghezza > dimensione_) return false;
    // The caller's array must hold kMaxRealiElemento reals whatever the kind; those past a short
    // body are zero, not left over from the previous element.
    std::fill(corpo, corpo + kMaxRealiElemento, 0.0);
    std::memcpy(corpo, variabile_ + corpo_, static_cast<size_t>(size));
    corpo_ += testa.lunghezza;
    ++i_;
    return true;
}

bool PolilineaLeggibile(const OggettoEspanso& polilinea) {
    LettoreElementiPL elementi(polilinea);
    if (!elementi.valido()) return false;
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    // Each element has to be read, since a body's position depends on all the lengths before it.
    for (int32_t i = 0; i < elementi.numero(); ++i)
        if (!elementi.Prossimo(testa, corpo)) return false;
    return true;
}

// Gives the size the kind needs, not the length stored in the header, and 0 after the report for
// an unknown kind.
int32_t SizeEPL(const TestaElementoPL& testa) {
    const int32_t size = DimCorpo(testa.tipo);
    if (size == 0) CADFatalError("SizeEPL");
    return size;
}

int32_t NParElementoEPL(const TestaElementoPL& testa) {
    const int32_t size = DimCorpo(testa.tipo);
    if (size == 0) CADFatalError("NParEPL");
    return size / 8;
}

int32_t NParEPL(const OggettoEspanso& polilinea) {
    Elementi elementi(polilinea);
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    int32_t total = kParametriRiferimento;
    for (int32_t i = 0; i < elementi.numero(); ++i) {
        if (!elementi.Prossimo(testa, corpo)) {
            CADFatalError("NParEPL");
            return total;
        }
        total += DimCorpo(testa.tipo) / 8;
    }
    // An invalid reader makes the first Prossimo fail, so this test matters when the loop has not
    // run at all, as with a negative element count.
    if (!elementi.valido()) CADFatalError("NParEPL");
    return total;
}

// The outputs are written only once element n has been read, so a failure leaves them as they
// were. After segments (10, 0, 0) and (0, 5, 0), element 3 gets inizio (10, 5, 0).
void PolilineaGetElemKE(const OggettoEspanso& polilinea, int32_t n, Vettore3& inizio, TestaElementoPL& testa,
                        double* corpo) {
    Elementi elementi(polilinea);
    if (n < 1 || n > elementi.numero()) {
        CADFatalError("PolilineaGetElemKE");
        return;
    }
    Vettore3 S{0, 0, 0};
    TestaElementoPL h;
    double b[kMaxRealiElemento];
    for (int32_t i = 1; i <= n; ++i) {
        if (!elementi.Prossimo(h, b)) {
            CADFatalError("PolilineaGetElemKE");
            return;
        }
        // The end of element n itself is left out, since S must stop at its start.
        if (i < n) S = Somma(S, Fine(h.tipo, b));
    }
    inizio = S;
    testa = h;
    std::memcpy(corpo, b, static_cast<size_t>(DimCorpo(h.tipo)));
}

// An object without parameters leaves voci untouched, so the caller must set it beforehand if it
// reads it afterwards. Otherwise voci needs room for three integers per real of the element.
void PolilineaParElemento(const OggettoEspanso& polilinea, int32_t n, int32_t* voci) {
    if (polilinea.numParametri <= 0) return;
    int32_t d = 0, c = 0;
    if (!PostoParametri(polilinea, n, d, c) || d + c > polilinea.numParametri) {
        CADFatalError("PolilineaParElemento");
        return;
    }
    std::memcpy(voci, polilinea.parametri + 3 * d, static_cast<size_t>(12 * c));
}

// The element list must contain element n during the call, because its kind gives the number of
// entries. When inserting, the element therefore goes in before its entries; when deleting, the
// entries go before the element.
void AccessParEPL(OggettoEspanso& polilinea, int32_t n, int32_t* voci, int32_t operazione) {
    if (polilinea.tipo != kTipoPolilinea) {
        CADFatalError("AccessParEPL");
        return;
    }
    if (polilinea.numParametri <= 0) return;
    if (operazione != kParLeggi && operazione != kParInserisci && operazione != kParElimina) return;
    int32_t d = 0, c = 0;
    const int32_t count = polilinea.numParametri;
    // For an insertion the entries of n are not in the list yet, so only their place d has to lie
    // within it; d equal to count appends.
    if (!PostoParametri(polilinea, n, d, c) || d > count || (operazione != kParInserisci && d + c > count)) {
        CADFatalError("AccessParEPL");
        return;
    }
    if (operazione == kParLeggi) {
        std::memcpy(voci, polilinea.parametri + 3 * d, static_cast<size_t>(12 * c));
    } else if (operazione == kParInserisci) {
        void* cell = polilinea.parametri;
        // The block may move when it grows, so the pointer is taken back from cell. If the size is
        // still too small, the list and its count stay unchanged.
        ExpandMemoryDouble(cell, polilinea.dimParametri, 12 * (count + c));
        polilinea.parametri = static_cast<int32_t*>(cell);
        if (polilinea.dimParametri < 12 * (count + c)) return;
        // The tail moves up first, with memmove because the ranges can overlap; writing the new
        // entries first would destroy it.
        std::memmove(polilinea.parametri + 3 * (d + c), polilinea.parametri + 3 * d,
                     static_cast<size_t>(12 * (count - d)));
        std::memcpy(polilinea.parametri + 3 * d, voci, static_cast<size_t>(12 * c));
        polilinea.numParametri = count + c;
    } else {
        // With 6 placement entries, a segment and an arc, count is 15. Deleting element 1 has d =
        // 6 and c = 3, so 15 - 6 - 3 = 6 entries move down and 12 remain.
        std::memmove(polilinea.parametri + 3 * d, polilinea.parametri + 3 * (d + c),
                     static_cast<size_t>(12 * (count - d - c)));
        polilinea.numParametri = count - c;
    }
}

// One element.

void PlRettaToRP(const double* corpo, Vettore3* punti) {
    punti[0] = {0, 0, 0};
    punti[1] = Punto(corpo, 0);
}

void PlRettaToPT(const double* corpo, Vettore3& p, double t, int32_t mode) {
    const Vettore3 V = Punto(corpo, 0);
    if (mode == kModoPunto)
        p = {V.x * t, V.y * t, V.z * t};
    else if (mode == kModoTangente)
        p = V.x == 0.0 && V.y == 0.0 && V.z == 0.0 ? Vettore3{1, 0, 0} : V;
    else
        CADFatalError("PlRettaToPT");
}

// The body is laid at offset 96, where a stand-alone spline keeps its own fields, so both are
// evaluated by the same code. The placement before it stays zero.
void PlQSplineToPT(const double* corpo, Vettore3& p, double t, int32_t mode) {
    alignas(8) uint8_t fissa[200] = {};
    std::memcpy(fissa + 96, corpo, 48);
    QSplineToPT(fissa, p, t, mode);
}

void PlCSplineToPT(const double* corpo, Vettore3& p, double t, int32_t mode) {
    alignas(8) uint8_t fissa[224] = {};
    std::memcpy(fissa + 96, corpo, 72);
    CSplineToPT(fissa, p, t, mode);
}

void PlArcoToPT(const double* corpo, Vettore3& p, double t, int32_t mode) {
    Vettore3 centro;
    MatriceRotazione L;
    double r = 0, sweep = 0;
    ArcoPezzo(corpo, centro, L, r, sweep);
    const ArcoLocale arco(r, sweep);
    Vettore3 q{};
    ArcoCerchioToPT(arco.fissa, q, t, mode);
    // For other modes p is left unchanged.
    if (mode != kModoPunto && mode != kModoTangente) return;
    if (mode == kModoPunto) q.x -= r; // relative to the start, which lies at (r, 0, 0) of L
    // A tangent is only rotated, while a point has also been shifted: with r = 5 and t = 0, q goes
    // from (5, 0, 0) to (0, 0, 0), the element's start.
    p = Per(L, q);
}

void PlQSplineToRP(const double* corpo, Vettore3* punti, int32_t count) {
    // The points are evenly spaced in the parameter, not in length: a count of 3 gives t = 0, 0.5
    // and 1. A single point is the start, which avoids dividing by zero.
    for (int32_t i = 0; i < count; ++i)
        PlQSplineToPT(corpo, punti[i], count > 1 ? static_cast<double>(i) / (count - 1) : 0.0, kModoPunto);
}

void PlCSplineToRP(const double* corpo, Vettore3* punti, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        PlCSplineToPT(corpo, punti[i], count > 1 ? static_cast<double>(i) / (count - 1) : 0.0, kModoPunto);
}

// Finds the circle once for all the points, where calling PlArcoToPT for each would solve it again
// every time.
void PlArcoToRP(const double* corpo, Vettore3* punti, int32_t count) {
    if (count < 1) return;
    Vettore3 centro;
    MatriceRotazione L;
    double r = 0, sweep = 0;
    ArcoPezzo(corpo, centro, L, r, sweep);
    const ArcoLocale arco(r, sweep);
    for (int32_t i = 0; i < count; ++i) {
        Vettore3 q{};
        ArcoCerchioToPT(arco.fissa, q, count > 1 ? static_cast<double>(i) / (count - 1) : 0.0, kModoPunto);
        q.x -= r;
        punti[i] = Per(L, q);
    }
}

void PolilineaElemToRP(const TestaElementoPL& testa, const double* corpo, Vettore3* punti, int32_t count) {
    switch (testa.tipo) {
    case kElementoSegmento:
        // A segment ignores count and writes two points, so punti needs room for two even when
        // count is smaller.
        PlRettaToRP(corpo, punti);
        break;
    case kElementoQSpline:
        PlQSplineToRP(corpo, punti, count);
        break;
    case kElementoCSpline:
        PlCSplineToRP(corpo, punti, count);
        break;
    case kElementoArco:
        PlArcoToRP(corpo, punti, count);
        break;
    default:
        CADFatalError("PolilineaElemToRP");
        break;
    }
}

// The whole polyline.

void PolilineaGetNv(const OggettoEspanso& polilinea, int32_t& count, int32_t divisore) {
    Elementi elementi(polilinea);
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    // Neighbouring elements share a point, so each adds one less than it has, on top of the first
    // start: two segments give 1 + 1 + 1 = 3.
    int64_t total = 1;
    for (int32_t i = 0; i < elementi.numero(); ++i) {
        if (!elementi.Prossimo(testa, corpo)) {
            CADFatalError("PolilineaGetNv");
            return;
        }
        total += PuntiElemento(testa.tipo, divisore) - 1;
    }
    // The limit keeps the size in bytes, at 24 per point, within 32 bits.
    if (!elementi.valido() || total > INT32_MAX / 24) {
        CADFatalError("PolilineaGetNv");
        return;
    }
    count = static_cast<int32_t>(total);
}

// On entry count must equal what PolilineaGetNv gives for the same divisor. A mismatch sets it to
// 0 and writes no points.
void PolilineaToRP(const OggettoEspanso& polilinea, Vettore3* punti, int32_t& count, int32_t divisore) {
    // The caller's array holds the count it expects: check it before writing anything.
    Elementi conta(polilinea);
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    int64_t total = 1;
    for (int32_t i = 0; i < conta.numero(); ++i) {
        if (!conta.Prossimo(testa, corpo)) {
            CADFatalError("PolilineaToRP");
            return;
        }
        total += PuntiElemento(testa.tipo, divisore) - 1;
    }
    if (!conta.valido()) {
        CADFatalError("PolilineaToRP");
        return;
    }
    if (total != count) {
        count = 0;
        CADFatalError("PolilineaToRP-1");
        return;
    }
    // The counting pass has used up its reader, so a new one starts again. Its results need no
    // check, as the same elements have just been read.
    Elementi elementi(polilinea);
    punti[0] = {0, 0, 0};
    int32_t last = 0;
    for (int32_t i = 0; i < elementi.numero(); ++i) {
        elementi.Prossimo(testa, corpo);
        const int32_t k = PuntiElemento(testa.tipo, divisore);
        // S must be a copy: the next call overwrites punti[last] with the element's own start, (0,
        // 0, 0), and adding S then restores it.
        const Vettore3 S = punti[last];
        PolilineaElemToRP(testa, corpo, punti + last, k);
        for (int32_t j = 0; j < k; ++j)
            punti[last + j] = Somma(punti[last + j], S);
        // The last point stays as the start of the next element and is not repeated.
        last += k - 1;
    }
    count = last + 1;
}

// False means the elements cannot be read. A polyline with more than massimo points returns true
// with punti empty, so the caller has to check both.
bool PolilineaToRPLetta(const OggettoEspanso& polilinea, std::vector<Vettore3>& punti, int32_t divisore,
                        int32_t massimo) {
    punti.clear();
    Elementi elementi(polilinea);
    if (!elementi.valido()) return false;
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    int64_t total = 1;
    punti.push_back({0, 0, 0});
    size_t last = 0;
    for (int32_t i = 0; i < elementi.numero(); ++i) {
        // A segment is read where it lies: its points (0, 0, 0) and its end, moved to where the
        // element before ends, as PlRettaToRP and the sums below give them.
        if (const uint8_t* segmento = elementi.ProssimoSegmento()) {
            total += 1;
            if (total > massimo) continue;
            double end[3];
            std::memcpy(end, segmento, sizeof end);
            const Vettore3 S = punti[last];
            // Adding zero is not idle: it turns a coordinate of -0.0 into 0.0, as the general path
            // does, so both give identical values.
            punti[last] = Somma(Vettore3{0, 0, 0}, S);
            punti.push_back(Somma(Vettore3{end[0], end[1], end[2]}, S));
            ++last;
            continue;
        }
        if (!elementi.Prossimo(testa, corpo)) {
            punti.clear();
            return false;
        }
        const int32_t k = PuntiElemento(testa.tipo, divisore);
        total += k - 1;
        // Past the limit the elements are only read, to know whether they all can be.
        if (total > massimo) continue;
        // The vector may move when it grows, so S and the data pointer are taken after this.
        punti.resize(last + static_cast<size_t>(k));
        const Vettore3 S = punti[last];
        PolilineaElemToRP(testa, corpo, punti.data() + last, k);
        for (size_t j = 0; j < static_cast<size_t>(k); ++j)
            punti[last + j] = Somma(punti[last + j], S);
        last += static_cast<size_t>(k - 1);
    }
    if (total > INT32_MAX / 24) CADFatalError("PolilineaGetNv");
    if (total > massimo || total > INT32_MAX / 24) punti.clear();
    return true;
}

// Here t runs along the chosen element, counted from 1, and not along the whole polyline.
void PolilineaToPT(const uint8_t* fissa, const uint8_t* variabile, int32_t elemento, Vettore3& p, double t,
                   int32_t mode) {
    Elementi elementi(fissa, variabile);
    if (elemento < 1 || elemento > elementi.numero()) {
        CADFatalError("PolilineaToPT");
        return;
    }
    Vettore3 S{0, 0, 0};
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    for (int32_t i = 1; i <= elemento; ++i) {
        if (!elementi.Prossimo(testa, corpo)) {
            CADFatalError("PolilineaToPT");
            return;
        }
        if (i < elemento) S = Somma(S, Fine(testa.tipo, corpo));
    }
    switch (testa.tipo) {
    case kElementoSegmento:
        PlRettaToPT(corpo, p, t, mode);
        break;
    case kElementoQSpline:
        PlQSplineToPT(corpo, p, t, mode);
        break;
    case kElementoCSpline:
        PlCSplineToPT(corpo, p, t, mode);
        break;
    // Prossimo has refused unknown kinds, so what is left here is an arc.
    default:
        PlArcoToPT(corpo, p, t, mode);
        break;
    }
    // Only a point depends on where the element starts; a tangent is the same wherever it lies.
    if (mode == kModoPunto) p = Somma(p, S);
}

// Gives the number of nodes that PolilineaToNodi writes: the first start plus each vector of each
// body. A segment, an arc and a cubic spline give 1 + 1 + 2 + 3 = 7.
void PolilineaToNNode(const OggettoEspanso& polilinea, int32_t& count) {
    Elementi elementi(polilinea);
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    int32_t total = 1;
    for (int32_t i = 0; i < elementi.numero(); ++i) {
        if (!elementi.Prossimo(testa, corpo)) {
            CADFatalError("PolilineaToNNode");
            return;
        }
        total += DimCorpo(testa.tipo) / 24;
    }
    if (!elementi.valido()) {
        CADFatalError("PolilineaToNNode");
        return;
    }
    count = total;
}

// The array must have room for the count from PolilineaToNNode. Spline control points and an arc's
// middle point are nodes too, not just the joints.
void PolilineaToNodi(const OggettoEspanso& polilinea, Vettore3* nodi) {
    Elementi elementi(polilinea);
    TestaElementoPL testa;
    double corpo[kMaxRealiElemento];
    nodi[0] = {0, 0, 0};
    int32_t k = 1;
    Vettore3 S{0, 0, 0};
    for (int32_t i = 0; i < elementi.numero(); ++i) {
        if (!elementi.Prossimo(testa, corpo)) {
            CADFatalError("PolilineaToNNode");
            return;
        }
        const int32_t points = DimCorpo(testa.tipo) / 24;
        for (int32_t j = 0; j < points; ++j)
            nodi[k++] = Somma(S, Punto(corpo, j));
        // S moves on only after the element's nodes are written, because all its vectors start
        // from the same point and are not chained.
        S = Somma(S, Fine(testa.tipo, corpo));
    }
}

// Element and stand-alone object.

void PolilineaElemToOgg(const uint8_t* fissaPolilinea, Vettore3& inizio, const TestaElementoPL& testa,
                        const double* corpo, uint8_t* fissaOggetto, int32_t& tipoOggetto) {
    Vettore3 O;
    MatriceRotazione M;
    RiferimentoFissa(fissaPolilinea, O, M);
    // The object takes over the polyline's whole placement block, matrix included. Only the origin
    // is replaced below, so the element's vectors keep their meaning and can be copied unrotated.
    std::memcpy(fissaOggetto, fissaPolilinea, kDimRiferimento);
    const Vettore3 S = inizio;
    switch (testa.tipo) {
    case kElementoSegmento:
    case kElementoQSpline:
    case kElementoCSpline:
        tipoOggetto = testa.tipo == kElementoSegmento  ? kTipoRetta
                      : testa.tipo == kElementoQSpline ? kTipoQSpline
                                                       : kTipoCSpline;
        ScriviVettoreFissa(fissaOggetto, kOffOrigine, Somma(O, Per(M, S)));
        std::memcpy(fissaOggetto + 96, corpo, static_cast<size_t>(DimCorpo(testa.tipo)));
        return;
    case kElementoArco: {
        Vettore3 centro;
        MatriceRotazione L;
        double r = 0, sweep = 0;
        ArcoCerchio3Punti(S, Somma(S, Punto(corpo, 0)), Somma(S, Punto(corpo, 1)), centro, L, r, sweep);
        tipoOggetto = kTipoArcoCerchio;
        ScriviVettoreFissa(fissaOggetto, kOffOrigine, Somma(O, Per(M, centro)));
        ScriviRealeFissa(fissaOggetto, 96, r);
        // The matrix stays the polyline's, so the arc's frame L survives only as a start angle,
        // the direction of its x axis, and a sign. This describes an arc lying in the polyline's
        // xy plane.
        ScriviRealeFissa(fissaOggetto, 104, std::atan2(ElementoMatrice(L, 2, 1), ElementoMatrice(L, 1, 1)));
        // When L's z axis points against the polyline's, a positive turn about it is negative
        // here: a sweep of 1.5 is stored as -1.5.
        ScriviRealeFissa(fissaOggetto, 112, ElementoMatrice(L, 3, 3) < 0 ? -sweep : sweep);
        // For an arc the caller's inizio is replaced by the centre, still in the polyline's frame;
        // the other kinds leave it alone.
        inizio = centro;
        return;
    }
    default:
        CADFatalError("PolilineaElemToOgg");
        return;
    }
}

// The inverse of PolilineaElemToOgg for an object in the polyline's frame. Position plays no part,
// since a body is relative to its start. Only the kind is set in testa, so its length is left to
// the caller.
void PolilineaOggToElem(const uint8_t*, const Vettore3&, TestaElementoPL& testa, double* corpo,
                        const uint8_t* fissaOggetto, int32_t tipoOggetto) {
    switch (tipoOggetto) {
    case kTipoRetta:
        testa.tipo = kElementoSegmento;
        std::memcpy(corpo, fissaOggetto + 96, 24);
        return;
    case kTipoQSpline:
        testa.tipo = kElementoQSpline;
        std::memcpy(corpo, fissaOggetto + 96, 48);
        return;
    case kTipoCSpline:
        testa.tipo = kElementoCSpline;
        std::memcpy(corpo, fissaOggetto + 96, 72);
        return;
    case kTipoArcoCerchio: {
        Vettore3 P0, P1, P2;
        ArcoCerchioToPT(fissaOggetto, P0, 0.0, kModoPunto);
        ArcoCerchioToPT(fissaOggetto, P1, 0.5, kModoPunto);
        ArcoCerchioToPT(fissaOggetto, P2, 1.0, kModoPunto);
        testa.tipo = kElementoArco;
        // With radius 5, start angle 0 and a sweep of half a turn, the points are (5, 0, 0), (0,
        // 5, 0) and (-5, 0, 0), so M is (-5, 5, 0) and E is (-10, 0, 0).
        const Vettore3 M = Diff(P1, P0), E = Diff(P2, P0);
        const double body[6] = {M.x, M.y, M.z, E.x, E.y, E.z};
        std::memcpy(corpo, body, sizeof body);
        return;
    }
    default:
        CADFatalError("PolilineaOggToElem");
        return;
    }
}

// Turns n border points into a closed polyline of n segments in the label's frame, reusing the
// blocks polilinea already has when they are large enough.
void RTestoBordoPunti(const OggettoEspanso& scritta, const Vettore3* bordo, int32_t n,
                      OggettoEspanso& polilinea) {
    if (n < 0) n = 0;
    const int32_t fixedSize = LayoutTipoOggetto(kTipoPolilinea)->dimFissa;
    void* cell = polilinea.fissa;
    ExpandMemoryDouble(cell, polilinea.dimFissa, fixedSize);
    polilinea.fissa = static_cast<uint8_t*>(cell);
    // Each segment takes an 8-byte header and a 24-byte body.
    const int32_t size = 32 * n;
    if (polilinea.dimVariabile < size) {
        Reallocate(polilinea.variabile, size);
        polilinea.dimVariabile = size;
    }
    if (!polilinea.fissa || !polilinea.variabile) return;
    polilinea.tipo = kTipoPolilinea;
    std::memcpy(polilinea.fissa, scritta.fissa, kDimRiferimento);
    std::memcpy(polilinea.fissa + kOffPolilineaNumElementi, &n, 4);
    std::memcpy(polilinea.fissa + kOffPolilineaDimVariabile, &size, 4);
    polilinea.fissa[kOffPolilineaChiusa] = 1;
    for (int32_t i = 0; i < n; ++i) {
        const TestaElementoPL testa{kElementoSegmento, 24};
        std::memcpy(polilinea.variabile + 8 * i, &testa, sizeof testa);
        const Vettore3& a = bordo[i];
        // The index wraps round, so the last segment returns to the first point and the vectors
        // add up to zero, as the closed flag requires.
        const Vettore3& b = bordo[(i + 1) % n];
        const double body[3] = {b.x - a.x, b.y - a.y, 0.0};
        std::memcpy(polilinea.variabile + 8 * n + 24 * i, body, sizeof body);
    }
}

void DirezioneVettore(double x1, double y1, double x2, double y2, double& c, double& s) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Coincident points have no direction; the x axis is returned instead of dividing by zero.
    if (length == 0.0) {
        c = 1;
        s = 0;
        return;
    }
    c = dx / length;
    s = dy / length;
}

// Only the first two coordinates of each point are read. From (0, 0) to (3, 4) the length is 5 and
// the direction (0.6, 0.8); coincident points give length 0 with direction (1, 0).
void DirezioneSegmento(const double* p1, const double* p2, double& lunghezza, double& c, double& s) {
    const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    lunghezza = std::sqrt(dx * dx + dy * dy);
    DirezioneVettore(p1[0], p1[1], p2[0], p2[1], c, s);
}
