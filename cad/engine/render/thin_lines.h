// Thin continuous lines, and the geometry every line and polygon drawer shares: world points to
// window pixels, clipping of segments and polygons to four-corner boxes, and the pick-window
// tests. Under draw purposes 1 and 4 the drawers draw; under 2 (inside) and 3 (touching) they
// test against the pick box and answer through the view record's colpito and stop.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gdi/gdi_types.h"

struct Vettore3;
struct BoxQuattroAngoli;

// Closed flag of polylines, and test modes of the pick tests.
inline constexpr int32_t kPolilineaChiusa = 2;
inline constexpr int32_t kTestInterno = 1;
inline constexpr int32_t kTestTocca = 2;

// A pass that draws thin solid lines plainly (display purposes, not interruptible): world points
// map to window pixels as TrasPuntiPixel maps points well inside the integer range, and a polyline
// whose points all lie where both the repaint box and the view box hold a point is drawn as one
// run of pixels, each merged with the pixel before it when they are the same.
struct PassoPiano {
    double x0, y0, fx, fy;
    int32_t h;
    double xmin, ymin, xmax, ymax; // where both boxes hold a point

    POINT Pixel(double x, double y) const {
        const double u = fx * (x - x0), v = fy * (y - y0);
        return POINT{static_cast<int32_t>(u + std::copysign(0.5, u)),
                     h - static_cast<int32_t>(v + std::copysign(0.5, v)) - 1};
    }
    // Whether every point of the box x0..x1, y0..y1 lies where both boxes hold a point and maps
    // to a pixel well inside the integer range (false for a box that is not a number).
    bool Contiene(double left, double bottom, double right, double top) const;
};
// The plain mapping of the view record's pass; false when the pass does not draw thin solid
// lines plainly.
bool PassoPianoGRC(const uint8_t* grc, PassoPiano& passo);

// Pixels gathered for one run, each merged with the one before when they are the same (worked
// out without a branch, since that cannot be foreseen). Pixels must lie well inside the integer
// range, as those of PassoPiano do: no pixel then matches the mark of an empty run.
class PixelUniti {
  public:
    explicit PixelUniti(POINT* out) : out_(out) {}
    void Aggiungi(const POINT& q) {
        uint64_t bits;
        std::memcpy(&bits, &q, sizeof bits);
        merged_ = bits == last_;
        out_[kept_] = q;
        kept_ += static_cast<int32_t>(!merged_);
        last_ = bits;
    }
    // Closes a ring back to the first pixel.
    void Chiudi() {
        merged_ = out_[0].x == out_[kept_ - 1].x && out_[0].y == out_[kept_ - 1].y;
        if (!merged_) out_[kept_++] = out_[0];
    }
    // Draws the run on the output context (nothing when no pixel was added).
    void Draw(uint8_t* grc) const;
    int32_t kept() const { return kept_; }
    bool merged() const { return merged_; }

  protected:
    static_assert(sizeof(POINT) == sizeof(uint64_t));
    static constexpr uint64_t kNessuno = 0x8000000080000000u; // (INT32_MIN, INT32_MIN)

    POINT* out_;
    int32_t kept_ = 0;
    bool merged_ = false;
    uint64_t last_ = kNessuno;
};

// An open polyline made of several, drawn as one run of merged pixels when the pass draws thin
// solid lines plainly with the copy pen and a pen without dashes (where one part ends and the
// next begins then does not show in the pixels) and every point lies inside both boxes; false,
// with nothing drawn, otherwise.
bool DrawPolylineUnita(uint8_t* grc, const Vettore3* points, int32_t n);

// One segment of a thin solid polyline under a pass that draws plainly (PassoPianoGRC): the
// pixels DrawPolylineCF draws for it, without its search for runs.
void DrawSegmentoPiano(uint8_t* grc, const Vettore3 (&segment)[2]);

void DrawLineCF(uint8_t* grc, const Vettore3 (&segment)[2]);
void DrawPolylineCF(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed);
// Draws on the output context only: one point (or two equal points) sets that pixel.
void DrawPolylineGDI(uint8_t* grc, const POINT* points, int32_t n);
// The thin-line drawer hands merged pixels to DrawPolylineGDI in parts of this many points, each
// next part starting on the last point of the one before.
inline constexpr int32_t kPuntiPezzoRun = 256;
// Sets the pixels that run of kept merged pixels (each different from the one before; lastMerged
// when it ended on merged points) draws through DrawPolylineGDI, straight into the picture's
// words, when the run is made of short steps (the points of a curve) and the output context
// allows it; false, with nothing drawn, otherwise.
bool DrawKeptRunWords(uint8_t* grc, const POINT* pixels, int32_t kept, bool lastMerged);

// World to pixel (y down), rounded half away from zero and not clamped: callers clip first.
// pixel may be the same memory as world (each point is read before its pixel is written).
void TrasPuntiPixel(const uint8_t* grc, const Vettore3* world, POINT* pixel, int32_t n);
// The same with the products clamped to -2e9..2e9 before rounding.
void TrasPuntiPixelLimitati(const uint8_t* grc, const Vettore3* world, POINT* pixel, int32_t n);
// Pixel points in the device units of the output context (for regions).
void TrasPuntiDevice(const uint8_t* grc, const Vettore3* world, POINT* points, int32_t n);

// Whether both ends of the segment lie beyond one bound of the box: the line drawer then draws
// nothing of it.
bool SegmentoOltreBox(const BoxQuattroAngoli& box, const Vettore3 (&segment)[2]);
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
