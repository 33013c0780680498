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

// Length of one polyline element (kind 203101, 203103, 203105 or 203200) as the sum of the chords
// of its points: 2 for a segment, 1000 for a curved piece.
double LunghezzaElementoPolilinea(int32_t kind, const uint8_t* body);
