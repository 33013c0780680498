// Reading and writing the little-endian words and reals of byte records (packed objects, element
// lists, table elements) at any alignment.
#pragma once

#include <cstdint>
#include <cstring>

namespace byte_fields {

inline int32_t ReadWord(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
inline void WriteWord(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }
inline double ReadReal(const uint8_t* at) {
    double v;
    std::memcpy(&v, at, 8);
    return v;
}
inline void WriteReal(uint8_t* at, double v) { std::memcpy(at, &v, 8); }

} // namespace byte_fields
