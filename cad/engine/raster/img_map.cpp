// Bilinear map solver, quadrangle test and corner mapping of the image warp.
#include "cad/engine/raster/img_map.h"

#include <cmath>

namespace {

// Two products count as equal when their relative difference is within 1e-10 (or, when the
// first is practically zero, when the second is within 1e-10 of zero): a trapezoid whose sides
// are parallel up to rounding then takes the simpler, exactly solvable inverse.
bool ProdottiDiversi(double a, double b) {
    if (std::fabs(a) > 1e-200) return std::fabs((a - b) / a) > 1e-10;
    return std::fabs(b) > 1e-10;
}

} // namespace

int32_t ImgQuadConvesso(const Quadrangolo& quad) {
    // Turn at each corner: cross product of the incoming and the outgoing edge, corners taken in
    // the order 3, 0, 1, 2 (edges P0->P1->P2->P3->P0).
    int32_t positivi = 0;
    int32_t negativi = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t corner = (k + 3) % 4;
        const PuntoImg& prima = quad.p[(corner + 3) % 4];
        const PuntoImg& qui = quad.p[corner];
        const PuntoImg& dopo = quad.p[(corner + 1) % 4];
        const double dxIn = qui.x - prima.x;
        const double dyIn = qui.y - prima.y;
        const double dxOut = dopo.x - qui.x;
        const double dyOut = dopo.y - qui.y;
        const double cross = dxIn * dyOut - dyIn * dxOut;
        if (cross == 0.0) return kImgQuadDegenere;
        if (cross > 0.0) ++positivi;
        if (cross < 0.0) ++negativi;
    }
    if (positivi == 4) return 1;
    if (negativi == 4) return 0;
    return kImgQuadNonConvesso; // mixed turns, or a coordinate that is not a number
}

void ImgRisolviBilineare(const Quadrangolo& quad, CoefficientiBilineari* coeff, InversaBilineare* inversa,
                         double x0, double y0, double x1, double y1, CasoInversa* caso, int32_t* segnoRadice,
                         int32_t* orientamento, int32_t modo) {
    const double X0 = quad.p[0].x, Y0 = quad.p[0].y;
    const double X1 = quad.p[1].x, Y1 = quad.p[1].y;
    const double X2 = quad.p[2].x, Y2 = quad.p[2].y;
    const double X3 = quad.p[3].x, Y3 = quad.p[3].y;
    const double dx = x1 - x0;
    const double dy = y1 - y0;

    const int32_t orient = (Y0 - Y3) * (X3 - X2) - (X0 - X3) * (Y3 - Y2) > 0.0 ? 1 : 0;
    if (orientamento) *orientamento = orient;

    if (modo == 1) {
        if (!coeff) return;
        double* c = coeff->c;
        const double k = 1.0 / (dx * dy);
        c[0] = k * (X0 - X1 + X2 - X3);
        c[1] = k * (y1 * (X1 - X0) + y0 * (X3 - X2));
        c[2] = k * (x1 * (X3 - X0) - x0 * (X2 - X1));
        c[3] = X0 - c[0] * x0 * y0 - c[1] * x0 - c[2] * y0;
        c[4] = k * (Y0 - Y1 + Y2 - Y3);
        c[5] = k * (y1 * (Y1 - Y0) + y0 * (Y3 - Y2));
        c[6] = k * (x1 * (Y3 - Y0) - x0 * (Y2 - Y1));
        c[7] = Y0 - c[4] * x0 * y0 - c[5] * x0 - c[6] * y0;
        return;
    }
    if (!inversa) return;

    // f = 0: the images of the source rows y0 and y1 (P0P1 and P3P2) are parallel;
    // g = 0: the images of the source columns x0 and x1 (P0P3 and P1P2) are parallel.
    const double u = (Y3 - Y2) * (X1 - X0);
    const double v = (Y1 - Y0) * (X3 - X2);
    double f = 0.0, e = 0.0;
    if (ProdottiDiversi(u, v)) {
        f = v - u;
        e = f / dx;
    }
    const double p = (X0 - X3) * (Y2 - Y1);
    const double q = (Y0 - Y3) * (X2 - X1);
    double g = 0.0, h = 0.0;
    if (ProdottiDiversi(p, q)) {
        g = q - p;
        h = g / dy;
    }
    const double Z = (X0 - X3) * (Y1 - Y0) - (Y0 - Y3) * (X1 - X0);
    const double SX = (X3 - X2) + (X1 - X0);
    const double SY = (Y1 - Y0) + (Y3 - Y2);

    double* r = inversa->e;
    CasoInversa quale;
    if (f != 0.0 && g != 0.0) {
        quale = 0;
        r[0] = -SY / (2.0 * e);
        r[1] = SX / (2.0 * e);
        r[2] = -Z / (2.0 * e) - r[1] * Y0 - r[0] * X0;
        r[3] = -e / h;
        r[4] = (Y0 - Y3) * dx / e;
        r[5] = -SY / h;
        r[6] = (X3 - X0) * dx / e;
        r[7] = SX / h;
        r[8] = 0.0 - r[4] * X0 - r[6] * Y0;
        r[9] = y0 - r[5] * X0 - r[7] * Y0;
        r[10] = x0;
    } else if (g != 0.0) {
        quale = 1;
        r[0] = SY;
        r[1] = -SX;
        r[2] = Z + SX * Y0 - SY * X0;
        r[3] = 0.0;
        r[4] = -(Y0 - Y3) * dx;
        r[5] = -SY / h;
        r[6] = (X0 - X3) * dx;
        r[7] = SX / h;
        r[8] = 0.0 - r[4] * X0 - r[6] * Y0;
        r[9] = y0 - r[5] * X0 - r[7] * Y0;
        r[10] = x0;
    } else if (f != 0.0) {
        quale = 2;
        r[0] = SY;
        r[1] = -SX;
        r[2] = -Z + SX * Y0 - SY * X0;
        r[3] = 0.0;
        r[4] = -SY / e;
        r[5] = (Y1 - Y0) * dy;
        r[6] = SX / e;
        r[7] = -(X1 - X0) * dy;
        r[8] = x0 - r[4] * X0 - r[6] * Y0;
        r[9] = 0.0 - r[5] * X0 - r[7] * Y0;
        r[10] = y0;
    } else {
        quale = 3;
        r[0] = 0.0;
        r[1] = 0.0;
        r[2] = 0.0;
        r[3] = 0.0;
        r[4] = -(Y0 - Y3) * dx / Z;
        r[5] = -(Y1 - Y0) * dy / Z;
        r[6] = (X0 - X3) * dx / Z;
        r[7] = (X1 - X0) * dy / Z;
        r[8] = x0 - r[4] * X0 - r[6] * Y0;
        r[9] = y0 - r[5] * X0 - r[7] * Y0;
        r[10] = 0.0;
    }
    if (caso) *caso = quale;
    // The root inside the rectangle follows from the sign of f and the turning direction.
    if (segnoRadice) *segnoRadice = orient == 1 ? (f > 0.0 ? 1 : 0) : (f < 0.0 ? 1 : 0);
}

void ImgQuadDaRettBilineare(const CoefficientiBilineari& coeff, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, Quadrangolo& quad) {
    const double* c = coeff.c;
    const double xs[4] = {double(x0), double(x1), double(x1), double(x0)};
    const double ys[4] = {double(y0), double(y0), double(y1), double(y1)};
    for (int32_t k = 0; k < 4; ++k) {
        quad.p[k].x = c[0] * xs[k] * ys[k] + c[1] * xs[k] + c[2] * ys[k] + c[3];
        quad.p[k].y = c[4] * xs[k] * ys[k] + c[5] * xs[k] + c[6] * ys[k] + c[7];
    }
}

void ImgQuadDaRettAffine(const CoefficientiAffini& coeff, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         Quadrangolo& quad) {
    const double* a = coeff.a;
    const double xs[4] = {double(x0), double(x1), double(x1), double(x0)};
    const double ys[4] = {double(y0), double(y0), double(y1), double(y1)};
    for (int32_t k = 0; k < 4; ++k) {
        quad.p[k].x = a[0] * xs[k] + a[1] * ys[k] + a[2];
        quad.p[k].y = a[3] * xs[k] + a[4] * ys[k] + a[5];
    }
}

namespace {

template <typename Coeff, typename Mappa>
StatoImg QuadDaRegione(int32_t x, int32_t y, int32_t larghezza, int32_t altezza, Quadrangolo& quad,
                       const Coeff& coeff, Mappa mappa) {
    if (x < 0 || y < 0 || larghezza < 1 || altezza < 1) return kImgErrDimensione;
    // Computed wide: an origin near the top of the 32-bit range must not wrap.
    const int64_t x1 = int64_t(x) + larghezza - 1;
    const int64_t y1 = int64_t(y) + altezza - 1;
    if (x1 > INT32_MAX || y1 > INT32_MAX) return kImgErrDimensione;
    mappa(coeff, x, y, int32_t(x1), int32_t(y1), quad);
    const int32_t test = ImgQuadConvesso(quad);
    if (test == kImgQuadNonConvesso || test == kImgQuadDegenere) return kImgErrCoefficienti;
    return kImgOk;
}

} // namespace

StatoImg ImgQuadROIBilineare(int32_t x, int32_t y, int32_t larghezza, int32_t altezza, Quadrangolo& quad,
                             const CoefficientiBilineari& coeff) {
    return QuadDaRegione(x, y, larghezza, altezza, quad, coeff, ImgQuadDaRettBilineare);
}

StatoImg ImgQuadROIAffine(int32_t x, int32_t y, int32_t larghezza, int32_t altezza, Quadrangolo& quad,
                          const CoefficientiAffini& coeff) {
    return QuadDaRegione(x, y, larghezza, altezza, quad, coeff, ImgQuadDaRettAffine);
}
