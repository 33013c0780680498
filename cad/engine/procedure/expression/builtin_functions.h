// The computations of the 45 built-in functions, on arguments already converted to their
// declared types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cad/engine/procedure/expression/evaluation.h"

struct RecordModulo;

// ABS, MIN, MAX, CEIL and FLOOR: computed in integers when no argument is real.
inline bool IsIntegerFunction(int32_t pos) {
    return pos >= 20 && pos <= 24;
}

// Computes function pos with result type type (13 for the integer forms above); 0 or a run-time
// error.
int32_t ComputeFunction(int32_t pos, int32_t type, const std::vector<EvalFnParam>& args, RecordModulo& module,
                        EvalFnParam& result);

// Case mapping and white space of text values, the same on every system and in every locale:
// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
char16_t UpperUnit(char16_t c);
char16_t LowerUnit(char16_t c);
bool IsSpaceUnit(char16_t c);
