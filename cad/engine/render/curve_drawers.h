// Drawers of points and curves: each builds its object's points in the object's own frame,
// passes them through the view transform and hands them to the line and polygon drawers, so one
// call draws under the display purposes and answers the pick tests under the others. Curves get
// more points the larger they are against the window; polylines are drawn element by element
// with per-element widths, caps at their open ends and join polygons between thick elements.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordStilePunto;
struct Vettore3;

// Modes of PuntoParte.
inline constexpr int32_t kParteTratto = 0; // an open stroke
inline constexpr int32_t kParteChiusa = 1; // a closed shape, filled when the style asks

// The point-count factor of a curve of the given size: trunc(size / the window's world
// diagonal), at least 1 and at most 4 (a size that is not a number gives 1).
int32_t FattorePuntiCurva(const uint8_t* grc, double size);

// The point symbol of a point object, with its style already scaled to the view. A symbol type
// outside 1..15 is the fatal error "Punto" and draws nothing.
void Punto(uint8_t* grc, const OggettoEspanso& object, const RecordStilePunto& style);
// One part of a point symbol, points already in view coordinates.
void PuntoParte(uint8_t* grc, const RecordStilePunto& style, Vettore3* points, int32_t n, int32_t mode);

void Retta(uint8_t* grc, const OggettoEspanso& object);
void QSpline(uint8_t* grc, const OggettoEspanso& object);
void CSpline(uint8_t* grc, const OggettoEspanso& object);
void ArcoCerchio(uint8_t* grc, const OggettoEspanso& object);
void ArcoEllisse(uint8_t* grc, const OggettoEspanso& object);
void Rettangolo(uint8_t* grc, const OggettoEspanso& object);
void Cerchio(uint8_t* grc, const OggettoEspanso& object);
void Ellisse(uint8_t* grc, const OggettoEspanso& object);
// A regular polygon; a side count below 1, or beyond what can be held, draws nothing (the
// latter is reported once as damaged data).
void Poligono(uint8_t* grc, const OggettoEspanso& object);
// A polyline element by element. An element of an unknown kind is the fatal error "Polilinea"
// and contributes nothing; element data that does not lie within the polyline's variable part
// is reported once as damaged data and ends the drawing of the polyline.
void Polilinea(uint8_t* grc, const OggettoEspanso& object);

// The join polygon between element i - 1 and element i (element n and element 1 when i is 1) of
// a thick polyline at join[1], join[0] and join[2] being the neighbouring points on the two
// elements, in view coordinates. Elements of different widths get no join.
void GiunzioneElementi(uint8_t* grc, const OggettoEspanso& polyline, const Vettore3 (&join)[3], int32_t i,
                       int32_t n);
// The join polygon of the view's join code at B between A-B and B-C for the half width h: out
// must hold 32 points; count 0 for no join. An unknown join code is the fatal error
// "Polilinea_LineJoin".
void Polilinea_LineJoin(const uint8_t* grc, const Vettore3& A, const Vettore3& B, const Vettore3& C, double h,
                        Vettore3* out, int32_t& count);

// What the drawers hand to the line and polygon drawers, for tests of point counts, closed
// flags and transformed points; the drawing itself goes on as usual. Empty by default.
struct OsservatoreCurve {
    void (*linea)(void* context, const Vettore3* points, int32_t n, int32_t closed) = nullptr;
    void (*poligono)(void* context, const Vettore3* points, int32_t n) = nullptr;
    void* context = nullptr;
};
// Installs the observer and returns the one before.
OsservatoreCurve SetOsservatoreCurve(const OsservatoreCurve& observer);

// Allows or forbids the vector gathering of the pixels of arcs and circles set straight into the
// picture (allowed by default; the same pixels either way), so that tests run both ways. Returns
// whether the vector gathering runs from now on.
bool CurvePuntiLarghi(bool allow);
