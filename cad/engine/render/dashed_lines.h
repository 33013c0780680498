// Thin dashed lines drawn dash by dash with the pen state's pattern (passoTratteggio, tratti,
// numeroTratti) and phase (faseTratteggio), so that a pattern runs on without a break from one
// segment to the next; the phase is advanced by every segment, culled ones included. Under the
// test purposes the dashes, not the gaps, are tested against the pick box.
#pragma once

#include <cstdint>

#include "cad/engine/database/view_record.h"

struct Vettore3;

// The dash pattern of the pen state (passoTratteggio, tratti, numeroTratti), as both the thin and
// the thick dashed walks read it: the count is kept to 0..kGRCMaxTratti, the period is the sum of
// the |tratti|, and the pattern is usable with a finite positive unit and period.
struct SchemaTratteggio {
    double passo = 0;
    int32_t count = 0;
    double tratti[kGRCMaxTratti] = {};
    double periodo = 0;
    bool usable = false;
};
SchemaTratteggio LoadSchemaTratteggio(const uint8_t* grc);
// A walk of more pattern periods than this draws dashes far below a pixel (or comes from a damaged
// pen state): the part is drawn as a continuous line instead, thin or thick alike.
inline constexpr double kMaxPeriodiTratteggio = 1e5;
// True when a walk over length, from a period start at most one unit before it, ends in bounded
// time: the pattern is usable and the walk spans at most kMaxPeriodiTratteggio periods.
bool SchemaPercorribile(const SchemaTratteggio& schema, double length);

// Each dash is drawn as its own short line.
void DrawLineTF(uint8_t* grc, const Vettore3 (&segment)[2]);
// closed 2 = closed (the last segment from point n back to point 1). The pieces of a dash that
// turns a corner are drawn (or tested) as one polyline.
void DrawPolylineTF(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed);
