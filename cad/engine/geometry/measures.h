// Measures of an object: length, perimeter, area, surface area and volume, in the object's own
// units. The object is a working record whose parameters and ties the caller has applied.
#pragma once

#include <cstdint>

struct OggettoEspanso;

// The value of a measure that was not computed.
inline constexpr double kMisuraNonCalcolata = 1e300;

inline constexpr int32_t kMisuraLunghezza = 0;
inline constexpr int32_t kMisuraPerimetro = 1;
inline constexpr int32_t kMisuraArea = 2;
inline constexpr int32_t kMisuraSuperficie = 3;
inline constexpr int32_t kMisuraVolume = 4;

// Sets all five measures to kMisuraNonCalcolata, then those the object's type has.
void MisureOggetto(const OggettoEspanso& oggetto, double (&misure)[5]);
