// The extents box: a tick and the minimum and maximum corners. It is the 56-byte head of every
// packed object in a Box heap, so its byte layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct Limiti {
    int32_t tick;     // tick count when computed; 0 invalid; INT32_MAX valid until repacked
    int32_t reserved; // keeps the reals on 8-byte boundaries, as stored
    double minimo[3];
    double massimo[3];
};
static_assert(sizeof(Limiti) == 56);
static_assert(offsetof(Limiti, minimo) == 8 && offsetof(Limiti, massimo) == 32);

struct OggettoEspanso;
struct RecordModulo;

// A box counts as unset while its maximum x is beyond this magnitude.
inline constexpr double kLimiteNonCalcolato = 1e300;
inline constexpr double kLimiteNonImpostato = 1e299;
inline constexpr int32_t kTickPermanente = 2147483647;

// Widens box to hold other; an unset other changes nothing; box's tick is not touched.
void UnisciLimiti(Limiti& box, const Limiti& other);
// Empties box; flag 1 also sets its tick to 0.
void ResetLimiti(Limiti& box, int32_t flag);
// An unset box becomes a cube around the object's placement origin whose half side is the
// origin's distance from (0,0,0) / 1,000,000; a set box is left alone.
void LimitiMinimiOggetto(const OggettoEspanso& object, Limiti& box);
// result = the box of source's corners mapped by matrix x p + origin (matrix column by column);
// result's tick is kept. Four corners when source is flat in z, else eight.
void TrasformaLimiti(const double (&origin)[3], const double (&matrix)[9], Limiti& result,
                     const Limiti& source);
// Invalidates the cached boxes of objects: kind 0 all, 1-6 those with a positive style
// reference of that kind (colour .. point), any other none. The module's box tick goes to 0
// whenever an object's does.
void ResetLimitiOggetti(RecordModulo& module, int32_t styleKind);
// Over the object's parameter list: the greatest change tick of the variables it names (0 when
// none), and usesVariables = 1 when at least one entry names a variable.
void TickVariabiliOggetto(const RecordModulo& module, const OggettoEspanso& object, int32_t& newest,
                          int32_t& usesVariables);
