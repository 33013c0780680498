// The fire-curve diagram: grid, axes, the eight nominal curves and the scale labels.
#include "analysis/engine/output/drawing_fire_curves.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/engine/calc/fire_curves.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/project_record.h"

namespace {

// A temperature label's whole degrees. The initial temperature comes from the project, which
// keeps any real up to 1e300: a value past what a label's integer holds is written at its end
// rather than converted out of range, and one that is no number as 0.
int32_t WholeDegrees(double celsius) {
    if (std::isnan(celsius)) return 0;
    const double whole = std::trunc(celsius);
    if (whole >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (whole <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(whole);
}

constexpr int32_t kCurves = 8;
constexpr int32_t kMinutes = 240;
constexpr double kMaxDegrees = 1400;
constexpr int32_t kCellsX = 48;
constexpr int32_t kCellsY = 28;
constexpr double kCell = 0.01; // drawing units of one grid cell
constexpr double kAmbient = 293.15;
constexpr double kZeroCelsius = 273.15;

struct Curve {
    std::u16string_view name;
    double minutes; // anchor of the name
    double degrees; // above the initial temperature
};
constexpr Curve kCurveTable[kCurves] = {
    {u"Curva nominale standard", 35, 880},        {u"Curva idrocarburi (HC)", 125, 1100},
    {u"Curva incendio esterno", 35, 680},         {u"Curva UNI 11076", 145, 1200},
    {u"Curva Eureka RABT ZTV (train)", 125, 500}, {u"Curva Eureka RABT ZTV (car)", 90, 500},
    {u"Curva RWS (Rijkswaterstaat)", 175, 1200},  {u"Curva idrocarburi modificata (HCM)", 155, 1300},
};

constexpr int32_t kGridColour = 6;
constexpr int32_t kAxisColour = 1;
constexpr int32_t kCurveColour = 5;
constexpr int32_t kProjectCurveColour = 3;
constexpr int32_t kLabelTextStyle = 3;
constexpr int32_t kCurveLineStyle = 3;

void Text(double x, double y, std::u16string_view text) {
    RTextGIF(x, y, 0.0, text.data(), static_cast<int32_t>(text.size()));
}

} // namespace

void PassiAssiCurve(int32_t& loX, int32_t& hiX, int32_t& loY, int32_t& hiY) {
    CadDrawAttributes& d = CadDrawState();
    double s = 0;
    for (int32_t i = 0; i <= 200; ++i) {
        s = (i + 10) / 10.0;
        if (std::ceil(kMinutes / s) - std::floor(0 / s) <= kCellsX) break;
    }
    loX = static_cast<int32_t>(std::floor(0 / s));
    hiX = loX + kCellsX;
    double r = 0;
    for (int32_t j = 0; j <= 200; ++j) {
        r = (j + 10) * 10 / 10.0;
        if (std::ceil(kMaxDegrees / r) - std::floor(0 / r) <= kCellsY) break;
    }
    loY = static_cast<int32_t>(std::floor(0 / r));
    hiY = loY + kCellsY;
    d.ScalaX = s != 0 ? kCell / s : 1.0;
    d.ScalaY = r != 0 ? kCell / r : 1.0;
    d.Xmin = loX * kCell;
    d.Xmax = hiX * kCell;
    d.Ymin = loY * kCell;
    d.Ymax = hiY * kCell;
}

void DisegnoCurveFuoco() {
    CadDrawAttributes& d = CadDrawState();
    int32_t loX = 0, hiX = 0, loY = 0, hiY = 0;
    PassiAssiCurve(loX, hiX, loY, hiY);

    d.Colore = kGridColour;
    d.StileLinea = 1;
    for (int32_t k = loX; k <= hiX; k += 2)
        LineGIF(k * kCell, d.Ymin, k * kCell, d.Ymax);
    for (int32_t k = loY; k <= hiY; k += 2)
        LineGIF(d.Xmin, k * kCell, d.Xmax, k * kCell);

    d.Colore = kAxisColour;
    d.StileLinea = 1;
    d.StileTesto = kLabelTextStyle;
    const double symbols = d.ScalaSimboli;
    d.ScalaSimboli = 2.0;
    LineGIF(d.Xmin, 0, d.Xmax, 0);
    d.AllineaTesto = 2;
    Text(d.Xmax + 0.003, 0, u"t(min)");
    LineGIF(0, d.Ymin, 0, d.Ymax);
    d.AllineaTesto = 4;
    Text(0, d.Ymax + 0.003, u"T(\u00B0C)");
    d.ScalaSimboli = symbols;

    // The project's curve is exchanged with the last one so that it is drawn over the others. A
    // project without a chosen curve shows the eight in their order, none of them as its own.
    const int32_t chosen = DOC().fireCurve;
    const bool known = chosen >= 1 && chosen <= kCurves;
    int32_t order[kCurves];
    for (int32_t i = 0; i < kCurves; ++i)
        order[i] = i + 1;
    if (known) std::swap(order[chosen - 1], order[kCurves - 1]);

    const double initial = DOC().boundaryThermal[kInitialTemperature];
    const double theta0 = (initial == 0.0 ? kAmbient : initial) - kZeroCelsius;
    std::vector<double> points(2 * (kMinutes + 1));
    for (int32_t c = 0; c < kCurves; ++c) {
        const int32_t code = order[c];
        const bool last = c == kCurves - 1;
        double firstTheta = theta0;
        for (int32_t k = 1; k <= kMinutes + 1; ++k) {
            const double t = ((k - 1) * kMinutes) / kMinutes;
            double rise = 0;
            GetTempCurva(rise, t, code);
            if (k == 1) firstTheta = rise + theta0;
            points[2 * (k - 1)] = t * d.ScalaX;
            points[2 * (k - 1) + 1] = (rise + theta0) * d.ScalaY;
        }
        d.Colore = last && known ? kProjectCurveColour : kCurveColour;
        d.StileLinea = kCurveLineStyle;
        PolylineStrideGIF(points.data(), kMinutes + 1, 16, 0);

        d.AllineaTesto = 8;
        if (last) {
            d.StileTesto = kLabelTextStyle;
            for (int32_t k = 1; k <= kMinutes + 1; k += 10) {
                const double t = k - 1;
                RTextIntGIF(t * d.ScalaX, -10 * d.ScalaY, 1.5708, static_cast<int32_t>(t));
            }
            RTextIntGIF(-d.ScalaX, firstTheta * d.ScalaY, 0.0, WholeDegrees(firstTheta));
            for (int32_t m = 1; m <= 14; ++m)
                RTextIntGIF(-d.ScalaX, m * 100 * d.ScalaY, 0.0, m * 100);
        }
        d.AllineaTesto = 5;
        const Curve& curve = kCurveTable[code - 1];
        Text(curve.minutes * d.ScalaX, (curve.degrees + theta0) * d.ScalaY, curve.name);
    }
}
