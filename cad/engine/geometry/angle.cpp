// Reduction of angles and curve parameters.
#include "cad/engine/geometry/angle.h"

#include <algorithm>
#include <cmath>

double NormalizzaAngolo(double x) {
    if (std::fabs(x) <= kTolleranzaAngolo) return x;
    // The remainder keeps the sign of x; a remainder of (nearly) nothing is a whole turn, so that
    // a full circle's sweep is not reduced to zero.
    const double r = x - std::trunc(x / kDuePi) * kDuePi;
    if (std::fabs(r) < kTolleranzaAngolo) return x > 0.0 ? kDuePi : -kDuePi;
    return r;
}

double NormalizzaAngoloSegno(double x, int32_t mode) {
    const double r = NormalizzaAngolo(x);
    if (mode == 0 && r < 0.0) return r + kDuePi;
    if (mode == 1 && r > 0.0) return r - kDuePi;
    return r;
}

void NormalizzaAngoloArco(double& angle, double sweep) {
    double r = NormalizzaAngolo(angle);
    if (sweep > 0.0 && r < 0.0) r += kDuePi;
    if (sweep < 0.0 && r > 0.0) r -= kDuePi;
    angle = r;
}

double ArrotondaParametro(double t) {
    if (std::fabs(t) < kTolleranzaParametro) return 0.0;
    if (std::fabs(t - 1.0) < kTolleranzaParametro) return 1.0;
    return t;
}

double FattoreScalaPunti(double scale, double pixel, double distance, double dx, double dy) {
    const double d = std::sqrt(dx * dx + dy * dy);
    return std::max(d * scale, pixel) / distance;
}
