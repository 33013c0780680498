// Thin continuous lines, and the geometry every line and polygon drawer shares: world points to
// window pixels, clipping of segments and polygons to four-corner boxes, and the pick-window
// tests. Under draw purposes 1 and 4 the drawers draw; under 2 (inside) and 3 (touching) they
// test against the pick box and answer through the view record's colpito and stop.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

struct Vettore3;
struct BoxQuattroAngoli;

// Closed flag of polylines, and test modes of the pick tests.
inline constexpr int32_t kPolilineaChiusa = 2;
inline constexpr int32_t kTestInterno = 1;
inline constexpr int32_t kTestTocca = 2;

void DrawLineCF(uint8_t* grc, const Vettore3 (&segment)[2]);
void DrawPolylineCF(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed);
// Draws on the output context only: one point (or two equal points) sets that pixel.
void DrawPolylineGDI(uint8_t* grc, const POINT* points, int32_t n);

// World to pixel (y down), rounded half away from zero and not clamped: callers clip first.
// pixel may be the same memory as world (each point is read before its pixel is written).
void TrasPuntiPixel(const uint8_t* grc, const Vettore3* world, POINT* pixel, int32_t n);
// The same with the products clamped to -2e9..2e9 before rounding.
void TrasPuntiPixelLimitati(const uint8_t* grc, const Vettore3* world, POINT* pixel, int32_t n);
// Pixel points in the device units of the output context (for regions).
void TrasPuntiDevice(const uint8_t* grc, const Vettore3* world, POINT* points, int32_t n);

// flag 1 when a part of the segment lies in the box; the clip replaces the segment by it.
void ClipSegmentoBox(const BoxQuattroAngoli& box, Vettore3 (&segment)[2], int32_t& flag);
void TestSegmentoBox(const BoxQuattroAngoli& box, const Vettore3 (&segment)[2], int32_t& flag);
// buffer: a block of n points (size its bytes); it may be replaced; n = 0 when nothing is left.
void ClipPoligonoBox(const BoxQuattroAngoli& box, Vettore3*& buffer, int32_t& size, int32_t& n);
// Clips each ring; vanished rings leave counts, which must hold rings entries.
void ClipPoliPoligonoBox(const BoxQuattroAngoli& box, Vettore3*& buffer, int32_t& size, int32_t* counts,
                         int32_t& rings);
// The box grown by half the current line width (bounded so that pixels stay within 32000).
void BoxSpessore(const uint8_t* grc, const BoxQuattroAngoli& box, BoxQuattroAngoli& out);

void TestSegmentoFinestra(const BoxQuattroAngoli& box, const Vettore3 (&segment)[2], int32_t& flag,
                          int32_t mode);
void TestPolilineaFinestra(const BoxQuattroAngoli& box, const Vettore3* points, int32_t n, int32_t& flag,
                           int32_t closed, int32_t mode);
void TestPoligonoFinestra(const BoxQuattroAngoli& box, const Vettore3* points, int32_t n, int32_t& flag,
                          int32_t mode);
void TestPoliPoligonoBordo(const BoxQuattroAngoli& box, const Vettore3* points, const int32_t* counts,
                           int32_t rings, int32_t& flag, int32_t mode);
void TestPoliPoligonoFinestra(const BoxQuattroAngoli& box, const Vettore3* points, const int32_t* counts,
                              int32_t rings, int32_t& flag, int32_t mode);
void PuntoInBox(const BoxQuattroAngoli& box, const Vettore3& point, int32_t& flag);
void PuntiInBox(const BoxQuattroAngoli& box, const Vettore3* points, int32_t n, int32_t& flag);
void PuntoInternoPoligono(const Vettore3* points, int32_t n, const Vettore3& point, int32_t& flag);

// The pick answer of a test pass for the view's purpose: 2 (inside) sets colpito and clears stop
// on yes, clears colpito and sets stop on no; 3 (touching) sets both on yes.
void RispostaTest(uint8_t* grc, int32_t flag);
