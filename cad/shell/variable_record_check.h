// The values of a module's variables as a file brings them (a document, an exchange file, the
// clipboard), checked with the rules of the variables grids before a procedure or a dialog uses
// them.
#pragma once

struct RecordModulo;

// A real variable's elements, stored and current: the grids take only finite numbers, so a value
// that is none (NaN, infinite) becomes 0, what a new real variable holds. True when any did.
bool ResetDamagedVariableValues(RecordModulo& module);
