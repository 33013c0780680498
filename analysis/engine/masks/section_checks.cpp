// Geometric and material checks over all section components.
#include "analysis/engine/masks/section_checks.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "analysis/engine/masks/arrangement_masks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/masks/material_type_masks.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kAir = 5;
constexpr int32_t kBarFields = 2002;
constexpr int32_t kTendonFields = 3002;
// "Riga [§I]: armatura esterna alla sezione", "Riga [§I]: armatura [§I] del campo esterna alla
// sezione", and the same of a tendon.
constexpr int32_t kMessageBarOutside = 17067;
constexpr int32_t kMessageFieldBarOutside = 17077;
constexpr int32_t kMessageTendonOutside = 17087;
constexpr int32_t kMessageFieldTendonOutside = 17107;
// Vertices computed from a shape's dimensions carry rounding errors of the order of 1e-17 m: two
// of them a plate's thickness apart must count as that far apart when the element's side is that
// thickness. Far below the tenth of a millimetre the mesh works in.
constexpr double kRoundingSlack = 1e-9; // m

// The check of a material element by mask kind 1-5.
using MaterialCheck = void (*)(ErrorList&, const MaterialElement&);
constexpr MaterialCheck kMaterialChecks[5] = {ControlMATCls, ControlMATAcc, ControlMATGen, ControlMATArm,
                                              ControlMATCav};

// The polygons of the sections that take part (empty for the others), 1-based by section.
struct Sections {
    std::vector<double> polygon[kSectionCount + 1];
    int32_t materialKind[kSectionCount + 1] = {};
    int32_t shapeType[kSectionCount + 1] = {};
    bool Has(int32_t s) const { return !polygon[s].empty(); }
    int32_t Count(int32_t s) const { return static_cast<int32_t>(polygon[s].size() / 2); }
    double X(int32_t s, int32_t v) const { return polygon[s][2 * static_cast<size_t>(v - 1)]; }
    double Y(int32_t s, int32_t v) const { return polygon[s][2 * static_cast<size_t>(v - 1) + 1]; }
};

Sections LoadSections() {
    Sections sections;
    auto record = std::make_unique<SezGeoRecord>();
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        LoadSezGeo(*record, code, present);
        if (present != 1) continue;
        sections.polygon[s] = SectionVertices(*record);
        sections.materialKind[s] = record->materialKind;
        sections.shapeType[s] = record->element.shapeType;
    }
    return sections;
}

// The first vertex of section a that lies inside (inside true) or outside section b; 0 when none.
int32_t VertexOnSide(const Sections& sections, int32_t a, int32_t b, bool inside) {
    for (int32_t v = 1; v <= sections.Count(a); ++v)
        if (PointInPolygon(sections.polygon[b], sections.X(a, v), sections.Y(a, v)) == inside) return v;
    return 0;
}

double Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// True when an edge of section a and an edge of section b cut each other at a point inside both.
bool EdgesCross(const Sections& sections, int32_t a, int32_t b) {
    const int32_t na = sections.Count(a);
    const int32_t nb = sections.Count(b);
    for (int32_t i = 1; i <= na; ++i) {
        const int32_t i2 = i % na + 1;
        const double px = sections.X(a, i), py = sections.Y(a, i);
        const double qx = sections.X(a, i2), qy = sections.Y(a, i2);
        for (int32_t k = 1; k <= nb; ++k) {
            const int32_t k2 = k % nb + 1;
            const double rx = sections.X(b, k), ry = sections.Y(b, k);
            const double sx = sections.X(b, k2), sy = sections.Y(b, k2);
            const double d1 = Orientation(px, py, qx, qy, rx, ry);
            const double d2 = Orientation(px, py, qx, qy, sx, sy);
            const double d3 = Orientation(rx, ry, sx, sy, px, py);
            const double d4 = Orientation(rx, ry, sx, sy, qx, qy);
            if (d1 * d2 < 0 && d3 * d4 < 0) return true;
        }
    }
    return false;
}

// An error line of string id with its integer placeholders filled in order.
// The text of id with its integer placeholders filled by values in turn.
std::u16string NamedText(int32_t id, std::initializer_list<int32_t> values) {
    char16_t text[257] = {};
    GetUCString(id, text, 257);
    const int32_t n = InsertValuesToUCString(text, 257, values.begin(), static_cast<int32_t>(values.size()));
    return std::u16string(text, static_cast<size_t>(n));
}

void AddNamedError(ErrorList& list, int32_t id, std::initializer_list<int32_t> values) {
    const std::u16string text = NamedText(id, values);
    ErrorListAddText(list, text.data(), static_cast<int32_t>(text.size()), kEntryError);
}

// The closeness refusal of the boundaries of sections i and j, after the points or edge it names.
void AddCloseBoundaries(ErrorList& list, int32_t i, int32_t j, const std::u16string& name) {
    const std::u16string line = name + u' ' + NamedText(kMessageCloseBoundaries, {i, j});
    ErrorListAddText(list, line.data(), static_cast<int32_t>(line.size()), kEntryError);
}

// Where a field gave a bar or tendon: the field's row and the place in it.
struct PointRow {
    int32_t row = 0;
    int32_t inField = 0;
};

// The field rows of the points generated field by field, in the order they were, leaving out a
// field with a negative count or one that would pass limit, as the mask does when it generates
// them.
template <typename Field, typename CountOf>
std::vector<PointRow> FieldRows(const uint8_t* layouts, int32_t layoutCount, int32_t rowBytes, int32_t limit,
                                CountOf countOf) {
    std::vector<PointRow> rows;
    for (int32_t f = 0; f < layoutCount; ++f) {
        Field field;
        std::memcpy(&field, layouts + static_cast<size_t>(f) * static_cast<size_t>(rowBytes), sizeof field);
        const int32_t n = countOf(field);
        if (n < 0 || static_cast<int64_t>(rows.size()) + n > limit) continue;
        for (int32_t k = 1; k <= n; ++k)
            rows.push_back({f + 1, k});
    }
    return rows;
}

// For each point (x, y at stride reals from first) outside the resisting sections, the error
// that names its row: fieldRow with the field's row and place for a point a field generated (as
// rows tells), listRow with its row for a point of a list.
void CheckPointsInside(ErrorList& list, const SezGeoRecord* sections, const double* points, int32_t count,
                       int32_t stride, const std::vector<PointRow>& rows, int32_t listRow, int32_t fieldRow) {
    for (int32_t p = 0; p < count; ++p) {
        int32_t s = 0;
        GetSezOfPoint(sections, points[p * stride], points[p * stride + 1], s);
        const int32_t kind = s > 0 ? sections[s - 1].materialKind : 0;
        if (kind >= 1 && kind <= 3) continue;
        if (static_cast<size_t>(p) < rows.size())
            AddNamedError(list, fieldRow,
                          {rows[static_cast<size_t>(p)].row, rows[static_cast<size_t>(p)].inField});
        else
            AddNamedError(list, listRow, {p + 1});
    }
}

// The mesh lays a grid of elements over the sections and cuts each element by the outlines, one
// vertex at most in each. Two points less than an element's side apart along both axes can fall
// into one element, wherever the grid lies; a whole side apart along either axis they never do.
// So the check of a standard shape's own outline measures the larger of the distances along x and
// along y against the larger side.
double AxisDistance(double ax, double ay, double bx, double by) {
    return std::fmax(std::fabs(bx - ax), std::fabs(by - ay));
}

// The least axis distance from (px, py) to the points of the segment a-b. Along the segment both
// distances change linearly, so the least of the larger one lies at an end, or where the two are
// equal.
double AxisDistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double ex = bx - ax, ey = by - ay, fx = ax - px, fy = ay - py;
    double least = std::fmin(AxisDistance(px, py, ax, ay), AxisDistance(px, py, bx, by));
    // fx + t ex = ±(fy + t ey)
    for (const double sign : {1.0, -1.0}) {
        const double rate = ex - sign * ey;
        if (rate == 0) continue;
        const double t = (sign * fy - fx) / rate;
        if (t > 0 && t < 1) least = std::fmin(least, AxisDistance(px, py, ax + t * ex, ay + t * ey));
    }
    return least;
}

// A section drawn by the program from the dimensions of a standard shape rather than from
// vertices the user placed.
bool StandardShape(const Sections& sections, int32_t s) {
    return sections.shapeType[s] >= kFirstStandardShape && sections.shapeType[s] <= kLastStandardShape;
}

// The bound of a standard shape's own outline: the larger side of an element.
double StandardShapeBound() {
    return std::fmax(DOC().meshSize[0], DOC().meshSize[1]);
}

// The largest element side (m) that the outline of section s allows against itself: the least
// axis distance between two of its vertices, or between a vertex and an edge it does not end.
double LargestSide(const Sections& sections, int32_t s) {
    const int32_t n = sections.Count(s);
    double least = HUGE_VAL;
    for (int32_t p = 1; p <= n; ++p) {
        for (int32_t q = p + 1; q <= n; ++q)
            least = std::fmin(
                least, AxisDistance(sections.X(s, p), sections.Y(s, p), sections.X(s, q), sections.Y(s, q)));
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t next = k % n + 1;
            if (p == k || p == next) continue;
            least = std::fmin(least, AxisDistanceToSegment(sections.X(s, p), sections.Y(s, p),
                                                           sections.X(s, k), sections.Y(s, k),
                                                           sections.X(s, next), sections.Y(s, next)));
        }
    }
    return least;
}

int32_t Clamp(int32_t value, int32_t high) {
    return value < 0 ? 0 : value > high ? high : value;
}

double VertexDistance(const Sections& sections, int32_t i, int32_t p, int32_t j, int32_t q) {
    return std::hypot(sections.X(j, q) - sections.X(i, p), sections.Y(j, q) - sections.Y(i, p));
}

} // namespace

void ControlNormativa(ErrorList& list) {
    if (DOC().referenceStandard != 1) ErrorListAdd(list, 14088, kEntryError);
}

void ControlSezGeoSpigoli(ErrorList& list) {
    const Sections sections = LoadSections();
    const double d = DOC().minimumDistance;
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        // A standard shape's own outline is told by ControlSezGeoForma, with the size it takes.
        if (StandardShape(sections, s)) continue;
        const int32_t n = sections.Count(s);
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t next = k % n + 1;
            const double length =
                std::hypot(sections.X(s, next) - sections.X(s, k), sections.Y(s, next) - sections.Y(s, k));
            if (!(length > d)) ErrorListAddValues(list, 14784, s, k, kEntryError);
        }
    }
}

void ControlSezGeoForma(ErrorList& list) {
    const Sections sections = LoadSections();
    const double d = StandardShapeBound();
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        if (!sections.Has(s) || !StandardShape(sections, s)) continue;
        const double largest = LargestSide(sections, s);
        if (largest >= d - kRoundingSlack) continue;
        // In millimetres, rounded down to the tenth: the size given is one that works.
        const double millimetres = std::floor((largest + kRoundingSlack) * 10000.0) / 10.0;
        char16_t text[257] = {};
        GetUCString(kMessageShapeTooFine, text, 257);
        InsertValuesToUCString(text, 257, &s, 1);
        const int32_t n = InsertRValuesToUCString(text, 257, &millimetres, 1, 1, 1);
        ErrorListAddText(list, text, n, kEntryError);
    }
}

void ControlFrontiereVicine(ErrorList& list) {
    const Sections sections = LoadSections();
    const double d = DOC().minimumDistance;
    for (int32_t i = 1; i <= kSectionCount; ++i) {
        for (int32_t j = i; j <= kSectionCount; ++j) {
            if (!sections.Has(i) || !sections.Has(j)) continue;
            if (i == j && StandardShape(sections, i)) continue; // told by ControlSezGeoForma
            const int32_t ni = sections.Count(i), nj = sections.Count(j);
            // Each pair of points once: within one section the pair (q, p) is the pair (p, q), and
            // the two ends of an edge are told as a short edge by ControlSezGeoSpigoli.
            for (int32_t p = 1; p <= ni; ++p)
                for (int32_t q = i == j ? p + 1 : 1; q <= nj; ++q) {
                    if (i == j && (q == p + 1 || (p == 1 && q == ni))) continue;
                    if (!(VertexDistance(sections, i, p, j, q) > d))
                        AddCloseBoundaries(list, i, j,
                                           i == j ? NamedText(kNameClosePointsOfASection, {i, p, q})
                                                  : NamedText(kNameClosePoints, {i, p, j, q}));
                }
            for (int32_t k = 1; k <= ni; ++k) {
                const int32_t next = k % ni + 1;
                const double ex = sections.X(i, next) - sections.X(i, k);
                const double ey = sections.Y(i, next) - sections.Y(i, k);
                const double length = std::hypot(ex, ey);
                // An edge without length has no direction; ControlSezGeoSpigoli tells it.
                if (!(length > 0)) continue;
                const double ux = ex / length, uy = ey / length;
                for (int32_t q = 1; q <= nj; ++q) {
                    if (i == j && (q == k || q == next)) continue;
                    // A point as close to an end of the edge was told with that end above.
                    if (!(VertexDistance(sections, i, k, j, q) > d) ||
                        !(VertexDistance(sections, i, next, j, q) > d))
                        continue;
                    const double dx = sections.X(j, q) - sections.X(i, k);
                    const double dy = sections.Y(j, q) - sections.Y(i, k);
                    const double t = ux * dx + uy * dy;
                    if (t >= 0 && t <= length && std::fabs(dx * uy - ux * dy) < d)
                        AddCloseBoundaries(list, i, j, NamedText(kNamePointNearEdge, {i, k, j, q}));
                }
            }
        }
    }
}

void ControlSezGeoIntersezioni(ErrorList& list) {
    const Sections sections = LoadSections();
    for (int32_t i = 1; i <= kSectionCount; ++i) {
        for (int32_t j = i + 1; j <= kSectionCount; ++j) {
            if (!sections.Has(i) || !sections.Has(j)) continue;
            // The inner sections lie inside the base section and outside each other.
            const bool jWrongSide = VertexOnSide(sections, j, i, i > 1) != 0;
            const bool crossing =
                jWrongSide || VertexOnSide(sections, i, j, true) != 0 || EdgesCross(sections, i, j);
            if (crossing) ErrorListAddValues(list, 14785, i, j, kEntryError);
        }
    }
}

void ControlSezGeoDomini(ErrorList& list) {
    const Sections sections = LoadSections();
    for (int32_t j = 2; j <= kSectionCount; ++j) {
        if (!sections.Has(1) || !sections.Has(j)) continue;
        if (VertexOnSide(sections, j, 1, false) != 0)
            ErrorListAddValues(list, 14787, j, 1, kEntryError);
        else if (VertexOnSide(sections, 1, j, true) != 0)
            ErrorListAddValues(list, 14788, 1, j, kEntryError);
    }
    for (int32_t i = 2; i <= kSectionCount; ++i) {
        for (int32_t j = i + 1; j <= kSectionCount; ++j) {
            if (!sections.Has(i) || !sections.Has(j)) continue;
            if (VertexOnSide(sections, j, i, true) != 0)
                ErrorListAddValues(list, 14788, j, i, kEntryError);
            else if (VertexOnSide(sections, i, j, true) != 0)
                ErrorListAddValues(list, 14788, i, j, kEntryError);
        }
    }
}

void ControlSezArmInterna(ErrorList& list, const SezGeoRecord* sections, const SezArmRecord& bars) {
    const int32_t count = Clamp(bars.element.barCount, 1000);
    std::vector<double> points(3 * static_cast<size_t>(count));
    // An empty vector's data() may be null, which memcpy must never be given.
    if (!points.empty()) std::memcpy(points.data(), bars.element.bars, points.size() * sizeof(double));
    std::vector<PointRow> rows;
    if (bars.element.arrangementType == kBarFields)
        rows = FieldRows<CampoArm>(&bars.element.layouts[0][0], Clamp(bars.element.layoutCount, 100), 48,
                                   kMaxBars, [](const CampoArm& field) { return field.NumBarre; });
    CheckPointsInside(list, sections, points.data(), count, 3, rows, kMessageBarOutside,
                      kMessageFieldBarOutside);
}

void ControlSezCavInterna(ErrorList& list, const SezGeoRecord* sections, const SezCavRecord& tendons) {
    const int32_t count = Clamp(tendons.element.tendonCount, 120);
    std::vector<double> points(5 * static_cast<size_t>(count));
    if (!points.empty()) std::memcpy(points.data(), tendons.element.tendons, points.size() * sizeof(double));
    std::vector<PointRow> rows;
    if (tendons.element.arrangementType == kTendonFields)
        rows = FieldRows<CampoCav>(&tendons.element.layouts[0][0], Clamp(tendons.element.layoutCount, 16), 64,
                                   kMaxTendons, [](const CampoCav& field) { return field.NumCavi; });
    CheckPointsInside(list, sections, points.data(), count, 5, rows, kMessageTendonOutside,
                      kMessageFieldTendonOutside);
}

void ControlVuotoAria(ErrorList& list, const SezGeoRecord& section, const int32_t& number) {
    const double emission = section.cavityCe;
    if (section.materialKind != kAir || emission == 0) return;
    const std::vector<double> xy = SectionVertices(section);
    const auto n = static_cast<int32_t>(xy.size() / 2);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t b = (i + 1) % n, c = (i + 2) % n;
        const double turn = (xy[2 * b] - xy[2 * i]) * (xy[2 * c + 1] - xy[2 * b + 1]) -
                            (xy[2 * b + 1] - xy[2 * i + 1]) * (xy[2 * c] - xy[2 * b]);
        // The walls radiate across the void only when the contour turns left at every vertex.
        if (!(turn >= 0)) {
            ErrorListAddValues(list, 14007, number, 0, kEntryError);
            return;
        }
    }
}

void ControlMATAll(ErrorList& list) {
    static constexpr int32_t kCodes[13] = {1001, 1002, 1003, 1004, 1005, 1006, 1007,
                                           1008, 1009, 1010, 2001, 2002, 3001};
    for (int32_t c = 1; c <= 13; ++c) {
        const int32_t code = kCodes[c - 1];
        int32_t present = 0;
        int32_t kind = 0;
        MaterialElement material{};
        if (c <= 10) {
            auto record = std::make_unique<SezGeoRecord>();
            LoadSezGeo(*record, code, present);
            kind = record->materialKind >= 1 && record->materialKind <= 3 ? record->materialKind : 0;
            material = record->material;
        } else if (c <= 12) {
            auto record = std::make_unique<SezArmRecord>();
            LoadSezArm(*record, code, present);
            kind = 4;
            material = record->material;
        } else {
            auto record = std::make_unique<SezCavRecord>();
            LoadSezCav(*record, code, present);
            kind = 5;
            material = record->material;
        }
        if (present == 0 || kind == 0) continue;
        ErrorHeadings headings(list, 10100 + c);
        kMaterialChecks[kind - 1](list, material);
    }
}
