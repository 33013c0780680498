// Angle and curve-parameter reduction, the geometry kernel's angle constants and tolerances, and
// the scale factor of the interactive scale command.
#pragma once

#include <cstdint>

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kDuePi = 6.283185307179586;
// Angles this close to zero or to a whole turn count as zero or a whole turn; frames whose z
// axis is this close to world z count as parallel to the xy plane.
inline constexpr double kTolleranzaAngolo = 1e-8;
// Curve parameters this close to 0 or 1 snap to the curve's ends.
inline constexpr double kTolleranzaParametro = 1e-6;

// x reduced to at most one turn, keeping its sign: |x| ≤ 1e-8 is returned as it is, a remainder
// within 1e-8 of zero becomes a whole turn (±2π with the sign of x). The result lies in
// [−2π, 2π], so a sweep of one turn stays one turn.
double NormalizzaAngolo(double x);

// x reduced as by NormalizzaAngolo, then into [0, 2π] (mode 0) or [−2π, 0] (mode 1); another
// mode leaves the reduced angle.
double NormalizzaAngoloSegno(double x, int32_t mode);

// Reduces angle as NormalizzaAngolo and brings it into the turn that has the sign of sweep
// (unchanged for a sweep of 0); the result replaces angle.
void NormalizzaAngoloArco(double& angle, double sweep);

// t snapped to 0 or 1 when strictly within 1e-6 of it; otherwise t.
double ArrotondaParametro(double t);

// The scale factor that the interactive scale command derives from the difference (dx, dy) of
// the last two picked points: max(d × scale, pixel) / distance, d = √(dx² + dy²).
// The view's values are plain arguments here: scale and the paper size of one pixel come from
// the module's view record, distance is the program's scaling distance (value 111, 0.03). A
// form taking the view record itself belongs next to the view record.
double FattoreScalaPunti(double scale, double pixel, double distance, double dx, double dy);
