// Temperature at a point from the element temperatures of the mesh.
#include "analysis/engine/calc/point_temperature.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"

namespace {

constexpr double kTenthsOfMm = 10000.0;

struct Element {
    int32_t bordo;
    int32_t nodes;
    double xg, yg, temp;
    int32_t vertices[kMeshMaxNodes][2];
    int32_t neighbours[kMeshMaxNodes];
};

// The fields used here, copied out of the packed record.
Element Unpack(const ElementoMesh& e) {
    Element out{};
    out.bordo = e.bordo;
    out.nodes = e.numNodi < 0 ? 0 : e.numNodi > kMeshMaxNodes ? kMeshMaxNodes : e.numNodi;
    out.xg = e.xg;
    out.yg = e.yg;
    out.temp = e.temp;
    std::memcpy(out.vertices, e.vertici, sizeof out.vertices);
    for (int32_t m = 0; m < kMeshMaxNodes; ++m)
        out.neighbours[m] = e.lati[m].vicino;
    return out;
}

bool Contains(const Element& e, double x, double y) {
    std::vector<double> polygon(2 * static_cast<size_t>(e.nodes));
    for (int32_t v = 0; v < e.nodes; ++v) {
        polygon[2 * v] = e.vertices[v][0] / kTenthsOfMm;
        polygon[2 * v + 1] = e.vertices[v][1] / kTenthsOfMm;
    }
    return PointInPolygon(polygon, x, y);
}

// The slope of the temperature from element e towards neighbour n (1-based) along one axis; 0
// without that neighbour or when the two centroids do not differ along the axis.
double Slope(const Element& e, const ElementoMesh* elements, int32_t count, int32_t n, bool alongX) {
    if (n < 1 || n > count) return 0;
    const Element other = Unpack(elements[n - 1]);
    const double run = alongX ? e.xg - other.xg : e.yg - other.yg;
    if (run == 0) return 0;
    return (e.temp - other.temp) / run;
}

} // namespace

void GetTempPunto(const ElementoMesh* elements, const int32_t& count, const double& x, const double& y,
                  double& t) {
    t = DOC().nominalFireTemperature;
    if (!elements || count <= 0) return;
    int32_t chosen = 0;
    double nearest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double distance = std::hypot(elements[i].xg - x, elements[i].yg - y);
        if (i == 0 || distance < nearest) {
            nearest = distance;
            chosen = i;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (Contains(Unpack(elements[i]), x, y)) {
            chosen = i;
            break;
        }
    }
    const Element e = Unpack(elements[chosen]);
    // A boundary element, and one whose edge flag is neither kind (the mesh packet is stored with
    // the document, so a damaged file can carry any value), gives its own temperature.
    if (e.bordo != kElementInterior) {
        t = e.temp;
        return;
    }
    // The neighbours across the element's vertical and horizontal edges, by the side of the
    // centroid the edge lies on (in whole tenths of a millimetre, as the mesh stores them).
    const auto xg = static_cast<int64_t>(std::llround(e.xg * kTenthsOfMm));
    const auto yg = static_cast<int64_t>(std::llround(e.yg * kTenthsOfMm));
    int32_t left = 0, right = 0, lower = 0, upper = 0;
    for (int32_t m = 0; m < e.nodes; ++m) {
        const int32_t* a = e.vertices[m];
        const int32_t* b = e.vertices[(m + 1) % e.nodes];
        if (a[0] == b[0]) {
            if (a[0] < xg) left = e.neighbours[m];
            if (a[0] > xg) right = e.neighbours[m];
        } else if (a[1] == b[1]) {
            if (a[1] < yg) lower = e.neighbours[m];
            if (a[1] > yg) upper = e.neighbours[m];
        }
    }
    const double gx = Slope(e, elements, count, x < e.xg ? left : right, true);
    const double gy = Slope(e, elements, count, y < e.yg ? lower : upper, false);
    t = e.temp + (x - e.xg) * gx + (y - e.yg) * gy;
}
