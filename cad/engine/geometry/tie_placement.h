// The placement of a hanging object: its stored placement is relative to a frame on node points
// of the object it hangs on, and chains of hanging objects compose level by level.
#pragma once

struct OggettoEspanso;
struct RecordModulo;

// Gives an expanded object that hangs on another its placement in the module; other objects are
// left unchanged. The caller has evaluated the object's parameters. A hung-on object missing
// from the module, or a chain that comes back to an object it already passed (only from damaged
// data), ends the placement at the last sound level.
void ApplicaTieOggetto(RecordModulo& module, OggettoEspanso& oggetto);
