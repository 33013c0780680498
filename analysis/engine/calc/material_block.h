// The property block of a material (the 23 doubles from byte 268 of a material element): the
// places of its values by material family, named by their byte offset in the element, and the
// reads and writes of one value. The block lies packed in the component records, so every value
// is copied bytewise.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr int32_t kBlockStart = 268;

// Concrete.
inline constexpr int32_t kClsRck = 268;
inline constexpr int32_t kClsFck = 276;
inline constexpr int32_t kClsCs = 292;
inline constexpr int32_t kClsEpsC2 = 316;
inline constexpr int32_t kClsEpsCu2 = 324;
inline constexpr int32_t kClsEpsC3 = 332;
inline constexpr int32_t kClsEpsCu3 = 340;
inline constexpr int32_t kClsEsponenteN = 396;
inline constexpr int32_t kClsFcd = 404;
inline constexpr int32_t kClsEpsCLim = 412;
inline constexpr int32_t kClsEpsCuLim = 420;
inline constexpr int32_t kClsEpsC2Lim = 428;
inline constexpr int32_t kClsEpsTLim = 436;
inline constexpr int32_t kClsFctd = 444;

// Structural and reinforcing steel.
inline constexpr int32_t kAccFyk = 268;
inline constexpr int32_t kAccFtk = 276;
inline constexpr int32_t kAccEs = 284;
inline constexpr int32_t kAccCs = 292;
inline constexpr int32_t kAccEpsUd = 300;
inline constexpr int32_t kAccEpsUk = 308;
inline constexpr int32_t kAccEpsYT = 316;
inline constexpr int32_t kAccEpsTT = 324;
inline constexpr int32_t kAccEpsUT = 332;
inline constexpr int32_t kAccFtd = 396;
inline constexpr int32_t kAccFyd = 404;
inline constexpr int32_t kAccEpsUdLim = 412;

// Tendon steel.
inline constexpr int32_t kCavFptk = 268;
inline constexpr int32_t kCavFpyk = 276;
inline constexpr int32_t kCavFp0k = 284;
inline constexpr int32_t kCavFp01k = 292;
inline constexpr int32_t kCavFp02k = 300;
inline constexpr int32_t kCavFp1k = 308;
inline constexpr int32_t kCavEp = 316;
inline constexpr int32_t kCavCs = 324;
inline constexpr int32_t kCavEpsUd = 332;
inline constexpr int32_t kCavEpsUk = 340;
inline constexpr int32_t kCavEpsYT = 348;
inline constexpr int32_t kCavFptd = 396;
inline constexpr int32_t kCavFpyd = 404;
inline constexpr int32_t kCavEpsUdLim = 412;
inline constexpr int32_t kCavFp0d = 420;
inline constexpr int32_t kCavFp01d = 428;
inline constexpr int32_t kCavFp02d = 436;
inline constexpr int32_t kCavFp1d = 444;

// Generic resisting material: point i (1-6) of its diagram, strain then stress.
inline constexpr int32_t GenEps(int32_t i) {
    return 268 + 16 * (i - 1);
}
inline constexpr int32_t GenSigma(int32_t i) {
    return 276 + 16 * (i - 1);
}

// The design slots, written by the design-value routines.
inline constexpr int32_t kDesignSlotsStart = 396;
inline constexpr int32_t kDesignSlotCount = 7;

inline double BlockValue(const void* block, int32_t offset) {
    double value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + (offset - kBlockStart), sizeof value);
    return value;
}

inline void SetBlockValue(void* block, int32_t offset, double value) {
    std::memcpy(static_cast<uint8_t*>(block) + (offset - kBlockStart), &value, sizeof value);
}
