// The two width helpers of the line drawers: whether a width shows narrower than one pixel, and
// the width a width code of a style stands for.
#pragma once

#include <cstdint>

// True when width, seen at the view's scale, is narrower than one pixel (the smaller of the two
// pixel sizes) under the display, pick and output purposes; false under the exchange, clipboard
// and explode purposes, which keep every width. Another purpose is the fatal error
// "SpessoreCtrl" and gives false.
bool SpessoreCtrl(const uint8_t* grc, double width);

// The width of a width code at the size factor. Mode 1: codes 0..100 step by 0.0005, codes
// 101..250 continue from 0.051 by 0.001, larger codes are no width; mode 2: code x 0.00025;
// another mode gives 0.
double SpessoreDaCodice(double size, int32_t code, int32_t mode);
