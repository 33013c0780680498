// The repaint of a module: OnDrawMD, then DisegnaOggettoCDM for each object position until the
// view record's stop is 1, then OnDrawMDEnd. The per-object gate skips hidden layers, culls by
// cached extents against the repaint or pick box, and hands the expanded object to the
// dispatcher. The depth buffer of shaded 3-D views lives from OnDrawMD to OnDrawMDEnd of the
// outermost pass.
#pragma once

#include <cstdint>
#include <vector>

struct RecordDocumento;
struct RecordModulo;
struct OggettoEspanso;

// The repaint request of the view: kind (0 normal, 1 after a data change, 2 and 3 inverted),
// interruption request, then the changed flags of colour, line, text, dimension, fill and point
// styles.
using RecordRidisegno = int32_t[8];

void OnDrawMD(RecordDocumento& document, RecordModulo& module, const RecordRidisegno& request);
void DisegnaOggettoCDM(RecordDocumento& document, RecordModulo& module, int32_t position);
// The position after `position` of the next object the repaint may draw (count + 1 when none):
// objects whose cached boxes miss the repaint box are passed over, so that a loop
//   for (p = ProssimoOggettoCDM(module, 0); p <= count; p = ProssimoOggettoCDM(module, p))
// visits only what the view can show. Drawing order stays the module's order.
int32_t ProssimoOggettoCDM(RecordModulo& module, int32_t position);
// The same answer for a whole repaint at once: positions holds, ascending, the positions the
// repaint may draw, and the result is true; false (positions empty) when every position from 1
// to the object count is to be visited. A loop over the list draws what the loop above draws, in
// the module's order, without asking position by position.
bool OggettiDaDisegnareCDM(RecordModulo& module, std::vector<int32_t>& positions);
void OnDrawMDEnd(RecordDocumento& document, RecordModulo& module, const RecordRidisegno& request);
// Sizes the module's depth buffer to the window and fills it with 1e100.
void AzzeraProfondita(RecordModulo& module);
// Frees the module's depth buffer and clears the view record's link to it.
void RilasciaProfondita(RecordModulo& module);
// The depth buffer of the current pass and its entry count, or nullptr when there is none or it
// was made for another window size (the surface drawer then draws without depth).
double* BufferProfondita(const uint8_t* grc, int32_t& count);
// Per-object switches (attributoColori, attributoSpessori, attributoDimensioni); mode 2 is what
// the dispatcher passes.
void SetAttributiOggetto(uint8_t* grc, OggettoEspanso& object, int32_t mode);
