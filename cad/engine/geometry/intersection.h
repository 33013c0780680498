// Intersections of two curve objects as seen in the world xy plane: for each crossing the curve
// parameter on both curves. Lines with lines, lines with circle and ellipse arcs and circle arcs
// with circle arcs are solved in closed form; every other pair by a chord grid refined by Newton
// steps; polylines element by element. The long searches give up, with no result, as soon as a
// mouse move is waiting, so the caller simply asks again later.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/nearest_point.h"

struct OggettoEspanso;

// A result list: an engine memory block of PuntoSuCurva entries and its byte size. The caller
// holds it (empty: null and 0) and releases it with Deallocate; the routines grow it keeping its
// contents. Entry k of list 1 and entry k of list 2 describe the same point.
struct ListaIntersezioni {
    void* blocco;
    int32_t dim;
};

inline PuntoSuCurva* VociLista(const ListaIntersezioni& lista) {
    return static_cast<PuntoSuCurva*>(lista.blocco);
}

// Extension flags: curve 1 may run before its start (1) or beyond its end (2); 4 and 8 the same
// for curve 2. A cleared bit drops the results outside 0..1 on that side.
inline constexpr int32_t kEstendiInizio1 = 1;
inline constexpr int32_t kEstendiFine1 = 2;
inline constexpr int32_t kEstendiInizio2 = 4;
inline constexpr int32_t kEstendiFine2 = 8;

// At most this many results in the general search; more (overlapping curves) give none.
inline constexpr int32_t kMaxIntersezioniRicerca = 24;

// The intersections of two open curves (line, splines, circle and ellipse arcs, polylines),
// snapped to the curve ends within 1e-6, filtered by the flags and compacted; count is their
// number.
void IntersezioneCurvaCurva(const OggettoEspanso& curva1, const OggettoEspanso& curva2,
                            ListaIntersezioni& lista1, ListaIntersezioni& lista2, int32_t& count,
                            int32_t flags);

// The closed forms append to the lists after entry count and advance count.
void IntersezioneCurvaCurva_RettaRetta(const uint8_t* retta1, const uint8_t* retta2,
                                       ListaIntersezioni& lista1, ListaIntersezioni& lista2, int32_t& count);
void IntersezioneCurvaCurva_RettaArco(const uint8_t* retta, const uint8_t* arco, ListaIntersezioni& lista1,
                                      ListaIntersezioni& lista2, int32_t& count);
void IntersezioneCurvaCurva_RettaEllisse(const uint8_t* retta, const uint8_t* ellisse,
                                         ListaIntersezioni& lista1, ListaIntersezioni& lista2,
                                         int32_t& count);
// Writes the pairs from the first entry; count is their number.
void IntersezioneCurvaCurva_ArcoArco(const uint8_t* arco1, const uint8_t* arco2, ListaIntersezioni& lista1,
                                     ListaIntersezioni& lista2, int32_t& count);
// The general search; writes from the first entry.
void IntersezioneCurvaCurva_CurvaCurva(const OggettoEspanso& curva1, const OggettoEspanso& curva2,
                                       ListaIntersezioni& lista1, ListaIntersezioni& lista2, int32_t& count,
                                       int32_t flags);
// Append after entry count, the polyline entries carrying their element numbers.
void IntersezioneCurvaCurva_CurvaPolilinea(const OggettoEspanso& curva, const OggettoEspanso& polilinea,
                                           ListaIntersezioni& lista1, ListaIntersezioni& lista2,
                                           int32_t& count, int32_t flags);
void IntersezioneCurvaCurva_PolilineaPolilinea(const OggettoEspanso& polilinea1,
                                               const OggettoEspanso& polilinea2, ListaIntersezioni& lista1,
                                               ListaIntersezioni& lista2, int32_t& count, int32_t flags);
// The parameter range to which a curve of that type may be extended; another type is the fatal
// error "IntersezioneCurvaCurva_EstrEst" and leaves the range.
void IntersezioneCurvaCurva_EstrEst(const uint8_t* fissa, double& basso, double& alto, int32_t tipo);

// −1 when a mouse move is waiting in the queue (left there), else 0: the long geometric searches
// stop on it. It asks the engine's message peek, which the user interface installs.
int32_t IntersezioneMouseInAttesa();
