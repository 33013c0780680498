// The use counters of the variables a block names: raised and lowered as blocks come and go, and
// counted for the engine.
#pragma once

#include <cstdint>

struct RecordModulo;
struct VoceVariabile;

// Raises or lowers the counter of the module's variable code; a code the module no longer has,
// or a counter with no use left to lower, is passed over.
void UpdateVariableUse(RecordModulo& module, int32_t code, bool add);
// Adds 1 to the first entry whose code is code.
void CountVariableUse(VoceVariabile* entries, int32_t count, int32_t code);
