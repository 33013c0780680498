// Restyling: one style reference replaced by another on the selected objects. The command's
// dialog leaves in the input record the kind pair (restyleResult: tens digit the kind to find,
// units digit the kind to put; 1 colour, 2 line, 3 text, 4 dimension, 5 fill, 6 point), the code
// to find (restyleFind) and the code to put (restyleReplace).
#pragma once

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Rewrites every selected object whose reference of the find kind is the code to find: the
// reference the pair chooses (the put kind's when one of the pair is colour, the same kind when
// both agree) takes the code to put. Objects that use their own style data there (reference 0)
// and pairs without a meaning are left alone. Each object is replaced through object access, so
// the styles' use counters and the undo buffer follow.
void ModificaOggettoRiassegnaStili(RecordDocumento& document, RecordModulo& module, RecordInput& record);
