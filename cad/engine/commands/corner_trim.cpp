/*
 * Cuts, extends and connects picked curves: corner, fillet, break, trim and extend. Each command
 * expands its objects into self-freeing working copies, finds where the picks and crossings lie as
 * an element number plus a parameter t, cuts the copies through Taglia, and only then writes to
 * the module. Corner, fillet and extend replace the objects in place; break and trim insert the
 * pieces behind the source and delete the source last, so its position stays usable. Failure at
 * any stage sets the refused result in the record.
 */
#include "cad/engine/commands/corner_trim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/intersection.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/null_objects.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/trimming.h"
#include "cad/engine/geometry/type_change.h"
#include "cad/engine/geometry/vector.h"

namespace {

constexpr double kDuePi = 6.283185307179586476925286766559;
// The flags ending in 1 extend the first curve passed to the intersection, those ending in 2 the
// second. All four together let curves meet beyond their drawn ends.
constexpr int32_t kTutteEstensioni = kEstendiInizio1 | kEstendiFine1 | kEstendiInizio2 | kEstendiFine2;

// A working object that frees itself; made empty, or with the fixed part of a type.
struct Copia {
    OggettoEspanso o{};
    Copia() { CreateOggetto(o); }
    explicit Copia(int32_t tipo) { CreateOggettoTipo(o, tipo); }
    ~Copia() { TerminateOggetto(o); }
    Copia(const Copia&) = delete;
    Copia& operator=(const Copia&) = delete;
};

// The two result lists of one intersection, freed at the end.
struct Intersezioni {
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    int32_t n = 0;
    Intersezioni(const OggettoEspanso& a, const OggettoEspanso& b, int32_t flags) {
        IntersezioneCurvaCurva(a, b, l1, l2, n, flags);
    }
    ~Intersezioni() {
        if (l1.blocco) Deallocate(l1.blocco);
        if (l2.blocco) Deallocate(l2.blocco);
    }
    Intersezioni(const Intersezioni&) = delete;
    Intersezioni& operator=(const Intersezioni&) = delete;
    // Entry k of P1 and entry k of P2 are the same crossing, seen on the first and on the second
    // curve. The pointers hold only as long as this object lives.
    const PuntoSuCurva* P1() const { return VociLista(l1); }
    const PuntoSuCurva* P2() const { return VociLista(l2); }
};

void Rifiuta(RecordInput& r, int32_t code) {
    int32_t button = 0;
    MessageCode(code, button);
    r.result = kRisultatoStoreRifiutato;
}

bool Entro01(double t) {
    return t >= 0.0 && t <= 1.0;
}

Vettore3 operator-(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vettore3 operator+(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 operator*(double s, const Vettore3& a) {
    return {s * a.x, s * a.y, s * a.z};
}

// The object of the code expanded into o as stored; its position, 0 when it is gone.
int32_t Espandi(RecordModulo& module, int32_t code, OggettoEspanso& o) {
    const int32_t pos = BoxElementFind(module.oggetti, code);
    if (pos != 0) EspandiOggettoModulo(module, pos, o);
    return pos;
}

// Anything but a polyline counts as one element, so callers can treat every curve as a run of
// elements 1 to n.
int32_t NumElementi(const OggettoEspanso& o) {
    if (o.tipo != kTipoPolilinea) return 1;
    int32_t n = 0;
    std::memcpy(&n, o.fissa + kOffPolilineaNumElementi, 4);
    return n;
}

// Where a picked point lies on a curve, with z taken as 0.
PuntoSuCurva Posizione(const RecordModulo& module, const OggettoEspanso& o, const Vettore3& punto) {
    PuntoSuCurva p{1, 0, 0.0, 0.0};
    IntersezionePuntoCurva(module.grc, o, Vettore3{punto.x, punto.y, 0.0}, p);
    return p;
}

// Mode 0 gives the point itself; the fillet splines ask for mode 1 and use the result as the
// direction of the curve there.
Vettore3 Punto(const OggettoEspanso& o, const PuntoSuCurva& p, int32_t mode = 0) {
    Vettore3 v{};
    GetPointOnCurve(o, v, p.t, p.elemento, mode);
    return v;
}

// The side names the end that is kept, not the one removed. The mode belongs to the calling
// command: 1 corner, 2 fillet, 3 break, 4 trim, 5 extend. On false the caller must not use the
// curve as a piece.
bool Taglia(OggettoEspanso& o, int32_t modo, int32_t lato, int32_t elemento, double t) {
    const RichiestaTrim richiesta{modo, lato, elemento, 0, t};
    int32_t done = 0;
    TrimCurve(o, richiesta, done);
    return done == 1;
}

// Line thicknesses: one start and end pair per element.
std::vector<double> Spessori(const OggettoEspanso& o) {
    if (!o.reali || o.numReali <= 0) return {};
    return std::vector<double>(o.reali, o.reali + o.numReali);
}
void ScriviSpessori(OggettoEspanso& o, const std::vector<double>& w) {
    const int32_t bytes = static_cast<int32_t>(w.size() * sizeof(double));
    // dimReali counts bytes and numReali counts values: three elements need 6 values, 48 bytes.
    // The buffer only grows, and if none can be had the object is left with no thicknesses rather
    // than with a count that has no data behind it.
    if (o.dimReali < bytes) {
        Reallocate(o.reali, bytes);
        o.dimReali = o.reali ? bytes : 0;
    }
    if (!o.reali) {
        o.numReali = 0;
        return;
    }
    if (bytes > 0) std::memcpy(o.reali, w.data(), static_cast<size_t>(bytes));
    o.numReali = static_cast<int32_t>(w.size());
}
double Interpola(const std::vector<double>& w, int32_t elemento, double t) {
    // Element e owns the values 2(e-1) and 2(e-1)+1, so element 3 reads w[4] and w[5]. Elements
    // below 1 are read as 1, and a missing pair gives thickness 0.
    const size_t at = 2 * static_cast<size_t>(std::max(elemento, 1) - 1);
    if (at + 1 >= w.size()) return 0.0;
    double v = 0.0;
    InterpolaValore(&w[at], t, v);
    return v;
}

// The thickness pairs of a piece that keeps the start of a curve of pairs w, cut on element e at
// t, now with m elements; and of one that keeps the end of a curve of n elements.
std::vector<double> SpessoriPrima(const std::vector<double>& w, int32_t e, double t, int32_t m) {
    std::vector<double> out(w.begin(), w.begin() + std::min<ptrdiff_t>(2 * m, std::ssize(w)));
    out.resize(2 * static_cast<size_t>(m), 0.0);
    // When the piece still has e elements, the cut element is its last one and now ends at the
    // cut, so its end value is interpolated. Cutting element 2 of 3 leaves m = 2 and replaces
    // out[3]. With fewer elements left the last pair belongs to an uncut element and stays whole.
    if (m == e && m > 0) out[2 * static_cast<size_t>(m) - 1] = Interpola(w, e, t);
    return out;
}
std::vector<double> SpessoriDopo(const std::vector<double>& w, int32_t e, double t, int32_t m, int32_t n) {
    std::vector<double> out(2 * static_cast<size_t>(m), 0.0);
    for (int32_t k = 0; k < m; ++k) {
        // The piece holds the last m of the n elements, so its pairs come from the tail of w. With
        // n = 5 and m = 3, the first pair is read from index 4, which is element 3.
        const size_t from = 2 * static_cast<size_t>(n - m + k);
        if (from + 1 < w.size()) out[2 * k] = w[from], out[2 * k + 1] = w[from + 1];
    }
    // n - e + 1 elements remain exactly when part of the cut element is kept; its start then lies
    // at the cut and takes the interpolated value. Any other count leaves the first pair as
    // copied.
    if (m == n - e + 1 && m > 0) out[0] = Interpola(w, e, t);
    return out;
}

// A picked closed or thick object made ready for cutting: two converted copies and its thickness
// pairs, one per element of the converted curve.
struct Preparato {
    Copia a, b;
    int32_t pos = 0;
    bool chiuso = false;    // a closed polyline, or a full arc of even thickness
    bool arcoPieno = false; // the latter
    bool spessori = false;  // the object carries thicknesses
    std::vector<double> w;
};

// Copy a is meant to keep the start of the curve and copy b its end, so both must leave here
// identical. False means that the object is gone or is of a type that cannot be cut.
bool Prepara(RecordModulo& module, int32_t code, Preparato& p) {
    p.pos = Espandi(module, code, p.a.o);
    if (p.pos == 0) return false;
    OggettoEspanso& a = p.a.o;
    const int32_t tipo = a.tipo;
    const std::vector<double> w = Spessori(a);
    // A single stored thickness serves for both ends, and none at all counts as 0.
    const double w0 = w.empty() ? 0.0 : w[0], w1 = w.size() < 2 ? w0 : w[1];
    p.spessori = !w.empty();
    switch (tipo) {
    case kTipoRettangolo:
    case kTipoPoligono:
        ChangeObjectTRAS(a);
        PolilineaLunghezzeElem(a, w0, w1);
        p.chiuso = true;
        p.spessori = true;
        break;
    case kTipoCerchio:
    case kTipoEllisse:
        ChangeObjectTRAS(a);
        // A full turn has a free choice of start point only while its thickness is the same at
        // both ends. With a taper the start point is a real end, so the arc is then handled like
        // an open curve.
        p.arcoPieno = p.chiuso = w0 == w1;
        break;
    case kTipoPolilinea:
        p.chiuso = a.fissa[kOffPolilineaChiusa] != 0;
        break;
    case kTipoRetta:
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse:
        break;
    default:
        return false;
    }
    p.w = Spessori(a);
    p.w.resize(2 * static_cast<size_t>(std::max(NumElementi(a), 1)), 0.0);
    // The resize above filled the missing end value with 0. A lone thickness of 2 would read as
    // (2, 0), a taper, and is made (2, 2) here.
    if (a.tipo != kTipoPolilinea && w.size() == 1) p.w[1] = w0;
    CopyOggetto(p.b.o, a);
    return true;
}

// A piece keeps its thicknesses only when the object had any.
void Spessori(Preparato& p, OggettoEspanso& piece, const std::vector<double>& w) {
    if (p.spessori) ScriviSpessori(piece, w);
}

// Orders by element first and by t only within an element: (1, 0.9) comes before (2, 0.1).
bool Prima(const PuntoSuCurva& a, const PuntoSuCurva& b) {
    return a.elemento < b.elemento || (a.elemento == b.elemento && a.t < b.t);
}

void Ordina(PuntoSuCurva* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (Prima(list[j], list[i])) std::swap(list[i], list[j]);
}

// The positions on o of its crossings with every cutting edge of the selection (other than the
// entry skip) that lie within both curves.
std::vector<PuntoSuCurva> IntersezioniTaglio(RecordModulo& module, const RecordInput& r, int32_t skip,
                                             const OggettoEspanso& o, int32_t flags, bool bothInside) {
    std::vector<PuntoSuCurva> out;
    for (int32_t i = 0; i < r.selCount; ++i) {
        const int32_t stato = r.selList[i].stato;
        // Entries flagged dependent and entries outside the first set are no cutting edges.
        if (i == skip || (stato & kSelDipendente) || !(stato & kSelInsieme1)) continue;
        Copia edge;
        if (Espandi(module, r.selList[i].codice, edge.o) == 0) continue;
        // Edges cut where they are drawn, so parameters and ties are applied before intersecting.
        // This changes the local copy only.
        ParametriOggetto(module, edge.o);
        ApplicaTieOggetto(module, edge.o);
        switch (edge.o.tipo) {
        case kTipoRetta:
        case kTipoQSpline:
        case kTipoCSpline:
        case kTipoArcoCerchio:
        case kTipoArcoEllisse:
        case kTipoPolilinea:
        case kTipoRettangolo:
        case kTipoPoligono:
        case kTipoCerchio:
        case kTipoEllisse:
            break;
        default:
            continue;
        }
        ChangeObjectTRAS(edge.o);
        const Intersezioni x(o, edge.o, flags);
        for (int32_t k = 0; k < x.n; ++k) {
            if (!Entro01(x.P2()[k].t)) continue;
            // The crossing must always lie on the edge itself. Trimming also needs it on the
            // object, while extending passes false because the crossings it looks for lie beyond
            // the object's ends, at t below 0 or above 1. The list comes out in edge order, not in
            // order along the curve.
            if (bothInside && !Entro01(x.P1()[k].t)) continue;
            out.push_back(x.P1()[k]);
        }
    }
    return out;
}

// The first entry of the flag word, -1 when there is not exactly one.
int32_t UnicaVoce(const RecordInput& r, int32_t stato) {
    // The whole flag word has to match, so an entry with any further bit set is not counted.
    int32_t found = -1, count = 0;
    for (int32_t i = 0; i < r.selCount; ++i)
        if (r.selList[i].stato == stato) {
            if (count++ == 0) found = i;
        }
    return count == 1 ? found : -1;
}

// The first entry of an object to change: bit 4 set, 16 clear.
int32_t VoceDaCambiare(const RecordInput& r) {
    for (int32_t i = 0; i < r.selCount; ++i)
        if ((r.selList[i].stato & kSelInsieme2) && !(r.selList[i].stato & kSelDipendente)) return i;
    return -1;
}

bool Sostituisci(RecordDocumento& d, RecordModulo& module, OggettoEspanso& o, int32_t pos) {
    const int32_t count = module.oggetti.count;
    const int32_t code = o.codice;
    AccessMDOgg(d, module, o, pos, kAccessoSostituisci, 0, 0);
    // Success is read off the module: the number of objects is unchanged and the object at the
    // position still carries the same code.
    return module.oggetti.count == count &&
           reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos))->codice == code;
}

bool InserisciDopo(RecordDocumento& d, RecordModulo& module, OggettoEspanso& o, int32_t pos) {
    const int32_t count = module.oggetti.count;
    // A new piece starts without ties instead of inheriting those of the curve it was copied from.
    // Callers read the code of the stored object from o after this call.
    o.numLegami = 0;
    AccessMDOgg(d, module, o, pos, kAccessoInserisci, kInserisciDopo, kNodoDopo);
    return module.oggetti.count == count + 1;
}

void AggiungiVoce(RecordInput& r, int32_t stato, int32_t code) {
    ElementoSelezione e{};
    e.stato = stato;
    e.codice = code;
    SelectListAggiungi(r, e);
}

// Deletes the source object and drops its selection entry.
bool EliminaSorgente(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t code) {
    // Found by code rather than by a remembered position, because the pieces have been inserted by
    // now.
    const int32_t pos = BoxElementFind(module.oggetti, code);
    if (pos == 0) return false;
    const int32_t count = module.oggetti.count;
    OggettoEspanso unused{};
    AccessMDOgg(d, module, unused, pos, kAccessoElimina, 0, 0);
    if (module.oggetti.count != count - 1) return false;
    const int32_t at = SelectListTrova(r, code);
    // The found place is 1-based. With 4 entries and at = 2, the entries at indexes 2 and 3 move
    // down to 1 and 2, and 3 entries remain.
    if (at > 0) {
        std::memmove(r.selList + at - 1, r.selList + at,
                     static_cast<size_t>(r.selCount - at) * sizeof(ElementoSelezione));
        --r.selCount;
    }
    return true;
}

// A piece is stored open: the closed flag of a cut polyline no longer holds.
void Apri(OggettoEspanso& o) {
    if (o.tipo == kTipoPolilinea) o.fissa[kOffPolilineaChiusa] = 0;
}

// The fillet end on a curve: among the corner circle's crossings (params), the nearest to the
// corner c on the side of the pick t; c itself when there is none.
double ParametroVicinoLato(const std::vector<double>& params, double c, double t) {
    double best = c;
    bool any = false;
    for (double u : params) {
        // The pick shows which part of the curve is kept, so the fillet end must lie between it
        // and the corner side. With the corner at 0.8, the pick at 0.3 and crossings at 0.6 and
        // 1.0, only 0.6 is below the corner and is taken; with several on that side, the one
        // closest to the corner wins.
        const bool side = c >= t ? u < c : u > c;
        if (!side) continue;
        if (!any || (c >= t ? u > best : u < best)) best = u, any = true;
    }
    return best;
}

// With an identity matrix, the vectors written to the fixed part afterwards are plain differences
// from the origin in model axes.
void Telaio(OggettoEspanso& o, const Vettore3& origin) {
    MatriceRotazione I{};
    MatRotazN(I, 1);
    ScriviVettoreFissa(o.fissa, kOffOrigine, origin);
    std::memcpy(o.fissa + kOffMatrice, &I, sizeof I);
}

// The current styles of the view, as an inserted curve takes them.
void StiliCorrenti(RecordModulo& module, OggettoEspanso& o) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    if (!layout || !module.grc) return;
    for (int32_t k = 0; k < 6; ++k) {
        // A negative offset means that this type has no such style. Slot k takes view value 11 +
        // k, so slot 2 reads value 13.
        if (layout->riferimento[k] < 0) continue;
        int32_t v = 0;
        LoadValueGRC(module, &v, 11 + k);
        std::memcpy(o.fissa + layout->riferimento[k], &v, 4);
    }
}

} // namespace

// Sorts the caller's list in place, so before and after index the sorted order, with -1 for no
// neighbour. Both comparisons are strict: a crossing exactly at p is neither. For (1,0.5),
// (2,0.2), (2,0.9), (4,0.1) and p = (2,0.6) the answer is 1 and 2; for p = (3,0.5), with no
// crossing on its element, it is 2 and 3.
void IntersezioniAdiacenti(PuntoSuCurva* list, int32_t count, const PuntoSuCurva& p, int32_t& before,
                           int32_t& after) {
    Ordina(list, count);
    before = after = -1;
    for (int32_t i = 0; i < count; ++i)
        if (list[i].elemento == p.elemento && list[i].t < p.t) before = i;
    if (before < 0)
        for (int32_t i = 0; i < count; ++i)
            if (list[i].elemento < p.elemento) before = i;
    for (int32_t i = count - 1; i >= 0; --i)
        if (list[i].elemento == p.elemento && list[i].t > p.t) after = i;
    if (after < 0)
        for (int32_t i = count - 1; i >= 0; --i)
            if (list[i].elemento > p.elemento) after = i;
}

void ModificaOggettoCima(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const int32_t i1 = UnicaVoce(r, kSelInsieme1), i2 = UnicaVoce(r, kSelInsieme2);
    if (i1 < 0 || i2 < 0) return Rifiuta(r, kMsgCimaNo);
    Copia a, b;
    const int32_t pos1 = Espandi(module, r.selList[i1].codice, a.o);
    const int32_t pos2 = Espandi(module, r.selList[i2].codice, b.o);
    if (pos1 == 0 || pos2 == 0) return Rifiuta(r, kMsgCimaNo);
    const Intersezioni x(a.o, b.o, kTutteEstensioni);
    if (x.n <= 0) return Rifiuta(r, kMsgCimaNo);
    const PuntoSuCurva p1 = Posizione(module, a.o, r.selList[i1].puntoPick);
    const PuntoSuCurva p2 = Posizione(module, b.o, r.selList[i2].puntoPick);
    int32_t k = 1, s1 = -1, s2 = -1;
    // Picks one crossing by the two pick positions and returns its 1-based number in k, along with
    // the end that each curve keeps.
    ParametriViciniIndice(x.P1(), x.P2(), x.n, p1.t, p2.t, k, s1, s2);
    const double u1 = x.P1()[k - 1].t, u2 = x.P2()[k - 1].t;
    // Both copies are cut before either is stored, so a curve that cannot be cut leaves the module
    // untouched.
    if (!Taglia(a.o, 1, s1, p1.elemento, u1) || !Taglia(b.o, 1, s2, p2.elemento, u2))
        return Rifiuta(r, kMsgCimaNo);
    if (!Sostituisci(d, module, a.o, pos1) || !Sostituisci(d, module, b.o, pos2))
        r.result = kRisultatoStoreRifiutato;
}

void ModificaOggettoRaccorda(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    // The four fillet subcommands are consecutive, and the same index chooses the automatic value
    // here and the object type in tipi, so those orders must agree.
    const int32_t kind = r.subCommand - kSubRaccordoRetta;
    if (kind < 0 || kind > 3) return Rifiuta(r, kMsgErroreInterno);
    const double size = std::fabs(module.valoriAutomatici[kAutoRaccordoLineare + kind]);
    const int32_t i1 = UnicaVoce(r, kSelInsieme1), i2 = UnicaVoce(r, kSelInsieme2);
    if (i1 < 0 || i2 < 0) return Rifiuta(r, kMsgRaccordoNo);
    Copia a, b;
    const int32_t pos1 = Espandi(module, r.selList[i1].codice, a.o);
    const int32_t pos2 = Espandi(module, r.selList[i2].codice, b.o);
    if (pos1 == 0 || pos2 == 0) return Rifiuta(r, kMsgRaccordoNo);
    const PuntoSuCurva p1 = Posizione(module, a.o, r.selList[i1].puntoPick);
    const PuntoSuCurva p2 = Posizione(module, b.o, r.selList[i2].puntoPick);
    PuntoSuCurva f1 = p1, f2 = p2; // the fillet ends
    int32_t s1 = -1, s2 = -1;
    Vettore3 centre{};
    if (r.subCommand == kSubRaccordoArco) {
        int32_t side1 = 0, side2 = 0;
        // Each curve is offset towards the picked point of the other, which puts the fillet in the
        // corner between the picks.
        OffsetPosizione(a.o, Punto(b.o, p2), side1);
        OffsetPosizione(b.o, Punto(a.o, p1), side2);
        Copia oa, ob;
        CopyOggetto(oa.o, a.o);
        CopyOggetto(ob.o, b.o);
        OffsetOggetto(oa.o, side1 == -1 ? -size : size);
        OffsetOggetto(ob.o, side2 == -1 ? -size : size);
        // The crossing of the two offset curves is at distance size from both, which makes it the
        // arc's centre, and its parameters are carried over to the curves themselves as the fillet
        // ends. For the x and y axes and size 2, the offsets cross at (2,2) and the ends are (2,0)
        // and (0,2).
        const Intersezioni x(oa.o, ob.o, kTutteEstensioni);
        if (x.n <= 0) return Rifiuta(r, kMsgRaccordoNo);
        int32_t k = 1;
        ParametriViciniIndice(x.P1(), x.P2(), x.n, p1.t, p2.t, k, s1, s2);
        f1.t = x.P1()[k - 1].t;
        f2.t = x.P2()[k - 1].t;
        centre = Punto(oa.o, f1);
    } else {
        const Intersezioni x(a.o, b.o, kTutteEstensioni);
        if (x.n <= 0) return Rifiuta(r, kMsgRaccordoNo);
        int32_t k = 1;
        ParametriViciniIndice(x.P1(), x.P2(), x.n, p1.t, p2.t, k, s1, s2);
        PuntoSuCurva c1 = p1, c2 = p2;
        c1.t = x.P1()[k - 1].t;
        c2.t = x.P2()[k - 1].t;
        // For the other kinds, size is the distance from the corner to each fillet end. A full
        // circle of that radius about the corner is crossed with each curve: radius at 96, start
        // angle at 104, sweep at 112. With the corner at (0,0), size 5 and a line along x picked
        // on its positive side, the end is (5,0).
        Copia circle(kTipoArcoCerchio);
        Telaio(circle.o, Punto(a.o, c1));
        ScriviRealeFissa(circle.o.fissa, 96, size);
        ScriviRealeFissa(circle.o.fissa, 104, 0.0);
        ScriviRealeFissa(circle.o.fissa, 112, kDuePi);
        for (int32_t which = 0; which < 2; ++which) {
            // The curve is the second argument here, so only its ends are extended and its
            // parameters come back in P2.
            const Intersezioni y(circle.o, which == 0 ? a.o : b.o, kEstendiInizio2 | kEstendiFine2);
            if (y.n <= 0) return Rifiuta(r, kMsgRaccordoNo);
            std::vector<double> params;
            for (int32_t k2 = 0; k2 < y.n; ++k2)
                params.push_back(y.P2()[k2].t);
            if (which == 0)
                f1.t = ParametroVicinoLato(params, c1.t, p1.t);
            else
                f2.t = ParametroVicinoLato(params, c2.t, p2.t);
        }
    }
    const Vettore3 E1 = Punto(a.o, f1), E2 = Punto(b.o, f2);
    const int32_t tipi[4] = {kTipoRetta, kTipoArcoCerchio, kTipoQSpline, kTipoCSpline};
    Copia fillet(tipi[kind]);
    // The fillet shares the layer of its curves when they agree and otherwise goes on the current
    // one.
    fillet.o.layer = a.o.layer == b.o.layer ? a.o.layer : module.layerCorrente;
    switch (fillet.o.tipo) {
    case kTipoRetta:
        Telaio(fillet.o, E1);
        ScriviVettoreFissa(fillet.o.fissa, 96, E2 - E1);
        break;
    case kTipoArcoCerchio: {
        Telaio(fillet.o, centre);
        double sweep = 0.0;
        int32_t side = 0;
        AngoloVettori(E1 - centre, E2 - centre, Vettore3{0, 0, 1}, sweep, side);
        // The fillet is the short way round the corner: counter-clockwise from the first curve's
        // end to the second's, or from the second's to the first's when the curves were picked
        // the other way round (the long way would loop away from the corner).
        const Vettore3 from = sweep > kDuePi / 2 ? E2 : E1;
        // Has to follow the choice of from, which needs the original sweep. With E1 at angle 0 and
        // E2 at three quarters of a turn, the arc starts at E2 and sweeps one quarter.
        if (sweep > kDuePi / 2) sweep = kDuePi - sweep;
        ScriviRealeFissa(fillet.o.fissa, 96, size);
        ScriviRealeFissa(fillet.o.fissa, 104, std::atan2(from.y - centre.y, from.x - centre.x));
        ScriviRealeFissa(fillet.o.fissa, 112, sweep);
        break;
    }
    default: {
        const Vettore3 T1 = Punto(a.o, f1, 1), T2 = Punto(b.o, f2, 1);
        // Q is where the tangent lines at the two ends meet, solved in x and y. For E1 = (2,0), T1
        // = (1,0), E2 = (0,2), T2 = (0,1), det is -1 and s is -2, so Q = (0,0). Parallel tangents
        // give a det near 0 and no such point, so the fillet is refused.
        const double det = T1.y * T2.x - T1.x * T2.y;
        if (std::fabs(det) < 1e-100) return Rifiuta(r, kMsgRaccordoNo);
        const double s = ((E2.y - E1.y) * T2.x + (E1.x - E2.x) * T2.y) / det;
        const Vettore3 Q = E1 + s * T1;
        Telaio(fillet.o, E1);
        if (fillet.o.tipo == kTipoQSpline) {
            ScriviVettoreFissa(fillet.o.fissa, 96, Q - E1);
            ScriviVettoreFissa(fillet.o.fissa, 120, E2 - E1);
        } else {
            // The cubic takes the midpoints of E1-Q and Q-E2 as its inner points. In the same
            // example they are (1,0) and (0,1), stored relative to E1 as (-1,0) and (-2,1).
            ScriviVettoreFissa(fillet.o.fissa, 96, 0.5 * (E1 + Q) - E1);
            ScriviVettoreFissa(fillet.o.fissa, 120, 0.5 * (Q + E2) - E1);
            ScriviVettoreFissa(fillet.o.fissa, 144, E2 - E1);
        }
        break;
    }
    }
    StiliCorrenti(module, fillet.o);
    // Taken before the cut, because f1.t and f2.t refer to the whole curves and the interpolation
    // needs their uncut pairs.
    const std::vector<double> w1 = Spessori(a.o), w2 = Spessori(b.o);
    if (!Taglia(a.o, 2, s1, f1.elemento, f1.t) || !Taglia(b.o, 2, s2, f2.elemento, f2.t))
        return Rifiuta(r, kMsgRaccordoNo);
    // The thickness at each fillet end becomes the kept end's value and the fillet's own.
    double v[2] = {0.0, 0.0};
    const std::vector<double>* ws[2] = {&w1, &w2};
    OggettoEspanso* curves[2] = {&a.o, &b.o};
    const PuntoSuCurva* ends[2] = {&f1, &f2};
    const int32_t sides[2] = {s1, s2};
    for (int32_t k = 0; k < 2; ++k) {
        if (ws[k]->size() < 2) continue;
        v[k] = Interpola(*ws[k], 1, ends[k]->t);
        std::vector<double> w = *ws[k];
        // A curve that keeps its start now ends at the fillet, so the second value of its pair
        // changes; one that keeps its end changes the first.
        w[sides[k] == kTrimTenutaInizio ? 1 : 0] = v[k];
        ScriviSpessori(*curves[k], w);
    }
    if (w1.size() >= 2 || w2.size() >= 2) ScriviSpessori(fillet.o, {v[0], v[1]});
    // Replacing does not move any object, so pos2 is still right for the insertion. The three
    // steps stop at the first one that fails.
    if (!Sostituisci(d, module, a.o, pos1) || !Sostituisci(d, module, b.o, pos2) ||
        !InserisciDopo(d, module, fillet.o, pos2)) {
        r.result = kRisultatoStoreRifiutato;
        return;
    }
    AggiungiVoce(r, kSelCreato, fillet.o.codice);
}

void ModificaOggettoSpezza(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const bool two = r.subCommand == kSubSpezza2;
    if (!two && r.subCommand != kSubSpezza1) return Rifiuta(r, kMsgErroreInterno);
    const int32_t i = UnicaVoce(r, kSelInsieme1);
    if (i < 0 || !r.pointBuffer || r.pointCount < (two ? 2 : 1)) return Rifiuta(r, kMsgErroreInterno);
    const int32_t code = r.selList[i].codice;
    Preparato p;
    if (!Prepara(module, code, p)) return Rifiuta(r, kMsgErroreInterno);
    PuntoSuCurva b1 = Posizione(module, p.a.o, r.pointBuffer[0].puntoModello);
    PuntoSuCurva b2 = two ? Posizione(module, p.a.o, r.pointBuffer[1].puntoModello) : b1;
    // From here on b1 is the earlier break along the curve whatever the order of the clicks, so
    // the stretch dropped is the one between them. With one point both are equal and nothing is
    // lost.
    if (Prima(b2, b1)) std::swap(b1, b2);
    const int32_t n = NumElementi(p.a.o);
    bool first = false, second = false;
    if (p.arcoPieno) {
        // The full arc starts again at the second point and is cut at the first: with one point
        // it stays a full turn that starts and ends there.
        ChangeObjectROT(p.a.o, b1, b2);
        Taglia(p.a.o, 3, kTrimTenutaInizio, b1.elemento, b1.t);
        first = true;
    } else {
        first = Taglia(p.a.o, 3, kTrimTenutaInizio, b1.elemento, b1.t);
        second = Taglia(p.b.o, 3, kTrimTenutaFine, b2.elemento, b2.t);
        if (first) Spessori(p, p.a.o, SpessoriPrima(p.w, b1.elemento, b1.t, NumElementi(p.a.o)));
        if (second) Spessori(p, p.b.o, SpessoriDopo(p.w, b2.elemento, b2.t, NumElementi(p.b.o), n));
        if (p.chiuso && first && second) {
            // On a closed polyline the two pieces still touch at the old start point. They become
            // one piece running from the second break through that point to the first, held in b,
            // so a is no longer stored.
            UnisciPolilinee(p.b.o, p.a.o);
            first = false;
        }
    }
    if (!first && !second) return Rifiuta(r, kMsgSpezzaNo);
    const int32_t stato = kSelCreato | kSelInsieme1;
    // Each piece goes directly behind the source, so the end piece is inserted first. With the
    // source at position 5, the end piece lands on 6 and is pushed to 7 by the start piece; once
    // the source is deleted they stand at 5 and 6.
    for (OggettoEspanso* piece : {second ? &p.b.o : nullptr, first ? &p.a.o : nullptr}) {
        if (!piece) continue;
        Apri(*piece);
        if (piece->tipo == kTipoPolilinea) ChangeObjectNULLPL(*piece);
        int32_t null = 0;
        NullObjectTest(*piece, null);
        // A piece that tests as null is left out, for instance when the break falls on an end of
        // the curve.
        if (null != 0) continue;
        if (!InserisciDopo(d, module, *piece, p.pos)) {
            r.result = kRisultatoStoreRifiutato;
            return;
        }
        AggiungiVoce(r, stato, piece->codice);
    }
    if (!EliminaSorgente(d, module, r, code)) r.result = kRisultatoStoreRifiutato;
}

void ModificaOggettoTaglia(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const int32_t i = VoceDaCambiare(r);
    if (i < 0) return Rifiuta(r, kMsgErroreInterno);
    // Copied out because the selection list is changed below. Pieces take over this flag word, so
    // VoceDaCambiare accepts them just as it accepted the source.
    const int32_t code = r.selList[i].codice, stato = r.selList[i].stato;
    Preparato p;
    if (!Prepara(module, code, p)) return Rifiuta(r, kMsgErroreInterno);
    const PuntoSuCurva pick = Posizione(module, p.a.o, r.selList[i].puntoPick);
    std::vector<PuntoSuCurva> cuts = IntersezioniTaglio(module, r, i, p.a.o, 0, true);
    if (cuts.empty()) return Rifiuta(r, kMsgTagliaNo);
    const int32_t count = static_cast<int32_t>(cuts.size());
    int32_t before = -1, after = -1;
    IntersezioniAdiacenti(cuts.data(), count, pick, before, after);
    const int32_t n = NumElementi(p.a.o);
    bool first = false, second = false;
    // The stretch around the pick is removed, from the crossing before it to the one after. With
    // crossings at 0.2, 0.5 and 0.8 on a line picked at 0.6, what stays is 0 to 0.5 and 0.8 to 1.
    // An open curve lacking a neighbour on one side uses its own end there, so that whole side
    // goes.
    if (!p.chiuso || (before >= 0 && after >= 0)) {
        const PuntoSuCurva start{1, 0, 0.0, 0.0}, end{n, 0, 1.0, 0.0};
        const PuntoSuCurva& c1 = before >= 0 ? cuts[before] : start;
        const PuntoSuCurva& c2 = after >= 0 ? cuts[after] : end;
        first = Taglia(p.a.o, 4, kTrimTenutaInizio, c1.elemento, c1.t);
        second = Taglia(p.b.o, 4, kTrimTenutaFine, c2.elemento, c2.t);
        if (first) Spessori(p, p.a.o, SpessoriPrima(p.w, c1.elemento, c1.t, NumElementi(p.a.o)));
        if (second) Spessori(p, p.b.o, SpessoriDopo(p.w, c2.elemento, c2.t, NumElementi(p.b.o), n));
        if (p.chiuso && first && second) {
            // A closed curve loses just the picked stretch, so the rest is joined across the start
            // point into one piece in b.
            UnisciOggetti(p.b.o, p.a.o);
            first = false;
        }
    } else {
        // The pick lies in the stretch across the start point: keep from the first crossing to
        // the last.
        const PuntoSuCurva last = cuts[count - 1];
        first = Taglia(p.a.o, 4, kTrimTenutaInizio, last.elemento, last.t);
        if (first) {
            std::vector<double> w = SpessoriPrima(p.w, last.elemento, last.t, NumElementi(p.a.o));
            // Crossings are computed again because the cut changed the curve: t now runs from 0 to
            // 1 over what is left of the cut element, so the earlier values no longer fit.
            std::vector<PuntoSuCurva> again = IntersezioniTaglio(module, r, i, p.a.o, 0, true);
            if (again.empty()) return Rifiuta(r, kMsgTagliaNo);
            Ordina(again.data(), static_cast<int32_t>(again.size()));
            // Lies just before the start so that a crossing at t = 0 still counts as after it,
            // given the strict comparison.
            const PuntoSuCurva origin{1, 0, -1e-6, 0.0};
            int32_t unused = -1, f = -1;
            IntersezioniAdiacenti(again.data(), static_cast<int32_t>(again.size()), origin, unused, f);
            if (f < 0) return Rifiuta(r, kMsgErroreInterno);
            const PuntoSuCurva c = again[f];
            const int32_t m = NumElementi(p.a.o);
            // A crossing at the very start leaves nothing to cut away there.
            if (!(c.elemento == 1 && c.t <= 0.0)) {
                first = Taglia(p.a.o, 4, kTrimTenutaFine, c.elemento, c.t);
                // m is the element count before this second cut, matching the pairs already held
                // in w, so it stands in for n.
                w = SpessoriDopo(w, c.elemento, c.t, NumElementi(p.a.o), m);
            }
            if (first) Spessori(p, p.a.o, w);
        }
    }
    if (!first && !second) return Rifiuta(r, kMsgTagliaNo);
    for (OggettoEspanso* piece : {second ? &p.b.o : nullptr, first ? &p.a.o : nullptr}) {
        if (!piece) continue;
        Apri(*piece);
        if (!InserisciDopo(d, module, *piece, p.pos)) {
            r.result = kRisultatoStoreRifiutato;
            return;
        }
        AggiungiVoce(r, stato, piece->codice);
    }
    if (!EliminaSorgente(d, module, r, code)) r.result = kRisultatoStoreRifiutato;
}

void ModificaOggettoEstendi(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const int32_t i = VoceDaCambiare(r);
    if (i < 0) return Rifiuta(r, kMsgErroreInterno);
    Copia o;
    const int32_t pos = Espandi(module, r.selList[i].codice, o.o);
    if (pos == 0) return Rifiuta(r, kMsgErroreInterno);
    // The object's own ends are extended but not the edges, so a curve can only be extended to an
    // edge that is really there.
    const std::vector<PuntoSuCurva> candidates =
        IntersezioniTaglio(module, r, i, o.o, kEstendiInizio1 | kEstendiFine1, false);
    if (candidates.empty()) return Rifiuta(r, kMsgEstendiNo);
    const PuntoSuCurva pick = Posizione(module, o.o, r.selList[i].puntoPick);
    // The end to extend: +1 the end, -1 the start, 0 the nearest candidate decides.
    int32_t end = 0;
    if (o.o.tipo == kTipoPolilinea && NumElementi(o.o) > 1) {
        const int32_t n = NumElementi(o.o);
        // A pick on the first or last element of a polyline names the end; a pick in between
        // leaves it open.
        end = pick.elemento == n ? 1 : pick.elemento == 1 ? -1 : 0;
    } else {
        // One curve or a polyline of one element: the end the pick is nearer to.
        end = pick.t > 0.5 ? 1 : -1;
    }
    int32_t best = -1;
    double bestScore = 0.0;
    for (int32_t k = 0; k < static_cast<int32_t>(candidates.size()); ++k) {
        const double t = candidates[k].t;
        double score = 0.0;
        if (end == 1) {
            if (!(t > 1.0)) continue;
            score = t;
        } else if (end == -1) {
            if (!(t < 0.0)) continue;
            score = -t;
        } else {
            score = t > 1.0 ? t - 1.0 : t < 0.0 ? -t : t;
        }
        // The smallest score wins, and on a tie the earlier candidate stays. With a pick at 0.7
        // and candidates 2.1, -0.3 and 1.4, the end is extended: -0.3 is skipped and 1.4 beats
        // 2.1, so the curve stops at the first edge it reaches.
        if (best < 0 || score < bestScore) best = k, bestScore = score;
    }
    if (best < 0) return Rifiuta(r, kMsgEstendiNo);
    const PuntoSuCurva c = candidates[best];
    // A negative t lies before the start, so the end is kept and the start moves; otherwise the
    // start is kept.
    const int32_t side = c.t < 0.0 ? kTrimTenutaFine : kTrimTenutaInizio;
    if (!Taglia(o.o, 5, side, c.elemento, c.t)) return Rifiuta(r, kMsgEstendiNo);
    if (!Sostituisci(d, module, o.o, pos)) r.result = kRisultatoStoreRifiutato;
}
