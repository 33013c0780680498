// Vector operations of the geometry kernel.
#include "cad/engine/geometry/vector.h"

#include <cmath>

#include "cad/engine/geometry/angle.h"

void ProdottoVettoriale(const Vettore3& u, const Vettore3& v, Vettore3& out, double& length, int32_t flag) {
    // The product is complete in w before out is written, which is what lets out be the same
    // object as u or v.
    const Vettore3 w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    if (flag == 1 && length != 0.0) {
        out = Vettore3{w.x / length, w.y / length, w.z / length};
    } else {
        out = w;
    }
}

void NormalizzaVettore(const Vettore3& v, Vettore3& out) {
    const double length = ModuloVettore(v);
    if (length == 0.0) {
        out = Vettore3{1.0, 0.0, 0.0};
        return;
    }
    out = Vettore3{v.x / length, v.y / length, v.z / length};
}

double ModuloVettore(const Vettore3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void AngoloVettori(const Vettore3& u, const Vettore3& v, const Vettore3& n, double& angle, int32_t& side) {
    Vettore3 w;
    double length;
    // Flag 0 keeps the true length: |u||v| sin against |u||v| cos, so the common factor cancels in
    // atan2 and neither vector needs to be normalised.
    ProdottoVettoriale(u, v, w, length, 0);
    // atan2 of the sine and cosine parts stays accurate near 0 and π, where acos would not.
    angle = std::atan2(length, u.x * v.x + u.y * v.y + u.z * v.z);
    const double s = w.x * n.x + w.y * n.y + w.z * n.z;
    // With u = (1, 0, 0), v = (0, −1, 0) and n = (0, 0, 1), s is −1 and π/2 becomes 3π/2. Opposite
    // vectors give π with side 0.
    if (s < 0.0) {
        side = -1;
        angle = kDuePi - angle;
    } else if (s > 0.0) {
        side = 1;
    } else {
        side = 0;
    }
}
