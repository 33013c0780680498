// Cutting, trimming and lengthening curves at a curve parameter, in place: lines, splines, circle
// and ellipse arcs and polylines. The kept part runs again from 0 to 1. With the widths of a
// polyline spread along its length and the choice among several intersection candidates.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct PuntoSuCurva;

// What to cut: the mode (1, 2 at any t; 3, 4 only for 0 ≤ t ≤ 1; 5 only for t < 0 or t > 1, which
// lengthens), the side to keep (−1 from the start to the cut, +1 from the cut to the end), the
// 1-based polyline element that holds the cut (1 for other curves) and the parameter there.
struct RichiestaTrim {
    int32_t modo;
    int32_t lato;
    int32_t elemento;
    int32_t riserva;
    double t;
};

inline constexpr int32_t kTrimTenutaInizio = -1;
inline constexpr int32_t kTrimTenutaFine = 1;

// Result 1 when the curve was cut or lengthened, else 0 (nothing removed, everything removed, a
// mode that does not apply to t, or an object bound to variables, which is never trimmed). A mode
// outside 1..5 is the fatal error "TrimCurve" and is then taken as 1; another object type is the
// fatal error "TrimCurve" with result 0.
void TrimCurve(OggettoEspanso& oggetto, const RichiestaTrim& richiesta, int32_t& risultato);

// a + (b − a)·t of the pair (a, b).
void InterpolaValore(const double* coppia, double t, double& valore);

// The polyline's real list becomes two widths per element growing linearly with the length from
// w0 at the start to w1 at the end.
void PolilineaLunghezzeElem(OggettoEspanso& polilinea, double w0, double w1);

// The candidate (1-based index) nearest to the parameters d on the first curve and e on the second
// (least |t1 − d| + |t2 − e|, the first of equal costs; 1 when n < 2), and on each curve the side
// of the pick from it: +1 when the pick's parameter is greater, else −1.
void ParametriViciniIndice(const PuntoSuCurva* primi, const PuntoSuCurva* secondi, int32_t n, double d,
                           double e, int32_t& indice, int32_t& lato1, int32_t& lato2);
