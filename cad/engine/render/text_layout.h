// Layout of a text string in the text's own frame (x along the writing direction, y up, world
// units of the character height): one character cell per character from the view record's text
// state and the font selected into the view's device context (200 device pixels high), the box
// of a string, the cells moved to the text's anchor point, and the border polygon around a string.
#pragma once

#include <cstddef>
#include <cstdint>

struct Vettore3;
struct ABC;

// One character cell. Its outline is the parallelogram (x, y), (x + larghezza, y),
// (x + larghezza + spostamentoAlto, y + altezza), (x + spostamentoAlto, y + altezza). Reversed
// text has negative larghezza (x is then the right edge), upside-down text negative altezza.
struct CELL {
    double x; // corner on the lower (descent) edge
    double y;
    double baselineDx;      // from the corner to the glyph origin on the baseline
    double baselineDy;      // from the corner to the baseline: the scaled font descent
    double larghezza;       // width along x
    double altezza;         // height
    double spostamentoAlto; // x offset of the upper edge against the lower one (height x slant)
};
static_assert(sizeof(CELL) == 56, "a cell is seven doubles");
static_assert(offsetof(CELL, baselineDy) == 24 && offsetof(CELL, spostamentoAlto) == 48);

// One ABC record per character, asked of the view's metric context (the attribute context, else
// the output context) and converted to device pixels. A failed query is reported
// ("StringToABC"); the records not measured are left 0.
void StringToABC(uint8_t* grc, ABC* abc, const char16_t* text, int32_t n);

// Lays out the n characters into m cells (m = n, or n + 1 for the cell where a further
// character would go). A cell width or character height that is not positive is reported
// ("StringToCELL") and the layout goes on with it. At most m cells are written.
void StringToCELL(uint8_t* grc, const char16_t* text, int32_t n, CELL* cells, int32_t m);

// StringToCELL, then, for an anchor code 1..9 of the text state, the cells are moved so that
// the anchor point of the string's box lies at the origin.
void StringToCELLAncora(uint8_t* grc, const char16_t* text, int32_t n, CELL* cells, int32_t m);

// Box of the string's cells (always holding the origin): box[0] the minimum corner, box[1] the
// maximum, z 0. An empty string gives (0, 0)-(0, height). widen non-zero: x grows by the text
// margin on both sides.
void StringToBox(uint8_t* grc, Vettore3 (&box)[2], const char16_t* text, int32_t n, int16_t widen);

// Border polygon around the string with the text margin, moved by the anchor code: 4 corners,
// or 6 when the characters run diagonally (both step factors non-zero). corners holds 6.
void StringToBordo(uint8_t* grc, Vettore3* corners, const char16_t* text, int32_t n, int32_t anchor,
                   int32_t& count);
