// The border of a label as a closed polyline, and the text style a label or text object is laid
// out with. Laying a string out needs the fonts of a view, which the renderer owns; the renderer
// is built on the geometry kernel, so it installs its layout routines here at start-up.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordModulo;
struct RecordStileTesto;
struct Vettore3;

// Label (206110) fields beside the character count and text of object_types.h.
inline constexpr int32_t kOffScrittaFattore = 96; // real: size factor
inline constexpr int32_t kOffScrittaModo = 104;   // mode byte
inline constexpr int32_t kOffScrittaAncora = 105; // signed byte: anchor code 1..9

// Corners a string border can have (6 for a diagonal run of characters, else 4).
inline constexpr int32_t kMaxAngoliBordo = 6;

// Lays out the border of n characters of text with the view's text state and writes its corners
// (z = 0, kMaxAngoliBordo of room) in the text's own frame, placed by the anchor code, and their
// number (4 or 6). The renderer's routine makes and releases its own font.
using BordoTestoHook = void (*)(uint8_t* grc, Vettore3* corners, const char16_t* text, int32_t n,
                                int32_t anchor, int32_t& count);
// Sets the view's per-object switches (colours, line widths, paper sizes) for an object by code.
using AttributiOggettoHook = void (*)(uint8_t* grc, OggettoEspanso& object, int32_t code);
// Each installs its routine and returns the one installed before; nullptr removes it.
BordoTestoHook SetBordoTestoHook(BordoTestoHook hook);
AttributiOggettoHook SetAttributiOggettoHook(AttributiOggettoHook hook);

// The text style of a label or text object: the entry of the module's text-style table named by
// the object's text-style reference when that is above 0, otherwise the object's own record.
// With refresh the entry is also copied over the object's own record. A reference the table
// lacks (damaged data) takes the own record and returns false, for the caller to report; another
// type, or a fixed part too short for its own style, is the fatal error "StileTestoOggetto" and
// gives the standard text style.
bool StileTestoOggetto(RecordModulo& module, OggettoEspanso& object, RecordStileTesto& style, bool refresh);

// Copies the label's characters (its count byte, at most 255 and never beyond its fixed part)
// into text, which holds 256 units, and returns their number.
int32_t CaratteriScritta(const OggettoEspanso& label, char16_t* text);

// The border of a label as a closed polyline of segments (a created working object, replaced):
// the label's style loaded into the module's view record, the border laid out by the installed
// routine, one segment per border side. The polyline has the label's frame and starts at the
// first border corner, so its points are the border's corners in the module. Without an
// installed layout routine (or without a view record) this is the fatal error "RTestoBordo" and
// the polyline has no elements.
void RTestoBordo(RecordModulo& module, OggettoEspanso& label, OggettoEspanso& polilinea);
