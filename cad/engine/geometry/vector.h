// Three-component points and vectors and the few vector operations every geometry routine uses.
#pragma once

#include <cstdint>

// A point or a vector: x, y, z in world units (or in the units of the frame it is given in).
// Arrays of points are consecutive triples, so the layout is fixed.
struct Vettore3 {
    double x;
    double y;
    double z;
};
static_assert(sizeof(Vettore3) == 24);

// out = u × v and length = |u × v| (always written). With flag 1 and a length other than 0, out
// is the unit normal u × v / length; otherwise the plain cross product. out may be u or v.
void ProdottoVettoriale(const Vettore3& u, const Vettore3& v, Vettore3& out, double& length, int32_t flag);

// out = v / |v|; a zero vector gives (1, 0, 0). out may be v.
void NormalizzaVettore(const Vettore3& v, Vettore3& out);

// |v|.
double ModuloVettore(const Vettore3& v);

// The angle from u to v in 0..2π, turning about the reference normal n: side +1 when u × v
// points along n, −1 when against it (the angle is then 2π minus the unsigned angle), 0 when
// u × v is perpendicular to n or zero (parallel vectors).
void AngoloVettori(const Vettore3& u, const Vettore3& v, const Vettore3& n, double& angle, int32_t& side);
