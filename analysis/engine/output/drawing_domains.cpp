// The domain drawings: the diagram of the N-Mx or N-My domain, or of the Mx-My curves at given axial
// forces, on a grid of 16 by 20 cells; and the spatial N-Mx-My domain as a surface with its level
// lines and axes. The verification actions are numbered points coloured by their vector coefficient.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_units.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/output/results_report.h"
#include "analysis/engine/output/surface_geometry.h"
#include "analysis/engine/output/vector_coefficients.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

constexpr double kCell = 0.01;
constexpr int32_t kCellsX = 16;
constexpr int32_t kCellsY = 20;
constexpr int32_t kForceUnit = 1401;
constexpr int32_t kMomentUnit = 1403;
constexpr int32_t kActionRowBytes = 152;
constexpr int32_t kRowUnits = 160;

struct Packet {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t count = 0;
};
Packet Read(int32_t code) {
    Packet p;
    int32_t b = 0;
    p.data = GetBoxPacket(p.size, p.count, code, b);
    if (p.data == nullptr) p.size = p.count = 0;
    return p;
}

struct Diagram {
    int32_t type = 0;
    int32_t curves = 0; // m
    int32_t points = 0; // n per curve
    std::vector<double> x, y;
    std::vector<double> levels; // N of each curve (types 6 and 7)
    double fN = 1, fM = 1;
};

double UnitFactor(int32_t code) {
    double factor = 1;
    int32_t format = 0, decimals = 0, sign = 0;
    ParametriUdM(code, factor, format, decimals, sign);
    return factor != 0 ? factor : 1.0;
}

// The domain rows as diagram points, before scaling.
Diagram Points() {
    Diagram g;
    g.type = DOC().domainType;
    g.fN = UnitFactor(kForceUnit);
    g.fM = UnitFactor(kMomentUnit);
    const bool origin = DOC().referenceSystem == 1;
    const double ex = origin ? 0.0 : DOC().xBar, ey = origin ? 0.0 : DOC().yBar;
    const int32_t row = static_cast<int32_t>(sizeof(PuntoDominio));
    Packet domain;
    if (g.type == 4 || g.type == 5) {
        domain = Read(6003);
        g.curves = 1;
        g.points = std::clamp(domain.count, 0, domain.size / row);
    } else {
        domain = Read(6004);
        const Packet levels = Read(6005);
        g.curves = std::clamp(domain.count, 0, levels.size / 8);
        g.points = g.curves > 0 ? domain.size / (row * g.curves) : 0;
        g.levels.resize(static_cast<size_t>(g.curves));
        if (g.curves > 0) std::memcpy(g.levels.data(), levels.data, 8 * static_cast<size_t>(g.curves));
    }
    for (int32_t c = 0; c < g.curves; ++c)
        for (int32_t i = 0; i < g.points; ++i) {
            PuntoDominio p;
            std::memcpy(&p, domain.data + static_cast<size_t>(c * g.points + i) * sizeof p, sizeof p);
            if (g.type == 4 || g.type == 5) {
                g.x.push_back(-p.N / g.fN);
                g.y.push_back(((g.type == 4 ? p.Mx : p.My) - (g.type == 4 ? ex : ey) * p.N) / g.fM);
            } else {
                const double n = g.levels[static_cast<size_t>(c)];
                g.x.push_back((p.Mx - ex * n) / g.fM);
                g.y.push_back((p.My - ey * n) / g.fM);
            }
        }
    return g;
}

// The step of an axis holding [v0, v1] (with the origin) in at most cells cells, from base. A
// value that is no finite number (a result of a material the analysis could not follow) holds no
// place on the axis, and a span beyond the largest double counts as the largest.
double AxisStep(const std::vector<double>& v, double divisor, int32_t cells, int32_t& lo, int32_t& hi) {
    double v0 = 0, v1 = 0;
    for (double a : v) {
        if (!std::isfinite(a)) continue;
        v0 = std::min(v0, a);
        v1 = std::max(v1, a);
    }
    const double span = std::min(v1 - v0, std::numeric_limits<double>::max());
    const double base = std::pow(10.0, std::floor(std::log10(std::max(1e-40, span) / divisor)));
    double step = 0;
    for (int32_t i = 0; i <= 200; ++i) {
        step = (i + 10) * base / 10;
        if (std::ceil(v1 / step) - std::floor(v0 / step) <= cells) break;
    }
    // Within the integers whatever the step became.
    const double first = std::floor(v0 / step);
    lo = std::isfinite(first) ? static_cast<int32_t>(std::clamp(first, -1e9, 1e9)) : 0;
    hi = lo + cells;
    return step;
}

void Text(double x, double y, const std::u16string& text) {
    RTextGIF(x, y, 0.0, text.data(), static_cast<int32_t>(text.size()));
}

std::u16string Terminated(const char16_t* row) {
    return std::u16string(row);
}

// A text row of id with one value in the unit code (0: the plain number of two decimals).
std::u16string ValueRow(int32_t id, double value, int32_t unit) {
    char16_t row[kRowUnits];
    const int32_t width = 16, kind = kFieldReal, size = 8, trim = 1;
    MKRowToUCString(row, kRowUnits, id, &value, &width, &kind, &size, &unit, &trim, 1);
    return Terminated(row);
}

std::u16string TwoValueRow(int32_t id, double first, int32_t firstUnit, double second, int32_t secondUnit) {
    char16_t row[kRowUnits];
    const double values[2] = {first, second};
    const int32_t widths[2] = {16, 16}, kinds[2] = {kFieldReal, kFieldReal}, sizes[2] = {8, 8};
    const int32_t units[2] = {firstUnit, secondUnit}, trims[2] = {1, 1};
    MKRowToUCString(row, kRowUnits, id, values, widths, kinds, sizes, units, trims, 2);
    return Terminated(row);
}

std::u16string IntegerInRow(std::u16string row, int32_t value) {
    row.resize(kRowUnits, u'\0');
    const int32_t length = InsertValuesToUCString(row.data(), kRowUnits, &value, 1);
    row.resize(static_cast<size_t>(std::max(length, 0)));
    return row;
}

// The labels beside the diagram: their gap from the grid's right edge and their line spacing (m),
// a little more than the height of their text (text style 3 at 1.5 times: 7.5 mm).
constexpr double kLabelGap = 0.005;
constexpr double kLabelLine = 0.008;

std::u16string CoefficientRow(double value) {
    char16_t row[kRowUnits] = {};
    GetUCString(11427, row, kRowUnits);
    InsertRValuesToUCString(row, kRowUnits, &value, 1, 1, 2);
    return Terminated(row);
}

std::u16string ActionNumberRow(int32_t number) {
    char16_t row[kRowUnits] = {};
    GetUCString(11428, row, kRowUnits);
    InsertValuesToUCString(row, kRowUnits, &number, 1);
    return Terminated(row);
}

// The verification actions (packet 4011): Nz, Mx, My of each row.
std::vector<PuntoDominio> Actions() {
    const Packet p = Read(4011);
    const int32_t n = std::clamp(p.count, 0, p.size / kActionRowBytes);
    std::vector<PuntoDominio> actions(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(&actions[static_cast<size_t>(i)], p.data + static_cast<size_t>(i) * kActionRowBytes, 24);
    return actions;
}

// The coefficients of the actions; an action the domain does not judge keeps kCoefficientNotJudged.
std::vector<double> Coefficients(size_t n) {
    std::vector<double> c(n, kCoefficientNotJudged);
    int32_t count = 0;
    if (n > 0) CoeffVettoriale(c.data(), count);
    return c;
}

bool Failing(double coefficient) {
    return IsCoefficientJudged(coefficient) && coefficient < 1;
}

// The least judged coefficient and the number of the first action with it; false when none is
// judged.
bool Governing(const std::vector<double>& c, double& least, int32_t& number) {
    number = 0;
    for (size_t i = 0; i < c.size(); ++i)
        if (IsCoefficientJudged(c[i]) && (number == 0 || c[i] < least)) {
            least = c[i];
            number = static_cast<int32_t>(i + 1);
        }
    return number != 0;
}

// Axes, their titles, the grid note and the notes of the calculation type; false for a type that
// has no diagram (fatal).
bool Axes(const Diagram& g, const std::vector<double>& coefficients) {
    CadDrawAttributes& d = CadDrawState();
    const double entry = d.ScalaSimboli;
    const bool plane = g.type == 4 || g.type == 5;
    d.ScalaSimboli = 1.5;
    d.Colore = 1;
    d.StileLinea = 1;
    d.StileTesto = 3;
    LineGIF(d.Xmin, 0, d.Xmax, 0);
    d.AllineaTesto = plane ? 8 : 2;
    Text(plane ? d.Xmin - 0.003 : d.Xmax + 0.003, 0, plane ? u"+N" : u"+Mx");
    LineGIF(0, d.Ymin, 0, d.Ymax);
    d.AllineaTesto = 4;
    Text(0, d.Ymax + 0.003, g.type == 4 ? u"+Mx" : u"+My");
    d.Colore = 10;
    d.AllineaTesto = 3;
    if (plane)
        Text(d.Xmin, d.Ymin - 0.003,
             TwoValueRow(11202, g.fN * kCell / d.ScalaX, kForceUnit, g.fM * kCell / d.ScalaY, kMomentUnit));
    else if (g.type == 6 || g.type == 7)
        Text(d.Xmin, d.Ymin - 0.003, ValueRow(11201, g.fM * kCell / d.ScalaX, kMomentUnit));
    else {
        d.ScalaSimboli = entry;
        DOCFatalError("Dominio2D_CAD_Assi", 18);
        return false;
    }
    if (plane) {
        double least = 0;
        int32_t number = 0;
        if (Governing(coefficients, least, number)) {
            // Beside the grid, level with its top: the domain fills the grid wherever its points
            // fall, so a label inside it would be drawn over the curve.
            d.Colore = least < 1 ? 1 : 10;
            Text(d.Xmax + kLabelGap, d.Ymax, CoefficientRow(least));
            d.Colore = 10;
            Text(d.Xmax + kLabelGap, d.Ymax - kLabelLine, ActionNumberRow(number));
        }
    } else {
        // Beside the grid, from its top down, one under the other: the curves fill the grid
        // wherever their points fall, so a line inside it would be drawn over them. A line that
        // would cross the title of the Mx axis, beside the grid at the height of the origin, goes
        // under it.
        double y = d.Ymax;
        for (int32_t j = 1; j <= g.curves; ++j, y -= kLabelLine) {
            if (y > -kLabelLine / 2 && y - kLabelLine < kLabelLine / 2) y = -kLabelLine / 2;
            Text(d.Xmax + kLabelGap, y,
                 IntegerInRow(ValueRow(11208, g.levels[static_cast<size_t>(j - 1)], kForceUnit), j));
        }
    }
    d.ScalaSimboli = entry;
    return true;
}

void Curves(const Diagram& g) {
    CadDrawAttributes& d = CadDrawState();
    const double entry = d.ScalaSimboli;
    d.Colore = 3;
    d.StileLinea = 3;
    d.StileTesto = 3;
    d.StilePunto = 1;
    d.AllineaTesto = 5;
    d.ScalaSimboli = 0.1;
    for (int32_t c = 0; c < g.curves; ++c) {
        if (g.type == 7) d.Colore = g.levels[static_cast<size_t>(c)] > 0 ? 3 : 10;
        const size_t first = static_cast<size_t>(c) * static_cast<size_t>(g.points);
        // Through data(): a diagram without points has empty rows, which [] must not index.
        PolylineGIF(g.x.data() + first, g.y.data() + first, g.points, 1);
        for (int32_t i = 0; i < g.points; ++i)
            PointGIF(g.x[first + i], g.y[first + i], 0.0);
    }
    d.ScalaSimboli = entry;
    if ((g.type != 6 && g.type != 7) || g.curves < 2 || g.points < 2) return;
    int32_t vertex = 2;
    for (int32_t c = 0; c < g.curves; ++c) {
        if (c > 0) vertex = vertex + 2 >= g.points ? 2 : vertex + 2;
        const size_t at =
            static_cast<size_t>(c) * static_cast<size_t>(g.points) + static_cast<size_t>(vertex - 1);
        d.Colore = 9;
        d.ScalaSimboli = 0.3;
        PointGIF(g.x[at], g.y[at], 0.0);
        d.Colore = 10;
        d.ScalaSimboli = 1.0;
        RTextIntGIF(g.x[at], g.y[at], 0.0, c + 1);
        d.ScalaSimboli = entry;
    }
}

// "Azione numero n fuori scala: non disegnata".
std::u16string OffScaleRow(int32_t number) {
    char16_t row[kRowUnits] = {};
    GetUCString(11429, row, kRowUnits);
    InsertValuesToUCString(row, kRowUnits, &number, 1);
    return Terminated(row);
}

// How far from the origin, in sizes of the domain, an action is still drawn. A point farther out
// would take the view over: zoomed to it, the domain shrinks to nothing and the drawing looks
// blank.
constexpr double kActionReach = 10.0;

void ActionPoints(const Diagram& g, const std::vector<PuntoDominio>& actions,
                  const std::vector<double>& coefficients) {
    if (actions.empty()) return;
    CadDrawAttributes& d = CadDrawState();
    const double entry = d.ScalaSimboli;
    const bool plane = g.type == 4 || g.type == 5;
    const double sx = d.ScalaX / (plane ? g.fN : g.fM), sy = d.ScalaY / g.fM;
    d.StileTesto = 3;
    d.StilePunto = 2;
    d.AllineaTesto = 1;
    d.ScalaSimboli = 0.3;
    const double reach = kActionReach * std::max(d.Xmax - d.Xmin, d.Ymax - d.Ymin);
    int32_t offScale = 0;
    for (size_t f = 0; f < actions.size(); ++f) {
        const PuntoDominio& a = actions[f];
        double x = 0, y = 0;
        if (plane) {
            x = -a.N * sx;
            y = (g.type == 4 ? a.Mx : a.My) * sy;
        } else {
            x = a.Mx * sx;
            y = a.My * sy;
        }
        // An action beyond the drawable range is named under the grid instead of being drawn.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > reach || std::fabs(y) > reach) {
            ++offScale;
            d.Colore = Failing(coefficients[f]) ? 1 : 10;
            d.ScalaSimboli = 1.2;
            Text(d.Xmin, d.Ymin - 0.04 - 0.008 * offScale, OffScaleRow(static_cast<int32_t>(f + 1)));
            d.ScalaSimboli = 0.3;
            continue;
        }
        // An action the domain does not judge is drawn like a passing one, never as failing.
        d.Colore = Failing(coefficients[f]) ? 1 : 5;
        PointGIF(x, y, 0.0);
        RTextIntGIF(x + 0.001, y + 0.001, 0.0, static_cast<int32_t>(f + 1));
    }
    d.ScalaSimboli = entry;
}

// Texts and points of the spatial drawing face the default 3-D view of its module.
void Frame(const double* p, double* frame) {
    frame[0] = p[0];
    frame[1] = p[1];
    frame[2] = p[2];
    frame[3] = 1.2;
    frame[4] = 0.0;
    frame[5] = 2.35;
}

void Text3D(const double* p, const std::u16string& text) {
    double frame[6];
    Frame(p, frame);
    RTextFrameGIF(frame, text.data(), static_cast<int32_t>(text.size()));
}

void Line3D(double x1, double y1, double z1, double x2, double y2, double z2) {
    const double a[3] = {x1, y1, z1}, b[3] = {x2, y2, z2};
    Line3DGIF(a, b);
}

constexpr double kSpatialUnit = 0.001; // drawing units per domain unit

// The surface on layer 1 and its level lines on layer 2, at a thousandth of the domain values.
void SpatialSurface(const Packet& surface) {
    if (surface.size < 8) return;
    std::vector<uint8_t> block(surface.data, surface.data + surface.size);
    int32_t nv = 0;
    std::memcpy(&nv, block.data(), 4);
    nv = std::clamp(nv, 0, (surface.size - 8) / 24);
    for (int32_t i = 0; i < 3 * nv; ++i) {
        double v;
        std::memcpy(&v, block.data() + 8 + 8 * static_cast<size_t>(i), 8);
        v *= kSpatialUnit;
        std::memcpy(block.data() + 8 + 8 * static_cast<size_t>(i), &v, 8);
    }
    CadDrawAttributes& d = CadDrawState();
    GifModuleHeader& m = GifModulo();
    m.Layer = 1;
    Layer_LIB_FS("Layer 1", 7);
    d.Colore = 3;
    d.StileLinea = 1;
    SurfaceGIF(block.data(), surface.size, 1);
    d.Colore = 6;
    m.Layer = 2;
    Layer_LIB_FS("Layer 2", 7);
    SurfaceEdgesGIF(block.data(), surface.size);
    m.Layer = 0;
}

void SpatialAxes(const Packet& surface, double g) {
    CadDrawAttributes& d = CadDrawState();
    d.Colore = 5;
    d.StileLinea = 1;
    d.StileTesto = 1;
    d.AllineaTesto = 5;
    struct Axis {
        int32_t index;
        const char16_t* title;
        double greatest;
    } const axes[] = {{2, u"+Nz", d.Zmax}, {0, u"+Mx", d.Xmax}, {1, u"+My", d.Ymax}};
    Superficie3D mesh;
    ReadSurface3D(surface.data, surface.size, mesh);
    for (const Axis& axis : axes) {
        double line[6] = {0, 0, 0, 0, 0, 0};
        line[3 + axis.index] = 1;
        double first[3], second[3], t[2];
        if (IntersezioneRettaSuperficie(mesh, line, first, second, t[0], t[1]) != 2) continue;
        for (int32_t i = 0; i < 3; ++i) {
            first[i] *= kSpatialUnit;
            second[i] *= kSpatialUnit;
        }
        d.Colore = 5;
        Line3DGIF(first, second);
        d.Colore = 12;
        double end[3] = {0, 0, 0};
        end[axis.index] = (axis.greatest + 0.1 * g) * kSpatialUnit;
        Line3DGIF(second, end);
        double place[3] = {0, 0, 0};
        place[axis.index] = (axis.greatest + 0.15 * g) * kSpatialUnit;
        Text3D(place, axis.title);
    }
}

// Whether the action's point (Mx, My, N k) lies within the drawable range of a domain of size span.
bool Drawable(const PuntoDominio& a, double k, double span) {
    const double reach = kActionReach * span;
    const double z = a.N * k;
    return std::isfinite(z) && std::fabs(a.Mx) <= reach && std::fabs(a.My) <= reach && std::fabs(z) <= reach;
}

void SpatialActions(double k, double g) {
    const std::vector<PuntoDominio> actions = Actions();
    if (actions.empty()) return;
    const std::vector<double> coefficients = Coefficients(actions.size());
    CadDrawAttributes& d = CadDrawState();
    const double span = d.Dimensione;
    d.StileTesto = 1;
    d.AllineaTesto = 5;
    double least = 0;
    int32_t governing = 0;
    const bool judged = Governing(coefficients, least, governing);
    if (judged) {
        const double note[3] = {0, 0, (1.2 * d.Zmin - 0.1 * g) * kSpatialUnit};
        d.Colore = least < 1 ? 1 : 10;
        Text3D(note, CoefficientRow(least));
        const double number[3] = {0, 0, (1.2 * d.Zmin - 0.15 * g) * kSpatialUnit};
        d.Colore = 10;
        Text3D(number, ActionNumberRow(governing));
    }
    // The actions beyond the drawable range are named under the notes instead of being drawn.
    int32_t offScale = 0;
    for (size_t f = 0; f < actions.size(); ++f) {
        if (Drawable(actions[f], k, span)) continue;
        ++offScale;
        const double place[3] = {0, 0, (1.2 * d.Zmin - (0.15 + 0.05 * offScale) * g) * kSpatialUnit};
        d.Colore = Failing(coefficients[f]) ? 1 : 10;
        Text3D(place, OffScaleRow(static_cast<int32_t>(f + 1)));
    }
    d.StilePunto = 1;
    d.AllineaTesto = 1;
    const double e = 0.00001 * g;
    for (size_t f = 0; f < actions.size(); ++f) {
        const PuntoDominio& a = actions[f];
        if (!Drawable(a, k, span)) continue;
        const double p[3] = {a.Mx * kSpatialUnit, a.My * kSpatialUnit, a.N * k * kSpatialUnit};
        // An action without a coefficient (no surface to measure against) is drawn as passing.
        d.Colore = Failing(coefficients[f]) ? 1 : 4;
        double frame[6];
        Frame(p, frame);
        PointFrameGIF(frame);
        const double label[3] = {p[0] + e, p[1] + e, p[2] + e};
        const std::string digits = std::to_string(f + 1);
        Text3D(label, std::u16string(digits.begin(), digits.end()));
    }
    if (!judged) return;
    const PuntoDominio& a = actions[static_cast<size_t>(governing - 1)];
    if (!Drawable(a, k, span)) return;
    const double x = a.Mx * kSpatialUnit, y = a.My * kSpatialUnit, z = a.N * k * kSpatialUnit;
    d.Colore = 1;
    d.StileLinea = 1;
    Line3D(x, 0, 0, x, y, 0);
    Line3D(0, y, 0, x, y, 0);
    Line3D(x, y, 0, x, y, z);
}

void LimitValues(const Diagram& g) {
    if (g.type != 4 && g.type != 5) return;
    CadDrawAttributes& d = CadDrawState();
    const double entry = d.ScalaSimboli;
    double n = 0, negative = 0, positive = 0;
    ValoriNRif(n, negative, positive);
    d.Colore = 10;
    d.StileTesto = 3;
    d.AllineaTesto = 1;
    d.ScalaSimboli = 1.2;
    Text(d.Xmin, d.Ymin - 0.024, ValueRow(11203, n, kForceUnit));
    Text(d.Xmin, d.Ymin - 0.032, ValueRow(g.type == 4 ? 11205 : 11207, positive, kMomentUnit));
    Text(d.Xmin, d.Ymin - 0.04, ValueRow(g.type == 4 ? 11204 : 11206, negative, kMomentUnit));
    d.ScalaSimboli = entry;
}

} // namespace

void DisegnoDominio2D() {
    CadDrawAttributes& d = CadDrawState();
    Diagram g = Points();
    int32_t loX = 0, hiX = 0, loY = 0, hiY = 0;
    double sx = AxisStep(g.x, 16.0, kCellsX, loX, hiX);
    double sy = AxisStep(g.y, 20.0, kCellsY, loY, hiY);
    if (g.type == 6 || g.type == 7) sx = sy = std::max(sx, sy);
    d.ScalaX = sx != 0 ? kCell / sx : 1.0;
    d.ScalaY = sy != 0 ? kCell / sy : 1.0;
    for (double& v : g.x)
        v *= d.ScalaX;
    for (double& v : g.y)
        v *= d.ScalaY;
    d.Xmin = loX * kCell;
    d.Xmax = hiX * kCell;
    d.Ymin = loY * kCell;
    d.Ymax = hiY * kCell;

    d.Colore = 5;
    d.StileLinea = 2;
    for (int32_t k = loX; k <= hiX; ++k)
        LineGIF(k * kCell, d.Ymin, k * kCell, d.Ymax);
    for (int32_t k = loY; k <= hiY; ++k)
        LineGIF(d.Xmin, k * kCell, d.Xmax, k * kCell);

    const std::vector<PuntoDominio> actions = Actions();
    const std::vector<double> coefficients = Coefficients(actions.size());
    if (!Axes(g, coefficients)) return;
    Curves(g);
    ActionPoints(g, actions, coefficients);
    LimitValues(g);
}

void DisegnoDominio3D() {
    const Packet scale = Read(6202);
    if (scale.size < 7 * 8) return;
    double s[7];
    std::memcpy(s, scale.data, sizeof s);
    CadDrawAttributes& d = CadDrawState();
    d.Xmin = std::min(0.0, s[1]);
    d.Xmax = std::max(0.0, s[2]);
    d.Ymin = std::min(0.0, s[3]);
    d.Ymax = std::max(0.0, s[4]);
    d.Zmin = std::min(0.0, s[5]);
    d.Zmax = std::max(0.0, s[6]);
    const double span = std::max({d.Xmax - d.Xmin, d.Ymax - d.Ymin, d.Zmax - d.Zmin});
    d.Dimensione = span > 0 ? span : 1.0;
    const double g = d.Zmax - d.Zmin > 0 ? d.Zmax - d.Zmin : 1.0;
    const double entry = d.ScalaSimboli;
    d.ScalaSimboli = 0.001 * g;
    const Packet surface = Read(6201);
    SpatialSurface(surface);
    SpatialAxes(surface, g);
    SpatialActions(s[0], g);
    d.ScalaSimboli = entry;
}
