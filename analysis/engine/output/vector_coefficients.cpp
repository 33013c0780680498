#include "analysis/engine/output/vector_coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/output/surface_geometry.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kActionRowBytes = 152;

// The coefficient of an action at distance t from the origin whose point lies d from the domain
// boundary on side (1 inside, 2 outside). Without a side the domain cannot judge the action.
double Coefficient(double t, double d, int32_t side) {
    if (side == kSideInside) return std::min((t + d) / t, kCoefficientCap);
    if (side == kSideOutside) return std::min((t - d) / t, kCoefficientCap);
    return kCoefficientNotJudged;
}

// An action far beyond the domain (beyond kFarReach sizes of it) is measured at the point of its
// line that far out, where the distances stay well within range: so far out the part of the line
// inside the domain is the same, and the coefficient is that point's share of the whole length t.
constexpr double kFarReach = 1e6;

double FarCoefficient(double near, double t, double d, int32_t side) {
    const double c = Coefficient(near, d, side);
    return IsCoefficientJudged(c) ? c * (near / t) : c;
}

double ActionValue(const uint8_t* actions, int32_t i, int32_t k) {
    double v;
    std::memcpy(&v, actions + static_cast<size_t>(i) * kActionRowBytes + 8 * static_cast<size_t>(k),
                sizeof v);
    return v;
}

// The coefficients of the N-M domain of type 4 (Mx) or 5 (My) in the plane (a N, -M), where the
// aspect factor a makes N and M count alike and the sign of M turns the clockwise boundary
// counter-clockwise.
void PlaneCoefficients(int32_t type, const uint8_t* actions, int32_t n, double* coefficients) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, 6003, b);
    rows = data == nullptr ? 0 : std::min(rows, size / static_cast<int32_t>(sizeof(PuntoDominio)));
    const bool x = type == 4;
    const double e = DOC().referenceSystem == 1 ? 0.0 : (x ? DOC().xBar : DOC().yBar);
    std::vector<double> polygon(2 * static_cast<size_t>(std::max(rows, 0)));
    for (int32_t i = 0; i < rows; ++i) {
        PuntoDominio p;
        std::memcpy(&p, data + static_cast<size_t>(i) * sizeof p, sizeof p);
        polygon[2 * i] = p.N;
        polygon[2 * i + 1] = (x ? p.Mx : p.My) - e * p.N;
    }
    double a = 1.0;
    if (rows > 0) {
        double x0 = polygon[0], x1 = x0, y0 = polygon[1], y1 = y0;
        for (int32_t i = 1; i < rows; ++i) {
            x0 = std::min(x0, polygon[2 * i]);
            x1 = std::max(x1, polygon[2 * i]);
            y0 = std::min(y0, polygon[2 * i + 1]);
            y1 = std::max(y1, polygon[2 * i + 1]);
        }
        if (x1 != x0) a = (y1 - y0) / (x1 - x0);
    }
    for (int32_t i = 0; i < rows; ++i) {
        polygon[2 * i] *= a;
        polygon[2 * i + 1] = -polygon[2 * i + 1];
    }
    double extent = 0;
    for (double v : polygon)
        extent = std::max(extent, std::fabs(v));
    for (int32_t i = 0; i < n; ++i) {
        coefficients[i] = kCoefficientCap;
        double px = a * ActionValue(actions, i, 0);
        double py = -ActionValue(actions, i, x ? 1 : 2);
        const double t = std::hypot(px, py);
        if (t == 0) continue;
        if (!std::isfinite(t)) {
            coefficients[i] = 0;
            continue;
        }
        const double near = kFarReach * extent;
        const bool far = extent > 0 && t > near;
        if (far) {
            px *= near / t;
            py *= near / t;
        }
        double d = 0;
        int32_t side = 0;
        DistanzaPuntoPoligono(polygon.data(), rows, px, py, d, side);
        coefficients[i] = far ? FarCoefficient(near, t, d, side) : Coefficient(t, d, side);
    }
}

// The coefficients against the spatial domain surface (packet 6201) in the space (Mx, My, k N),
// k the axial-force factor of packet 6202. Without a surface that encloses something every action
// is left not judged: a missing or broken surface says nothing about the actions.
void SpatialCoefficients(const uint8_t* actions, int32_t n, double* coefficients) {
    std::fill(coefficients, coefficients + n, kCoefficientNotJudged);
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* block = GetBoxPacket(size, rows, 6201, b);
    int32_t scaleSize = 0;
    const uint8_t* scale = GetBoxPacket(scaleSize, rows, 6202, b);
    if (block == nullptr || scale == nullptr || scaleSize < static_cast<int32_t>(sizeof(double))) return;
    double k = 0;
    std::memcpy(&k, scale, sizeof k);
    // The size of the domain: the largest of its extents about the origin.
    double extent = 0;
    const int32_t extents = std::min(scaleSize / static_cast<int32_t>(sizeof(double)), 7);
    for (int32_t j = 1; j < extents; ++j) {
        double v = 0;
        std::memcpy(&v, scale + sizeof v * static_cast<size_t>(j), sizeof v);
        if (std::isfinite(v)) extent = std::max(extent, std::fabs(v));
    }
    Superficie3D surface;
    SuperficieEstesa extended;
    if (!ReadSurface3D(block, size, surface) || SuperficieExEx(surface, extended) != kSurfaceClosed) return;
    for (int32_t i = 0; i < n; ++i) {
        coefficients[i] = kCoefficientCap;
        double P[3] = {ActionValue(actions, i, 1), ActionValue(actions, i, 2),
                       ActionValue(actions, i, 0) * k};
        // The length through the largest component, so that a huge action does not overflow; one
        // whose N k is beyond the reals lies outside by any measure.
        const double m = std::max({std::fabs(P[0]), std::fabs(P[1]), std::fabs(P[2])});
        if (m == 0) continue;
        if (!std::isfinite(m)) {
            coefficients[i] = 0;
            continue;
        }
        const double t = m * std::hypot(P[0] / m, P[1] / m, P[2] / m);
        const double near = kFarReach * extent;
        const bool far = extent > 0 && t > near;
        if (far)
            for (double& v : P)
                v *= near / t;
        double d = 0;
        int32_t side = 0;
        DistanzaPuntoSuperficie(surface, P, extended, d, side);
        coefficients[i] = far ? FarCoefficient(near, t, d, side) : Coefficient(t, d, side);
    }
}

} // namespace

void CoeffVettoriale(double* coefficients, int32_t& count) {
    int32_t size = 0, n = 0, b = 0;
    const uint8_t* actions = GetBoxPacket(size, n, 4011, b);
    count = actions == nullptr ? 0 : std::clamp(n, 0, size / kActionRowBytes);
    if (count == 0) return;
    const int32_t type = DOC().domainType;
    if (type == 4 || type == 5)
        PlaneCoefficients(type, actions, count, coefficients);
    else if (type == 6)
        std::fill(coefficients, coefficients + count, kCoefficientNotJudged);
    else if (type == 7)
        SpatialCoefficients(actions, count, coefficients);
}
