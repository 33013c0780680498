// Thin dashed lines drawn dash by dash with the pen state's pattern (passoTratteggio, tratti,
// numeroTratti) and phase (faseTratteggio), so that a pattern runs on without a break from one
// segment to the next; the phase is advanced by every segment, culled ones included. Under the
// test purposes the dashes, not the gaps, are tested against the pick box.
#pragma once

#include <cstdint>

struct Vettore3;

// Each dash is drawn as its own short line.
void DrawLineTF(uint8_t* grc, const Vettore3 (&segment)[2]);
// closed 2 = closed (the last segment from point n back to point 1). The pieces of a dash that
// turns a corner are drawn (or tested) as one polyline.
void DrawPolylineTF(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed);
