// Every curve type as a polyline object that draws exactly like it: same placement, styles,
// ties and widths; and the reduction of a polyline to segments and to circle-arc pieces lying in
// planes parallel to the world xy plane, for writers that know nothing else.
//
// The target is a fresh polyline working object (type 203100, no elements) that the caller has
// created; it takes the source's code and layer and keeps its own type.
#pragma once

#include <cstdint>

struct OggettoEspanso;

// At most this many vertices of a polygon become polyline vertices.
inline constexpr int32_t kMaxVerticiPoligono = 100;

void RettangoloToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& rettangolo);
void PoligonoToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& poligono);
void CerchioToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& cerchio);
void EllisseToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& ellisse);
void ArcoEllisseToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& arco);
void ArcoCerchioToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& arco);
void QSplineToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& spline);
void CSplineToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& spline);
void RettaToPolilinea(OggettoEspanso& polilinea, const OggettoEspanso& retta);

// Spline pieces become 50 segments, arc pieces outside planes parallel to world xy 99 segments;
// another element kind is the fatal error "PolilineaToDXF" and is left out.
void PolilineaToDXF(OggettoEspanso& polilinea, const OggettoEspanso& sorgente);
