// Float-to-integer conversion of the image warp: truncation toward zero whatever the rounding
// mode, with values beyond the 32-bit range held at its ends and a value that is not a number
// giving 0, so a wild coordinate can never turn into undefined behaviour.
#pragma once

#include <cstdint>

inline int32_t ImgTroncaIntero(double valore) {
    if (valore >= 2147483647.0) return INT32_MAX;
    if (valore > -2147483649.0) return static_cast<int32_t>(valore);
    return valore < 0.0 ? INT32_MIN : 0;
}
