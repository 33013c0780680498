// Typed reads and writes of view-record fields by byte offset, shared by the renderer's files.
// The record is a byte block (byte-copied between modules), so fields are read with memcpy.
#pragma once

#include <cstdint>
#include <cstring>

#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace grc {

inline constexpr int32_t Stored(int32_t storedOffset) {
    return kGRCStoredOffset + storedOffset;
}

template <typename T> inline T Get(const uint8_t* record, int32_t at) {
    T v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
template <typename T> inline void Put(uint8_t* record, int32_t at, const T& v) {
    std::memcpy(record + at, &v, sizeof v);
}
inline int32_t Int(const uint8_t* record, int32_t at) {
    return Get<int32_t>(record, at);
}
inline double Real(const uint8_t* record, int32_t at) {
    return Get<double>(record, at);
}
inline void SetInt(uint8_t* record, int32_t at, int32_t v) {
    Put(record, at, v);
}
inline void SetReal(uint8_t* record, int32_t at, double v) {
    Put(record, at, v);
}

// Often used fields.
inline int32_t Scopo(const uint8_t* r) {
    return Int(r, kGRCScopo);
}
inline bool Stopped(const uint8_t* r) {
    return Int(r, kGRCStop) == 1;
}
inline double Scala(const uint8_t* r) {
    return Real(r, Stored(kGRCScale));
}
inline double OrigineX(const uint8_t* r) {
    return Real(r, Stored(kGRCOriginX));
}
inline double OrigineY(const uint8_t* r) {
    return Real(r, Stored(kGRCOriginY));
}
inline int32_t ModoVista(const uint8_t* r) {
    return Int(r, Stored(kGRCModoVista));
}
inline int32_t TipoProiezione(const uint8_t* r) {
    return Int(r, Stored(kGRCTipoProiezione));
}

} // namespace grc
