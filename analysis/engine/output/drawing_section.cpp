// The section drawing: extent and size from the components, then the chosen steps.
#include "analysis/engine/output/drawing_section.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace {

// Draws a cross-section through the shared CadDrawState() and the GIF primitives. DisegnoSezione
// resets the extent, reads outlines, bars and tendons into one Components value, widens the extent
// over their points and only then runs the steps whose bits are set. The steps take their sizes
// from Dimensione and the extent, so both must be complete before the first one. The mesh comes
// separately from its packet through MeshElements, which the temperature steps use too. Steps that
// change ScalaSimboli put it back, since Marks takes the value it finds as its base scale.
constexpr int32_t kSections = 10;
constexpr int32_t kBarGroups = 2;
constexpr double kMeshUnit = 0.0001; // tenths of a millimetre

constexpr int32_t kAxisColour = 1;
constexpr int32_t kInnerOutlineColour = 7;
constexpr int32_t kBarColour = 11;
constexpr int32_t kTendonColour = 12;
constexpr int32_t kTendonPointStyle = 3;
constexpr int32_t kBaseElementColour = 8;
constexpr int32_t kInnerElementColour = 6;
constexpr int32_t kOutlineLineStyle = 4;
constexpr double kBarReference = 0.016; // a bar of this diameter is drawn at the entry scale
constexpr double kTendonReference = 0.011;
// Floor for the drawn diameter, so that a tiny or zero area still leaves a visible mark: for bars
// 0.004 / 0.016 is a quarter of the entry scale.
constexpr double kThinnest = 0.004;

struct Point {
    double x;
    double y;
    double area; // bars and tendons
};

// The points of every component, read once per call.
struct Components {
    // Index 0 is the base section, the others are inner ones. An absent component leaves its
    // vector empty, which the steps take as nothing to draw.
    std::vector<Point> sections[kSections];
    std::vector<Point> bars[kBarGroups];
    std::vector<Point> tendons;
};

// Hands back the record even when the loader leaves its flag at 0, so callers must test present
// before reading it. Each call sets present afresh, which lets LoadComponents share one variable.
template <typename Record>
std::unique_ptr<Record> Load(void (*loader)(Record&, const int32_t&, int32_t&), int32_t code, bool& present) {
    auto record = std::make_unique<Record>();
    int32_t flag = 0;
    loader(*record, code, flag);
    present = flag != 0;
    return record;
}

// count rows of stride doubles from a stored (unaligned) array, at most capacity of them.
std::vector<Point> Rows(const void* rows, int32_t count, int32_t capacity, int32_t stride, bool withArea) {
    std::vector<Point> points;
    // The stored count is not taken as it stands: a negative one gives no rows, and one above the
    // capacity stops at the end of the record's array.
    const int32_t n = std::clamp(count, 0, capacity);
    const auto* at = static_cast<const uint8_t*>(rows);
    // The step is in bytes: 24 for a bar row of 3 doubles, 40 for a tendon row of 5. Only the
    // first three doubles are read, the third being the area.
    for (int32_t i = 0; i < n; ++i, at += 8 * stride) {
        Point p{0, 0, 0};
        std::memcpy(&p.x, at, 8);
        std::memcpy(&p.y, at + 8, 8);
        if (withArea) std::memcpy(&p.area, at + 16, 8);
        points.push_back(p);
    }
    return points;
}

Components LoadComponents() {
    Components c;
    bool present = false;
    for (int32_t i = 1; i <= kSections; ++i) {
        int32_t code = 0;
        GetCodeGGEO(i, code);
        const auto record = Load<SezGeoRecord>(&LoadSezGeo, code, present);
        if (present)
            c.sections[i - 1] = Rows(record->element.vertices, record->element.vertexCount, 162, 2, false);
    }
    for (int32_t g = 1; g <= kBarGroups; ++g) {
        int32_t code = 0;
        GetCodeGARM(g, code);
        const auto record = Load<SezArmRecord>(&LoadSezArm, code, present);
        if (present) c.bars[g - 1] = Rows(record->element.bars, record->element.barCount, 1000, 3, true);
    }
    int32_t code = 0;
    GetCodeGCAV(1, code);
    const auto record = Load<SezCavRecord>(&LoadSezCav, code, present);
    if (present) c.tendons = Rows(record->element.tendons, record->element.tendonCount, 120, 5, true);
    return c;
}

// Widens the extent and never shrinks it, so the result does not depend on the order of the
// components.
void Extend(const std::vector<Point>& points) {
    if (points.empty()) return;
    CadDrawAttributes& d = CadDrawState();
    for (const Point& p : points) {
        d.Xmin = std::min(d.Xmin, p.x);
        d.Xmax = std::max(d.Xmax, p.x);
        d.Ymin = std::min(d.Ymin, p.y);
        d.Ymax = std::max(d.Ymax, p.y);
    }
    // The larger side serves as the unit for arrows, gaps and text: an extent of 0.3 by 0.5 gives
    // 0.5. A single point at the origin would give 0, and 1.0 keeps those sizes from vanishing.
    const double size = std::max(d.Xmax - d.Xmin, d.Ymax - d.Ymin);
    d.Dimensione = size > 0 ? size : 1.0;
}

// Lines and texts in section coordinates, written turned by half a turn.
void Line(double x1, double y1, double x2, double y2) {
    LineGIF(-x1, -y1, -x2, -y2);
}
void Letter(double x, double y, const char16_t* letter) {
    RTextGIF(-x, -y, 0.0, letter, 1);
}

void Axes() {
    CadDrawAttributes& d = CadDrawState();
    const double D = d.Dimensione;
    d.Colore = kAxisColour;
    d.StileLinea = 1;
    d.StileTesto = 1;
    const double symbols = d.ScalaSimboli;
    // Grows with the section but keeps a base size for small ones: D = 0.5 gives 0.75, D = 3 gives
    // 2.
    d.ScalaSimboli = (1 + D) * 0.5;
    const double tipX = d.Xmax + 0.1 * D;
    Line(d.Xmin - 0.1 * D, 0, tipX, 0);
    // The two strokes of the arrowhead start 0.05 D behind the tip and 0.015 D to either side of
    // the axis.
    Line(d.Xmax + 0.05 * D, 0.015 * D, tipX, 0);
    Line(d.Xmax + 0.05 * D, -0.015 * D, tipX, 0);
    d.AllineaTesto = 8;
    Letter(tipX, 0, u"X");
    const double tipY = d.Ymax + 0.1 * D;
    Line(0, d.Ymin - 0.1 * D, 0, tipY);
    Line(0.015 * D, d.Ymax + 0.05 * D, 0, tipY);
    Line(-0.015 * D, d.Ymax + 0.05 * D, 0, tipY);
    d.AllineaTesto = 6;
    Letter(0, tipY, u"Y");
    d.ScalaSimboli = symbols;
}

void ClosedPolyline(const std::vector<Point>& points) {
    std::vector<double> x, y;
    for (const Point& p : points) {
        x.push_back(-p.x);
        y.push_back(-p.y);
    }
    PolylineGIF(x.data(), y.data(), static_cast<int32_t>(x.size()), 1);
}

void Outlines(const Components& c) {
    CadDrawAttributes& d = CadDrawState();
    for (int32_t i = 0; i < kSections; ++i) {
        const std::vector<Point>& v = c.sections[i];
        if (v.empty()) continue;
        d.StileLinea = kOutlineLineStyle;
        if (i == 0) {
            // Each edge of the base section in the colour of its boundary kind; edges beyond the
            // kinds stored keep the colour of the last one.
            d.Colore = 1;
            const int32_t codes = BoundaryEdgeCount();
            const auto n = static_cast<int32_t>(v.size());
            // Edge k runs from vertex k to the next, counted from 1 as in the boundary store. The
            // remainder closes the outline: with 4 vertices, edge 4 joins v[3] to v[0].
            for (int32_t k = 1; k <= n; ++k) {
                if (k <= codes) d.Colore = EdgeColour(BoundaryEdgeKind(k));
                const Point& a = v[static_cast<size_t>(k - 1)];
                const Point& b = v[static_cast<size_t>(k % n)];
                Line(a.x, a.y, b.x, b.y);
            }
        } else {
            d.Colore = kInnerOutlineColour;
            ClosedPolyline(v);
        }
    }
}

// Bars or tendons as point marks scaled by their diameter.
void Marks(const std::vector<Point>& points, int32_t colour, int32_t style, double reference) {
    if (points.empty()) return;
    CadDrawAttributes& d = CadDrawState();
    d.Colore = colour;
    d.StilePunto = style;
    // Each mark is scaled from this saved value, not from the previous mark's scale, which would
    // otherwise build up along the loop.
    const double entry = d.ScalaSimboli;
    const bool fixed = DOC().resultOptions[kBarsFixedSize] != 0;
    for (const Point& p : points) {
        // Diameter of the circle with the same area: 0.000201 gives about 0.016, the bar
        // reference, so that bar is drawn at exactly the entry scale. A negative area counts as 0
        // to keep the root defined.
        const double diameter = std::sqrt(4 * std::max(p.area, 0.0) / std::numbers::pi);
        d.ScalaSimboli = fixed ? entry : entry * std::max(kThinnest, diameter) / reference;
        PointGIF(-p.x, -p.y, 0.0);
    }
    d.ScalaSimboli = entry;
}

// Gives coordinates already scaled and turned, so callers pass them straight to the GIF
// primitives; going through Line would turn them back. A stored 2500 becomes -0.25.
void MeshVertex(const ElementoMesh& e, int32_t j, double& x, double& y) {
    x = -e.vertici[j][0] * kMeshUnit;
    y = -e.vertici[j][1] * kMeshUnit;
}

void Mesh() {
    CadDrawAttributes& d = CadDrawState();
    const std::vector<ElementoMesh> elements = MeshElements();
    d.StileLinea = 1;
    // One pass per section puts the base section's elements down first and those of the inner
    // sections over them.
    for (int32_t i = 1; i <= kSections; ++i) {
        d.Colore = i == 1 ? kBaseElementColour : kInnerElementColour;
        for (const ElementoMesh& e : elements) {
            if (e.sezione != i) continue;
            const int32_t n = std::clamp(e.numNodi, 0, kMeshMaxNodes);
            double x[kMeshMaxNodes], y[kMeshMaxNodes];
            for (int32_t j = 0; j < n; ++j)
                MeshVertex(e, j, x[j], y[j]);
            PolylineGIF(x, y, n, 1);
        }
    }
    // Boundary sides come in a second pass, after all the element outlines, so that their colours
    // are not covered by a neighbouring element.
    d.StileLinea = kOutlineLineStyle;
    for (const ElementoMesh& e : elements) {
        const int32_t n = std::clamp(e.numNodi, 0, kMeshMaxNodes);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t kind = e.lati[j].tipo;
            if (kind == kEdgeInterior) continue;
            d.Colore = EdgeColour(kind);
            double x1, y1, x2, y2;
            MeshVertex(e, j, x1, y1);
            // Side j joins node j to the next one, and the remainder brings the last side back to
            // node 0.
            MeshVertex(e, (j + 1) % n, x2, y2);
            LineGIF(x1, y1, x2, y2);
        }
    }
}

void Dimensions(const Components& c) {
    const std::vector<Point>& base = c.sections[0];
    if (base.empty()) return;
    CadDrawAttributes& d = CadDrawState();
    const double D = d.Dimensione;
    d.StileQuota = 1;
    const double symbols = d.ScalaSimboli;
    d.ScalaSimboli = D > 1 ? (1 + D) * 0.5 : D;
    // Measures the base section alone. The extent in CadDrawState() cannot be used here, as it
    // also covers the origin and the other components.
    double x0 = base[0].x, x1 = x0, y0 = base[0].y, y1 = y0;
    for (const Point& p : base) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const double w = x1 - x0, h = y1 - y0;
    // Distance of the dimension lines from the section, half the mean of width and height: 0.3 by
    // 0.5 gives 0.2.
    const double o = 0.25 * (w + h);
    // After the half turn the largest section x and y become the smallest written ones, so the
    // width starts from -x1 and the height below from -y1.
    DimensionGIF(-x1, -(y1 + o), 0.0, &w, 1);
    DimensionGIF(o - x0, -y1, std::numbers::pi / 2, &h, 1);
    d.ScalaSimboli = symbols;
}

} // namespace

int32_t EdgeColour(int32_t code) {
    // Inner section numbers share the colour of kInnerOutlineColour, so their sides look alike in
    // the mesh and in the outlines.
    if (code >= 1 && code <= 10) return 7;
    switch (code) {
    case kEdgeHotFace:
        return 1;
    case kEdgeColdFace:
        return 10;
    case kEdgeClosedFace:
        return 12;
    case kEdgeSecondHotFace:
        return 3;
    default:
        return 1; // a code no kind knows (a cancelled mask, a merged file): drawn as a plain edge
    }
}

void DisegnoSezione(const int32_t& content) {
    CadDrawAttributes& d = CadDrawState();
    // Starting from the origin keeps it inside the extent, where the axes cross: a section from x
    // = 2 to 2.3 has an extent 2.3 wide.
    d.Xmin = d.Xmax = d.Ymin = d.Ymax = 0.0;
    const Components c = LoadComponents();
    for (const auto& v : c.sections)
        Extend(v);
    for (const auto& v : c.bars)
        Extend(v);
    Extend(c.tendons);

    // The bits are independent and add up: 2 + 4 + 8 = 14 draws axes, outlines and bars. Later
    // steps are written over earlier ones.
    if (content & kSectionAxes) Axes();
    if (content & kSectionOutlines) Outlines(c);
    if (content & kSectionBars)
        for (int32_t g = 0; g < kBarGroups; ++g)
            Marks(c.bars[g], kBarColour, g + 1, kBarReference);
    if (content & kSectionTendons) Marks(c.tendons, kTendonColour, kTendonPointStyle, kTendonReference);
    if (content & kSectionMesh) Mesh();
    if (content & kSectionColourMap) SezioneMappaColori();
    if (content & kSectionTemperatures) SezioneTemperature();
    if (content & kSectionStirrups) SezioneStaffe();
    if (content & kSectionDimensions) Dimensions(c);
}

// The mesh elements of packet 6101 (only as many as its bytes hold).
std::vector<ElementoMesh> MeshElements() {
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, count, kMeshPacket, b);
    std::vector<ElementoMesh> elements;
    if (data == nullptr) return elements;
    // The division drops a partial record at the end, and a negative count becomes 0, so the copy
    // below stays within the packet.
    count = std::clamp(count, 0, size / static_cast<int32_t>(sizeof(ElementoMesh)));
    elements.resize(static_cast<size_t>(count));
    if (count > 0) std::memcpy(elements.data(), data, static_cast<size_t>(count) * sizeof(ElementoMesh));
    return elements;
}
