// The pen state of the view record (line kind, widths, dash pattern, caps, join, fill mode) as
// line and fill styles load it, the pens and brushes made from it on the view's device contexts,
// the wrappers that apply one device-context call to both contexts of a view record, and the
// colour packing helpers.
#pragma once

#include <cstdint>

struct RecordStileLinea;
struct FamigliaTratteggio;
struct OggettoEspanso;

// TipoLinea.
inline constexpr int32_t kLineaContinuaSottile = 1;
inline constexpr int32_t kLineaContinuaSpessa = 2;
inline constexpr int32_t kLineaTratteggiataSottile = 3;
inline constexpr int32_t kLineaTratteggiataSpessa = 4;

// What CreatePenLine selected over: the previous pen and brush (0 when none was made) and the
// background mode to put back (0 when unchanged); tenute when the pen and brush belong to the
// repaint pass's store and are not deleted with the object.
struct PennaLinea {
    uint32_t pennaPrecedente = 0;
    uint32_t pennelloPrecedente = 0;
    int32_t modoSfondo = 0;
    bool tenute = false;
};

// What CreatePenText selected over: previous pen, brush, background mode and font (0 when the
// item was not made).
struct PennaTesto {
    uint32_t pennaPrecedente = 0;
    uint32_t pennelloPrecedente = 0;
    int32_t modoSfondo = 0;
    uint32_t fontPrecedente = 0;
};

// Loads the pen state from a line style already scaled to the view. Returns 1, or 0 when the
// style's line type is outside 1..5: that is document data the drawers cannot use, reported once
// ("StileLinea"); the caller skips the object. The pen state is then left as far as it was set.
int32_t StileLinea(uint8_t* grc, const RecordStileLinea& style);
// Loads the widths of element i (1-based) of a polyline into the pen state when the polyline
// carries per-element widths and the view draws widths; a width below one pixel makes the element
// thin. Element 1 records the line kind the style gave and every later element starts from it
// again. A single curve (line, spline, arc, rectangle, circle, ellipse, polygon) is its own one
// element: its one width pair is that of element 1. Any other object (or an element without its
// width pair) leaves the style's width.
void StileLineaElemento(uint8_t* grc, const OggettoEspanso& polilinea, int32_t elemento);
// Loads the pen state for the hatch lines of one family; parameters are the family's seven
// scaled values (the sixth the width, the seventh the dash factor). Returns 1, or 0 for a family
// kind other than 1 or 2 (reported once as "StileFillToGRC").
int32_t StileFillToGRC(uint8_t* grc, const FamigliaTratteggio& family, const double (&parameters)[7]);
// Makes a cosmetic pen (and by colour mode a brush) from the pen state and selects them.
void CreatePenLine(uint8_t* grc, PennaLinea& pen);
void DeletePenLine(uint8_t* grc, PennaLinea& pen);
// From ApriScortaPenne to ChiudiScortaPenne (the repaint pass of the view record grc), the pens
// and brushes CreatePenLine makes for grc are kept by style and colour and selected again for the
// next object that draws with the same, instead of being made and deleted object by object.
// Opening a store closes the one before; closing deletes what it kept.
void ApriScortaPenne(const uint8_t* grc);
void ChiudiScortaPenne(const uint8_t* grc);
// Pen (as wide as the pen state's width, except for rubber bands), brush and font for texts.
void CreatePenText(uint8_t* grc, PennaTesto& pen);
// The font of the text state, 200 device pixels high, made but not selected (0 on failure).
uint32_t CreateFontText(uint8_t* grc);
void DeletePenText(uint8_t* grc, PennaTesto& pen);

// Both device contexts of the view record: the output context when it differs from the
// attribute context, and the attribute context when there is one.
uint32_t SelectObjectGRC(uint8_t* grc, uint32_t object);
// With a region: intersect both clips with it; with 0: remove both clips.
void SelectClipRgnGRC(uint8_t* grc, uint32_t region);
// -1 when the output context was saved and differs from the attribute context, else the
// attribute context's state number (0 when none).
int32_t SaveDCGRC(uint8_t* grc);
// -1 when the last restore succeeded, else 0.
int32_t RestoreDCGRC(uint8_t* grc, int32_t state);

// The three low bytes of a colour 0x00BBGGRR (RGBColore, which packs them, is the database's).
void ComponentiRGB(int32_t colour, int32_t& red, int32_t& green, int32_t& blue);
