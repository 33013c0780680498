// One step of the six edit commands (move, rotate, offset, mirror, scale, stretch) applied to
// one selected object: the step reads what the user gave so far from the command's input record
// (typed value, the module's automatic value, or picked points), turns it into a vector, angle,
// distance, factor or plane and transforms the object in its working form. The renderer calls
// the same steps on a working copy for the rubber band, so a step reads nothing but its three
// arguments and changes nothing but the object (the offset step also keeps the side it decided
// and may drop the object, both in the input record).
#pragma once

#include <cstdint>

struct RecordModulo;
struct RecordInput;
struct OggettoEspanso;

void ModificaOggettoTrasla(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto);
void ModificaOggettoRuota(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto);
void ModificaOggettoOffset(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto);
void ModificaOggettoSpecchio(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto);
void ModificaOggettoScala(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto);
void ModificaOggettoStira(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto);
