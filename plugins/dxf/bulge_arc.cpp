// The arc that a DXF polyline bulge stands for, and back.
#include <cmath>
#include <numbers>

#include "plugins/dxf/growable_array.h"

void BulgeArc(double& centreX, double& centreY, double& radius, double& startAngle, double& sweep,
              double& startX, double& startY, double& endX, double& endY, double& bulge,
              const int32_t& direction) {
    constexpr double pi = std::numbers::pi;
    if (direction == -1) {
        // The bulge is the tangent of a quarter of the sweep; positive is counter-clockwise.
        double a = 4.0 * std::atan(bulge);
        double halfSine = std::sin(a / 2.0);
        double chord = std::hypot(endX - startX, endY - startY);
        double r = halfSine == 0.0 ? 1.0 : chord / (2.0 * std::fabs(halfSine));
        double s = std::atan2(endY - startY, endX - startX) - pi / 2.0 - a / 2.0;
        if (bulge < 0.0) s += pi;
        s = std::fmod(s, 2.0 * pi);
        sweep = a;
        radius = r;
        startAngle = s;
        centreX = startX - r * std::cos(s);
        centreY = startY - r * std::sin(s);
    } else if (direction == 1) {
        startX = centreX + radius * std::cos(startAngle);
        startY = centreY + radius * std::sin(startAngle);
        endX = centreX + radius * std::cos(startAngle + sweep);
        endY = centreY + radius * std::sin(startAngle + sweep);
        bulge = std::tan(sweep / 4.0);
    }
}
