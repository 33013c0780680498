// Conversions between the RGB colour model and the HLS (double hexcone) model, used to light the
// faces of shaded surfaces by scaling the lightness of their colour. Values are 32-bit floats:
// red, green, blue, lightness and saturation in per cent (0..100), hue in degrees.
#pragma once

void RGBToHLS(float red, float green, float blue, float& hue, float& lightness, float& saturation);
void HLSToRGB(float hue, float lightness, float saturation, float& red, float& green, float& blue);
// One channel of HLSToRGB: the hue is brought into 0..360 (360 itself stays 360) first.
float ValoreHLS(float m1, float m2, float hue);
