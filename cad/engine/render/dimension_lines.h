// The lines of a dimension: the extension lines from the measured points to the dimension line,
// and the dimension lines with their gaps at the extension lines and their optional extensions
// beyond the first and last one. Every segment and arc goes through the dimension's segment and
// arc primitives, so it follows the pen state like any line or arc object; a part whose
// coordinates are not numbers (damaged data) is skipped.
#pragma once

#include <cstdint>

struct OggettoEspanso;

// Draws every extension line of the dimension for the elements the view's element filter passes,
// each with its own pen (width and, in colour mode 1, colours of its extension-line group). The
// dimension's own style is already scaled to the view.
void QuotaLineeEstensione(uint8_t* grc, OggettoEspanso& quota);

// Draws the dimension lines (initial extension, middle parts, final extension as the style's L1
// asks) with one pen made from the style's dimension-line width, line end and colours.
void QuotaLineeQuota(uint8_t* grc, OggettoEspanso& quota);

// The straight middle part of one span when the style's L1 has bit value 2: from the base point
// (x, y) along the unit direction (vx, vy) over length, shortened at its start by the gap R2 of
// extension-line group p and at its end by the gap R1 of group q (p, q 1..3), both in percent of
// D times the direction sign. fissa is the dimension's whole fixed part.
void QuotaTrattoIntermedio(uint8_t* grc, int32_t p, const uint8_t* fissa, int32_t q, double x, double y,
                           double vx, double vy, double length, double sign);

// The middle arc of one span about the frame's origin when L1 has bit value 2: radius the
// distance of (x, y) from the origin, from the angle of (x, y) over sweep, shortened by the same
// gaps as a straight part (turned into angles by the radius; none when the radius is 0).
void QuotaArcoIntermedio(uint8_t* grc, int32_t p, const uint8_t* fissa, int32_t q, double x, double y,
                         double sweep, double sign);

// What the line drawers hand to the dimension's segment and arc primitives, in frame coordinates
// (for tests); the drawing goes on as usual. Empty by default.
struct OsservatoreLineeQuota {
    void (*linea)(void* context, double x1, double y1, double x2, double y2) = nullptr;
    void (*arco)(void* context, double radius, double start, double sweep) = nullptr;
    void* context = nullptr;
};
// Installs the observer and returns the one before.
OsservatoreLineeQuota SetOsservatoreLineeQuota(const OsservatoreLineeQuota& observer);

// Hands every segment and arc that the two line drawers above would draw for the dimension to
// sink, in frame coordinates, drawing nothing and making no pen; every element counts, whatever a
// view's element filter would pass. The dimension's own style must already hold its size D (as
// LimitiQuota leaves it), so that the parts sized in percent of D are where they are drawn.
void QuotaTratti(const OggettoEspanso& quota, const OsservatoreLineeQuota& sink);
