// Polyline elements: segments, quadratic and cubic spline pieces and circle-arc pieces, each
// stored relative to its own start in the polyline's variable data (all 8-byte headers first,
// then the bodies). Sizes and parameter counts, the start and data of one element, points and
// tangents of one element and of the whole polyline, its nodes, the exchange between an element
// and the equal stand-alone object, the parameter entries of one element, the border of a label
// as a closed polyline, and the unit direction of a plane segment.
//
// The variable data is read within the byte size kept at +100 of the fixed part: an element
// count, header or body length that would reach beyond it is the fatal error of the routine.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

struct OggettoEspanso;

inline constexpr int32_t kMaxRealiElemento = 9;
// Placement entries at the head of every polyline's parameter list.
inline constexpr int32_t kParametriRiferimento = 6;

// Operations of AccessParEPL.
inline constexpr int32_t kParLeggi = 1;
inline constexpr int32_t kParInserisci = 4;
inline constexpr int32_t kParElimina = 5;

struct TestaElementoPL {
    int32_t tipo;
    int32_t lunghezza; // body bytes
};
static_assert(sizeof(TestaElementoPL) == 8);

// The one reader of a polyline's element list, with one validity rule. The list is valid when its
// count is not negative, its headers lie within the byte size kept at +100 (never taken beyond the
// variable part's own size, when that is known) and there is variable data for a count above 0.
// An element is read when its kind is known and its body, at least as long as the kind needs,
// lies within that size.
class LettoreElementiPL {
  public:
    // dimVariabile: the bytes the variable part holds, or -1 when the caller does not know.
    LettoreElementiPL(const uint8_t* fissa, const uint8_t* variabile, int32_t dimVariabile = -1);
    explicit LettoreElementiPL(const OggettoEspanso& polilinea);
    bool valido() const { return valido_; }
    // The element count, 0 for an invalid list.
    int32_t numero() const { return valido_ ? n_ : 0; }
    // The next element's header and body (corpo holds kMaxRealiElemento reals: the kind's reals,
    // zeros after them); false when it cannot be read by the rule above.
    bool Prossimo(TestaElementoPL& testa, double* corpo);
    // The next element's body where it lies (its three reals, unaligned) when it is a segment
    // that Prossimo would read; null, with nothing read, otherwise. For the drawers that read
    // every segment of many polylines and need no copy of it.
    const uint8_t* ProssimoSegmento() {
        if (!valido_ || i_ >= n_) return nullptr;
        TestaElementoPL testa;
        std::memcpy(&testa, variabile_ + 8 * int64_t{i_}, sizeof testa);
        if (testa.tipo != kElementoSegmento || testa.lunghezza < 24 || corpo_ + testa.lunghezza > dimensione_)
            return nullptr;
        const uint8_t* corpo = variabile_ + corpo_;
        corpo_ += testa.lunghezza;
        ++i_;
        return corpo;
    }

  private:
    const uint8_t* variabile_ = nullptr;
    int32_t n_ = 0;
    int32_t dimensione_ = 0;
    bool valido_ = false;
    int32_t i_ = 0;
    int64_t corpo_ = 0;
};

// True when the list is valid and every one of its elements can be read: the routines below end
// in their fatal error for any other polyline, so one read from a document is checked here first.
bool PolilineaLeggibile(const OggettoEspanso& polilinea);

int32_t SizeEPL(const TestaElementoPL& testa);
int32_t NParElementoEPL(const TestaElementoPL& testa);
int32_t NParEPL(const OggettoEspanso& polilinea);

// Start S(n), header and a copy of the body of element n (body holds kMaxRealiElemento reals).
void PolilineaGetElemKE(const OggettoEspanso& polilinea, int32_t n, Vettore3& inizio, TestaElementoPL& testa,
                        double* corpo);
// Copies the parameter entries (three words each) of element n, when the polyline has entries.
void PolilineaParElemento(const OggettoEspanso& polilinea, int32_t n, int32_t* voci);
// Get (1), insert (4) or delete (5) the parameter entries of element n.
void AccessParEPL(OggettoEspanso& polilinea, int32_t n, int32_t* voci, int32_t operazione);

// One element, relative to its start.
void PlRettaToRP(const double* corpo, Vettore3* punti);
void PlRettaToPT(const double* corpo, Vettore3& p, double t, int32_t mode);
void PlQSplineToPT(const double* corpo, Vettore3& p, double t, int32_t mode);
void PlCSplineToPT(const double* corpo, Vettore3& p, double t, int32_t mode);
void PlArcoToPT(const double* corpo, Vettore3& p, double t, int32_t mode);
void PlQSplineToRP(const double* corpo, Vettore3* punti, int32_t count);
void PlCSplineToRP(const double* corpo, Vettore3* punti, int32_t count);
void PlArcoToRP(const double* corpo, Vettore3* punti, int32_t count);
void PolilineaElemToRP(const TestaElementoPL& testa, const double* corpo, Vettore3* punti, int32_t count);

// The whole polyline. count: in, the number expected (from PolilineaGetNv with the same
// divisor); out, the number written. A different expectation is the fatal error
// "PolilineaToRP-1" and nothing is written, so a short array is never overrun.
void PolilineaToRP(const OggettoEspanso& polilinea, Vettore3* punti, int32_t& count, int32_t divisore);
void PolilineaGetNv(const OggettoEspanso& polilinea, int32_t& count, int32_t divisore);
// PolilineaLeggibile, PolilineaGetNv and PolilineaToRP in one reading of the elements: false
// (punti empty) when an element cannot be read; otherwise the points PolilineaToRP gives, or none
// when there would be more than massimo of them (the count beyond what PolilineaGetNv takes is
// its fatal error).
bool PolilineaToRPLetta(const OggettoEspanso& polilinea, std::vector<Vettore3>& punti, int32_t divisore,
                        int32_t massimo);
void PolilineaToPT(const uint8_t* fissa, const uint8_t* variabile, int32_t elemento, Vettore3& p, double t,
                   int32_t mode);
void PolilineaToNodi(const OggettoEspanso& polilinea, Vettore3* nodi);
void PolilineaToNNode(const OggettoEspanso& polilinea, int32_t& count);

// The stand-alone object equal to one element: writes the target's placement and geometric
// fields (its fixed part must hold its type's size) and its type; an arc piece returns its
// centre in inizio.
void PolilineaElemToOgg(const uint8_t* fissaPolilinea, Vettore3& inizio, const TestaElementoPL& testa,
                        const double* corpo, uint8_t* fissaOggetto, int32_t& tipoOggetto);
// The element equal to a stand-alone line, spline or circle arc (header kind set, body written).
void PolilineaOggToElem(const uint8_t* fissaPolilinea, const Vettore3& inizio, TestaElementoPL& testa,
                        double* corpo, const uint8_t* fissaOggetto, int32_t tipoOggetto);

// The border of a label as a closed polyline of segments through the border points (given in the
// label's frame). Laying the text out (the border points themselves) needs the view's fonts and
// belongs to the renderer; this is the geometric half, which the renderer's border routine calls.
void RTestoBordoPunti(const OggettoEspanso& scritta, const Vettore3* bordo, int32_t n,
                      OggettoEspanso& polilinea);

void DirezioneVettore(double x1, double y1, double x2, double y2, double& c, double& s);
void DirezioneSegmento(const double* p1, const double* p2, double& lunghezza, double& c, double& s);
