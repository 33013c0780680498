// Export of the exchange curves: LINE, ARC (from CIRCLEARC), CIRCLE, ELLIPSE (closed or an arc)
// and LWPOLYLINE (from POLYLINE). The exchange file brings them with absolute coordinates,
// lengths in metres and counter-clockwise angles in radians.
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/export_common.h"
#include "plugins/dxf/number_text.h"

namespace {

// Below this width (metres) a polyline is drawn with a lineweight instead of DXF widths, unless
// its line style asks for widths.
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
    // Only straight and circular elements have a DXF form; a polyline without any is left out.
    std::vector<const CCIF_SubParagraph*> elements;
    elements.reserve(object.geometric.size());
    for (const auto& element : object.geometric)
        if (element->kind == kSubLine || element->kind == kSubCircleArc) elements.push_back(element.get());
    if (elements.empty()) return;
    ExportStyles styles;
    const CDXF_TableEntry* linetype = CurveStyles(model, object, tables, styles);
    if (linetype == nullptr) return;

    const auto n = static_cast<int32_t>(elements.size());
    const bool closed = object.GetInt("CH") == 1;
    AddEntityHead(*this, "LWPOLYLINE", object, linetype, styles.colour, "AcDbPolyline");
    AddGroupCodeInt(groups, 90, closed ? n : n + 1);
    AddGroupCode(groups, 70, closed ? "1" : "0");
    const double w = styles.line->GetReal("sp");
    const bool widths = !(w <= kPolylineWidthLimit && (styles.line->GetInt("MD") & 1) == 0);
    if (!widths) AddLineweight(w);
    ElementWidths elementWidths(object);

    for (int32_t i = 0; i < n; ++i) {
        const CCIF_SubParagraph& element = *elements[static_cast<size_t>(i)];
        double endX, endY;
        if (element.kind == kSubLine) {
            if (i == 0) AddPointGroups(groups, 10, element.GetReal("x1"), element.GetReal("y1"));
            endX = element.GetReal("x2");
            endY = element.GetReal("y2");
        } else {
            double xc = element.GetReal("xc"), yc = element.GetReal("yc"), rc = element.GetReal("rc");
            double xy = element.GetReal("xy"), aa = element.GetReal("aa");
            double startX, startY, bulge;
            const int32_t toPoints = 1;
            BulgeArc(xc, yc, rc, xy, aa, startX, startY, endX, endY, bulge, toPoints);
            if (i == 0) AddPointGroups(groups, 10, startX, startY);
            AddGroupCodeReal(groups, 42, bulge);
        }
        if (widths) {
            auto [start, end] = elementWidths.Of(i + 1);
            if (!(start > 0.0 || end > 0.0)) start = end = w;
            AddGroupCodeReal(groups, 40, start);
            AddGroupCodeReal(groups, 41, end);
        }
        // A closed polyline returns to its first vertex without repeating it.
        if (!(closed && i == n - 1)) AddPointGroups(groups, 10, endX, endY);
    }
}
