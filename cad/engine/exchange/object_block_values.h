// Small helpers shared by the object and fill block readers and writers: values of a row, fields
// of a fixed part, and the common handling of a row of an object block.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cad/engine/database/number_text.h"
#include "cad/engine/exchange/object_block_rows.h"

namespace gif_valori {

inline bool Intero(std::string_view v, int32_t& out) {
    if (v.empty()) return false;
    return StringToInt4(out, v.data(), static_cast<int32_t>(v.size())) == 0;
}
// Reals must be finite: a file that carries a NaN or an infinity is refused at its row.
inline bool Reale(std::string_view v, double& out) {
    if (v.empty()) return false;
    return StringToReal8(out, v.data(), static_cast<int32_t>(v.size())) == 0 && std::isfinite(out);
}
inline double Rd(const uint8_t* p, int32_t off) {
    double v;
    std::memcpy(&v, p + off, 8);
    return v;
}
inline void Wr(uint8_t* p, int32_t off, double v) { std::memcpy(p + off, &v, 8); }
inline int32_t RdI(const uint8_t* p, int32_t off) {
    int32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
inline void WrI(uint8_t* p, int32_t off, int32_t v) { std::memcpy(p + off, &v, 4); }

// The key and value of the current row.
inline std::string_view Chiave(const LettoreBloccoGIF& ctx) { return ctx.Riga().substr(0, 2); }
inline std::string_view Valore(const LettoreBloccoGIF& ctx) {
    const std::string_view r = ctx.Riga();
    return r.size() > 3 ? r.substr(3) : std::string_view{};
}

} // namespace gif_valori
