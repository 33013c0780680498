// The two geometric services of a dimension that the data store asks for: its node points and
// the points whose box bounds it, both in the dimension's own frame (the caller applies the
// frame). Texts do not enter either.
#pragma once

#include <cstdint>
#include <vector>

struct OggettoEspanso;
struct RecordModulo;
struct Vettore3;

// Dimension kinds (the kind byte of the fixed part; the type code is 204100 + kind).
inline constexpr int32_t kQuotaLineare = 10;
inline constexpr int32_t kQuotaAngolare = 20;
inline constexpr int32_t kQuotaCoordinata = 30;
inline constexpr int32_t kQuotaRaggio = 40;
inline constexpr int32_t kQuotaDiametro = 50;
inline constexpr int32_t kQuotaDirettrice = 60;
inline constexpr int32_t kQuotaLineareBase = 70;
inline constexpr int32_t kQuotaAngolareBase = 80;

// Dimension fixed-part fields beyond the frame.
inline constexpr int32_t kOffQuotaDistanza = 96;    // ds: arc radius, radius of radius kinds
inline constexpr int32_t kOffQuotaScalaStile = 104; // ms: multiplier of the style's size
inline constexpr int32_t kOffQuotaTipo = 120;       // TQ: kind byte

// Writes the n + 2 nodes of the dimension: the origin, (ds, 0, 0), then one per point: (xp, yp,
// 0), or the polar point (xp cos yp, xp sin yp, 0) for the angular kinds 20 and 80. nodes must
// hold the element count + 2 points; nothing is written when the list cannot be read (reported
// by the list routine).
void QuotaNodi(const OggettoEspanso& quota, Vettore3* nodes);

// Refreshes the dimension's own style from the module's dimension-style table when its style
// code is positive, sets the style's size to D (the size rule of ScalaStileQuota with the
// dimension's multiplier, through the module's view record, whose per-object switch for sizes in
// paper units is taken for this dimension as its drawing takes it; the view's switches are left
// as they were) and writes the points that bound
// the dimension: 2 n + 2, and n more for the baseline kinds 70 and 80; the arcs of the angular
// kinds 20 and 80 add the points of the quarter turns they pass (up to 4 n). Stacked baseline
// lines lie below the first one when the dimension is reversed, as they are drawn. points must
// hold 7 n + 2 points; count receives the number written (fewer when the list cannot be read).
void LimitiQuota(RecordModulo& module, OggettoEspanso& quota, Vettore3* points, int32_t& count);

// Appends the points that bound an arc of radius r about the dimension's origin, from the angle
// start over the signed sweep (radians), as the dimension's arcs are drawn: its two ends and the
// points of the quarter turns it passes. Nothing for values that are not numbers.
void PuntiArcoQuota(double r, double start, double sweep, std::vector<Vettore3>& points);
