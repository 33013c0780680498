// Tangent and perpendicular snap points on lines, circles and circle arcs: the point of a curve
// where a line from the command's previous point touches it or meets it at a right angle.
#pragma once

#include <cstddef>
#include <cstdint>

struct OggettoEspanso;
struct Vettore3;

// What the interactive snap passes to the snap helpers: the reference point R from which
// tangents and perpendiculars are taken, and a second plane point Q used when the direction from
// R to a circle's centre is exactly 0.
struct RichiestaSnap {
    double riferimento[3];
    double secondo[2];
};
static_assert(sizeof(RichiestaSnap) == 40);
static_assert(offsetof(RichiestaSnap, secondo) == 24);

inline constexpr int32_t kSnapTangente = 7;
inline constexpr int32_t kSnapPerpendicolare = 8;

// Status: 0 no point, 1 a point (written in world coordinates; for a line with code 13 nothing is
// written), 2 the code does not apply to this curve. Solution 1 or 2 picks one of the two
// candidates. The view record is not read.
void PuntoSnapTanPerp(const uint8_t* grc, const OggettoEspanso& oggetto, Vettore3& punto, int32_t soluzione,
                      int32_t& stato, int32_t codice, const RichiestaSnap& richiesta);
