// The place on a curve object nearest to a picked point: the polyline element, the curve
// parameter there (not limited to 0..1) and the distance, all measured in the object's own
// plane. The dispatcher puts the picked point on the view's working plane and into the object's
// frame; the per-type searches take a point already in the curve's frame (x and y used).
#pragma once

#include <cstddef>
#include <cstdint>

struct OggettoEspanso;
struct Vettore3;

// A place on a curve object; also the entry of the intersection lists.
struct PuntoSuCurva {
    int32_t elemento; // 1-based polyline element, 1 for other curves (0: rejected entry)
    int32_t riserva;
    double t;
    double distanza;
};
static_assert(sizeof(PuntoSuCurva) == 24);
static_assert(offsetof(PuntoSuCurva, t) == 8);
static_assert(offsetof(PuntoSuCurva, distanza) == 16);

// Samples of the spline search: 243 points, 242 chords.
inline constexpr int32_t kCampioniSpline = 243;

// The routine that puts a view point on the working plane of a three-dimensional view (x and y
// in/out, z out, side out). The geometry kernel does not draw views: the renderer installs its
// projection here. Until one is installed, and for a null view record, the point is left as it
// is, which is the answer of every two-dimensional view.
using ProiezioneHook = void (*)(const uint8_t* grc, double& x, double& y, double& z, int32_t& side);
// Installs the projection and returns the one installed before; nullptr restores the default.
ProiezioneHook SetProiezioneHook(ProiezioneHook hook);

// On which side of a curve a picked view point lies: the point is first put on the view's working
// plane by the installed projection (side 0 when that gives none), then as OffsetPosizione.
void OffsetPosizioneVista(const uint8_t* grc, const OggettoEspanso& oggetto, const Vettore3& punto, int32_t& lato);

// Another object type is the fatal error "IntersezionePuntoCurva" and leaves the result as it
// was; t is snapped to 0 or 1 within 1e-6 in every case.
void IntersezionePuntoCurva(const uint8_t* grc, const OggettoEspanso& curva, const Vettore3& punto,
                            PuntoSuCurva& risultato);

void IntersezionePuntoCurva_Retta(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato);
void IntersezionePuntoCurva_QSpline(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato);
void IntersezionePuntoCurva_CSpline(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato);
void IntersezionePuntoCurva_ArcoCerchio(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato);
void IntersezionePuntoCurva_ArcoEllisse(const uint8_t* fissa, const Vettore3& punto, PuntoSuCurva& risultato);
// Element by element; a polyline without elements leaves the result as it was. An element that
// is not a segment, spline or circle-arc piece is the fatal error "IntersezionePuntoCurva_Polilinea".
void IntersezionePuntoCurva_Polilinea(const OggettoEspanso& polilinea, const Vettore3& punto,
                                      PuntoSuCurva& risultato);
