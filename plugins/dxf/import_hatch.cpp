// DXF hatches as native FILL objects bounded by their own paths: a polyline path becomes a closed
// Polyline part, an edge path a Polyline part through its line and arc edges (elliptic edges
// become EllipseArc or Ellipse parts, whole circles Circle parts). Ties to the boundary entities
// are not kept: the paths always describe the fill, so a hatch tied to a SOLID still has a
// boundary the host accepts. A pattern hatch brings its pattern lines, which become the line
// families of a fill style; a pattern the host could not draw is filled solid and counted.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plugins/dxf/import_converter.h"

namespace {

// A reader that walks the groups once, never past their end.
class GroupWalk {
  public:
    explicit GroupWalk(const GroupCodeList& groups) : groups_(groups) {}
    bool AtEnd() const { return index_ >= groups_.count; }
    int32_t Code() const { return groups_[index_]->code; }
    const char* Value() const { return groups_[index_]->value.Text(); }
    void Next() { ++index_; }
    // Moves to the next group with code, stopping before a group with stopCode; false at the end.
    bool Seek(int32_t code, int32_t stopCode = -1) {
        for (; !AtEnd(); ++index_) {
            if (Code() == code) return true;
            if (Code() == stopCode) return false;
        }
        return false;
    }
    // The value of the next group with code (moving past it); absent when the next group has
    // another code.
    double RealIf(int32_t code, double absent) {
        if (AtEnd() || Code() != code) return absent;
        const double value = GroupReal(Value());
        Next();
        return value;
    }
    // The value of the next group when it has code (moving past it); false otherwise.
    bool Take(int32_t code, double& value) {
        if (AtEnd() || Code() != code) return false;
        value = GroupReal(Value());
        Next();
        return true;
    }

  private:
    const GroupCodeList& groups_;
    int32_t index_ = 0;
};

constexpr double kTurn = 2 * kImportPi;
// The most line families a fill style holds.
constexpr size_t kFamilyLimit = 32;
// The most dash values of one family, taken in dash-gap pairs.
constexpr size_t kDashLimit = 6;

// One line of a hatch pattern in DXF units: angle in radians, base point, offset from one line to
// the next, dash lengths (negative for gaps).
struct PatternLine {
    double angle = 0.0, x = 0.0, y = 0.0, dx = 0.0, dy = 0.0;
    std::vector<double> dashes;
};

struct Pattern {
    std::vector<PatternLine> lines; // the first kFamilyLimit lines
    double originX = 0.0, originY = 0.0; // the mean of their base points
};

// Reads the pattern lines (group 78, then 53 43 44 45 46 79 and the 49 dashes of each line, in
// that order). False when the count is not positive or a line lacks a group: a count never
// reaches past the groups present.
bool ReadPattern(const GroupCodeList& groups, Pattern& pattern) {
    GroupWalk walk(groups);
    if (!walk.Seek(78)) return false;
    const int64_t count = GroupInt(walk.Value());
    walk.Next();
    if (count < 1) return false;
    for (int64_t i = 0; i < count; ++i) {
        PatternLine line;
        double dashes = 0.0;
        if (!walk.Take(53, line.angle) || !walk.Take(43, line.x) || !walk.Take(44, line.y) ||
            !walk.Take(45, line.dx) || !walk.Take(46, line.dy) || !walk.Take(79, dashes) || dashes < 0.0)
            return false;
        dashes = std::trunc(dashes); // a count, read as an integer
        line.angle *= kDegree;
        const bool kept = pattern.lines.size() < kFamilyLimit;
        for (double k = 0; k < dashes; ++k) {
            double dash = 0.0;
            if (!walk.Take(49, dash)) return false;
            if (kept) line.dashes.push_back(dash);
        }
        if (kept) pattern.lines.push_back(std::move(line));
    }
    for (const PatternLine& line : pattern.lines) {
        pattern.originX += line.x / static_cast<double>(pattern.lines.size());
        pattern.originY += line.y / static_cast<double>(pattern.lines.size());
    }
    return std::isfinite(pattern.originX) && std::isfinite(pattern.originY);
}

// The LF part of one pattern line, its base point taken relative to the pattern origin and
// lengths times scale; null for a line the host cannot draw (its lines would coincide, or a
// value overflowed).
std::unique_ptr<CCIF_SubParagraph> LineFamily(const PatternLine& line, const Pattern& pattern, double scale,
                                              int32_t number) {
    double bx = (line.x - pattern.originX) * scale, by = (line.y - pattern.originY) * scale;
    const double dx = line.dx * scale, dy = line.dy * scale;
    double a = line.angle;
    // A dashed family takes its dashes in pairs, at most kDashLimit; its length is that of the
    // dashes it keeps, so that their fractions of it add up to one.
    const size_t q = line.dashes.size();
    const size_t used = q < 2 ? q : std::min(q & ~size_t{1}, kDashLimit);
    double length = 0.0;
    for (size_t k = 0; k < used; ++k) length += std::fabs(line.dashes[k]) * scale;
    const double det = (dx * std::sin(a) - dy * std::cos(a)) * length;
    if (det != 0.0) {
        // Whole steps across and along the lines bring the base point near the origin.
        const double across = std::trunc(((by * std::cos(a) - bx * std::sin(a)) * length) / det);
        const double along = std::trunc((bx * dy - by * dx) / det) * length;
        const double x = dx * across + bx + along * std::cos(a);
        by = dy * across + by + along * std::sin(a);
        bx = x;
    }
    const bool dashed = used >= 2 && length > 0.0;
    if (!(length > 0.0)) length = 1.0;
    a = std::fmod(a, kTurn);
    if (!std::isfinite(bx) || !std::isfinite(by) || !std::isfinite(length) || !std::isfinite(dx) ||
        !std::isfinite(dy) || dx * std::sin(a) - dy * std::cos(a) == 0.0)
        return nullptr;
    auto family = std::make_unique<CCIF_SubParagraph>(kSubLF);
    family->AddKeyInt("HK", number);
    family->AddKeyInt("TY", dashed ? 2 : 1);
    family->AddKeyInt("MD", 9);
    family->AddKeyInt("NI", 1);
    family->AddKeyInt("NL", 1);
    family->AddKeyInt("NC", dashed ? static_cast<int32_t>(used) : 1);
    auto real = [&](const char* key, double value) {
        if (value != 0.0) family->AddKey(key, ExchangeReal(value).Text());
    };
    real("fc", length);
    real("tx", bx);
    real("ty", by);
    real("px", dx);
    real("py", dy);
    real("xy", a);
    if (!dashed) {
        family->AddKey("c1", "1");
        return family;
    }
    for (size_t k = 0; k < used; ++k) {
        const std::string key = "c" + std::to_string(k + 1);
        real(key.c_str(), line.dashes[k] * scale / length);
    }
    return family;
}

// A spline edge (groups 94 degree, 73 rational, 74 periodic, 95 and 96 the knot and control
// point counts, the 40 knots, the 10 20 [42] control points, 97 and the 11 21 fit points, 12 22
// 13 23 the end tangents) as the start points of short straight pieces along it, added to chain.
// False when the edge has neither a usable control frame nor two fit points.
bool ReadSplineEdge(GroupWalk& walk, std::vector<Vertex>& chain) {
    const int64_t degree = static_cast<int64_t>(walk.RealIf(94, 3.0));
    walk.RealIf(73, 0.0);
    walk.RealIf(74, 0.0);
    const double knotCount = walk.RealIf(95, 0.0), controlCount = walk.RealIf(96, 0.0);
    std::vector<double> knots, xs, ys, weights;
    for (double k = 0; k < knotCount; ++k) {
        double value = 0.0;
        if (!walk.Take(40, value)) return false;
        knots.push_back(value);
    }
    for (double i = 0; i < controlCount; ++i) {
        double x = 0.0, y = 0.0, weight = 1.0;
        if (!walk.Take(10, x) || !walk.Take(20, y)) return false;
        walk.Take(42, weight);
        xs.push_back(x), ys.push_back(y), weights.push_back(weight > 0.0 ? weight : 1.0);
    }
    std::vector<Vertex> fit;
    const double fitCount = walk.RealIf(97, 0.0);
    for (double i = 0; i < fitCount; ++i) {
        Vertex v;
        if (!walk.Take(11, v.x) || !walk.Take(21, v.y)) return false;
        fit.push_back(v);
    }
    for (int32_t code : {12, 22, 13, 23})
        walk.RealIf(code, 0.0);
    const size_t n = xs.size();
    const size_t p = degree >= 1 ? static_cast<size_t>(degree) : 0;
    if (p >= 1 && n >= p + 1 && knots.size() == n + p + 1 && knots[n] > knots[p]) {
        const size_t steps = 16 * n;
        std::vector<double> hx(p + 1), hy(p + 1), hw(p + 1);
        for (size_t k = 0; k < steps; ++k) {
            const double t =
                knots[p] + (knots[n] - knots[p]) * static_cast<double>(k) / static_cast<double>(steps);
            size_t span = p;
            while (span + 1 < n && knots[span + 1] <= t)
                ++span;
            // De Boor's steps on the weighted control points of the span.
            for (size_t j = 0; j <= p; ++j) {
                const size_t i = span - p + j;
                hx[j] = xs[i] * weights[i], hy[j] = ys[i] * weights[i], hw[j] = weights[i];
            }
            for (size_t r = 1; r <= p; ++r) {
                for (size_t j = p; j >= r; --j) {
                    const size_t i = span - p + j;
                    const double d = knots[i + p + 1 - r] - knots[i];
                    const double alpha = d != 0.0 ? (t - knots[i]) / d : 0.0;
                    hx[j] = (1 - alpha) * hx[j - 1] + alpha * hx[j];
                    hy[j] = (1 - alpha) * hy[j - 1] + alpha * hy[j];
                    hw[j] = (1 - alpha) * hw[j - 1] + alpha * hw[j];
                }
            }
            if (!(hw[p] != 0.0)) return false;
            Vertex v;
            v.x = hx[p] / hw[p], v.y = hy[p] / hw[p];
            chain.push_back(v);
        }
        return true;
    }
    if (fit.size() < 2) return false;
    chain.insert(chain.end(), fit.begin(), fit.end() - 1);
    return true;
}

} // namespace

void EntityConverter::Hatch(CDXF_ENTITY& entity) {
    GroupWalk walk(entity.groups);
    if (!walk.Seek(91)) return;
    int64_t paths = GroupInt(walk.Value());
    walk.Next();
    // Group 70 not 0 asks for a solid fill; otherwise the hatch is drawn by its pattern lines.
    Pattern pattern;
    const bool patterned = Int(70, 0) == 0 && ReadPattern(entity.groups, pattern);
    auto object = Begin(kBlockFill);
    if (patterned) Frame(*object, X(pattern.originX), Y(pattern.originY), 0.0);
    bool unknownEdge = false;
    // The hatch style (75) 1 fills only the outermost area, 2 only the area inside the external
    // path: the paths flagged external (1) or outermost (16) bound those areas, the others are
    // left out. A file that flags none of its paths keeps them all.
    const int32_t style = Int(75);
    const int32_t bounding = style == 2 ? 1 : (style == 1 ? 1 | 16 : 0);
    int32_t flagged = 0;
    for (const CDXF_GroupCode* group : entity.groups)
        if (group->code == 92) flagged |= GroupInt(group->value.Text());
    for (int64_t p = 0; p < paths && !unknownEdge && walk.Seek(92, 75); ++p) {
        const int32_t flags = GroupInt(walk.Value());
        walk.Next();
        if ((flagged & bounding) != 0 && (flags & bounding) == 0) continue;
        if ((flags & 2) != 0) {
            // Polyline path: 72 has-bulge, 73 closed, 93 count, then 10 20 [42] per vertex.
            std::vector<Vertex> vertices;
            if (!walk.Seek(93, 92)) break;
            const int64_t count = GroupInt(walk.Value());
            walk.Next();
            while (static_cast<int64_t>(vertices.size()) < count && walk.Seek(10, 92)) {
                Vertex v;
                v.x = walk.RealIf(10, 0.0);
                v.y = walk.RealIf(20, 0.0);
                v.bulge = walk.RealIf(42, 0.0);
                vertices.push_back(v);
            }
            if (vertices.empty()) continue;
            PlaneVertices(vertices);
            auto outline = new CCIF_SubParagraph(kSubPolyline);
            AddPolylineRows(*outline, vertices, true, nullptr);
            object->AddChild(outline);
            continue;
        }
        if (!walk.Seek(93, 92)) break;
        const int64_t edges = GroupInt(walk.Value());
        walk.Next();
        std::vector<Vertex> chain; // start points in the hatch's own system, with their bulges
        for (int64_t e = 0; e < edges && walk.Seek(72, 92); ++e) {
            const int32_t type = GroupInt(walk.Value());
            walk.Next();
            if (type == 4) {
                if (!ReadSplineEdge(walk, chain)) {
                    unknownEdge = true;
                    break;
                }
                continue;
            }
            const double x = walk.RealIf(10, 0.0), y = walk.RealIf(20, 0.0);
            if (type == 1) {
                Vertex v;
                v.x = x, v.y = y;
                chain.push_back(v);
                walk.RealIf(11, 0.0), walk.RealIf(21, 0.0);
                continue;
            }
            if (type == 2 || type == 3) {
                const double mx = type == 3 ? walk.RealIf(11, 0.0) : 0.0;
                const double my = type == 3 ? walk.RealIf(21, 0.0) : 0.0;
                const double r = walk.RealIf(40, type == 3 ? 1.0 : 0.0);
                double a = walk.RealIf(50, 0.0) * kDegree, b = walk.RealIf(51, 360.0) * kDegree;
                // A clockwise edge gives its angles negated.
                const bool ccw = walk.RealIf(73, 1.0) != 0.0;
                if (!ccw) a = -a, b = -b;
                double sweep = std::fmod(b - a, kTurn);
                if (ccw ? sweep <= 0.0 : sweep >= 0.0) sweep += ccw ? kTurn : -kTurn;
                const bool whole = std::fabs(std::fabs(sweep) - kTurn) < 1e-9;
                if (type == 2 && !whole) {
                    Vertex v;
                    v.x = x + r * std::cos(a), v.y = y + r * std::sin(a);
                    v.bulge = std::tan(sweep / 4);
                    chain.push_back(v);
                    continue;
                }
                if (type == 3 && !whole) {
                    // A polyline has no elliptic piece: the arc goes into the path as short
                    // segments. Its angles are measured in the ellipse's frame.
                    const int steps =
                        std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / kTurn * 128)));
                    for (int k = 0; k < steps; ++k) {
                        const double angle = a + sweep * k / steps;
                        const double t = std::atan2(std::sin(angle) / r, std::cos(angle));
                        Vertex v;
                        v.x = x + std::cos(t) * mx - std::sin(t) * r * my;
                        v.y = y + std::cos(t) * my + std::sin(t) * r * mx;
                        chain.push_back(v);
                    }
                    continue;
                }
                // Whole circles and ellipses are parts of their own.
                const double rx = type == 3 ? std::hypot(mx, my) * scale_ : std::fabs(r) * scale_;
                const double ry = type == 3 ? rx * std::fabs(r) : rx;
                auto part = new CCIF_SubParagraph(type == 2 ? kSubCircle : kSubEllipse);
                double cx, cy;
                Plane(x, y, cx, cy);
                Frame(*part, X(cx), Y(cy), type == 3 ? PlaneAngle(std::atan2(my, mx)) : 0.0);
                if (type == 2) {
                    AddReal(*part, "rc", rx);
                } else {
                    AddReal(*part, "rx", rx);
                    AddReal(*part, "ry", ry);
                }
                object->AddChild(part);
                continue;
            }
            unknownEdge = true;
            break;
        }
        if (!chain.empty()) {
            PlaneVertices(chain);
            auto outline = new CCIF_SubParagraph(kSubPolyline);
            AddPolylineRows(*outline, chain, true, nullptr);
            object->AddChild(outline);
        }
    }
    if (unknownEdge || object->geometric.empty()) {
        // A boundary the fill cannot take (a spline edge) or none at all: nothing is made.
        CountUnsupported(entity.name.Text());
        return;
    }
    int32_t fillStyle = 0;
    if (patterned) {
        const CDXF_GroupCode* name = FirstGroup(entity.groups, 2);
        const std::string patternName = session_.NameOf(name != nullptr ? name->value.Text() : "");
        CCADString text =
            session_.FittedFileName(static_cast<char>('0' + kStyleFill), patternName, kStyleNameLimit);
        if (text.IsEmpty()) text = "acad"; // the host takes no style without a name
        auto style = std::make_unique<CCIF_Style>(kStyleFill);
        style->AddKey("NS", text.Text());
        // The pattern's whole name: two long names that share their first characters are two
        // patterns, and MergeFillStyle numbers the second.
        style->source = HostName(patternName).empty() ? std::string("acad") : patternName;
        style->AddKey("dm", "1");
        style->AddKey("MD", "1");
        for (const PatternLine& line : pattern.lines) {
            auto family = LineFamily(line, pattern, scale_, static_cast<int32_t>(style->parts.size()) + 1);
            if (family) style->parts.push_back(std::move(family));
        }
        if (!style->parts.empty()) fillStyle = module_.MergeFillStyle(style.release());
    }
    if (fillStyle == 0 && Int(70, 0) == 0) CountUnsupported("HATCH (motivo reso pieno)");
    if (fillStyle != 0) object->AddKey("ms", "1");
    // The paths are one region filled by the even-odd rule: a path inside another is a hole.
    object->AddKey("FM", "4");
    object->AddKey("FT", fillStyle != 0 ? "2" : "1");
    object->AddKeyInt("HC", ColourRef());
    if (fillStyle != 0) object->AddKeyInt("HF", fillStyle);
    Finish(entity, std::move(object));
}
