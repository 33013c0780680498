// The circle of a given radius tangent to two curves of a module. Each curve is reduced to pieces
// in the working plane (a line object to its whole line, a circle or circle arc to its whole
// circle, every other curve to the chords of its approximation); the centres are the crossings
// of the pieces' offset curves at the radius, and the solution kept is the one whose tangency
// points lie nearest the points where the two curves were picked, the position point deciding
// between solutions equally near.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

struct OggettoEspanso;

struct CerchioTangente {
    Vettore3 centro;   // world coordinates, on the working plane through the position point
    Vettore3 tocco[2]; // the tangency points on the two curves
};

// The chords of a curve's approximation in world coordinates (its own frame applied): count
// points, the first repeated at the end of a closed curve; the buffer is the caller's to free.
void PoligonaleMondo(const OggettoEspanso& curva, Vettore3*& punti, int32_t& count);

// W: the working plane's frame (columns: the plane's two axes and its normal). False when no
// circle of that radius touches both curves, or a curve is of a kind that has no line.
bool CerchioTangenteDueCurve(const OggettoEspanso& curva1, const Vettore3& pick1,
                             const OggettoEspanso& curva2, const Vettore3& pick2, double raggio,
                             const Vettore3& posizione, const MatriceRotazione& W,
                             CerchioTangente& soluzione);
