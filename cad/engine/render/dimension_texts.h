// The texts of a dimension: where each element's text box goes and how large it is (prefix,
// value, upper and lower tolerance, unit and suffix laid out in one box), the value texts in the
// style's linear and angular units, and the drawing of the boxes' frames and parts.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordStileQuota;

// Characters of a value text (its buffer), and the parts of one text.
inline constexpr int32_t kMaxTestoValoreQuota = 64;
inline constexpr int32_t kPartiTestoQuota = 6;
// Part numbers (0-based places in BoxQuota::parti).
inline constexpr int32_t kPartePrefisso = 0;
inline constexpr int32_t kParteValore = 1;
inline constexpr int32_t kParteTolleranzaSuperiore = 2;
inline constexpr int32_t kParteTolleranzaInferiore = 3;
inline constexpr int32_t kParteUnita = 4;
inline constexpr int32_t kParteSuffisso = 5;

// One part of a dimension text. Its characters point into the dimension's style or element list;
// a part that shows a number has none and is formed from its number when measured or drawn.
struct ParteTestoQuota {
    int32_t presente;        // 1 when the part belongs to the text (drawn only with lunghezza > 0)
    const char16_t* testo;   // nullptr for a number part
    int32_t lunghezza;       // characters
    double numero;           // the number shown by a number part
    double scala;            // size factor against the text style
    double origineX, origineY; // text origin inside the box (before the box's rotation)
    double angoloX, angoloY;   // lower-left corner inside the box
    double larghezza, altezza;
};

// The text box of one element, in the dimension's frame. After the first pass of QuotaBox (x, y)
// is the anchor and angolo the dimension's direction there; after the second, (x, y) is the box's
// lower-left corner and angolo the text direction.
struct BoxQuota {
    int32_t usato; // 1 when the element carries a text
    double x, y;
    double angolo;
    double larghezza, altezza;
    ParteTestoQuota parti[kPartiTestoQuota];
};

// The number of elements of a dimension whose list can be read (0 when it cannot, or when the
// object is not a sound dimension): the size of the BoxQuota array the routines below take.
int32_t NumeroElementiQuota(const OggettoEspanso& quota);

// Fills the boxes (boxes holds NumeroElementiQuota records, zero-filled) of the elements that
// pass the view's element filter: anchor, direction and value by kind, the parts measured with
// the style's text style, then the layout and placement. Returns early when stop turns 1. A kind
// outside 10..80 is the fatal error "QuotaBox" and no element gets a box.
void QuotaBox(uint8_t* grc, OggettoEspanso& quota, BoxQuota* boxes);
// Fills and measures the parts of every used box whose element passes the filter, with the
// style's text style loaded into the view (its text pen made and deleted around the work).
void QuotaGetBox(uint8_t* grc, BoxQuota* boxes, OggettoEspanso& quota);
// The value text of a number for the dimension's kind (fixed part of a dimension): a length in
// the linear unit (rounded to the style's step), an angle in the angular unit; length 0 for the
// leader. buffer holds kMaxTestoValoreQuota characters.
void QuotaGetBox_vUdMA(const uint8_t* fissa, double value, char16_t* buffer, int32_t& length);
// The text of an angle in the style's angular unit (plain number, or degrees, minutes and
// seconds). An angular unit code outside 1..4 is the fatal error "QuotaGetBox_vUdMA" (length 0).
void QuotaTestoAngolo(char16_t* buffer, double angle, int32_t& length, const RecordStileQuota& style);
// Draws the frames (style T2 bit value 2, and the text style's border) and the parts of the boxes
// QuotaBox filled, in the texts' colours when the view draws object colours.
void QuotaTesti(uint8_t* grc, OggettoEspanso& quota, BoxQuota* boxes);
