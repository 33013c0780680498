#include "analysis/engine/calc/section_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "analysis/engine/calc/progress_bar.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kMessageError = 1;
// Every edge is lengthened by this much at both ends (m), so that a grid line through a vertex
// meets one of the two edges there whatever the rounding.
constexpr double kEdgeExtension = 0.00001;
constexpr double kPi = 3.14159265358979323846;

uint64_t Key(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

// Flag of every boundary point of a section by its position.
using PointFlags = std::unordered_map<uint64_t, int32_t>;

PointFlags FlagsOf(const SectionBoundary& boundary) {
    PointFlags flags;
    for (const PuntoFrontiera& p : boundary.pointsNoDup)
        flags.emplace(Key(p.x, p.y), p.flag);
    return flags;
}

// Kind of every boundary point: for the base section the kind of the polygon edge whose
// perimeter range holds it, for an inner section 1.
void LabelBoundary(SectionBoundary sections[kGeometricSections], const int32_t* edgeKinds,
                   int32_t edgeCount) {
    SectionBoundary& base = sections[0];
    const int32_t n = static_cast<int32_t>(base.vertexS.size());
    for (PuntoFrontiera& p : base.pointsNoDup) {
        int32_t edge = 0;
        while (edge + 1 < n && p.s >= base.vertexS[edge + 1])
            ++edge;
        p.flag = edge < edgeCount && edgeKinds ? edgeKinds[edge] : 0;
    }
    for (int32_t s = 1; s < kGeometricSections; ++s)
        for (PuntoFrontiera& p : sections[s].pointsNoDup)
            p.flag = 1;
}

void AddElement(std::vector<ElementoMesh>& elements, int32_t section, const int32_t (*vertices)[2],
                int32_t n) {
    ElementoMesh element{};
    element.sezione = section;
    element.bordo = kElementInterior;
    element.numNodi = n;
    for (int32_t k = 0; k < n; ++k) {
        element.vertici[k][0] = vertices[k][0];
        element.vertici[k][1] = vertices[k][1];
    }
    elements.push_back(element);
}

bool SameVertex(const int32_t* a, const int32_t* b) {
    return a[0] == b[0] && a[1] == b[1];
}

// The edge of element `other` that joins b to a, or -1.
int32_t BackEdge(const ElementoMesh& other, const int32_t* a, const int32_t* b) {
    const int32_t n = other.numNodi;
    for (int32_t m = 0; m < n; ++m)
        if (SameVertex(other.vertici[m], b) && SameVertex(other.vertici[(m + 1) % n], a)) return m;
    return -1;
}

void ElementGeometry(ElementoMesh& element) {
    const int32_t n = element.numNodi;
    double vertices[kMeshMaxNodes][2];
    for (int32_t k = 0; k < n; ++k) {
        vertices[k][0] = element.vertici[k][0] / 10000.0;
        vertices[k][1] = element.vertici[k][1] / 10000.0;
    }
    double xg = 0, yg = 0, area = 0;
    BaricentroPoligono(xg, yg, area, &vertices[0][0], n);
    element.xg = xg;
    element.yg = yg;
    element.area = area;
    double lengths[kMeshMaxNodes], distances[kMeshMaxNodes];
    double perimeter = 0;
    for (int32_t m = 0; m < n; ++m) {
        const double* a = vertices[m];
        const double* b = vertices[(m + 1) % n];
        DistanzaPuntoRetta(a[0], a[1], b[0], b[1], xg, yg, lengths[m], distances[m]);
        perimeter += lengths[m];
    }
    const double least = perimeter > 0 ? area / perimeter : 0;
    for (int32_t m = 0; m < n; ++m) {
        const double* a = vertices[m];
        const double* b = vertices[(m + 1) % n];
        LatoMesh& edge = element.lati[m];
        edge.lunghezza = lengths[m];
        edge.distanza = std::max(distances[m], least);
        edge.xm = (a[0] + b[0]) / 2.0;
        edge.ym = (a[1] + b[1]) / 2.0;
        edge.angolo = std::atan2(b[1] - a[1], b[0] - a[0]) - kPi / 2.0;
    }
}

bool SamePoint(const PuntoFrontiera& p, const PuntoFrontiera& q) {
    return p.x == q.x && p.y == q.y;
}

// True when the boundary turns straight back at b: a, b and c on one line, c back towards a.
bool TurnsBack(const PuntoFrontiera& a, const PuntoFrontiera& b, const PuntoFrontiera& c) {
    const int64_t ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    return ux * vy - uy * vx == 0 && ux * vx + uy * vy < 0;
}

// Rounded to whole tenths of a millimetre, the boundary near a vertex can turn straight back on
// itself: the point recorded for a vertex lies a hundredth of a millimetre out along the edge that
// leaves it, and the two edges of a narrow notch cross a grid row a fraction of a tenth apart. So
// an outline that meets a grid row at its vertex, or a notch whose tip lies just beyond a row,
// becomes a tip of no width: up to the row and back along the same line. Such a tip holds no area,
// but it puts a point on the row that the even-odd rule counts, and its return crossing, the same
// point again, is dropped as a repeat, so the row's count goes wrong. The tips and the repeats next
// to each other go, the list read as the closed loop it is. An outline that is all tips, one of no
// area, stays as it was, for the even-odd repair to refuse.
void RemoveSpikes(std::vector<PuntoFrontiera>& list) {
    std::vector<PuntoFrontiera> kept;
    kept.reserve(list.size());
    for (const PuntoFrontiera& p : list) {
        if (!kept.empty() && SamePoint(kept.back(), p)) continue;
        while (kept.size() >= 2 && TurnsBack(kept[kept.size() - 2], kept.back(), p))
            kept.pop_back();
        if (!kept.empty() && SamePoint(kept.back(), p)) continue;
        kept.push_back(p);
    }
    // Where the loop closes: its last points against its first ones.
    for (bool changed = true; changed && kept.size() >= 3;) {
        changed = false;
        const size_t n = kept.size();
        if (SamePoint(kept[n - 1], kept[0]) || TurnsBack(kept[n - 2], kept[n - 1], kept[0])) {
            kept.pop_back();
            changed = true;
        } else if (TurnsBack(kept[n - 1], kept[0], kept[1])) {
            kept.erase(kept.begin());
            changed = true;
        }
    }
    if (kept.size() >= 3) list.swap(kept);
}

// Keeps the move of larger magnitude.
void MergeMove(int32_t& kept, int32_t move) {
    if (std::abs(move) > std::abs(kept)) kept = move;
}

} // namespace

MeshFrame ProjectMeshFrame() {
    const RecordDOC& doc = DOC();
    MeshFrame frame;
    frame.nx = doc.meshColumns;
    frame.ny = doc.meshRows;
    frame.x0 = doc.meshX0;
    frame.y0 = doc.meshY0;
    frame.dx = doc.meshSize[0];
    frame.dy = doc.meshSize[1];
    frame.dxDmm = doc.meshStepX;
    frame.dyDmm = doc.meshStepY;
    return frame;
}

int32_t ToDmm(double metres) {
    return static_cast<int32_t>(std::llround(metres * 10000.0));
}

void IntersezioneVerticale(const double& x, const double& x1, const double& y1, const double& x2,
                           const double& y2, double& px, double& py, double& dist, int32_t& found) {
    found = 0;
    if (x1 == x2 || x < std::min(x1, x2) || x > std::max(x1, x2)) return;
    px = x;
    py = y1 + (x - x1) * (y2 - y1) / (x2 - x1);
    dist = std::sqrt((px - x1) * (px - x1) + (py - y1) * (py - y1));
    found = 1;
}

void IntersezioneOrizzontale(const double& y, const double& x1, const double& y1, const double& x2,
                             const double& y2, double& px, double& py, double& dist, int32_t& found) {
    found = 0;
    if (y1 == y2 || y < std::min(y1, y2) || y > std::max(y1, y2)) return;
    py = y;
    px = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
    dist = std::sqrt((px - x1) * (px - x1) + (py - y1) * (py - y1));
    found = 1;
}

void BaricentroPoligono(double& xg, double& yg, double& area, const double* vertices, const int32_t& n) {
    xg = yg = area = 0;
    if (n < 1) return;
    double a = 0, sx = 0, sy = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double* p = vertices + 2 * i;
        const double* q = vertices + 2 * ((i + 1) % n);
        const double cross = p[0] * q[1] - q[0] * p[1];
        a += cross;
        sx += (p[0] + q[0]) * cross;
        sy += (p[1] + q[1]) * cross;
    }
    area = a / 2.0;
    if (area <= 0) {
        xg = vertices[0];
        yg = vertices[1];
        return;
    }
    xg = sx / (6.0 * area);
    yg = sy / (6.0 * area);
}

void DistanzaPuntoRetta(const double& x1, const double& y1, const double& x2, const double& y2,
                        const double& px, const double& py, double& length, double& distance) {
    const double dx = x2 - x1, dy = y2 - y1;
    length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) {
        distance = 1;
        return;
    }
    distance = std::fabs(dx * (py - y1) - dy * (px - x1)) / length;
}

bool BuildSectionBoundary(const double* vertices, int32_t n, const MeshFrame& frame,
                          SectionBoundary& boundary) {
    boundary.points.clear();
    boundary.pointsNoDup.clear();
    boundary.vertexS.clear();
    boundary.present = n > 0 ? 1 : 0;
    if (n < 1) return true;

    // 1. The extended start of every edge and its crossings with the grid lines, each with its
    // position along the perimeter before rounding.
    struct Placed {
        double s;
        PuntoFrontiera point;
    };
    std::vector<Placed> placed;
    placed.reserve(100);
    double perimeter = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double* a = vertices + 2 * k;
        const double* b = vertices + 2 * ((k + 1) % n);
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double length = std::sqrt(ex * ex + ey * ey);
        boundary.vertexS.push_back(ToDmm(perimeter));
        double ux = 0, uy = 0;
        if (length > 0) {
            ux = ex / length;
            uy = ey / length;
        }
        const double x1 = a[0] - kEdgeExtension * ux, y1 = a[1] - kEdgeExtension * uy;
        const double x2 = b[0] + kEdgeExtension * ux, y2 = b[1] + kEdgeExtension * uy;
        placed.push_back({perimeter, {0, ToDmm(x1), ToDmm(y1), ToDmm(perimeter)}});
        double px = 0, py = 0, dist = 0;
        int32_t found = 0;
        for (int32_t l = 0; l < frame.nx; ++l) {
            IntersezioneVerticale(frame.x0 + l * frame.dx, x1, y1, x2, y2, px, py, dist, found);
            if (found)
                placed.push_back({perimeter + dist, {0, ToDmm(px), ToDmm(py), ToDmm(perimeter + dist)}});
        }
        for (int32_t l = 0; l < frame.ny; ++l) {
            IntersezioneOrizzontale(frame.y0 + l * frame.dy, x1, y1, x2, y2, px, py, dist, found);
            if (found)
                placed.push_back({perimeter + dist, {0, ToDmm(px), ToDmm(py), ToDmm(perimeter + dist)}});
        }
        perimeter += length;
    }
    boundary.perimeter = ToDmm(perimeter);

    // 2-3. In perimeter order, without repeated points. The order comes from the positions
    // before rounding: two crossings of one edge less than a tenth of a millimetre apart (a
    // vertical and a horizontal grid line met near their corner) round to the same position, and
    // taken in the order they were computed in they would turn the boundary back on itself, its
    // stretch between them running through a cell that does not hold them.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& p, const Placed& q) { return p.s < q.s; });
    std::vector<PuntoFrontiera> list;
    list.reserve(placed.size());
    for (const Placed& p : placed)
        list.push_back(p.point);
    RemoveSpikes(list);
    {
        std::unordered_map<uint64_t, bool> seen;
        std::vector<PuntoFrontiera> unique;
        unique.reserve(list.size());
        for (const PuntoFrontiera& p : list)
            if (seen.emplace(Key(p.x, p.y), true).second) unique.push_back(p);
        list.swap(unique);
    }
    // A list that starts in the middle of a run of points on one grid row (its first and last
    // points on the row) starts instead just after that run, so that no run goes on past the end
    // of the list, where its parity could not be repaired; only a boundary lying wholly on one
    // row keeps such a run.
    if (!list.empty() && list.front().y == list.back().y) {
        const auto start =
            std::adjacent_find(list.begin(), list.end(),
                               [](const PuntoFrontiera& p, const PuntoFrontiera& q) { return p.y != q.y; });
        if (start != list.end()) std::rotate(list.begin(), start + 1, list.end());
    }
    boundary.pointsNoDup = list;

    // 4. Along every grid row the boundary must leave an even number of points: a run of points
    // on one row holds an odd count where the boundary crosses the row and an even count where it
    // only touches it; a run of the wrong parity stores its last point twice.
    const int32_t count = static_cast<int32_t>(list.size());
    boundary.points.reserve(list.size() + 16);
    for (int32_t i = 0; i < count;) {
        int32_t j = i;
        while (j + 1 < count && list[j + 1].y == list[i].y)
            ++j;
        const int32_t y = list[i].y;
        const int32_t before = i == 0 ? list[count - 1].y : list[i - 1].y;
        const int32_t after = j + 1 < count ? list[j + 1].y : list[0].y;
        const bool crosses = (before < y && after > y) || (before > y && after < y) || before == y;
        const bool odd = (j - i + 1) % 2 == 1;
        for (int32_t k = i; k <= j; ++k)
            boundary.points.push_back(list[k]);
        if (odd != crosses) {
            // The run goes on past the end of the list into its first point: its parity cannot be
            // repaired here.
            if (j == count - 1 && after == y) {
                MessageBoxIds(kMessageBoundaryRepair, kMessageError);
                return false;
            }
            boundary.points.back().flag = 1;
            boundary.points.push_back(boundary.points.back());
        }
        i = j + 1;
    }
    return true;
}

void MeshTopologia(ElementoMesh* elements, int32_t n, const SectionBoundary sections[kGeometricSections],
                   int32_t& errors) {
    errors = 0;
    // 1. Neighbours: the element with the same edge in the opposite direction, searched outwards
    // from the element itself, alternately below and above it in the array.
    for (int32_t e = 0; e < n; ++e) {
        ElementoMesh& element = elements[e];
        element.bordo = kElementInterior;
        for (int32_t m = 0; m < element.numNodi; ++m) {
            LatoMesh& edge = element.lati[m];
            edge.tipo = kEdgeInterior;
            edge.vicino = 0;
            const int32_t* a = element.vertici[m];
            const int32_t* b = element.vertici[(m + 1) % element.numNodi];
            for (int32_t d = 1; d < n && edge.vicino == 0; ++d) {
                const int32_t below = e - d, above = e + d;
                if (below < 0 && above >= n) break;
                if (below >= 0 && BackEdge(elements[below], a, b) >= 0)
                    edge.vicino = below + 1;
                else if (above < n && BackEdge(elements[above], a, b) >= 0)
                    edge.vicino = above + 1;
            }
        }
    }
    // 2. Boundary kinds of the edges without a neighbour, from the point they start at; later
    // sections override earlier ones.
    for (int32_t s = 0; s < kGeometricSections; ++s) {
        if (!sections[s].present) continue;
        const PointFlags flags = FlagsOf(sections[s]);
        for (int32_t e = 0; e < n; ++e) {
            ElementoMesh& element = elements[e];
            for (int32_t m = 0; m < element.numNodi; ++m) {
                LatoMesh& edge = element.lati[m];
                if (edge.vicino != 0) continue;
                const auto found = flags.find(Key(element.vertici[m][0], element.vertici[m][1]));
                if (found == flags.end()) continue;
                edge.tipo = element.sezione == s + 1 ? found->second : s + 1;
                element.bordo = kElementBoundary;
            }
        }
    }
    // 3-4. Geometry and checks.
    bool areaShown = false, edgeShown = false;
    for (int32_t e = 0; e < n; ++e) {
        ElementoMesh& element = elements[e];
        ElementGeometry(element);
        if (element.area <= 0) {
            errors = 1;
            if (!areaShown) {
                const int32_t values[3] = {ToDmm(element.xg), ToDmm(element.yg), 10000};
                MessageBoxValues(kMessageMeshArea, kMessageError, values, 3);
                areaShown = true;
            }
        }
        for (int32_t m = 0; m < element.numNodi; ++m) {
            if (element.lati[m].vicino != 0 || element.lati[m].tipo != kEdgeInterior) continue;
            errors = 1;
            if (!edgeShown) {
                MessageBoxIds(kMessageMeshFailed, kMessageError);
                edgeShown = true;
            }
        }
    }
}

void MeshCorreggiNodi(ElementoMesh* elements, int32_t n, const MeshFrame& frame) {
    const int32_t tx = frame.dxDmm / 3, ty = frame.dyDmm / 3;
    struct Move {
        int32_t x = 0, y = 0;
    };
    std::unordered_map<uint64_t, Move> moves;
    auto axisMove = [](int32_t neighbour, int32_t own, int32_t threshold, int32_t& move) {
        const int32_t d = neighbour - own;
        if (d != 0 && std::abs(d) < threshold) move = -(d > 0 ? 1 : -1) * (threshold - std::abs(d));
    };
    for (int32_t e = 0; e < n; ++e) {
        const ElementoMesh& element = elements[e];
        if (element.sezione != 1 || element.bordo != kElementBoundary) continue;
        const int32_t count = element.numNodi;
        for (int32_t v = 0; v < count; ++v) {
            const int32_t p = (v + count - 1) % count, q = (v + 1) % count;
            if (element.lati[p].tipo != kEdgeInterior || element.lati[v].tipo != kEdgeInterior) continue;
            Move move;
            axisMove(element.vertici[p][0], element.vertici[v][0], tx, move.x);
            axisMove(element.vertici[p][1], element.vertici[v][1], ty, move.y);
            axisMove(element.vertici[q][0], element.vertici[v][0], tx, move.x);
            axisMove(element.vertici[q][1], element.vertici[v][1], ty, move.y);
            if (move.x == 0 && move.y == 0) continue;
            Move& kept = moves[Key(element.vertici[v][0], element.vertici[v][1])];
            MergeMove(kept.x, move.x);
            MergeMove(kept.y, move.y);
        }
    }
    if (moves.empty()) return;
    // A vertex on an outer edge stays where it is, whatever its interior edges in another element
    // ask: it lies on the section's outline, which moving it would leave, and the outer edge that
    // starts there takes its boundary kind from it. An outline that meets a grid line a few
    // tenths of a millimetre from a grid corner puts such a vertex that close to the corner.
    for (int32_t e = 0; e < n && !moves.empty(); ++e) {
        const ElementoMesh& element = elements[e];
        const int32_t count = element.numNodi;
        for (int32_t m = 0; m < count; ++m) {
            if (element.lati[m].tipo == kEdgeInterior) continue;
            moves.erase(Key(element.vertici[m][0], element.vertici[m][1]));
            moves.erase(Key(element.vertici[(m + 1) % count][0], element.vertici[(m + 1) % count][1]));
        }
    }
    // Nor does a vertex move that would fold an element over: a thin piece beside the outline
    // whose corner a move pushes across its opposite side. Dropping moves only unfolds elements,
    // so the search ends.
    for (bool dropped = true; dropped && !moves.empty();) {
        dropped = false;
        for (int32_t e = 0; e < n; ++e) {
            const ElementoMesh& element = elements[e];
            const int32_t count = element.numNodi;
            int64_t moved[kMeshMaxNodes][2];
            bool any = false;
            for (int32_t v = 0; v < count; ++v) {
                moved[v][0] = element.vertici[v][0];
                moved[v][1] = element.vertici[v][1];
                const auto found = moves.find(Key(element.vertici[v][0], element.vertici[v][1]));
                if (found == moves.end()) continue;
                moved[v][0] += found->second.x;
                moved[v][1] += found->second.y;
                any = true;
            }
            if (!any) continue;
            int64_t twice = 0;
            for (int32_t v = 0; v < count; ++v) {
                const int32_t w = (v + 1) % count;
                twice += moved[v][0] * moved[w][1] - moved[w][0] * moved[v][1];
            }
            if (twice > 0) continue;
            for (int32_t v = 0; v < count; ++v)
                moves.erase(Key(element.vertici[v][0], element.vertici[v][1]));
            dropped = true;
        }
    }
    for (int32_t e = 0; e < n; ++e) {
        ElementoMesh& element = elements[e];
        for (int32_t v = 0; v < element.numNodi; ++v) {
            const auto found = moves.find(Key(element.vertici[v][0], element.vertici[v][1]));
            if (found == moves.end()) continue;
            element.vertici[v][0] += found->second.x;
            element.vertici[v][1] += found->second.y;
        }
    }
}

void MeshSections(SectionBoundary sections[kGeometricSections], const int32_t* edgeKinds, int32_t edgeCount,
                  const MeshFrame& frame, std::vector<ElementoMesh>& elements, int32_t& errors) {
    errors = 1;
    elements.clear();
    elements.reserve(1000);
    int32_t cancelled = 0;
    const int32_t noCancel = 0;
    ProgressBar(kProgressMeshOpen, 0, noCancel, cancelled);
    int32_t lastPosition = 0;
    const double cells = static_cast<double>(frame.nx) * frame.ny;
    CellPiece pieces[kCellMaxPieces];
    bool failed = false;
    for (int32_t j = 1; j <= frame.ny && !failed; ++j) {
        for (int32_t i = 1; i <= frame.nx && !failed; ++i) {
            const int32_t position = static_cast<int32_t>(100.0 * j * i / cells);
            if (position > lastPosition) {
                lastPosition = position;
                ProgressBar(kProgressMeshStep, position, noCancel, cancelled);
                if (cancelled) {
                    failed = true;
                    break;
                }
            }
            if (static_cast<int32_t>(elements.size()) > kMeshMaxElements) {
                MessageBoxValue(kMessageMeshTooMany, kMessageError, kMeshMaxElements);
                failed = true;
                break;
            }
            // Room for the up to three pieces of a cell, grown geometrically: copying the
            // elements in steps of a fixed size would cost time quadratic in their number.
            if (elements.capacity() - elements.size() < 3) elements.reserve(2 * elements.capacity() + 1000);
            const double x0 = frame.x0 + (i - 1) * frame.dx, y0 = frame.y0 + (j - 1) * frame.dy;
            const int32_t cx0 = ToDmm(x0), cy0 = ToDmm(y0), cx1 = ToDmm(x0 + frame.dx),
                          cy1 = ToDmm(y0 + frame.dy);
            const int32_t cell[4][2] = {{cx0, cy0}, {cx1, cy0}, {cx1, cy1}, {cx0, cy1}};
            for (int32_t s = kGeometricSections; s >= 1; --s) {
                SectionBoundary& section = sections[s - 1];
                if (!section.present) continue;
                int32_t result = kCellError;
                MeshXPV(cell, section.points.data(), static_cast<int32_t>(section.points.size()),
                        section.pointsNoDup.data(), static_cast<int32_t>(section.pointsNoDup.size()), pieces,
                        result);
                if (result == kCellOutside) continue;
                if (result == kCellError) {
                    failed = true;
                    break;
                }
                const bool air = section.materialKind == kSectionAir;
                if (result == kCellInside) {
                    if (!air) AddElement(elements, s, cell, 4);
                    break;
                }
                for (const CellPiece& piece : pieces) {
                    if (piece.kind == 0 || piece.count < 3) continue;
                    if (piece.kind > 0 && !air) AddElement(elements, s, piece.vertices, piece.count);
                    if (piece.kind < 0 && s >= 2) AddElement(elements, 1, piece.vertices, piece.count);
                }
                break;
            }
        }
    }
    if (!failed) {
        const int32_t n = static_cast<int32_t>(elements.size());
        LabelBoundary(sections, edgeKinds, edgeCount);
        int32_t topologyErrors = 0;
        MeshTopologia(elements.data(), n, sections, topologyErrors);
        MeshCorreggiNodi(elements.data(), n, frame);
        LabelBoundary(sections, edgeKinds, edgeCount);
        MeshTopologia(elements.data(), n, sections, topologyErrors);
        failed = topologyErrors != 0;
    }
    ProgressBar(kProgressMeshClose, 0, noCancel, cancelled);
    errors = failed ? 1 : 0;
}

void MeshIFG(int32_t& errors) {
    errors = 1;
    const MeshFrame frame = ProjectMeshFrame();
    SectionBoundary sections[kGeometricSections];
    auto record = std::make_unique<SezGeoRecord>();
    for (int32_t s = 1; s <= kGeometricSections; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        LoadSezGeo(*record, code, present);
        const int32_t n = present ? std::clamp(record->element.vertexCount, 0, 162) : 0;
        SectionBoundary& section = sections[s - 1];
        section.materialKind = record->materialKind;
        double vertices[162][2];
        std::memcpy(vertices, record->element.vertices, sizeof vertices);
        if (!BuildSectionBoundary(&vertices[0][0], n, frame, section)) return;
    }
    int32_t size = 0, edgeCount = 0, flag = 0;
    const uint8_t* packet = GetBoxPacket(size, edgeCount, 4001, flag);
    std::vector<int32_t> kinds(static_cast<size_t>(std::max(0, std::min(edgeCount, size / 4))));
    if (!kinds.empty()) std::memcpy(kinds.data(), packet, kinds.size() * 4);
    std::vector<ElementoMesh> elements;
    MeshSections(sections, kinds.data(), static_cast<int32_t>(kinds.size()), frame, elements, errors);
    const int32_t n = static_cast<int32_t>(elements.size());
    // A failed mesh still leaves what it built; the mesh bit stays clear so nothing uses it.
    uint8_t* stored = NewBoxPacket(n * static_cast<int32_t>(sizeof(ElementoMesh)), n, kMeshPacket, 0);
    if (stored && n > 0) std::memcpy(stored, elements.data(), elements.size() * sizeof(ElementoMesh));
}
