// Style records meeting a view: line and text styles scaled to the view's scale, a colour pair
// replaced as the view's colour switch asks, the view's pen colours set from a colour style, and
// the value steps of the style dialogs' spin buttons and previews.
#pragma once

#include <cstdint>

struct RecordStileColore;
struct RecordStileLinea;
struct RecordStileTesto;

// Scales a working copy of a line style to the view: width and dash cycle become drawing sizes
// unless their zoom bits ask to keep them (and the view's zoom switch is on); a width below one
// pixel, or any width when the view draws no line widths, becomes 0; a dash cycle of 0 or less
// becomes 1.0.
void StileLineaToGRC(uint8_t* grc, RecordStileLinea& style);
// Scales a working copy of a text style: the height becomes factor times itself, in drawing size
// unless its zoom bit keeps it; a stroke thickness below one pixel, or any when the view draws no
// line widths, becomes 0.
void StileTestoToGRC(uint8_t* grc, RecordStileTesto& style, double factor);
// Loads a text style into the view's text state: the pen (kind 0, width FS x hc x 0.00025, dash
// unit 1.0), the bold, italic, solid, border and proportional flags, cell width and height, the
// two font scales, slant and steps with their signs, the face name with its length, and the
// caller's option byte. The anchor code is the object's and is left as it is. A name length
// outside 0..64 is clamped, and the unused tail of the face name is cleared.
void StileTestoSetGRC(uint8_t* grc, const RecordStileTesto& style, int8_t option);
// Colour switch 0: both colours become the inverse of the view's background; 2: both become the
// colour of the object's layer; otherwise the pair is kept.
void ColoreModoGRC(uint8_t* grc, RecordStileColore& pair);
// The view's first (pen) colour from C1 and its second colour from C2.
void SetColoreGRC(uint8_t* grc, const RecordStileColore& pair);
// The next value up (direction 1), down (-1) or the rounded value (0) on the scale 1, 2, ... 9,
// 10 times a power of ten. A negative value is made positive and the direction negated, in the
// caller's arguments too, and the result is negated.
double StepValore(double& value, int32_t& direction);
