// Small helpers shared by the object and fill block readers and writers: values of a row, fields
// of a fixed part, and the common handling of a row of an object block.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cad/engine/database/number_text.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_rows.h"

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
inline void Wr(uint8_t* p, int32_t off, double v) {
    std::memcpy(p + off, &v, 8);
}
inline int32_t RdI(const uint8_t* p, int32_t off) {
    int32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
inline void WrI(uint8_t* p, int32_t off, int32_t v) {
    std::memcpy(p + off, &v, 4);
}

// The current row (valid after TakeRowGIF gave a length), its key and its value.
inline std::string_view RigaGIF(const ContestoGIF& ctx) {
    return {ctx.Riga(), static_cast<size_t>(ctx.avanzamento > 2 ? ctx.avanzamento - 2 : 0)};
}
inline std::string_view Chiave(const ContestoGIF& ctx) {
    return RigaGIF(ctx).substr(0, 2);
}
inline std::string_view Valore(const ContestoGIF& ctx) {
    const std::string_view r = RigaGIF(ctx);
    return r.size() > 3 ? r.substr(3) : std::string_view{};
}

} // namespace gif_valori

// Member rows of integers and of reals (kinds 21 and 22).
void SaveGIFMembriInteri(ContestoGIF& ctx, const int32_t* values, int32_t n);
void SaveGIFMembriReali(ContestoGIF& ctx, const double* values, int32_t n);
// The object's style of a slot: the reference row with the context's number of the slot when it
// is not 0, else the inline sub-block of the own record.
void StileOggettoGIF(ContestoGIF& ctx, int32_t slot, const uint8_t* record);
// Reads an inline style sub-block of the slot after its "<<" and kind rows; 0 done.
int32_t SubStileGIF(ContestoGIF& ctx, int32_t slot, uint8_t* record);
// The module entry of the map with file number n, and the object entry of a file module.
bool ModuloDaNumeroGIF(const ContestoGIF& ctx, int32_t n, int32_t& tipoModulo, int32_t& codiceModulo);
bool OggettoDaNumeroGIF(const ContestoGIF& ctx, int32_t tipoModulo, int32_t codiceModulo, int32_t n,
                        int32_t& tipo, int32_t& codice);
