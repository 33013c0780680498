#include "analysis/engine/calc/cell_clipping.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

constexpr int32_t kMaxNodes = 8;
constexpr int32_t kMaxCrossings = 4;
constexpr int32_t kMessageError = 1; // message-box kind: error

// A point of the cell's perimeter: a corner or a crossing of the section's boundary.
struct Node {
    int32_t x;
    int32_t y;
    int32_t kind;     // 1 inside, 0 on the boundary (a crossing), -1 outside
    int32_t index;    // 0-based index of a crossing in the list without repeats, -1 for a corner
    int32_t position; // along the perimeter, counter-clockwise from the lower-left corner
    bool used;
};

struct Cell {
    int32_t x0, y0, x1, y1;
};

void CellMessage(int32_t id, const Cell& cell) {
    const int32_t values[3] = {cell.x0, cell.y0, 10000};
    MessageBoxValues(id, kMessageError, values, 3);
}

int64_t Cross(int64_t ux, int64_t uy, int64_t vx, int64_t vy) {
    return ux * vy - uy * vx;
}

// The X of every boundary point on the row y, ascending, into row (reused between calls).
void GatherRow(int32_t y, const PuntoFrontiera* points, int32_t n, std::vector<int32_t>& row) {
    row.clear();
    for (int32_t i = 0; i < n; ++i)
        if (points[i].y == y) row.push_back(points[i].x);
    std::sort(row.begin(), row.end());
}

// Class of a corner by the even-odd rule along its grid row: false when the row holds exactly
// one boundary point, which no closed boundary can give.
bool CornerKind(int32_t x, const std::vector<int32_t>& row, int32_t& kind) {
    kind = -1;
    if (row.empty()) return true;
    if (row.size() == 1) return false;
    if (std::binary_search(row.begin(), row.end(), x)) {
        kind = 0;
        return true;
    }
    // Strictly between the k-th and (k+1)-th value, k odd counting from 1.
    for (size_t k = 0; k + 1 < row.size(); k += 2) {
        if (x > row[k] && x < row[k + 1]) {
            kind = 1;
            return true;
        }
    }
    return true;
}

// Position along the perimeter of a point on the cell's sides, side 1 bottom ... 4 left; -1 when
// the point lies on none.
int32_t PerimeterPosition(const Cell& c, int32_t x, int32_t y) {
    const int32_t dx = c.x1 - c.x0, dy = c.y1 - c.y0;
    if (y == c.y0 && x >= c.x0 && x <= c.x1) return x - c.x0;
    if (x == c.x1 && y >= c.y0 && y <= c.y1) return dx + (y - c.y0);
    if (y == c.y1 && x >= c.x0 && x <= c.x1) return dx + dy + (c.x1 - x);
    if (x == c.x0 && y >= c.y0 && y <= c.y1) return 2 * dx + dy + (c.y1 - y);
    return -1;
}

struct PieceBuilder {
    CellPiece* pieces;
    int32_t count = 0;
    bool overflow = false;

    CellPiece* Open(int32_t kind) {
        if (count >= kCellMaxPieces) {
            overflow = true;
            return nullptr;
        }
        CellPiece* piece = &pieces[count++];
        piece->kind = kind;
        piece->count = 0;
        return piece;
    }
    bool Append(CellPiece* piece, int32_t x, int32_t y) {
        if (piece->count >= kPieceMaxVertices) {
            overflow = true;
            return false;
        }
        piece->vertices[piece->count][0] = x;
        piece->vertices[piece->count][1] = y;
        ++piece->count;
        return true;
    }
};

// Twice the area of a piece in square tenths of a millimetre, exact.
int64_t TwiceArea(const CellPiece& piece) {
    int64_t twice = 0;
    for (int32_t k = 0; k < piece.count; ++k) {
        const int32_t m = (k + 1) % piece.count;
        twice += static_cast<int64_t>(piece.vertices[k][0]) * piece.vertices[m][1] -
                 static_cast<int64_t>(piece.vertices[m][0]) * piece.vertices[k][1];
    }
    return twice;
}

double PieceArea(const CellPiece& piece) {
    double xg = 0, yg = 0, area = 0;
    BaricentroPoligonoInt(xg, yg, area, piece.vertices, piece.count);
    return area;
}

// Walks the pieces of a cut cell from its inside and outside nodes; false on an error (message
// shown, or fatal when the walk leaves the nodes).
bool WalkPieces(const Cell& cell, std::vector<Node>& nodes, const PuntoFrontiera* list, int32_t n,
                PieceBuilder& out, int32_t message) {
    const int32_t nodeCount = static_cast<int32_t>(nodes.size());
    auto findNode = [&](int32_t x, int32_t y) -> int32_t {
        for (int32_t k = 0; k < nodeCount; ++k)
            if (nodes[k].x == x && nodes[k].y == y) return k;
        return -1;
    };
    for (int32_t start = 0; start < nodeCount; ++start) {
        if (nodes[start].kind == 0 || nodes[start].used) continue;
        const int32_t kind = nodes[start].kind;
        const int32_t step = kind == 1 ? 1 : -1; // along the boundary list
        CellPiece* piece = out.Open(kind);
        if (!piece) break;
        nodes[start].used = true;
        out.Append(piece, nodes[start].x, nodes[start].y);
        int32_t current = start;
        for (;;) {
            // Along the perimeter to the next node.
            const int32_t next = (current + 1) % nodeCount;
            if (next == start) break;
            current = next;
            nodes[current].used = true;
            if (!out.Append(piece, nodes[current].x, nodes[current].y)) break;
            // At a crossing: go on along the perimeter or along the section's boundary, the
            // side that keeps the piece on its own side of the boundary.
            while (nodes[current].kind == 0) {
                if (piece->count < 2) {
                    CellMessage(message, cell);
                    return false;
                }
                const int32_t* prev = piece->vertices[piece->count - 2];
                const Node& here = nodes[current];
                const Node& ahead = nodes[(current + 1) % nodeCount];
                const int32_t following = ((here.index + step) % n + n) % n;
                const int64_t ax = here.x - prev[0], ay = here.y - prev[1];
                const int64_t px = ahead.x - here.x, py = ahead.y - here.y;
                const int64_t bx = list[following].x - here.x, by = list[following].y - here.y;
                const int64_t ap = Cross(ax, ay, px, py);
                const int64_t ab = Cross(ax, ay, bx, by);
                bool boundary;
                if ((ap > 0 ? 1 : ap < 0 ? -1 : 0) * (ab > 0 ? 1 : ab < 0 ? -1 : 0) >= 0)
                    boundary = Cross(px, py, bx, by) > 0;
                else
                    boundary = ap <= 0;
                if (!boundary) break;
                // Along the boundary to the next crossing.
                int32_t i = here.index;
                for (int32_t guard = 0;; ++guard) {
                    i = ((i + step) % n + n) % n;
                    if (list[i].flag == -1 || guard > n) {
                        CellMessage(message, cell);
                        return false;
                    }
                    if (!out.Append(piece, list[i].x, list[i].y)) break;
                    if (list[i].flag == 0) break;
                }
                if (out.overflow) break;
                const int32_t reached = findNode(list[i].x, list[i].y);
                if (reached < 0) {
                    DOCFatalError("MeshXPV", 7);
                    return false;
                }
                current = reached;
                nodes[current].used = true;
                if (current == start) break;
            }
            if (out.overflow || current == start) break;
        }
        if (out.overflow) break;
    }
    if (out.overflow) {
        CellMessage(message, cell);
        return false;
    }
    return true;
}

void RemoveRepeatedVertices(CellPiece& piece) {
    int32_t kept = 0;
    for (int32_t i = 0; i < piece.count; ++i) {
        bool repeat = false;
        for (int32_t k = 0; k < kept && !repeat; ++k)
            repeat =
                piece.vertices[k][0] == piece.vertices[i][0] && piece.vertices[k][1] == piece.vertices[i][1];
        if (repeat) continue;
        piece.vertices[kept][0] = piece.vertices[i][0];
        piece.vertices[kept][1] = piece.vertices[i][1];
        ++kept;
    }
    for (int32_t i = kept; i < piece.count; ++i)
        piece.vertices[i][0] = piece.vertices[i][1] = 0;
    piece.count = kept;
}

} // namespace

void BaricentroPoligonoInt(double& xg, double& yg, double& area, const int32_t (*vertices)[2],
                           const int32_t& n) {
    xg = yg = area = 0;
    if (n < 1) return;
    double a = 0, sx = 0, sy = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = (i + 1) % n;
        const double xi = vertices[i][0] / 10000.0, yi = vertices[i][1] / 10000.0;
        const double xk = vertices[k][0] / 10000.0, yk = vertices[k][1] / 10000.0;
        const double cross = xi * yk - xk * yi;
        a += cross;
        sx += (xi + xk) * cross;
        sy += (yi + yk) * cross;
    }
    area = a / 2.0;
    if (area == 0.0) {
        xg = vertices[0][0] / 10000.0;
        yg = vertices[0][1] / 10000.0;
        return;
    }
    xg = sx / (6.0 * area);
    yg = sy / (6.0 * area);
}

void MeshXPV(const int32_t cell[4][2], const PuntoFrontiera* points, const int32_t& nPoints,
             PuntoFrontiera* pointsNoDup, const int32_t& nNoDup, CellPiece pieces[kCellMaxPieces],
             int32_t& result) {
    result = kCellError;
    std::memset(pieces, 0, sizeof(CellPiece) * kCellMaxPieces);
    const Cell c{cell[0][0], cell[0][1], cell[2][0], cell[2][1]};
    const int32_t dx = c.x1 - c.x0, dy = c.y1 - c.y0;

    // 1. The corners by the even-odd rule along their rows.
    thread_local std::vector<int32_t> bottom, top;
    GatherRow(c.y0, points, nPoints, bottom);
    GatherRow(c.y1, points, nPoints, top);
    int32_t cornerKind[4];
    for (int32_t k = 0; k < 4; ++k) {
        if (!CornerKind(cell[k][0], k < 2 ? bottom : top, cornerKind[k])) {
            CellMessage(kMessageMeshElement, c);
            return;
        }
    }

    // 2. The crossings of the boundary with the cell's sides, and the one point inside it.
    std::vector<Node> nodes;
    for (int32_t i = 0; i < nNoDup; ++i) {
        PuntoFrontiera& p = pointsNoDup[i];
        p.flag = -1;
        const int32_t position = PerimeterPosition(c, p.x, p.y);
        if (position < 0) continue;
        if (static_cast<int32_t>(nodes.size()) >= kMaxNodes) {
            CellMessage(kMessageMeshElement, c);
            return;
        }
        p.flag = 0;
        nodes.push_back({p.x, p.y, 0, i, position, false});
    }
    for (int32_t i = 0; i < nNoDup; ++i) {
        PuntoFrontiera& p = pointsNoDup[i];
        if (p.x > c.x0 && p.x < c.x1 && p.y > c.y0 && p.y < c.y1) {
            p.flag = 1;
            break;
        }
    }

    // 3. Merge crossings at one point; the corners join unless a crossing lies on them.
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t k = i + 1; k < nodes.size();)
            if (nodes[k].x == nodes[i].x && nodes[k].y == nodes[i].y)
                nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(k));
            else
                ++k;
    const int32_t crossings = static_cast<int32_t>(nodes.size());
    const int32_t cornerPosition[4] = {0, dx, dx + dy, 2 * dx + dy};
    for (int32_t k = 0; k < 4; ++k) {
        bool onCrossing = false;
        for (int32_t i = 0; i < crossings; ++i)
            onCrossing = onCrossing || (nodes[i].x == cell[k][0] && nodes[i].y == cell[k][1]);
        if (!onCrossing)
            nodes.push_back({cell[k][0], cell[k][1], cornerKind[k], -1, cornerPosition[k], false});
    }
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node& a, const Node& b) { return a.position < b.position; });

    // 4. Whole cells. More than four crossings come mostly from a boundary that runs a little way
    // along a side, where its rounded points lie on the side (a vertex, or a slanted edge, within
    // a twentieth of a millimetre of a grid line): the cell is still walked, and refused with its
    // own message only when its pieces do not fit or do not fill it.
    const bool manyCrossings = crossings > kMaxCrossings;
    const int32_t failure = manyCrossings ? kMessageMeshCrossings : kMessageMeshElement;
    if (nodes.size() == 4) {
        int32_t sum = 0;
        for (const Node& node : nodes)
            sum += node.kind;
        if (sum == 4 || sum == -4) {
            result = sum > 0 ? kCellInside : kCellOutside;
            return;
        }
    }

    // 5. The pieces walked from the inside and outside nodes.
    PieceBuilder out{pieces};
    if (!WalkPieces(c, nodes, pointsNoDup, nNoDup, out, failure)) {
        std::memset(pieces, 0, sizeof(CellPiece) * kCellMaxPieces);
        return;
    }

    // 6. A boundary that enters and leaves the cell without enclosing a node: its crossings and
    // inside point make one more piece.
    double total = 0;
    for (int32_t k = 0; k < out.count; ++k)
        total += PieceArea(pieces[k]);
    if (total < 0.999999 * (static_cast<double>(dx) * dy / 1.0e8)) {
        CellPiece extra{};
        extra.kind = 1;
        for (int32_t i = 0; i < nNoDup && !out.overflow; ++i)
            if (pointsNoDup[i].flag != -1) out.Append(&extra, pointsNoDup[i].x, pointsNoDup[i].y);
        if (!out.overflow) {
            if (PieceArea(extra) <= 0) {
                extra.kind = -1;
                std::reverse(extra.vertices, extra.vertices + extra.count);
            }
            CellPiece* piece = out.Open(extra.kind);
            if (piece) *piece = extra;
        }
        if (out.overflow) {
            std::memset(pieces, 0, sizeof(CellPiece) * kCellMaxPieces);
            CellMessage(failure, c);
            return;
        }
    }
    if (manyCrossings) {
        int64_t total = 0;
        bool folded = false;
        for (int32_t k = 0; k < out.count; ++k) {
            const int64_t twice = TwiceArea(pieces[k]);
            folded = folded || twice <= 0;
            total += twice;
        }
        if (folded || total != 2 * static_cast<int64_t>(dx) * dy) {
            std::memset(pieces, 0, sizeof(CellPiece) * kCellMaxPieces);
            CellMessage(kMessageMeshCrossings, c);
            return;
        }
    }

    // 7. Without repeated vertices.
    for (int32_t k = 0; k < out.count; ++k)
        RemoveRepeatedVertices(pieces[k]);
    result = kCellCut;
}
