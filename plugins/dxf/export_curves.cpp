// Export of the exchange curves: LINE, ARC (from CIRCLEARC), CIRCLE, ELLIPSE (closed or an arc)
// and LWPOLYLINE (from POLYLINE). The exchange file brings them with absolute coordinates,
// lengths in metres and counter-clockwise angles in radians.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/export_common.h"
#include "plugins/dxf/number_text.h"
#include "plugins/dxf/run_state.h"

namespace {

// Up to this width (metres) a line style's width is the pen's, a lineweight, unless its mode
// makes it a width of the drawing.
constexpr double kPolylineWidthLimit = 0.0025;

// Finds module, colour and line style, and the LTYPE entry; null when something is missing.
const CDXF_TableEntry* CurveStyles(const CCIF_ExportClass& model, const CCIF_Object& object,
                                   TableList& tables, ExportStyles& styles) {
    if (!FindExportStyles(model, object, kNeedColour | kNeedLine, styles)) return nullptr;
    return &LinetypeEntry(tables, *styles.line);
}

// Start and end width of each polyline element from the SP rows "element,start,end" (elements
// counted from 1; the first row of an element counts). Gathered once, so that a long polyline
// does not search its rows once per element.
struct ElementWidths {
    std::unordered_map<int32_t, std::pair<double, double>> byElement;

    explicit ElementWidths(const CCIF_Paragraph& keys) {
        const uint16_t sp = CCIF_MakeKey("SP");
        for (int32_t i = 0; i < keys.KeyCount(); ++i) {
            if (keys.KeyAt(i) != sp || keys.ValueAt(i) == nullptr) continue;
            CCADString rest(keys.ValueAt(i));
            const int32_t element = dxf::TextToInt(rest.SplitAtComma().Text());
            const double start = dxf::TextToReal(rest.SplitAtComma().Text());
            const double end = dxf::TextToReal(rest.Text());
            byElement.try_emplace(element, start, end);
        }
    }
    std::pair<double, double> Of(int32_t element) const {
        auto found = byElement.find(element);
        return found != byElement.end() ? found->second : std::pair<double, double>{0.0, 0.0};
    }
};

// One vertex-to-vertex piece of a written polyline: from its start to its end, straight or with
// the bulge of a circular arc, cut from the element (counted from 1) between the fractions from
// and to of its length.
struct PolylinePiece {
    double startX, startY, endX, endY, bulge;
    int32_t element;
    double from, to;
};

// The sub-blocks of a POLYLINE that are elements of its outline (the rest are style parts).
bool IsPolylineElement(const CCIF_SubParagraph& child) {
    switch (child.kind) {
    case kSubLine:
    case kSubQSpline:
    case kSubCSpline:
    case kSubCircleArc:
    case kSubEllipseArc:
    case kSubCircle:
    case kSubEllipse:
    case kSubPolyline:
    case kSubRectangle:
    case kSubPolygon:
    case kSubPoint:
        return true;
    default:
        return false;
    }
}

// Points per full turn of an ellipse cut into segments, as the program's own conversion cuts it.
constexpr int32_t kEllipsePointsPerTurn = 160;

// The pieces of one element; false for an element without a form here.
bool AddPolylinePieces(const CCIF_SubParagraph& element, int32_t number, std::vector<PolylinePiece>& pieces) {
    switch (element.kind) {
    case kSubLine:
        pieces.push_back({element.GetReal("x1"), element.GetReal("y1"), element.GetReal("x2"),
                          element.GetReal("y2"), 0.0, number, 0.0, 1.0});
        return true;
    case kSubCircleArc: {
        double xc = element.GetReal("xc"), yc = element.GetReal("yc"), rc = element.GetReal("rc");
        double xy = element.GetReal("xy"), aa = element.GetReal("aa");
        PolylinePiece piece{0, 0, 0, 0, 0, number, 0.0, 1.0};
        BulgeArc(xc, yc, rc, xy, aa, piece.startX, piece.startY, piece.endX, piece.endY, piece.bulge, 1);
        pieces.push_back(piece);
        return true;
    }
    case kSubCircle: {
        // Two half turns counter-clockwise from the point at angle 0.
        const double xc = element.GetReal("xc"), yc = element.GetReal("yc"), rc = element.GetReal("rc");
        pieces.push_back({xc + rc, yc, xc - rc, yc, 1.0, number, 0.0, 0.5});
        pieces.push_back({xc - rc, yc, xc + rc, yc, 1.0, number, 0.5, 1.0});
        return true;
    }
    case kSubEllipse:
    case kSubEllipseArc: {
        // Semi-axes rx along the direction xy and ry across it; an arc runs from the polar angle
        // a1 (from the rx axis) by the signed sweep aa, a whole ellipse from angle 0 once round.
        const double xc = element.GetReal("xc"), yc = element.GetReal("yc");
        const double rx = element.GetReal("rx"), ry = element.GetReal("ry"), xy = element.GetReal("xy");
        const bool arc = element.kind == kSubEllipseArc;
        const double a1 = arc ? element.GetReal("a1") : 0.0;
        const double aa = arc ? element.GetReal("aa") : 2.0 * std::numbers::pi;
        if (!(std::isfinite(rx) && std::isfinite(ry) && std::isfinite(a1) && std::isfinite(aa))) return false;
        // The curve's parameter at a polar angle: the same quadrant, so the same turn as the angle.
        auto parameter = [rx, ry](double alpha) {
            const double t = std::atan2(rx * std::sin(alpha), ry * std::cos(alpha));
            return t + 2.0 * std::numbers::pi * std::round((alpha - t) / (2.0 * std::numbers::pi));
        };
        const double sweep =
            std::fabs(aa) >= 2.0 * std::numbers::pi ? std::copysign(2.0 * std::numbers::pi, aa) : aa;
        const double t0 = parameter(a1);
        const double t1 = std::fabs(sweep) >= 2.0 * std::numbers::pi ? t0 + sweep : parameter(a1 + sweep);
        const int32_t count =
            std::max(1, static_cast<int32_t>(std::ceil(std::fabs(t1 - t0) / (2.0 * std::numbers::pi) *
                                                       kEllipsePointsPerTurn)));
        const double c = std::cos(xy), s = std::sin(xy);
        auto at = [&](int32_t k, double& x, double& y) {
            const double t = t0 + (t1 - t0) * k / count;
            const double u = rx * std::cos(t), v = ry * std::sin(t);
            x = xc + c * u - s * v;
            y = yc + s * u + c * v;
        };
        for (int32_t k = 0; k < count; ++k) {
            PolylinePiece piece{
                0, 0, 0, 0, 0.0, number, static_cast<double>(k) / count, static_cast<double>(k + 1) / count};
            at(k, piece.startX, piece.startY);
            at(k + 1, piece.endX, piece.endY);
            pieces.push_back(piece);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void CDXF_ENTITY::AddLineGeometry(const CCIF_Paragraph& keys) {
    AddPointGroups(groups, 10, keys.GetReal("x1"), keys.GetReal("y1"));
    AddPointGroups(groups, 11, keys.GetReal("x2"), keys.GetReal("y2"));
}

void CDXF_ENTITY::AddArcGeometry(const CCIF_Paragraph& keys) {
    AddPointGroups(groups, 10, keys.GetReal("xc"), keys.GetReal("yc"));
    AddGroupCodeReal(groups, 40, keys.GetReal("rc"));
    AddGroupCode(groups, 100, "AcDbArc");
    // DXF arcs run counter-clockwise: a clockwise sweep is the same arc from its end to its start.
    const double s = keys.GetReal("xy");
    const double e = s + keys.GetReal("aa");
    AddGroupCodeReal(groups, 50, std::fmod(std::fmin(s, e) / kRadiansPerDegree, 360.0));
    AddGroupCodeReal(groups, 51, std::fmod(std::fmax(s, e) / kRadiansPerDegree, 360.0));
}

void CDXF_ENTITY::AddEllipseGeometry(const CCIF_Paragraph& keys, int32_t full) {
    const EllipseAxis axis = MajorAxis(keys);
    AddPointGroups(groups, 10, keys.GetReal("xc"), keys.GetReal("yc"));
    AddPointGroups(groups, 11, axis.x, axis.y);
    AddGroupCodeReal(groups, 40, axis.ratio);
    if (full != 0) {
        AddGroupCode(groups, 41, "0");
        AddGroupCodeReal(groups, 42, 2.0 * std::numbers::pi);
        return;
    }
    // Polar angles become ellipse parameters; DXF runs the arc counter-clockwise.
    const double ratio = axis.ratio;
    auto parameter = [ratio](double alpha) { return std::atan2(std::sin(alpha), ratio * std::cos(alpha)); };
    const double aa = keys.GetReal("aa");
    const double ts = parameter(axis.startAngle);
    const double te = parameter(axis.startAngle + aa);
    AddGroupCodeReal(groups, 41, aa >= 0.0 ? ts : te);
    AddGroupCodeReal(groups, 42, aa >= 0.0 ? te : ts);
}

void CDXF_ENTITY::FromLine(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables) {
    ExportStyles styles;
    const CDXF_TableEntry* linetype = CurveStyles(model, object, tables, styles);
    if (linetype == nullptr) return;
    AddEntityHead(*this, "LINE", object, linetype, styles.colour, "AcDbLine");
    AddLineweight(styles.line->GetReal("sp"));
    AddLineGeometry(object);
}

void CDXF_ENTITY::FromCircleArc(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables) {
    ExportStyles styles;
    const CDXF_TableEntry* linetype = CurveStyles(model, object, tables, styles);
    if (linetype == nullptr) return;
    AddEntityHead(*this, "ARC", object, linetype, styles.colour, "AcDbCircle");
    AddLineweight(styles.line->GetReal("sp"));
    AddArcGeometry(object);
}

void CDXF_ENTITY::FromCircle(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables) {
    ExportStyles styles;
    const CDXF_TableEntry* linetype = CurveStyles(model, object, tables, styles);
    if (linetype == nullptr) return;
    AddEntityHead(*this, "CIRCLE", object, linetype, styles.colour, "AcDbCircle");
    AddLineweight(styles.line->GetReal("sp"));
    AddPointGroups(groups, 10, object.GetReal("xc"), object.GetReal("yc"));
    AddGroupCodeReal(groups, 40, object.GetReal("rc"));
}

void CDXF_ENTITY::FromEllipse(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables,
                              int32_t full) {
    // An ellipse without extent has no axis ratio a reader accepts: it is left out.
    if (!(object.GetReal("rx") > 0.0 && object.GetReal("ry") > 0.0)) return;
    ExportStyles styles;
    const CDXF_TableEntry* linetype = CurveStyles(model, object, tables, styles);
    if (linetype == nullptr) return;
    AddEntityHead(*this, "ELLIPSE", object, linetype, styles.colour, "AcDbEllipse");
    AddLineweight(styles.line->GetReal("sp"));
    AddEllipseGeometry(object, full);
}

void CDXF_ENTITY::FromPolyline(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables) {
    // Straight and circular elements go out as they are, whole circles as two half turns and
    // elliptic ones as the segments of the program's own ellipse-to-polyline conversion; an
    // element of another kind has no form here and is told in the warning. A polyline left
    // without pieces is left out.
    std::vector<PolylinePiece> pieces;
    pieces.reserve(object.geometric.size());
    int32_t element = 0;
    for (const auto& child : object.geometric) {
        if (!IsPolylineElement(*child)) continue;
        ++element;
        if (!AddPolylinePieces(*child, element, pieces)) CountUnsupported(kUnexportedElementLabel);
    }
    if (pieces.empty()) return;
    ExportStyles styles;
    const CDXF_TableEntry* linetype = CurveStyles(model, object, tables, styles);
    if (linetype == nullptr) return;

    const auto n = static_cast<int32_t>(pieces.size());
    const bool closed = object.GetInt("CH") == 1;
    AddEntityHead(*this, "LWPOLYLINE", object, linetype, styles.colour, "AcDbPolyline");
    AddGroupCodeInt(groups, 90, closed ? n : n + 1);
    AddGroupCode(groups, 70, closed ? "1" : "0");
    // The line style's width is a width of the drawing when its mode says so or when it is too
    // wide for a pen; otherwise it is the pen's, a lineweight.
    const double w = styles.line->GetReal("sp");
    const bool styleWidth = !(w <= kPolylineWidthLimit && (styles.line->GetInt("MD") & 1) == 0);
    if (!styleWidth) AddLineweight(w);
    // Each piece's widths as the drawing holds them: its element's own, else the style's width
    // of the drawing, else none. Whatever the lineweight, every vertex of a polyline with any
    // width gets its own.
    ElementWidths elementWidths(object);
    std::vector<std::pair<double, double>> pieceWidths(pieces.size());
    bool anyWidth = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PolylinePiece& piece = pieces[i];
        auto [start, end] = elementWidths.Of(piece.element);
        if (!(start > 0.0 || end > 0.0)) start = end = styleWidth ? w : 0.0;
        // The pieces of one element share its width change along it.
        pieceWidths[i] = {start + (end - start) * piece.from, start + (end - start) * piece.to};
        anyWidth = anyWidth || pieceWidths[i].first > 0.0 || pieceWidths[i].second > 0.0;
    }

    for (int32_t i = 0; i < n; ++i) {
        const PolylinePiece& piece = pieces[static_cast<size_t>(i)];
        if (i == 0) AddPointGroups(groups, 10, piece.startX, piece.startY);
        if (piece.bulge != 0.0) AddGroupCodeReal(groups, 42, piece.bulge);
        if (anyWidth) {
            AddGroupCodeReal(groups, 40, pieceWidths[static_cast<size_t>(i)].first);
            AddGroupCodeReal(groups, 41, pieceWidths[static_cast<size_t>(i)].second);
        }
        // A closed polyline returns to its first vertex without repeating it.
        if (!(closed && i == n - 1)) AddPointGroups(groups, 10, piece.endX, piece.endY);
    }
}
