// Where the lines of a text object go and the border corners of labels and texts, in the
// object's own frame: what the extents, snaps and explode of these objects use. The lines of a
// text are laid out one under the other (by the text's two line steps), each placed on its own
// insertion point by the anchor code, and the whole block is then anchored on the object's origin.
#pragma once

#include <cstdint>
#include <vector>

#include "cad/engine/database/text_lines.h"

struct OggettoEspanso;
struct RecordModulo;
struct Vettore3;

// Loads the text style of a label (206110) or text (206120) into the module's view record: the
// module's table entry named by its text-style reference (copied first over its own record) or
// its own record, at its size factor, with its anchor code and mode byte. Returns 0, loading
// nothing, for another type or a fixed part too short for the type.
int32_t CaricaStileTesto(RecordModulo& module, OggettoEspanso& object);

// True when the view's text state can be laid out: a finite positive cell width and height and
// finite slant and steps. A text of zero, negative or non-finite size (a label at size factor 0
// is a legal null object; a damaged style may hold anything) is neither measured nor drawn, so
// it never reaches the layout's fatal error.
bool TestoMisurabile(const uint8_t* grc);

// The characters of one line of a text object.
std::vector<char16_t> CaratteriRigaTesto(const OggettoEspanso& text, const RigaTesto& riga);

// The origin of every line of a text object (one Vettore3 per line, TestoNumeroRighe of them,
// z = 0) in the object's own frame, placed by the anchor code of the view's text state (codes
// outside 1..9 place as code 1). The caller has loaded the text's style and selected its font.
void TestoPosizioniCaratteri(uint8_t* grc, const OggettoEspanso& text, Vettore3* origins);

// The border corners of a label (z = 0) in its own frame: the label's style (the module's table
// entry named by its text-style reference, which is first copied over its own record) at its
// size factor and anchor code, measured through the module's view record. corners holds 6;
// count is 4, or 6 when the characters run diagonally.
void LimitiLabel(RecordModulo& module, OggettoEspanso& label, Vettore3* corners, int32_t& count);

// The border corners of every line of a text object (z = 0) in its own frame, line after line,
// each line's 4 or 6 corners around that line's characters where the line is placed; a line
// without characters still gives 4 corners (its empty box with the margins). corners must hold
// 6 per line (6 x TestoNumeroRighe). A text without a line table gives count 0 and no corners.
// The style is taken as LimitiLabel takes it.
void LimitiTesto(RecordModulo& module, OggettoEspanso& text, Vettore3* corners, int32_t& count);

// The border of a string laid out with the view's text state in a font of its own (made,
// selected, then released), placed by the anchor code as the anchored cells are (no shift for
// codes outside 1..9). corners holds 6; count is 4 or 6. The geometry kernel's label borders
// reach it through the hook that InitRenderer installs.
void BordoTestoVista(uint8_t* grc, Vettore3* corners, const char16_t* text, int32_t n, int32_t anchor,
                     int32_t& count);
