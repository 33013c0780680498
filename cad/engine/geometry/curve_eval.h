// Curve evaluators by object type: the point or derivative at a curve parameter (…ToPT), the
// polygonal approximation by a given number of points (…ToRP) and the node points (…ToNodi),
// all in the object's own frame and read from the geometric fields of its fixed part; the
// dispatchers that pick them by type and place the result in the world; the circle-arc
// constructions, the side test of the offset command and the corners of a point symbol.
//
// Mode of a curve parameter: 0 the point, 1 the first derivative with respect to t (a zero
// tangent is returned as (1, 0, 0)), 2 the second derivative (ellipse and splines only). A mode a
// routine does not have is the fatal error of its own name, with the output left untouched.
// A count of 0 or less writes no points; a count of 1 writes the curve's start.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

struct OggettoEspanso;

inline constexpr int32_t kModoPunto = 0;
inline constexpr int32_t kModoTangente = 1;
inline constexpr int32_t kModoDerivataSeconda = 2;

// Standard point counts of the approximations.
inline constexpr int32_t kPuntiSpline = 51;
inline constexpr int32_t kPuntiCerchio = 100;
inline constexpr int32_t kPuntiEllisse = 160;

// Fixed-part field readers (the fixed part is a little-endian byte layout).
double RealeFissa(const uint8_t* fissa, int32_t offset);
int32_t InteroFissa(const uint8_t* fissa, int32_t offset);
Vettore3 VettoreFissa(const uint8_t* fissa, int32_t offset);
void ScriviRealeFissa(uint8_t* fissa, int32_t offset, double value);
void ScriviVettoreFissa(uint8_t* fissa, int32_t offset, const Vettore3& value);
// The placement frame at the head of every fixed part.
void RiferimentoFissa(const uint8_t* fissa, Vettore3& origine, MatriceRotazione& matrice);

void RettaToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode);
void RettaToRP(const uint8_t* fissa, Vettore3* punti);  // 2 points
void RettaToNodi(const uint8_t* fissa, Vettore3* nodi); // 2 nodes

void QSplineToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode);
void QSplineToRP(const uint8_t* fissa, Vettore3* punti, int32_t n);
void QSplineToNodi(const uint8_t* fissa, Vettore3* nodi); // 3 nodes

void CSplineToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode);
void CSplineValuta(const uint8_t* fissa, Vettore3& p, double t);
void CSplineToRP(const uint8_t* fissa, Vettore3* punti, int32_t n);
void CSplineToNodi(const uint8_t* fissa, Vettore3* nodi); // 4 nodes

void ArcoCerchioToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode);
void ArcoCerchioToRP(const uint8_t* fissa, Vettore3* punti, int32_t n);
void ArcoCerchioToNodi(const uint8_t* fissa, Vettore3* nodi); // 3 nodes

void ArcoEllisseToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode);
void ArcoEllisseToRP(const uint8_t* fissa, Vettore3* punti, int32_t n);
void ArcoEllisseToRPCorpo(const uint8_t* fissa, Vettore3* punti, int32_t n);
void ArcoEllisseToNodi(const uint8_t* fissa, Vettore3* nodi); // 1 node, the centre

void RettangoloToRP(const uint8_t* fissa, Vettore3* punti);  // 4 points
void RettangoloToNodi(const uint8_t* fissa, Vettore3* nodi); // 4 nodes

void CerchioToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode);
void CerchioToRP(const uint8_t* fissa, Vettore3* punti, int32_t n);
void CerchioToNodi(const uint8_t* fissa, Vettore3* nodi); // 5 nodes

void EllisseToPT(const uint8_t* fissa, Vettore3& p, double t, int32_t mode);
void EllissePunto(const uint8_t* fissa, Vettore3& p, double t);
void EllisseToRP(const uint8_t* fissa, Vettore3* punti, int32_t n);
void EllisseToNodi(const uint8_t* fissa, Vettore3* nodi); // 5 nodes

// The polygon's parameter is an angle in radians; mode 1 is the fatal error "PoligonoToPT".
void PoligonoToPT(const uint8_t* fissa, Vettore3& p, double angolo, int32_t mode);
void PoligonoToRP(const uint8_t* fissa, Vettore3* punti); // its number of sides
void PoligonoToNodi(const uint8_t* fissa, Vettore3* nodi);

// The four corners of a point object's symbol.
void LimitiPunto(const uint8_t* fissa, Vettore3* angoli);

// Point (mode 0, world), direction (mode 1, world axes) or second derivative (own frame) of any
// curve object; element is the polyline element (1-based). Another type: "GetPointOnCurve".
void GetPointOnCurve(const OggettoEspanso& oggetto, Vettore3& p, double t, int32_t elemento, int32_t mode);

// The region points of a curve (line, splines, arcs, rectangle, circle, ellipse, polygon,
// polyline) in its own frame: n points for the types that take a count, the type's own number
// for lines (2), rectangles (4) and polygons (their sides); a polyline writes the points of
// PolilineaGetNv with the divisor and returns their count in n. Another type writes nothing.
void CurvaToRP(const OggettoEspanso& oggetto, Vettore3* punti, int32_t& n, int32_t divisore);

// The approximation at the standard count into buffer (re-obtained for count + 1 points);
// closed curves get their first point once more. Another type: "GetPolygonalOnCurve".
void GetPolygonalOnCurve(const OggettoEspanso& oggetto, Vettore3*& buffer, int32_t& count);

// The approximation at the caller's count, for splines, ellipse arcs and ellipses.
void GetRPointOnCurve(const OggettoEspanso& oggetto, Vettore3* punti, int32_t n);

// The circle arc from P1 through P2 to P3: centre, frame (x towards P1, z the normal about which
// the points turn counter-clockwise), radius and sweep (0..2π) from angle 0.
void ArcoCerchio3Punti(const Vettore3& P1, const Vettore3& P2, const Vettore3& P3, Vettore3& centro,
                       MatriceRotazione& matrice, double& raggio, double& ampiezza);

// A circle arc as seen in the world xy plane.
void ArcoCerchioPiano(const uint8_t* fissa, double& x, double& y, double& raggio, double& inizio,
                      double& ampiezza);

// −1 inside a closed curve or to the right of an open one walked in its direction, +1 outside or
// to the left; 0 and "OffsetPosizione" for a type without a side (the polyline included).
void OffsetPosizione(const OggettoEspanso& oggetto, const Vettore3& punto, int32_t& lato);
