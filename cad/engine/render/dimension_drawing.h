// Drawing of a dimension object: its lines and marks, cut around the text boxes when the style
// asks for it, then its texts; and the three primitives (segment, arc, rectangle in the
// dimension's frame) that every part of a dimension is drawn with, so that its lines follow the
// pen state (line kind, dashes, width) like ordinary lines, arcs and rectangles.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct MatriceRotazione;
struct Vettore3;

// Draws the dimension into the view record's device contexts with the pen, text and purpose state
// in force: text boxes, the clip region that keeps lines and marks out of them (style T2 bit
// value 1), extension lines, dimension lines, marks, then the texts. The caller has scaled the
// dimension's own style to the view (ScalaStileQuota). Region failures are the fatal errors
// "Quota_1" (the repaint box), "Quota_2" (a text box) and "Quota_3" (the subtraction); the
// dimension is then left undrawn.
void Quota(uint8_t* grc, OggettoEspanso& quota);

// The segment (x1, y1)-(x2, y2) of the frame, drawn as a line object.
void QuotaLinea(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double x1, double y1,
                double x2, double y2);
// The arc of the given radius about the frame's origin from start over sweep (radians,
// counter-clockwise when positive), drawn as a circle-arc object.
void QuotaArco(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double radius, double start,
               double sweep);
// The rectangle whose lower-left corner is (x, y) of the frame, turned by angle about that corner,
// drawn as a rectangle object.
void QuotaRiquadro(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double x, double y,
                   double angle, double width, double height);
