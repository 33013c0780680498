// The 32-bit point and rectangle records of window placements and control messages
// (right and bottom exclusive). Byte-exact: they are copied into stored records.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct POINT {
    int32_t x;
    int32_t y;
};
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
#pragma pack(pop)
static_assert(sizeof(POINT) == 8);
static_assert(sizeof(RECT) == 16);
