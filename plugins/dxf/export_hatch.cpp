// Export of an exchange FILL as a HATCH: its boundaries become boundary paths of line, circular
// and elliptic edges; a solid fill becomes the pattern SOLID, any other a user-defined pattern
// built from the fill style's line families and the FILL's hatch lines. An associative FILL leaves
// in every path a reference that the handle assignment later points at the traced entity.
#include <cmath>
#include <vector>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/export_common.h"
#include "plugins/dxf/number_text.h"

namespace {

// Keeps the dash keys that PatternLines builds at one digit, "c1" to "c6"; its key buffer has no
// room for a second digit.
constexpr int32_t kMaxDashes = 6;

struct Point {
    double x;
    double y;
};

// One line definition of the pattern, as FromFill writes it: the angle is in degrees, base is a
// point on the line, offset is the step to its next repetition, and the dashes are already scaled.
// No dashes means a continuous line.
struct PatternLine {
    double angle;
    Point base;
    Point offset;
    std::vector<double> dashes;
};

// The angle is in radians, counter-clockwise from the x axis. Callers pass "xy" for an arc's start
// and "xy" + "aa" for its end, which also holds for a clockwise arc because "aa" is signed.
Point ArcPoint(const CCIF_Paragraph& keys, double angle) {
    const double rc = keys.GetReal("rc");
    return {keys.GetReal("xc") + rc * std::cos(angle), keys.GetReal("yc") + rc * std::sin(angle)};
}

// The point of an elliptic arc at the polar angle alpha measured from the rx axis.
Point EllipsePoint(const CCIF_Paragraph& keys, double alpha) {
    const double rx = keys.GetReal("rx"), ry = keys.GetReal("ry"), xy = keys.GetReal("xy");
    // The ellipse formula needs the parameter t, not the polar angle, and the two differ unless rx
    // equals ry. With rx 2, ry 1 and alpha 45 degrees, t is 63.4 degrees and the unrotated point
    // (0.894, 0.894), which does lie at 45 degrees. atan2 keeps the quadrant.
    const double t = rx == 0.0 || ry == 0.0 ? alpha : std::atan2(rx * std::sin(alpha), ry * std::cos(alpha));
    return {keys.GetReal("xc") + rx * std::cos(t) * std::cos(xy) - ry * std::sin(t) * std::sin(xy),
            keys.GetReal("yc") + rx * std::cos(t) * std::sin(xy) + ry * std::sin(t) * std::cos(xy)};
}

bool HasExtent(const CCIF_Paragraph& ellipse) {
    return ellipse.GetReal("rx") > 0.0 && ellipse.GetReal("ry") > 0.0;
}

// Must accept the same kinds as the polyline branch of AddBoundaryPath: if it let through a child
// that the branch skips, first and last could still be null when the closing line is made.
bool IsEdge(const CCIF_SubParagraph& child) {
    return child.kind == kSubLine || child.kind == kSubCircleArc;
}

// Whether a boundary gives at least one edge. A boundary without edges would be a path that
// readers refuse, so it is left out.
bool HasEdges(const CCIF_SubParagraph& boundary) {
    switch (boundary.kind) {
    case kSubCircleArc:
    case kSubCircle:
        return true;
    case kSubEllipseArc:
    case kSubEllipse:
        return HasExtent(boundary);
    case kSubPolyline:
        for (const auto& child : boundary.children)
            if (IsEdge(*child)) return true;
        return false;
    case kSubRTextBorder:
        return boundary.HasKey("pt");
    default:
        return false;
    }
}

// Tells which blocks are counted by FromFill's boundary index, whether or not they have edges;
// HasEdges decides separately whether one is written.
bool IsBoundary(const CCIF_SubParagraph& block) {
    switch (block.kind) {
    case kSubCircleArc:
    case kSubEllipseArc:
    case kSubCircle:
    case kSubEllipse:
    case kSubPolyline:
    case kSubRTextBorder:
        return true;
    default:
        return false;
    }
}

void AddPoint(GroupCodeList& groups, int32_t codeX, Point p) {
    AddPointGroups(groups, codeX, p.x, p.y);
}

// Writes its own edge type (72), while AddArcEdge and AddEllipseEdge leave that group to the
// caller, who must add it first.
void AddLineEdge(GroupCodeList& groups, Point from, Point to) {
    AddGroupCode(groups, 72, "1");
    AddPoint(groups, 10, from);
    AddPoint(groups, 11, to);
}

// The pattern lines of a fill style: for every line family, NL parallel lines spread over the
// offset of the FILL's hatch line of the same family.
std::vector<PatternLine> PatternLines(const CCIF_Object& object, const CCIF_Paragraph& fillStyle) {
    std::vector<PatternLine> lines;
    // The fill style may be a style of its own, with the families in its parts, or one held
    // inline, with the families among its children. Anything else gives no pattern lines.
    const auto* style = dynamic_cast<const CCIF_Style*>(&fillStyle);
    const auto* inlineStyle = dynamic_cast<const CCIF_SubParagraph*>(&fillStyle);
    if (style == nullptr && inlineStyle == nullptr) return lines;
    const CCIF_List<CCIF_SubParagraph>& families = style != nullptr ? style->parts : inlineStyle->children;
    for (const auto& family : families) {
        if (family->kind != kSubLF) continue;
        const int32_t key = family->GetInt("HK");
        const CCIF_SubParagraph* hatchLine = nullptr;
        // The first hatch line with the family's key wins; later ones with the same key are
        // ignored.
        for (const auto& candidate : object.hatchLines) {
            if (candidate->GetInt("HK") == key) {
                hatchLine = candidate.get();
                break;
            }
        }
        // A family the FILL draws no hatch line for contributes nothing.
        if (hatchLine == nullptr) continue;
        const double xo = hatchLine->GetReal("xo"), yo = hatchLine->GetReal("yo");
        const double px = hatchLine->GetReal("px"), py = hatchLine->GetReal("py");
        const double lc = hatchLine->GetReal("lc");
        const double angle = hatchLine->GetReal("xy") / kRadiansPerDegree;
        // Without divisions the lines of the family lie one offset apart.
        int32_t divisions = family->GetInt("NI");
        if (divisions <= 0) divisions = 1;
        int32_t dashCount = family->GetInt("NC");
        if (dashCount > kMaxDashes) dashCount = kMaxDashes;
        std::vector<double> dashes;
        // The dash lengths c1, c2 and so on are factors of the hatch line's "lc". A count of zero
        // or less leaves the list empty.
        for (int32_t d = 1; d <= dashCount; ++d) {
            const char key2[3] = {'c', static_cast<char>('0' + d), '\0'};
            dashes.push_back(lc * family->GetReal(key2));
        }
        const int32_t count = family->GetInt("NL");
        // The lines share one offset and differ in their base. With yo 1, py 8, four divisions and
        // NL 3, the bases lie at y 1, 3 and 5, and each line repeats every 8. NL alone sets how
        // many lines there are, so it need not fill all the divisions.
        for (int32_t j = 0; j < count; ++j)
            lines.push_back({angle, {xo + j * px / divisions, yo + j * py / divisions}, {px, py}, dashes});
    }
    return lines;
}

} // namespace

// Adds the groups of a circular edge after its type. "xy" is the start angle and "aa" the signed
// sweep, both in radians, while the groups take degrees.
void CDXF_ENTITY::AddArcEdge(const CCIF_Paragraph& keys) {
    AddPointGroups(groups, 10, keys.GetReal("xc"), keys.GetReal("yc"));
    AddGroupCodeReal(groups, 40, keys.GetReal("rc"));
    const double xy = keys.GetReal("xy"), aa = keys.GetReal("aa");
    double s = xy / kRadiansPerDegree;
    double e = (xy + aa) / kRadiansPerDegree;
    // A clockwise edge keeps its direction: its angles are mirrored and flag 73 says clockwise.
    if (aa < 0.0) {
        // A start of 90 and a sweep of -60 degrees run from 90 to 30; mirrored, they are written
        // as 270 to 330 with flag 0.
        s = 360.0 - s;
        e = 360.0 - e;
    }
    // Brings angles past a full turn back: a start of 300 with a sweep of 120 ends at 60, not 420.
    // fmod keeps the sign, so a negative angle stays negative.
    AddGroupCodeReal(groups, 50, std::fmod(s, 360.0));
    AddGroupCodeReal(groups, 51, std::fmod(e, 360.0));
    AddGroupCode(groups, 73, aa > 0.0 ? "1" : "0");
}

void CDXF_ENTITY::AddEllipseEdge(const CCIF_Paragraph& keys, int32_t full) {
    const EllipseAxis axis = MajorAxis(keys);
    AddPointGroups(groups, 10, keys.GetReal("xc"), keys.GetReal("yc"));
    AddPointGroups(groups, 11, axis.x, axis.y);
    AddGroupCodeReal(groups, 40, axis.ratio);
    // A whole ellipse needs no start angle or sweep from the keys. The end is written as 360
    // directly, since the fmod used for arcs would make it 0.
    if (full != 0) {
        AddGroupCode(groups, 50, "0");
        AddGroupCodeReal(groups, 51, 360.0);
        AddGroupCode(groups, 73, "1");
        return;
    }
    // Unlike the arc edge, the angles of an elliptic edge are polar angles, never mirrored.
    const double aa = keys.GetReal("aa");
    AddGroupCodeReal(groups, 50, std::fmod(axis.startAngle / kRadiansPerDegree, 360.0));
    AddGroupCodeReal(groups, 51, std::fmod((axis.startAngle + aa) / kRadiansPerDegree, 360.0));
    AddGroupCode(groups, 73, aa > 0.0 ? "1" : "0");
}

// Appends one path and returns its number of edges, or 0 when the boundary has none and nothing
// was added.
int32_t CDXF_ENTITY::AddBoundaryPath(int32_t associative, const CCIF_SubParagraph& boundary) {
    if (!HasEdges(boundary)) return 0;
    // The path type and edge count stand before the edges in the file but are settled only after
    // them, so both groups are added now and changed through these pointers. The list must
    // therefore not move its entries while edges are appended.
    CDXF_GroupCode* pathType = AddGroupCode(groups, 92, "1");
    CDXF_GroupCode* edgeCount = AddGroupCode(groups, 93, "0");
    int32_t edges = 0;
    switch (boundary.kind) {
    case kSubCircleArc: {
        AddGroupCode(groups, 72, "2");
        AddArcEdge(boundary);
        const double xy = boundary.GetReal("xy");
        // The chord from the arc's end back to its start closes the segment, so the path has two
        // edges.
        AddLineEdge(groups, ArcPoint(boundary, xy + boundary.GetReal("aa")), ArcPoint(boundary, xy));
        edges = 2;
        break;
    }
    case kSubEllipseArc: {
        AddGroupCode(groups, 72, "3");
        AddEllipseEdge(boundary, 0);
        const double a1 = boundary.GetReal("a1");
        AddLineEdge(groups, EllipsePoint(boundary, a1 + boundary.GetReal("aa")), EllipsePoint(boundary, a1));
        edges = 2;
        break;
    }
    case kSubCircle:
        AddGroupCode(groups, 72, "2");
        AddPointGroups(groups, 10, boundary.GetReal("xc"), boundary.GetReal("yc"));
        AddGroupCodeReal(groups, 40, boundary.GetReal("rc"));
        // Written out here because AddArcEdge would reduce the end angle 360 to 0.
        AddGroupCodeReal(groups, 50, 0.0);
        AddGroupCodeReal(groups, 51, 360.0);
        AddGroupCode(groups, 73, "1");
        edges = 1;
        break;
    case kSubEllipse:
        AddGroupCode(groups, 72, "3");
        AddEllipseEdge(boundary, 1);
        edges = 1;
        break;
    case kSubPolyline: {
        const CCIF_SubParagraph* first = nullptr;
        const CCIF_SubParagraph* last = nullptr;
        for (const auto& child : boundary.children) {
            if (child->kind == kSubLine) {
                AddGroupCode(groups, 72, "1");
                AddLineGeometry(*child);
            } else if (child->kind == kSubCircleArc) {
                AddGroupCode(groups, 72, "2");
                AddArcEdge(*child);
            } else {
                continue;
            }
            // Reached only by children that gave an edge, so the skipped kinds affect neither the
            // count nor the ends used for closing.
            if (first == nullptr) first = child.get();
            last = child.get();
            ++edges;
        }
        // With "CH" 0 a line from the end of the last edge to the start of the first is added and
        // counted. HasEdges has made sure that both exist.
        if (boundary.GetInt("CH") == 0) {
            auto start = [](const CCIF_SubParagraph& c) {
                return c.kind == kSubLine ? Point{c.GetReal("x1"), c.GetReal("y1")}
                                          : ArcPoint(c, c.GetReal("xy"));
            };
            auto end = [](const CCIF_SubParagraph& c) {
                return c.kind == kSubLine ? Point{c.GetReal("x2"), c.GetReal("y2")}
                                          : ArcPoint(c, c.GetReal("xy") + c.GetReal("aa"));
            };
            AddLineEdge(groups, end(*last), start(*first));
            ++edges;
        }
        break;
    }
    case kSubRTextBorder: {
        std::vector<Point> points;
        for (int32_t n = 0; const char* row = boundary.FindValue("pt", n); ++n) {
            CCADString rest(row);
            // Drops the first field of the row. Each split shortens the rest, so x must be taken
            // before y.
            rest.SplitAtComma();
            const double x = dxf::TextToReal(rest.SplitAtComma().Text());
            const double y = dxf::TextToReal(rest.Text());
            points.push_back({x, y});
        }
        // The index wraps round to close the outline: four points give the edges 0-1, 1-2, 2-3 and
        // 3-0, as many edges as points.
        for (size_t i = 0; i < points.size(); ++i)
            AddLineEdge(groups, points[i], points[(i + 1) % points.size()]);
        edges = static_cast<int32_t>(points.size());
        pathType->value = CCADString("24"); // text box (8) and outermost (16)
        break;
    }
    default:
        break;
    }
    edgeCount->value.Format("%d", edges);
    if (associative == 0) {
        AddGroupCode(groups, 97, "0");
    } else {
        AddGroupCode(groups, 97, "1");
        // boundaryObjects and boundarySlots run in parallel: the same index gives the traced
        // entity's "TI" and the position of its 330 group. The slot must be noted right after that
        // group is added, and groups inserted before it later would make it point at the wrong
        // one.
        IntArrayAdd(boundaryObjects, boundary.GetInt("TI"));
        AddGroupCode(groups, 330, "0");
        IntArrayAdd(boundarySlots, groups.count - 1);
    }
    return edges;
}

// A negative boundaryIndex takes all boundaries into one HATCH, any other only the boundary at
// that position. On an early return no groups have been added.
void CDXF_ENTITY::FromFill(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& /*tables*/,
                           int32_t boundaryIndex) {
    const bool solid = object.GetInt("FT") == 1;
    ExportStyles styles;
    // A solid fill does without a fill style; for a pattern it is required, since styles.fill is
    // dereferenced below.
    if (!FindExportStyles(model, object, kNeedColour | (solid ? 0 : kNeedFill), styles)) return;
    // The boundaries this HATCH takes; those without edges are left out, and a HATCH left
    // without any path is not written.
    std::vector<const CCIF_SubParagraph*> boundaries;
    int32_t index = 0;
    for (const auto& block : object.geometric) {
        if (!IsBoundary(*block)) continue;
        if ((boundaryIndex < 0 || index == boundaryIndex) && HasEdges(*block))
            boundaries.push_back(block.get());
        // Counts boundaries without edges too. After a circle and an ellipse of no extent, a
        // polyline still has index 2.
        ++index;
    }
    if (boundaries.empty()) return;

    AddEntityHead(*this, "HATCH", object, nullptr, styles.colour, "AcDbHatch");
    AddPointGroups(groups, 10, 0.0, 0.0);
    AddGroupCodeReal(groups, 30, 0.0);
    AddGroupCodeReal(groups, 210, 0.0);
    AddGroupCodeReal(groups, 220, 0.0);
    AddGroupCodeReal(groups, 230, 1.0);
    AddGroupCode(groups, 2, solid ? "SOLID" : "_U");
    AddGroupCode(groups, 70, solid ? "1" : "0");
    const int32_t associative = (object.GetInt("FM") & 2) != 0 ? 1 : 0;
    AddGroupCode(groups, 71, associative != 0 ? "1" : "0");
    // Matches the paths written below, because the list holds only boundaries that passed
    // HasEdges, the test AddBoundaryPath repeats.
    AddGroupCodeInt(groups, 91, static_cast<int32_t>(boundaries.size()));
    for (const CCIF_SubParagraph* boundary : boundaries)
        AddBoundaryPath(associative, *boundary);
    AddGroupCode(groups, 75, "0");
    AddGroupCode(groups, 76, "0");
    if (!solid) {
        const std::vector<PatternLine> lines = PatternLines(object, *styles.fill);
        // The pattern as a whole is not turned, as each line carries its own angle in group 53.
        AddGroupCodeReal(groups, 52, 0.0);
        AddGroupCodeReal(groups, 41, object.GetReal("ms"));
        AddGroupCode(groups, 77, "0");
        AddGroupCodeInt(groups, 78, static_cast<int32_t>(lines.size()));
        for (const PatternLine& line : lines) {
            AddGroupCodeReal(groups, 53, line.angle);
            AddGroupCodeReal(groups, 43, line.base.x);
            AddGroupCodeReal(groups, 44, line.base.y);
            AddGroupCodeReal(groups, 45, line.offset.x);
            AddGroupCodeReal(groups, 46, line.offset.y);
            // The number of dashes comes before them, so a reader knows how many 49 groups belong
            // to this line.
            AddGroupCodeInt(groups, 79, static_cast<int32_t>(line.dashes.size()));
            for (double dash : line.dashes)
                AddGroupCodeReal(groups, 49, dash);
        }
    }
    AddGroupCode(groups, 98, "0");
}
