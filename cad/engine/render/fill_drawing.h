// Drawing of fill objects: solid colour, hatch lines, copies of a module and colour shades over
// one or more closed boundaries, and the two pick tests on them (wholly inside the pick box,
// touching it). Hatch and shade patterns of one boundary are drawn by hatch_patterns.h; this file
// chooses the route, builds the clip regions and draws solid and module fills.
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;
struct OggettoEspanso;

// Fill type byte (TipoFill).
inline constexpr int32_t kFillSolido = 1;
inline constexpr int32_t kFillTratteggio = 2;
inline constexpr int32_t kFillModulo = 3;
inline constexpr int32_t kFillSfumatura = 4;

// Draws or tests an expanded fill of the module through the module's view record, by the draw
// purpose and the fill type; its style must already be scaled to the view and its colours and
// pen state prepared. Test outcomes are left in colpito and stop. The document is handed to the
// module-instance drawer for module fills. The pen state's fill mode is 0 afterwards. Fatal
// reports: "Fill1" (a type outside 1..4 in display or output), "Fill2" (the same in a touch
// test), "Fill3" (a purpose outside 1..4), "ObjectFillToRP" (a boundary of a type without
// region points).
void ObjectFillToRP(RecordDocumento& document, RecordModulo& module, OggettoEspanso& fill);
// Solid fill with the pen state's pen and brush: all boundaries as one poly-polygon (holes by the
// even-odd rule) when they form one region, else each as a polygon of its own. Under the test
// purposes the boundaries are tested as areas.
void DrawFillSolid(RecordModulo& module, OggettoEspanso& fill, int32_t boundaries);
// Hatch, module or shade fill drawn under clip regions of the boundaries (one region for all, or
// one per boundary). In a touch test the boundaries must first be touched as an area; then the
// pattern itself, unclipped, decides.
void DrawFillPattern(RecordDocumento& document, RecordModulo& module, OggettoEspanso& fill,
                     int32_t boundaries);
