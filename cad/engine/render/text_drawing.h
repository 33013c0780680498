// Texts drawn from the glyph outlines of the current font: every character is turned into
// contours of points in the text's own frame, placed through the object frame, the user
// coordinate system and the projection, and then filled or outlined with the view's pen and
// brush, or tested against the pick box. The same pass draws under draw purposes 1 and 4 and
// answers the pick tests under 2 (inside) and 3 (touching).
#pragma once

#include <cstdint>
#include <vector>

struct MatriceRotazione;
struct OggettoEspanso;
struct Vettore3;

// Draws n characters at the placement (origin, frame) with the view's text state; the caller
// has loaded the text style (StileTestoToGRC, StileTestoSetGRC) and selected the text pen,
// brush and font (CreatePenText). A border is drawn around the string when the text state asks
// for one and the anchor code is 1..9. An empty string, or a text state of no measurable size,
// draws and tests nothing. Leaves colpito and stop (pick tests, interruption) and the current
// transform set for the string.
void Label(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, const char16_t* text,
           int32_t n);

// Draws every line of a text object (each line as a Label at its place in the block, the whole
// block anchored on the object's origin); the element filter of the view may leave lines out.
// The caller has loaded the text's style and font. A text without a line table draws nothing.
void DisegnaRigheTesto(uint8_t* grc, const OggettoEspanso& text);

// Segments per quadratic curve of a glyph: 6, or 3 when the cell width or the character height
// is below 10 mm on paper, or 1 (chords) below 1 mm.
int32_t PassiCurvaTesto(const uint8_t* grc);

// Where the points of one glyph go: the glyph origin on the baseline, the font scales (world
// units per font pixel, signed) and the slant of the text state.
struct PosaGlifo {
    double origineX, origineY;
    double scalaX, scalaY;
    double inclinazione;
};

// The largest glyph outline taken; a size query above it skips the character, so that no
// outline a font reports can make the work arrays huge.
inline constexpr int32_t kMaxDimensioneContorno = 1 << 20;

// Walks one glyph outline in the native format (size bytes at outline) and appends its contours
// to counts (points per contour) and points (placed by pose, z = 0): straight records as they
// are, quadratic records as curves of `passi` segments, 1 to 6 (a straight piece where the
// control point lies on the line), and, when the glyph is not filled, the start point again at
// the end of every contour. A contour longer than what is left of the outline, a record running past its
// contour or a contour header cut short is the fatal error "Label" and the walk stops there,
// keeping only the contours already complete; a record of an unknown type is the fatal error
// "Label" and is skipped. Returns 1 when the whole outline was walked, else 0.
int32_t ContorniGlifo(const uint8_t* outline, int32_t size, const PosaGlifo& pose, int32_t passi, bool pieno,
                      std::vector<int32_t>& counts, std::vector<Vettore3>& points);
