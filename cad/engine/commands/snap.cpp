/*
 * Finds the point near the cursor that the requested snap modes offer. A small square window goes
 * into the view record, the module's objects are hit-tested against it, also through nested module
 * instances, and each hit is packed into a temporary candidate list in top-level coordinates. The
 * modes then walk that list in bit order and offer points to one shared best, which keeps the
 * nearest in the view. The view record is shared state: purpose, hit flags and instance frame are
 * changed during the walk and put back or cleared afterwards. Mouse movement can break off either
 * stage, which gives outcome -1.
 */
#include "cad/engine/commands/snap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/engine/commands/text_hit.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/intersection.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/tangent_snap.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/type_change.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"

namespace {

// Until a service is set, process and procedure modules contribute no candidates.
ServiziSnap g_services;

// The module kinds that can be snapped in. Drawings and blocks are walked object by object here;
// the other two go through the snapProcesso service.
constexpr int32_t kModuloDisegnoSnap = 10101;
constexpr int32_t kModuloBloccoSnap = 10201;
constexpr int32_t kModuloProcessoSnap = 10301;
constexpr int32_t kModuloProceduraSnap = 10401;

// Layer flags: hidden, no snap.
constexpr int32_t kLayerNascosto = 1;
constexpr int32_t kLayerNoSnap = 4;

// The pick request of a square aperture that touching is enough to hit.
constexpr int32_t kRichiestaPickSnap = 5;

bool SnapPossibile(int32_t kind) {
    return kind == kModuloDisegnoSnap || kind == kModuloBloccoSnap || kind == kModuloProcessoSnap ||
           kind == kModuloProceduraSnap;
}

bool Tipo(int32_t tipo, std::initializer_list<int32_t> types) {
    return std::find(types.begin(), types.end(), tipo) != types.end();
}

// Gives nullptr for a layer number outside the table, which callers take as a layer without flags.
const VoceLayer* Layer(const RecordModulo& module, int32_t layer) {
    if (layer < kLayerMin || layer > kLayerMax) return nullptr;
    return &module.layer[IndiceLayer(layer)];
}

// The best point over every mode of one snap.
struct Migliore {
    // Larger than practical distances, so the first usable point replaces it. The two object
    // fields are 1-based positions in the candidate list, 0 for none.
    double distanza = 1e300;
    Vettore3 mondo{};
    Vettore3 vista{};
    int32_t primo = 0;
    int32_t secondo = 0;
};

// State shared by the modes of one snap. It refers to the candidate list and the request without
// owning them, and the best point carries over from mode to mode, so a later mode has to beat the
// earlier ones.
struct Ricerca {
    const uint8_t* grc;
    double cx, cy;
    Box& lista;
    Migliore migliore;
    bool vista3D;
    const RisultatoSnap& richiesta;

    // 1 when P improved the best.
    bool Prova(const Vettore3& p, int32_t primo, int32_t secondo) {
        Vettore3 v = p;
        // In a 3D view the point is projected and brought to view coordinates before measuring;
        // otherwise its x and y are compared with the cursor directly.
        if (vista3D) {
            ProiettaPunti(grc, &v, 1);
            TrasPW(grc, &v, 1);
        }
        const double d = std::hypot(v.x - cx, v.y - cy);
        // Strictly nearer is required, so at equal distance the earlier mode and candidate stay.
        // Written as a negation, the test also refuses a distance that is not a number.
        if (!(d < migliore.distanza)) return false;
        migliore.distanza = d;
        migliore.mondo = p;
        migliore.vista = {v.x, v.y, 0.0};
        migliore.primo = primo;
        migliore.secondo = secondo;
        return true;
    }
};

// Candidate i of the list expanded into a work object.
void Espandi(const Box& lista, int32_t i, OggettoEspanso& o) {
    const auto* d = reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(lista, i));
    o.codice = d->codice;
    o.tipo = d->tipo;
    o.layer = d->layer;
    o.numLegami = d->numLegami;
    o.numParametri = d->numParametri;
    o.numReali = d->numReali;
    EspandiOggetto(o, BoxElementData(lista, i), *d);
}

// Reads just the descriptor, so the modes can sort out types without expanding an object.
int32_t TipoCandidato(const Box& lista, int32_t i) {
    return reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(lista, i))->tipo;
}

// The modes' walk: every candidate of the listed types expanded in turn; fn(o, i) gives the
// points. Answers 1 improved, 0 not, -1 broken off.
template <class Fn> int32_t Percorri(Ricerca& r, std::initializer_list<int32_t> types, bool allTypes, Fn fn) {
    // One work object serves all the candidates, so fn may change it freely: the next round
    // expands over it.
    OggettoEspanso o;
    CreateOggetto(o);
    int32_t result = 0;
    for (int32_t i = 1; i <= r.lista.count; ++i) {
        if (TestMouseMove()) {
            // Points found so far remain in the best, but Snap ignores them once a mode answers
            // -1.
            result = -1;
            break;
        }
        if (!allTypes && !Tipo(TipoCandidato(r.lista, i), types)) continue;
        Espandi(r.lista, i, o);
        if (fn(o, i)) result = 1;
    }
    TerminateOggetto(o);
    return result;
}

// Offers one node of an object. The selector is passed by reference, hence the local copy of the
// index; a status other than 1 means there is no such node and nothing is offered.
bool Nodo(Ricerca& r, const OggettoEspanso& o, int32_t i, int32_t kind, int32_t index) {
    Vettore3 p{};
    int32_t selector = index, status = 0;
    GetNodeOggetto(o, p, selector, status, kind);
    return status == 1 && r.Prova(p, i, 0);
}

// For the counting kinds of node the status carries the number of nodes, not a found flag.
int32_t Conta(const OggettoEspanso& o, int32_t kind) {
    Vettore3 p{};
    int32_t selector = 0, status = 0;
    GetNodeOggetto(o, p, selector, status, kind);
    return status;
}

const std::initializer_list<int32_t> kTipiTangente = {kTipoArcoCerchio, kTipoCerchio};
const std::initializer_list<int32_t> kTipiPerpendicolare = {kTipoRetta, kTipoArcoCerchio, kTipoCerchio};
const std::initializer_list<int32_t> kTipiVicino = {kTipoRetta,      kTipoQSpline,    kTipoCSpline,
                                                    kTipoArcoCerchio, kTipoArcoEllisse, kTipoRettangolo,
                                                    kTipoCerchio,     kTipoEllisse,    kTipoPoligono,
                                                    kTipoPolilinea,   kTipoImmagine};
const std::initializer_list<int32_t> kTipiIntersezione = {
    kTipoRetta,      kTipoQSpline,  kTipoCSpline, kTipoArcoCerchio, kTipoArcoEllisse, kTipoRettangolo,
    kTipoCerchio,    kTipoEllisse,  kTipoPoligono, kTipoPolilinea,  kTipoQuota,       kTipoImmagine};

int32_t ModoFinale(Ricerca& r) {
    return Percorri(r, {kTipoRetta, kTipoQSpline, kTipoCSpline, kTipoArcoCerchio, kTipoArcoEllisse, kTipoPolilinea,
                        kTipoQuota},
                    false, [&](OggettoEspanso& o, int32_t i) {
                        bool better = false;
                        const int32_t n = Conta(o, kNodoContaEstremi);
                        for (int32_t k = 1; k <= n; ++k) {
                            Vettore3 p{};
                            int32_t selector = k, status = 0;
                            GetNodeOggetto(o, p, selector, status, kNodoEstremo);
                            if (status != 1) continue;
                            // For a dimension the end found above only shows that index k exists;
                            // the point offered is the dimension point of the same index. The
                            // selector is set again because the first call could have changed it.
                            if (o.tipo == kTipoQuota) {
                                selector = k;
                                GetNodeOggetto(o, p, selector, status, kNodoPuntoQuota);
                                if (status != 1) continue;
                            }
                            better |= r.Prova(p, i, 0);
                        }
                        return better;
                    });
}

int32_t ModoMedio(Ricerca& r) {
    return Percorri(r, {kTipoRetta, kTipoQSpline, kTipoCSpline, kTipoArcoCerchio, kTipoArcoEllisse, kTipoRettangolo,
                        kTipoImmagine},
                    false, [&](OggettoEspanso& o, int32_t i) {
                        // Rectangles and images have four middle nodes, the other types of this
                        // mode one.
                        const int32_t n = o.tipo == kTipoRettangolo || o.tipo == kTipoImmagine ? 4 : 1;
                        bool better = false;
                        for (int32_t k = 1; k <= n; ++k)
                            better |= Nodo(r, o, i, kNodoMedio, k);
                        return better;
                    });
}

int32_t ModoVicino(Ricerca& r) {
    return Percorri(r, kTipiVicino, false, [&](OggettoEspanso& o, int32_t i) {
        ChangeObjectTRAS(o);
        // Element 0 and parameter -1 stand for no place found, so a call that leaves them
        // untouched is refused by the next test.
        PuntoSuCurva at{0, 0, -1.0, 0.0};
        IntersezionePuntoCurva(r.grc, o, Vettore3{r.cx, r.cy, 0.0}, at);
        if (at.elemento == 0 || at.t < 0.0 || at.t > 1.0) return false;
        Vettore3 p{};
        // The point is evaluated on the curve from its parameter, so the snap lands on the object
        // and not on the cursor.
        GetPointOnCurve(o, p, at.t, at.elemento, 0);
        return r.Prova(p, i, 0);
    });
}

int32_t ModoTanPerp(Ricerca& r, bool tangent) {
    // Both modes draw from an earlier point, so without one they have nothing to offer.
    if (r.richiesta.puntiPrecedenti <= 0) return 0;
    RichiestaSnap request{};
    // The references cross over: riferimento2 of the snap becomes the main reference of the
    // request, riferimento1 the second one.
    request.riferimento[0] = r.richiesta.riferimento2.x;
    request.riferimento[1] = r.richiesta.riferimento2.y;
    request.riferimento[2] = r.richiesta.riferimento2.z;
    request.secondo[0] = r.richiesta.riferimento1.x;
    request.secondo[1] = r.richiesta.riferimento1.y;
    return Percorri(r, tangent ? kTipiTangente : kTipiPerpendicolare, false, [&](OggettoEspanso& o, int32_t i) {
        Vettore3 p{};
        int32_t count = 0;
        // With index 0 the routine is asked for the number of solutions (12 for tangent, 13 for
        // perpendicular); the loop then fetches them one by one, at most two.
        PuntoSnapTanPerp(r.grc, o, p, 0, count, tangent ? 12 : 13, request);
        bool better = false;
        for (int32_t k = 1; k <= std::min(count, 2); ++k) {
            int32_t found = 0;
            PuntoSnapTanPerp(r.grc, o, p, k, found, tangent ? kSnapTangente : kSnapPerpendicolare, request);
            if (found == 1) better |= r.Prova(p, i, 0);
        }
        return better;
    });
}

// Offers vertices, crossings of a polyline with itself and crossings between two candidates. The
// second index starts after the first, so each pair is met once: four candidates make six pairs.
// Entry s of the two result lists describes the same crossing, on the first and on the second
// curve.
int32_t ModoIntersezione(Ricerca& r) {
    OggettoEspanso a, b, c;
    CreateOggetto(a);
    CreateOggetto(b);
    CreateOggetto(c);
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    int32_t result = 0;
    // The test on result also ends this loop when the inner one was broken off by the mouse.
    for (int32_t i = 1; i <= r.lista.count && result >= 0; ++i) {
        if (TestMouseMove()) {
            result = -1;
            break;
        }
        if (!Tipo(TipoCandidato(r.lista, i), kTipiIntersezione)) continue;
        Espandi(r.lista, i, a);
        // Vertices are taken before ChangeObjectTRAS alters the work object.
        const int32_t vertices = Conta(a, kNodoContaVertici);
        for (int32_t k = 1; k <= vertices; ++k)
            if (Nodo(r, a, i, kNodoVertice, k)) result = 1;
        // A dimension gives its vertices and nothing else; the inner loop leaves it out as a
        // partner too.
        if (a.tipo == kTipoQuota) continue;
        ChangeObjectTRAS(a);
        // Polylines are the one type here that is tested against a copy of itself.
        if (a.tipo == kTipoPolilinea) {
            CopyOggetto(b, a);
            int32_t n = 0;
            IntersezioneCurvaCurva(a, b, l1, l2, n, 0);
            for (int32_t s = 0; s < n; ++s) {
                const PuntoSuCurva p1 = VociLista(l1)[s], p2 = VociLista(l2)[s];
                if (p1.t < 0.0 || p1.t > 1.0 || p2.t < 0.0 || p2.t > 1.0) continue;
                // The same place of the curve met with itself is not a crossing.
                if (p1.elemento == p2.elemento && p1.t == p2.t) continue;
                Vettore3 p{};
                GetPointOnCurve(a, p, p1.t, p1.elemento, 0);
                if (r.Prova(p, i, 0)) result = 1;
            }
        }
        for (int32_t j = i + 1; j <= r.lista.count; ++j) {
            if (TestMouseMove()) {
                result = -1;
                break;
            }
            const int32_t tj = TipoCandidato(r.lista, j);
            if (tj == kTipoQuota || !Tipo(tj, kTipiIntersezione)) continue;
            Espandi(r.lista, j, c);
            ChangeObjectTRAS(c);
            int32_t n = 0;
            // Both curves are extended at both ends so that ends which just meet are not lost to
            // rounding. The range test below then drops the real extensions: a parameter of
            // 1.000000005 is accepted, 1.01 is not.
            IntersezioneCurvaCurva(a, c, l1, l2, n, kEstendiInizio1 | kEstendiFine1 | kEstendiInizio2 | kEstendiFine2);
            for (int32_t s = 0; s < n; ++s) {
                const PuntoSuCurva p1 = VociLista(l1)[s], p2 = VociLista(l2)[s];
                constexpr double lo = -1e-8, hi = 1.00000001;
                if (p1.t < lo || p1.t > hi || p2.t < lo || p2.t > hi) continue;
                Vettore3 p{};
                GetPointOnCurve(a, p, p1.t, p1.elemento, 0);
                if (r.Prova(p, i, j)) result = 1;
            }
        }
    }
    // The two lists are reused over all the pairs and freed once here; their blocks stay null when
    // nothing was ever allocated.
    if (l1.blocco) Deallocate(l1.blocco);
    if (l2.blocco) Deallocate(l2.blocco);
    TerminateOggetto(a);
    TerminateOggetto(b);
    TerminateOggetto(c);
    return result;
}

int32_t ModoCentro(Ricerca& r) {
    return Percorri(r, {kTipoArcoCerchio, kTipoArcoEllisse, kTipoRettangolo, kTipoCerchio, kTipoEllisse, kTipoPoligono,
                        kTipoImmagine},
                    false, [&](OggettoEspanso& o, int32_t i) { return Nodo(r, o, i, kNodoCentro, 1); });
}

int32_t ModoQuadrante(Ricerca& r) {
    return Percorri(r, {kTipoCerchio, kTipoEllisse}, false, [&](OggettoEspanso& o, int32_t i) {
        bool better = false;
        for (int32_t k = 1; k <= 4; ++k)
            better |= Nodo(r, o, i, kNodoQuadrante, k);
        return better;
    });
}

// Serves two modes: texts alone, or the reference node of every candidate, in which case the type
// list is ignored.
int32_t ModoOrigine(Ricerca& r, bool textsOnly) {
    return Percorri(r, {kTipoScritta, kTipoTesto}, !textsOnly,
                    [&](OggettoEspanso& o, int32_t i) { return Nodo(r, o, i, kNodoRiferimento, 1); });
}

int32_t ModoNodi(Ricerca& r) {
    return Percorri(r, {kTipoSuperficie, kTipoPrisma, kTipoCilindro}, false, [&](OggettoEspanso& o, int32_t i) {
        // Prisms and cylinders are turned into surfaces to reach their vertices. This changes the
        // work object and not the candidate in the list.
        if (o.tipo != kTipoSuperficie) ChangeObjectToObject(o, kTipoSuperficie);
        const int32_t n = Conta(o, kNodoContaVerticiSolido);
        bool better = false;
        for (int32_t k = 1; k <= n; ++k) {
            // A solid can have many vertices, so the mouse is also tested inside this walk; what
            // was found so far is answered.
            if (TestMouseMove()) return better;
            better |= Nodo(r, o, i, kNodoVerticeSolido, k);
        }
        return better;
    });
}

// Maps a mask bit to its mode. The numbering is also the priority at equal distance, since Snap
// tries the bits upwards and a later point must be strictly nearer.
int32_t Modo(Ricerca& r, int32_t bit) {
    switch (bit) {
    case 0:
        return ModoFinale(r);
    case 1:
        return ModoMedio(r);
    case 2:
        return ModoVicino(r);
    case 3:
        return ModoIntersezione(r);
    case 4:
        return ModoTanPerp(r, false);
    case 5:
        return ModoTanPerp(r, true);
    case 6:
        return ModoCentro(r);
    case 7:
        return ModoQuadrante(r);
    case 8:
        return ModoOrigine(r, true);
    case 9:
        return ModoOrigine(r, false);
    default:
        return ModoNodi(r);
    }
}

// The pick request (a square around one point, touching is enough) and its window: the square of side aperture / scale around the cursor, in view coordinates.
void FinestraSnap(uint8_t* grc, double cx, double cy) {
    // The aperture is divided by the view scale, so an aperture of 10 at scale 2 gives a half side
    // of 2.5. A scale that is not positive counts as 1, which avoids dividing by zero.
    const double scale = grc::Scala(grc);
    const double h = 0.5 * ValoriPRO().aperturaSnap / (scale > 0.0 ? scale : 1.0);
    BoxQuattroAngoli box{};
    // The corner order matters: the walk reads corner 0 as the minimum and corner 2 as the maximum
    // of the window.
    box.angolo[0] = {cx - h, cy - h, 0.0};
    box.angolo[1] = {cx + h, cy - h, 0.0};
    box.angolo[2] = {cx + h, cy + h, 0.0};
    box.angolo[3] = {cx - h, cy + h, 0.0};
    grc::Put(grc, kGRCBoxSelezione, box);
    grc::SetInt(grc, kGRCModoFinestraSelezione, kRichiestaPickSnap);
    const double pick[2] = {cx, cy};
    grc::Put(grc, kGRCPrimoVerticeSelezione, pick);
}

// The object's frame carried through the view's current instance frame (nothing at the top).
void TrasformaOggettoIstanza(const uint8_t* grc, OggettoEspanso& o) {
    if (grc::Int(grc, kGRCLivelloIstanza) == 0) return;
    const auto M = grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza);
    const auto origin = grc::Get<Vettore3>(grc, kGRCOrigineIstanza);
    // The scale is the length of the first matrix column: (0, 2, 0) gives 2, and dividing by it
    // leaves a pure rotation. One factor is enough because instances with unequal scales are not
    // entered.
    double s = std::sqrt(M.m[0] * M.m[0] + M.m[1] * M.m[1] + M.m[2] * M.m[2]);
    if (!(s > 0.0)) return;
    MatriceRotazione R = M;
    for (double& v : R.m)
        v /= s;
    // Scale and rotation act about the origin, so they must come before the move to the instance's
    // origin.
    if (s != 1.0) ScalaOggetto(o, Vettore3{0.0, 0.0, 0.0}, s);
    RuotaOggettoMatrice(o, Vettore3{0.0, 0.0, 0.0}, R, kRuotaMondo);
    TraslaOggetto(o, origin);
}

// The view boxes of a module's objects in a coarse grid, so that a snap visits only the objects
// whose boxes can touch the aperture instead of testing every object of a large module. Only
// objects whose cached extents cannot change without a change of the module's tick are filed
// (not module instances, parametric or tied objects: those are visited every time). The index is
// rebuilt whenever the module's object table, its change tick or the view's transform changes.
class IndiceSnap {
  public:
    // The 1-based positions to visit for the window, in the module's order.
    const std::vector<int32_t>& Posizioni(RecordDocumento& document, RecordModulo& module, double x0, double y0,
                                          double x1, double y1) {
        // Answers a reference to a member that the next call overwrites, so a caller that keeps
        // the positions needs its own copy.
        if (!Valido(module)) Costruisci(document, module);
        scelti_.clear();
        scelti_.insert(scelti_.end(), sempre_.begin(), sempre_.end());
        if (!celle_.empty()) {
            const int32_t i0 = Cella(x0, ox_, nx_), i1 = Cella(x1, ox_, nx_);
            const int32_t j0 = Cella(y0, oy_, ny_), j1 = Cella(y1, oy_, ny_);
            for (int32_t j = j0; j <= j1; ++j)
                for (int32_t i = i0; i <= i1; ++i) {
                    const auto& cell = celle_[static_cast<size_t>(j) * nx_ + i];
                    scelti_.insert(scelti_.end(), cell.begin(), cell.end());
                }
        }
        // An object filed in several cells turns up once per cell. Sorting brings the duplicates
        // together for removal and restores the module's order, which decides between equally near
        // points.
        std::sort(scelti_.begin(), scelti_.end());
        scelti_.erase(std::unique(scelti_.begin(), scelti_.end()), scelti_.end());
        return scelti_;
    }

  private:
    static constexpr int32_t kMaxCelleOggetto = 64;

    struct Scatola {
        int32_t posizione;
        double x0, y0, x1, y1;
    };

    // Clamps to the grid: with origin 0, side 10 and 5 cells, 23 gives cell 2, -3 gives 0 and 99
    // gives 4. The limits are checked on the double, because converting one beyond the integer
    // range is undefined. A window outside the grid therefore reads border cells, and the box test
    // of the walk drops their objects.
    int32_t Cella(double v, double origin, int32_t n) const {
        const double c = std::floor((v - origin) / lato_);
        if (!(c >= 0)) return 0;
        return c >= n ? n - 1 : static_cast<int32_t>(c);
    }

    // Collects the bytes of the view record that the view boxes depend on, for a bytewise
    // comparison; a difference in them makes the index stale.
    void Vista(const RecordModulo& module, std::vector<uint8_t>& out) const {
        const uint8_t* grc = module.grc;
        out.assign(grc + kGRCStoredOffset, grc + kGRCStoredOffset + kGRCStoredSize);
        out.insert(out.end(), grc + kGRCMatriceProiezione, grc + kGRCLayerForzato);
    }

    bool Valido(const RecordModulo& module) {
        // The cheap keys are compared first, so the view bytes are collected only when the
        // module's table is unchanged.
        if (modulo_ != &module || generazione_ != module.oggetti.generazione || tick_ != module.tickModifica ||
            conteggio_ != module.oggetti.count)
            return false;
        Vista(module, confronto_);
        return confronto_ == vista_;
    }

    void Costruisci(RecordDocumento& document, RecordModulo& module) {
        const uint8_t* grc = module.grc;
        sempre_.clear();
        celle_.clear();
        std::vector<Scatola> boxes;
        double ax0 = 1e300, ay0 = 1e300, ax1 = -1e300, ay1 = -1e300;
        for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
            const auto* d = reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
            if (d->tipo == kTipoModulo || d->numParametri != 0 || d->numLegami != 0) {
                sempre_.push_back(pos);
                continue;
            }
            // Refreshes the extents cached at the start of the object's data, which are read right
            // after.
            LimitiOggetto(document, module, pos);
            Limiti cached{}, ucs{}, view{};
            std::memcpy(&cached, BoxElementData(module.oggetti, pos), sizeof cached);
            // Extents that are not stamped later than the module's last change, or were not set,
            // cannot be relied on, so the object is visited every time.
            if (!(cached.tick > module.tickModifica) || !(cached.massimo[0] < kLimiteNonImpostato)) {
                sempre_.push_back(pos);
                continue;
            }
            LimitiToUCS(grc, ucs, cached);
            LimitiToView(grc, view, ucs);
            const Scatola b{pos, view.minimo[0], view.minimo[1], view.massimo[0], view.massimo[1]};
            // The negated test also catches values that are not numbers. An infinite box would
            // spoil the common bounds from which the cell size is derived.
            if (!(b.x0 <= b.x1 && b.y0 <= b.y1) || !std::isfinite(b.x0) || !std::isfinite(b.x1) ||
                !std::isfinite(b.y0) || !std::isfinite(b.y1)) {
                sempre_.push_back(pos);
                continue;
            }
            boxes.push_back(b);
            ax0 = std::min(ax0, b.x0), ay0 = std::min(ay0, b.y0), ax1 = std::max(ax1, b.x1), ay1 = std::max(ay1, b.y1);
        }
        if (!boxes.empty()) {
            // About four objects to a cell.
            const double w = std::max(ax1 - ax0, 1e-300), h = std::max(ay1 - ay0, 1e-300);
            // 400 objects over 100 by 100 give sqrt(10000 * 4 / 400) = 10 per cell side. The
            // second term bounds the grid for long thin extents, where the first could ask for far
            // more than 4096 cells along one side.
            lato_ = std::max(std::sqrt(w * h * 4.0 / static_cast<double>(boxes.size())), std::max(w, h) / 4096.0);
            ox_ = ax0, oy_ = ay0;
            nx_ = static_cast<int32_t>(std::min(4096.0, std::floor(w / lato_) + 1));
            ny_ = static_cast<int32_t>(std::min(4096.0, std::floor(h / lato_) + 1));
            celle_.assign(static_cast<size_t>(nx_) * ny_, {});
            for (const Scatola& b : boxes) {
                const int32_t i0 = Cella(b.x0, ox_, nx_), i1 = Cella(b.x1, ox_, nx_);
                const int32_t j0 = Cella(b.y0, oy_, ny_), j1 = Cella(b.y1, oy_, ny_);
                // A large object would be filed in very many cells. One that covers 8 by 8 = 64 is
                // still filed, 9 by 8 = 72 goes to the list that is visited every time.
                if (static_cast<int64_t>(i1 - i0 + 1) * (j1 - j0 + 1) > kMaxCelleOggetto) {
                    sempre_.push_back(b.posizione);
                    continue;
                }
                for (int32_t j = j0; j <= j1; ++j)
                    for (int32_t i = i0; i <= i1; ++i)
                        celle_[static_cast<size_t>(j) * nx_ + i].push_back(b.posizione);
            }
        }
        modulo_ = &module;
        generazione_ = module.oggetti.generazione;
        tick_ = module.tickModifica;
        conteggio_ = module.oggetti.count;
        Vista(module, vista_);
    }

    // Keys of the built index. The null module makes the first call build it.
    const RecordModulo* modulo_ = nullptr;
    uint32_t generazione_ = 0;
    int32_t tick_ = 0;
    int32_t conteggio_ = -1;
    // vista_ holds the view bytes of the last build; confronto_ is scratch for the comparison,
    // kept as a member to reuse its memory.
    std::vector<uint8_t> vista_, confronto_;
    std::vector<int32_t> sempre_, scelti_;
    std::vector<std::vector<int32_t>> celle_;
    double lato_ = 1.0, ox_ = 0.0, oy_ = 0.0;
    int32_t nx_ = 0, ny_ = 0;
};

// One index serves the whole program, so snapping in another module rebuilds it.
IndiceSnap g_indice;

} // namespace

void SetServiziSnap(const ServiziSnap& services) {
    g_services = services;
}

// Writes the values of the module's styles into the object itself and clears the references.
// Candidates from different modules end up in one list and later in the input record, where a
// style code of the module they came from would have no table to be looked up in.
void Snap_Attributi(RecordModulo& module, OggettoEspanso& o) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    if (layout == nullptr) {
        CADFatalError("Snap_Attributi");
        return;
    }
    for (int32_t k = 0; k < 6; ++k) {
        // A negative offset means that the object type has no style of this kind.
        if (layout->riferimento[k] < 0) continue;
        int32_t code = 0;
        std::memcpy(&code, o.fissa + layout->riferimento[k], sizeof code);
        if (code > 0) {
            const Box& entries = module.stili[k].voci;
            const int32_t pos = BoxElementFind(entries, code);
            // When the style is not in the table the slot keeps its present values; the reference
            // is cleared all the same.
            if (pos > 0) {
                const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, pos));
                const uint8_t* p = BoxElementData(entries, pos);
                const uint8_t* end = p + head->dataSize;
                uint8_t* slot = o.fissa + layout->slot[k];
                // The style kind k selects the record type, in the same order as the module's
                // style tables and the layout's offsets.
                switch (k) {
                case 0:
                    EspandiStileColore(p, end, *reinterpret_cast<RecordStileColore*>(slot));
                    break;
                case 1:
                    EspandiStileLinea(p, end, *reinterpret_cast<RecordStileLinea*>(slot));
                    break;
                case 2:
                    EspandiStileTesto(p, end, *reinterpret_cast<RecordStileTesto*>(slot));
                    break;
                case 3:
                    EspandiStileQuota(p, end, *reinterpret_cast<RecordStileQuota*>(slot));
                    break;
                case 4:
                    EspandiStileTratteggio(p, end, *reinterpret_cast<RecordStileTratteggio*>(slot));
                    break;
                default:
                    EspandiStilePunto(p, end, *reinterpret_cast<RecordStilePunto*>(slot));
                    break;
                }
            }
        }
        const int32_t zero = 0;
        std::memcpy(o.fissa + layout->riferimento[k], &zero, sizeof zero);
    }
}

// Tests one object of a module against the pick window and appends it to the candidates when hit.
// Cheap tests come first: mouse, layer, then extents; only what passes is expanded and drawn for
// the exact test. A module instance is also entered, whether or not it was hit itself.
void SnapOggettiModulo(RecordDocumento& document, RecordModulo& module, Box& list, int32_t& position, double& cx,
                       double& cy) {
    uint8_t* grc = module.grc;
    if (TestMouseMove()) {
        // This flag stops the whole walk: the loops over positions, also those of enclosing
        // modules, test it before the next object.
        grc::SetInt(grc, kGRCShell8, 1);
        return;
    }
    const auto* d = reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
    const VoceLayer* entry = Layer(module, d->layer);
    const int32_t f = entry ? entry->flags : 0;
    if (f & kLayerNascosto) return;
    // Without a forced layer the object's own flags are put in the view record. Under one, the
    // flags gathered from the enclosing instances apply as well, and either set can exclude the
    // object.
    int32_t g = f;
    if (grc::Int(grc, kGRCLayerForzato) == 0)
        grc::SetInt(grc, kGRCFlagsLayer, f);
    else
        g = grc::Int(grc, kGRCFlagsLayer);
    if ((f | g) & (kLayerNascosto | kLayerNoSnap)) return;
    // Cleared for each object, so that a hit of the previous one is not taken for this one.
    grc::SetInt(grc, kGRCStop, 0);
    grc::SetInt(grc, kGRCColpito, 0);

    LimitiOggetto(document, module, position);
    Limiti cached{}, ucs{}, view{};
    std::memcpy(&cached, BoxElementData(module.oggetti, position), sizeof cached);
    LimitiToUCS(grc, ucs, cached);
    LimitiToView(grc, view, ucs);
    const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione);
    const double wx0 = box.angolo[0].x, wy0 = box.angolo[0].y, wx1 = box.angolo[2].x, wy1 = box.angolo[2].y;
    // Boxes that merely touch the window pass, because the comparisons are strict.
    if (view.minimo[0] > wx1 || view.minimo[1] > wy1 || wx0 > view.massimo[0] || wy0 > view.massimo[1]) return;

    OggettoEspanso o;
    CreateOggetto(o);
    EspandiOggettoModulo(module, position, o);
    ParametriOggetto(module, o);
    ApplicaTieOggetto(module, o);
    const bool top = grc::Int(grc, kGRCLivelloIstanza) == 0;
    // These types are drawn for the hit test at the top level only. Inside an instance they cannot
    // become candidates, though a nested module is still entered below.
    const bool onlyTop = Tipo(o.tipo, {kTipoQuota, kTipoRiempimento, kTipoImmagine, kTipoModulo});
    if (o.tipo == kTipoScritta || o.tipo == kTipoTesto) {
        // A text is hit anywhere inside its border, also between its characters.
        int32_t inside = 0;
        if (o.tipo == kTipoScritta)
            PuntoInternoRTesto(module, o, cx, cy, inside);
        else
            PuntoInternoTestoMulti(module, o, cx, cy, inside);
        if (inside == 1) grc::SetInt(grc, kGRCColpito, 1);
    } else if (!onlyTop || top) {
        DisegnaOggetto(document, module, o);
    }
    if (grc::Int(grc, kGRCColpito) == 1) {
        // A second expansion, because the frame and style changes below must not reach o: the
        // descent into an instance needs it in the module's own coordinates.
        OggettoEspanso c;
        CreateOggetto(c);
        EspandiOggettoModulo(module, position, c);
        ParametriOggetto(module, c);
        ApplicaTieOggetto(module, c);
        // Brings the candidate to top-level coordinates, so that objects from different instances
        // can be measured and intersected together.
        TrasformaOggettoIstanza(grc, c);
        Snap_Attributi(module, c);
        DescrittoreOggetto packed{};
        uint8_t* data = nullptr;
        ComprimiOggetto(c, packed, data);
        BoxElementIns(list, list.count + 1, &packed, data);
        void* block = data;
        Deallocate(block);
        TerminateOggetto(c);
    }
    if (o.tipo == kTipoModulo) SnapObjectDraw_Modulo(document, module, list, o, cx, cy);
    TerminateOggetto(o);
}

// Enters a module instance: composes its frame with the current one, lends the view record to the
// shown module, walks that module's objects and restores the frame. Together with
// SnapOggettiModulo it recurses through nested instances.
void SnapObjectDraw_Modulo(RecordDocumento& document, RecordModulo& module, Box& list, OggettoEspanso& instance,
                           double& cx, double& cy) {
    uint8_t* grc = module.grc;
    const double sx = grc::Real(instance.fissa, kOffModuloScala), sy = grc::Real(instance.fissa, kOffModuloScala + 8),
                 sz = grc::Real(instance.fissa, kOffModuloScala + 16);
    // Just instances with equal scales are entered, since the candidates are later scaled by a
    // single factor: 2, 2, 2 passes, while 2, 2, 1 gives a difference of 1 and is skipped.
    if (std::max(std::fabs(1.0 - sx / sy), std::fabs(1.0 - sx / sz)) > 1e-10) return;
    RecordModulo* shown = nullptr;
    GetPointerModulo(document, grc::Int(instance.fissa, kOffModuloTipo), grc::Int(instance.fissa, kOffModuloCodice),
                     shown);
    // A module that shows itself is not entered. Longer cycles, such as two modules showing each
    // other, are stopped by the level limit below.
    if (shown == nullptr || shown == &module) return;
    const int32_t level = grc::Int(grc, kGRCLivelloIstanza);
    if (level >= kMaxLivelloIstanza) return;

    // One block copy covers the level through the end of the matrix, nine doubles or 72 bytes; the
    // angle is saved separately.
    constexpr int32_t kFrameStart = kGRCLivelloIstanza;
    constexpr int32_t kFrameEnd = kGRCMatriceIstanza + 72;
    uint8_t savedFrame[kFrameEnd - kFrameStart];
    std::memcpy(savedFrame, grc + kFrameStart, sizeof savedFrame);
    const double savedAngle = grc::Real(grc, kGRCAngoloIstanza);

    Vettore3 o;
    MatriceRotazione A;
    TrasformazioneOModulo(instance.fissa, o, A);
    const auto M = grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza);
    const auto O = grc::Get<Vettore3>(grc, kGRCOrigineIstanza);
    // The instance's origin is carried through the enclosing frame: an instance at (5, 0, 0)
    // inside an unrotated frame at (10, 0, 0) starts at (15, 0, 0).
    Vettore3 origin = o;
    TrasPunti(O, M, &origin, 1);
    MatriceRotazione MA;
    // Builds the product of the enclosing matrix and the instance's, column by column. The zero
    // origin keeps the translation out of the directions.
    for (int j = 0; j < 3; ++j) {
        Vettore3 column{A.m[3 * j], A.m[3 * j + 1], A.m[3 * j + 2]};
        TrasPunti(Vettore3{0, 0, 0}, M, &column, 1);
        MA.m[3 * j] = column.x, MA.m[3 * j + 1] = column.y, MA.m[3 * j + 2] = column.z;
    }
    grc::SetInt(grc, kGRCLivelloIstanza, level + 1);
    grc::Put(grc, kGRCOrigineIstanza, origin);
    grc::Put(grc, kGRCMatriceIstanza, MA);
    // Brings the angle from the range of atan2 into 0 to 2 pi: -pi/2 becomes 3 pi/2.
    double angle = std::fmod(std::atan2(MA.m[1], MA.m[0]) + 2 * std::numbers::pi, 2 * std::numbers::pi);
    grc::SetReal(grc, kGRCAngoloIstanza, angle);
    grc::SetReal(grc, kGRCRealeIstanza, grc::Real(grc, kGRCRealeIstanza) * sy);
    int32_t modeByte = 0;
    ModoOggetto(instance, modeByte, 1);
    // Toggled and not set, because a mirrored instance inside a mirrored one is the right way
    // round again.
    if (modeByte & kModoSpecchiato)
        grc::SetInt(grc, kGRCSpecchioIstanza, grc::Int(grc, kGRCSpecchioIstanza) ^ kModoSpecchiato);
    int32_t accumulator[3] = {grc::Int(grc, kGRCLayerForzato), grc::Int(grc, kGRCColoreLayer),
                              grc::Int(grc, kGRCFlagsLayer)};
    if (const VoceLayer* layer = Layer(*shown, instance.layer)) AccumulaAttributiOModulo(*layer, accumulator);
    grc::SetInt(grc, kGRCLayerForzato, accumulator[0]);
    grc::SetInt(grc, kGRCColoreLayer, accumulator[1]);
    grc::SetInt(grc, kGRCFlagsLayer, accumulator[2]);

    // The shown module borrows the caller's view record, so its objects are tested against the
    // same window and report their hits there. Its own pointer must be put back before returning.
    uint8_t* ownRecord = shown->grc;
    shown->grc = grc;
    if (!SnapPossibile(shown->tipo)) {
        CADFatalError("SnapObjectDraw_Modulo");
    } else {
        if (module.tipo == kModuloProceduraSnap) TransfertCurrentGlobalVar(document, module);
        SetVariabiliCorrentiMod(document, *shown, 1);
        if (shown->tipo == kModuloDisegnoSnap || shown->tipo == kModuloBloccoSnap) {
            // Visits every position: the grid index holds boxes for the top module's own view and
            // not for a module seen through an instance.
            for (int32_t pos = 1; pos <= shown->oggetti.count && grc::Int(grc, kGRCShell8) != 1; ++pos)
                SnapOggettiModulo(document, *shown, list, pos, cx, cy);
        } else if (g_services.snapProcesso) {
            g_services.snapProcesso(document, *shown, list, cx, cy);
        }
        if (shown->tipo == kModuloProceduraSnap) {
            TransfertCurrentGlobalVar(document, *shown);
            TransfertGlobalCurrentVar(document, module);
        }
    }
    shown->grc = ownRecord;
    std::memcpy(grc + kFrameStart, savedFrame, sizeof savedFrame);
    grc::SetReal(grc, kGRCAngoloIstanza, savedAngle);
    grc::SetInt(grc, kGRCLayerForzato, 0);
    grc::SetInt(grc, kGRCColoreLayer, 0);
    grc::SetInt(grc, kGRCFlagsLayer, 0);
}

void Snap(RecordDocumento& document, RecordModulo& module, RecordInput& input, RisultatoSnap& snap, int32_t& mask) {
    if (!SnapPossibile(module.tipo)) {
        CADFatalError("Snap");
        return;
    }
    uint8_t* grc = module.grc;
    // Copied, because the view point in the snap record is both the cursor on entry and the found
    // point on success.
    double cx = snap.puntoVista.x, cy = snap.puntoVista.y;
    FinestraSnap(grc, cx, cy);

    Box list{};
    CreateBox(list, kBoxOggetti);
    const int32_t savedPurpose = grc::Int(grc, kGRCScopo);
    const int32_t savedInterruption = grc::Int(grc, kGRCInterruzione);
    grc::SetInt(grc, kGRCForzaSottile, 1);
    grc::SetInt(grc, kGRCShell8, 0);
    grc::SetInt(grc, kGRCStop, 0);
    grc::SetInt(grc, kGRCColpito, 0);
    // With this purpose, drawing an object reports through the hit flag whether it touches the
    // window; the walk reads that flag after each draw.
    grc::SetInt(grc, kGRCScopo, kScopoTocca);
    grc::SetInt(grc, kGRCInterruzione, 0);
    SetModeDraw(grc, kModoOggetti);
    SetVariabiliCorrentiMod(document, module, 0);

    if (module.tipo == kModuloDisegnoSnap || module.tipo == kModuloBloccoSnap) {
        const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione);
        // A copy: the walk may snap in other modules, never in this one, but stays safe if it did.
        const std::vector<int32_t> positions =
            g_indice.Posizioni(document, module, box.angolo[0].x, box.angolo[0].y, box.angolo[2].x, box.angolo[2].y);
        for (int32_t i : positions) {
            if (grc::Int(grc, kGRCShell8) == 1) break;
            SnapOggettiModulo(document, module, list, i, cx, cy);
        }
    } else if (g_services.snapProcesso) {
        g_services.snapProcesso(document, module, list, cx, cy);
    }

    // Read before the flags are cleared below, or an interrupted walk would look complete.
    const int32_t interrupted = grc::Int(grc, kGRCShell8);
    grc::SetInt(grc, kGRCInterruzione, savedInterruption);
    grc::SetInt(grc, kGRCScopo, savedPurpose);
    grc::SetInt(grc, kGRCForzaSottile, 0);
    grc::SetInt(grc, kGRCShell8, 0);
    grc::SetInt(grc, kGRCStop, 0);
    grc::SetInt(grc, kGRCColpito, 0);

    Ricerca r{grc, cx, cy, list, {}, grc::TipoProiezione(grc) == 3, snap};
    int32_t outcome = interrupted == 1 ? -1 : 0;
    int32_t code = 0;
    if (interrupted != 1 && list.count > 0) {
        // All the requested modes are tried and the nearest point wins. With bits 0 and 3 set, an
        // end at distance 4 and a crossing at 2 give the code of bit 3; at equal distance the end
        // keeps its place. A mode answers 1 only when it improved the best, so the code belongs to
        // the point kept.
        for (int32_t bit = 0; bit < kNumModiSnap; ++bit) {
            if (!(mask & (1 << bit))) continue;
            const int32_t result = Modo(r, bit);
            if (result == -1) {
                outcome = -1;
                break;
            }
            if (result == 1) {
                outcome = 1;
                code = kCodiceSnapPrimo + bit;
            }
        }
    }
    // Without a success only the state changes: the cursor point and the objects of an earlier
    // snap in the input record stay as they were.
    snap.stato = outcome;
    if (outcome == 1) {
        snap.primoOggetto = r.migliore.primo;
        snap.secondoOggetto = r.migliore.secondo;
        snap.codiceSnap = code;
        snap.puntoVista = r.migliore.vista;
        snap.puntoMondo = r.migliore.mondo;
        Box& target = input.boxA;
        // Kind 0 marks a box not created yet. An existing one is emptied from its end and reused.
        if (target.kind == 0) CreateBox(target, kBoxOggetti);
        while (target.count > 0)
            BoxElementDel(target, target.count);
        // A crossing of two candidates hands over both objects. Other points, and a polyline
        // crossing itself, have second position 0 and hand over one. They are copied out before
        // the candidate list is released.
        for (const int32_t from : {r.migliore.primo, r.migliore.secondo}) {
            if (from == 0) continue;
            DescrittoreOggetto copy = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(list, from));
            BoxElementIns(target, target.count + 1, &copy, BoxElementData(list, from));
        }
    }
    TerminateBox(list);
}
