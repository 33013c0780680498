#include "cad/engine/render/colour_models.h"

#include <algorithm>
#include <cmath>

void RGBToHLS(float red, float green, float blue, float& hue, float& lightness, float& saturation) {
    const float r = red / 100.0f, g = green / 100.0f, b = blue / 100.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float delta = max - min;
    const float l = (max + min) / 2.0f;
    lightness = l * 100.0f;
    if (delta == 0.0f) {
        // Greys, black and white: no hue, no saturation, and no division by delta.
        hue = 0.0f;
        saturation = 0.0f;
        return;
    }
    const float s = l <= 0.5f ? delta / (max + min) : delta / (2.0f - max - min);
    const float rc = (max - r) / delta, gc = (max - g) / delta, bc = (max - b) / delta;
    float h;
    if (r == max)
        h = bc - gc;
    else if (g == max)
        h = 2.0f + rc - bc;
    else
        h = 4.0f + gc - rc;
    h *= 60.0f;
    if (h < 0.0f) h += 360.0f;
    hue = h;
    saturation = s * 100.0f;
}

float ValoreHLS(float m1, float m2, float hue) {
    float h = hue;
    // A hue that is not a number (or is infinite) would never come into range; it takes the
    // value of hue 0 instead of looping.
    if (!std::isfinite(h)) h = 0.0f;
    if (h > 360.0f || h < 0.0f) {
        h = std::fmod(h, 360.0f);
        if (h < 0.0f) h += 360.0f;
        if (h == 0.0f && hue > 0.0f) h = 360.0f;
    }
    if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
    if (h < 180.0f) return m2;
    if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    return m1;
}

void HLSToRGB(float hue, float lightness, float saturation, float& red, float& green, float& blue) {
    const float l = lightness / 100.0f, s = saturation / 100.0f;
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    red = 100.0f * ValoreHLS(m1, m2, hue + 120.0f);
    green = 100.0f * ValoreHLS(m1, m2, hue);
    blue = 100.0f * ValoreHLS(m1, m2, hue - 120.0f);
}
