// The engine side of printing a module: the print job (job kind 414) that saves, restores and
// accepts the module's print settings and lets the user pick the print window or the sheet
// position; the computation of the printed window, scale and sheet from the settings; the XOR
// frame the view shows while printing is set up; the page layout of a print (one sheet when the
// window fits, else the sheets of the grid anchored at the sheet position that the window
// touches); and the clip of a printed page to its drawing area.
#pragma once

#include <cstdint>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/geometry/input_record_layout.h"

struct RecordDocumento;
struct RecordModulo;
struct RecordStampa;
struct PrintSettingsBlock;

// Commands of the print job (param of the start event).
inline constexpr int32_t kStampaInizio = 100900;     // save the settings, compute the window
inline constexpr int32_t kStampaAnteprima = 100901;  // nothing (before a preview)
inline constexpr int32_t kStampaAnnulla = 100903;    // restore the saved settings
inline constexpr int32_t kStampaAccetta = 100904;    // the settings are accepted
inline constexpr int32_t kStampaRiquadro = 100910;   // pick the print rectangle by two corners
inline constexpr int32_t kStampaFoglio = 100920;     // move the sheet (with sub-command 100921)
inline constexpr int32_t kStampaFoglioPunto = 100921;

// Parts of the print frame.
inline constexpr int32_t kFrameWindow = 1; // the shading outside the print window
inline constexpr int32_t kFrameSheet = 2;  // the sheet outline

void InputStampa(RecordDocumento& document, RecordModulo& module, RecordInput& input, EventoJob& event);
void InputStampa_Comandi(RecordModulo& module, RecordInput& input);
void InputStampa_Store(RecordModulo& module, RecordInput& input);
// The hide entry of the point routine for the print job: marker, cross-hair, preview and working
// objects off, no snap remembered.
void TracciaOffStampa(RecordDocumento& document, RecordModulo& module, RecordInput& input);

// Recomputes the derived print values (window, fit ratio, print scale, centred sheet) from the
// settings and the module's current view.
void CalcolaFinestraStampa(RecordModulo& module);
void CalcolaFinestraStampa(PrintSettingsBlock& settings, const uint8_t* grc);
// XOR-draws the print frame parts into the view: drawing twice erases.
void DisegnaFinestraStampa(RecordDocumento& document, RecordModulo& module, int32_t parts);
// Intersects the clip of both device contexts of the view record with its drawing area.
void ClipAreaDisegno(uint8_t* grc);
// The colour of the print frame for a view background (0x00BBGGRR): a background too dark to
// show it gives grey 100.
int32_t ColoreFoglio(int32_t background);

// The number of sheets a print of the settings takes (at least 1).
int32_t PagineStampa(const PrintSettingsBlock& settings);
// The page record (operation 13 of the view record) of page 1..PagineStampa: pages run from
// the top row down, left to right in each row. False for a page outside the print.
bool PaginaStampa(const PrintSettingsBlock& settings, int32_t page, RecordStampa& record);
