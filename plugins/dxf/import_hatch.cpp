// DXF hatches as native FILL objects bounded by their own paths: a polyline path becomes a closed
// Polyline part, an edge path a Polyline part through its line and arc edges (elliptic edges
// become EllipseArc or Ellipse parts, whole circles Circle parts). Ties to the boundary entities
// are not kept: the paths always describe the fill, so a hatch tied to a SOLID still has a
// boundary the host accepts. Pattern hatches arrive filled solid and are counted in the warning.
#include <cmath>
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

  private:
    const GroupCodeList& groups_;
    int32_t index_ = 0;
};

constexpr double kTurn = 2 * kImportPi;

} // namespace

void EntityConverter::Hatch(CDXF_ENTITY& entity) {
    GroupWalk walk(entity.groups);
    if (!walk.Seek(91)) return;
    int64_t paths = GroupInt(walk.Value());
    walk.Next();
    auto object = Begin(kBlockFill);
    bool unknownEdge = false;
    for (int64_t p = 0; p < paths && !unknownEdge && walk.Seek(92, 75); ++p) {
        const int32_t flags = GroupInt(walk.Value());
        walk.Next();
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
            auto outline = new CCIF_SubParagraph(kSubPolyline);
            AddPolylineRows(*outline, vertices, true, nullptr);
            object->AddChild(outline);
            continue;
        }
        if (!walk.Seek(93, 92)) break;
        const int64_t edges = GroupInt(walk.Value());
        walk.Next();
        std::vector<Vertex> chain;
        bool open = false;
        for (int64_t e = 0; e < edges && walk.Seek(72, 92); ++e) {
            const int32_t type = GroupInt(walk.Value());
            walk.Next();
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
                // Whole circles and elliptic edges are parts of their own.
                open = open || !whole;
                const double rx = type == 3 ? std::hypot(mx, my) * scale_ : std::fabs(r) * scale_;
                const double ry = type == 3 ? rx * std::fabs(r) : rx;
                auto part = new CCIF_SubParagraph(type == 2 ? kSubCircle : (whole ? kSubEllipse : kSubEllipseArc));
                Frame(*part, X(x), Y(y), type == 3 ? std::atan2(my, mx) : 0.0);
                if (type == 2) {
                    AddReal(*part, "rc", rx);
                } else {
                    AddReal(*part, "rx", rx);
                    AddReal(*part, "ry", ry);
                    if (!whole) {
                        // Parameters of the ellipse become angles measured in its own frame.
                        const double ratio = rx > 0.0 ? ry / rx : 1.0;
                        const double a1 = std::atan2(ratio * std::sin(a), std::cos(a));
                        double da = std::atan2(ratio * std::sin(a + sweep), std::cos(a + sweep)) - a1;
                        if (ccw ? da <= 0.0 : da >= 0.0) da += ccw ? kTurn : -kTurn;
                        AddReal(*part, "an", a1);
                        AddReal(*part, "da", da);
                    }
                }
                object->AddChild(part);
                continue;
            }
            unknownEdge = true;
            break;
        }
        if (!chain.empty()) {
            auto outline = new CCIF_SubParagraph(kSubPolyline);
            AddPolylineRows(*outline, chain, !open, nullptr);
            object->AddChild(outline);
        }
    }
    if (unknownEdge || object->geometric.empty()) {
        // A boundary the fill cannot take (a spline edge) or none at all: nothing is made.
        CountUnsupported(entity.name.Text());
        return;
    }
    if (Int(70, 0) == 0) CountUnsupported("HATCH (motivo reso pieno)");
    object->AddKey("FT", "1");
    object->AddKeyInt("HC", ColourRef());
    Finish(entity, std::move(object));
}
