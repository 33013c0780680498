// What the writers of the reduced exchange kind share: the frame of a fixed part, its angle and
// sense in the drawing plane, the head rows of a record, and the own style records of an object.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace ridotto {

// A frame is parallel to the drawing plane when its z axis points straight up or down.
inline constexpr double kTolleranzaPiano = 0.0001;

struct Frame {
    Vettore3 O{};
    MatriceRotazione M{};

    static Frame Di(const uint8_t* fissa) {
        Frame f;
        std::memcpy(&f.O, fissa + kOffOrigine, sizeof f.O);
        std::memcpy(f.M.m, fissa + kOffMatrice, sizeof f.M.m);
        return f;
    }
    // The direction of the frame's x axis in the drawing plane.
    double Theta() const { return std::atan2(M.m[1], M.m[0]); }
    // -1 when the frame is seen from below: its counter-clockwise angles run clockwise.
    double Senso() const { return M.m[8] < 0 ? -1.0 : 1.0; }
    bool InPiano() const { return std::fabs(std::fabs(M.m[8]) - 1.0) <= kTolleranzaPiano; }
    Vettore3 Mondo(double x, double y, double z) const {
        return {O.x + M.m[0] * x + M.m[3] * y + M.m[6] * z, O.y + M.m[1] * x + M.m[4] * y + M.m[7] * z,
                O.z + M.m[2] * x + M.m[5] * y + M.m[8] * z};
    }
    Vettore3 Mondo(const Vettore3& p) const { return Mondo(p.x, p.y, p.z); }
};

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

// Rows "<>", keyword, "HM", "HO", "LY".
inline void Testa(ContestoGIF& ctx, std::string_view keyword, int32_t layer) {
    SaveGIFKey(ctx, "<>");
    SaveGIFText(ctx, keyword);
    SaveGIFInt(ctx, "HM", ctx.HM);
    SaveGIFInt(ctx, "HO", ctx.HO);
    SaveGIFInt(ctx, "LY", layer);
}
inline void Punto(ContestoGIF& ctx, const char* kx, const char* ky, const Vettore3& p) {
    SaveGIFReal(ctx, kx, p.x);
    SaveGIFReal(ctx, ky, p.y);
}

// The object's own style record of a slot (kIndiceColore, kIndiceLinea ...), or null.
template <typename T> T* StileProprio(const OggettoEspanso& o, int32_t slot) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    if (!layout || layout->slot[slot] < 0 || !o.fissa) return nullptr;
    return reinterpret_cast<T*>(o.fissa + layout->slot[slot]);
}
inline uint8_t& ModoByte(const OggettoEspanso& o) {
    return o.fissa[LayoutTipoOggetto(o.tipo)->modo];
}

// Colour and line style rows of a curve, in the object form (reference or inline).
void StiliCurva(ContestoGIF& ctx, const OggettoEspanso& o);

// A work object of the type, freed when the holder goes.
struct Lavoro {
    OggettoEspanso o{};
    explicit Lavoro(int32_t tipo) { CreateOggettoTipo(o, tipo); }
    Lavoro() { CreateOggetto(o); }
    ~Lavoro() { TerminateOggetto(o); }
    Lavoro(const Lavoro&) = delete;
    Lavoro& operator=(const Lavoro&) = delete;
};

// Appends the curve's record (the head of its fixed part, a polyline's element list after its
// first 112 bytes) to the fill's own boundary list. Types that cannot bound a fill are skipped.
void AggiungiBordoFill(OggettoEspanso& fill, const OggettoEspanso& curve);

// Removes from a working polyline the elements of a kind no record knows, counting each one.
void PulisciElementiPL(ContestoGIF& ctx, OggettoEspanso& polyline);

} // namespace ridotto
