// Lines with a width. Their outlines are computed in world units and drawn (or pick-tested as
// areas) as polygons: one segment with its two caps, a polyline with mitred vertices and a cap
// at each end, and on them the thick continuous and thick dashed line kinds. Also the two
// dispatchers every object drawer calls, which choose the routine family by the pen state's line
// kind.
#pragma once

#include <cstddef>
#include <cstdint>

struct Vettore3;

// CodiceCapo: how a thick line ends.
inline constexpr int32_t kCapoPiatto = 0;    // at the end point
inline constexpr int32_t kCapoQuadrato = 1;  // extended by half the width
inline constexpr int32_t kCapoTondo = 2;     // half circle
inline constexpr int32_t kCapoAppuntito = 3; // tip half the width beyond the end point

// CodiceGiunzione: how the pieces of a thick polyline meet.
inline constexpr int32_t kGiunzioneNessuna = 0;
inline constexpr int32_t kGiunzioneSmussata = 1;
inline constexpr int32_t kGiunzioneTonda = 2;
inline constexpr int32_t kGiunzioneMitra = 3;

// Modes of SpessorePoligonale.
inline constexpr int32_t kSpessoreAperto = 1;
inline constexpr int32_t kSpessoreChiuso = 2;

// The two ends of one thick segment: point, unit direction (cos, sin) and half width at each end.
#pragma pack(push, 1)
struct SegmentoSpessore {
    double x1, y1, c1, s1, h1;
    double x2, y2, c2, s2, h2;
};
// A vertex of a thick polyline: point, unit direction of the segment that leaves it, half width.
struct PuntoSpessore {
    double x, y, c, s, h;
};
#pragma pack(pop)
static_assert(sizeof(SegmentoSpessore) == 80);
static_assert(offsetof(SegmentoSpessore, h1) == 32 && offsetof(SegmentoSpessore, x2) == 40);
static_assert(sizeof(PuntoSpessore) == 40);
static_assert(offsetof(PuntoSpessore, h) == 32);

// Points an outline of SpessoreSegmento can have (a round cap on both ends).
inline constexpr int32_t kMaxPuntiSegmentoSpessore = 32;

// By the pen state's line kind: 1 thin continuous, 2 thick continuous, 3 thin dashed, 4 thick
// dashed; another kind draws nothing.
void DrawLine(uint8_t* grc, const Vettore3 (&segment)[2]);
void DrawPolyline(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed); // closed 1 open, 2 closed

void DrawLineCS(uint8_t* grc, const Vettore3 (&segment)[2]);
void DrawLineTS(uint8_t* grc, const Vettore3 (&segment)[2]);
// closed 1 open, 2 closed; another value draws nothing.
void DrawPolylineCS(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed);
// closed 2 closed, any other value open.
void DrawPolylineTS(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed);

// The closed outline of one segment with capoSegmento at both ends; points must hold
// kMaxPuntiSegmentoSpessore points. An unknown cap is the fatal error "SpessoreSegmento" and
// gives count 0.
void SpessoreSegmento(const uint8_t* grc, const SegmentoSpessore& segment, Vettore3* points, int32_t& count);
// The two sides of a thick polyline of n records. Open (mode 1): capoIniziale and capoFinale at
// the ends, every inner vertex mitred; the outline is the right side followed by the left side
// reversed. Each side needs room for n + 30 points. Closed (mode 2): n + 1 records, the last
// repeating the first point with the last half width; the sides are two rings (n points, or n + 1
// when the width tapers) and the line is the area between them. Each ring needs room for n + 1
// points.
void SpessorePoligonale(const uint8_t* grc, const PuntoSpessore* records, int32_t n, Vettore3* left,
                        Vettore3* right, int32_t& leftCount, int32_t& rightCount, int32_t mode);
