// Locating a point among the geometric sections.
#include "analysis/engine/store/section_point.h"

#include <cstring>

#include "analysis/engine/store/polygon.h"

std::vector<double> SectionVertices(const SezGeoRecord& record) {
    int32_t n = record.element.vertexCount;
    // Both bounds come before the cast and the copy: a negative count would become a huge size_t,
    // and one above 162 would read past the vertex array.
    if (n < 0) n = 0;
    if (n > kMaxSectionVertices) n = kMaxSectionVertices;
    std::vector<double> xy(2 * static_cast<size_t>(n));
    // An empty vector's data() may be null, which memcpy must never be given.
    if (!xy.empty()) std::memcpy(xy.data(), record.element.vertices, xy.size() * sizeof(double));
    return xy;
}

bool PointInPolygon(const std::vector<double>& polygon, double x, double y) {
    const auto n = static_cast<int32_t>(polygon.size() / 2);
    double distance = 0;
    int32_t side = 0;
    DistanzaPuntoPoligono(polygon.data(), n, x, y, distance, side);
    return side == 1;
}

void GetSezOfPoint(const SezGeoRecord* sections, const double& x, const double& y, int32_t& section) {
    section = 0;
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        const std::vector<double> polygon = SectionVertices(sections[s - 1]);
        // A record without vertices is passed over, so the polygon routine never gets an empty
        // outline.
        if (polygon.empty() || !PointInPolygon(polygon, x, y)) continue;
        section = s;
        // A hit in section 1 is kept while the search goes on: a point in 1, 3 and 5 gives 3.
        if (s > 1) return;
    }
}
