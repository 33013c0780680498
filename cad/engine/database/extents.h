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
