// The design shear resistance of the section at the verification temperature for every row of the
// shear actions, and its ratio to the acting shear, by the verification type of the document:
// 1 members with shear reinforcement (web crushing and stirrup yielding at a variable strut
// angle), 2 members without shear reinforcement, 3 prestressed simply supported members without
// shear reinforcement.
#pragma once

#include <cstdint>

struct AzioneTaglio;
struct DatiTaglio;
struct RisultatoTaglio;

// The ratio shown for a verification that needs no resistance (no shear) or far more than it asks.
inline constexpr double kShearRatioCap = 99.99;

// One action row: writes the result row and returns false when the section's quantities do not
// allow a verification (a concrete area, web width, depth or lever arm that is zero, negative,
// undefined or left at "no level", or a type-3 root of a negative number): the row's resistance
// and ratio are then 0, never a pass.
bool CalcolaRigaVRd(const DatiTaglio& data, const AzioneTaglio& action, int32_t kind, double cotTeta,
                    RisultatoTaglio& result);

// Every row of packet 4012 into packet 6301 (rebuilt with the same row count when it has another);
// returns the number of rows that could not be verified.
int32_t CalcoloVRd();
