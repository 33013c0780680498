#include "analysis/engine/calc/fire_curves.h"

#include <cmath>
#include <cstring>

#include "analysis/services/engine_callbacks.h"

namespace {

// Every curve starts from an ambient 20 °C.
constexpr double kAmbient = 20.0;

double Exponential(double scale, double a, double ka, double b, double kb, double t) {
    return scale * (1.0 - a * std::exp(-ka * t) - b * std::exp(-kb * t));
}

// The tunnel curves: a 5-minute ramp to 1200 °C, a plateau until plateauEnd, then a linear fall
// over 110 minutes. Below 20 °C (the first seconds of the ramp and the end of the fall) the gas
// is taken at ambient: a fire never cools the section below its start.
double HeatingCooling(double t, double plateauEnd) {
    double temperature;
    if (t <= 5.0)
        temperature = 1200.0 * t / 5.0;
    else if (t <= plateauEnd)
        temperature = 1200.0;
    else if (t < plateauEnd + 110.0)
        temperature = 1200.0 * (1.0 - (t - plateauEnd) / 110.0);
    else
        temperature = 0.0;
    return std::fmax(temperature - kAmbient, 0.0);
}

// Table curve 4: one value every 5 minutes from 0 to 120.
constexpr double kTable4[25] = {20,   1140, 1200, 1235, 1270, 1290, 1300, 1312, 1320, 1330, 1340, 1345, 1350,
                                1345, 1340, 1330, 1320, 1312, 1300, 1290, 1270, 1250, 1230, 1215, 1200};

double Table4(double t) {
    const double quotient = t / 5.0;
    if (quotient <= -1.0) return 0.0;
    const int k = static_cast<int>(quotient); // toward zero
    if (k >= 24) return 1200.0 - kAmbient;
    return kTable4[k] - kAmbient + (kTable4[k + 1] - kTable4[k]) * (t - 5.0 * k) / 5.0;
}

// Table curve 7: breakpoints in minutes and °C.
constexpr double kTimes7[9] = {0, 3, 5, 10, 30, 60, 90, 120, 180};
constexpr double kTable7[9] = {20, 890, 1140, 1200, 1300, 1350, 1300, 1200, 1200};

double Table7(double t) {
    if (t > 180.0) return 1200.0 - kAmbient;
    if (t <= 0.0) return 0.0;
    int k = 0;
    while (k + 1 < 8 && kTimes7[k + 1] < t)
        ++k;
    double span = kTimes7[k + 1] - kTimes7[k];
    if (span <= 0.0) span = 1.0;
    return kTable7[k] + (t - kTimes7[k]) * (kTable7[k + 1] - kTable7[k]) / span - kAmbient;
}

} // namespace

void GetTempCurva(double& rise, const double& t, const int32_t& curve) {
    switch (curve) {
    case 1:
        rise = 345.0 * std::log10(8.0 * t + 1.0);
        return;
    case 2:
        rise = Exponential(1080.0, 0.325, 0.167, 0.675, 2.5, t);
        return;
    case 3:
        rise = Exponential(660.0, 0.687, 0.32, 0.313, 3.8, t);
        return;
    case 4:
        rise = Table4(t);
        return;
    case 5:
        rise = HeatingCooling(t, 60.0);
        return;
    case 6:
        rise = HeatingCooling(t, 30.0);
        return;
    case 7:
        rise = Table7(t);
        return;
    case 8:
        rise = Exponential(1280.0, 0.325, 0.167, 0.675, 2.5, t);
        return;
    default:
        DOCFatalError("GetTempCurva", 12);
        return;
    }
}
