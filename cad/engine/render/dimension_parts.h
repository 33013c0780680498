// What the line and mark drawers of a dimension read from its working object: frame, kind,
// flags, point count, arc radius and its own (already view-scaled) style, and the points of its
// element list, each read within the list's bounds.
#pragma once

#include <cstdint>
#include <cstring>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace quota_parti {

// Fixed-part places of a dimension beyond the frame.
inline constexpr int32_t kOffDistanza = 96;  // ds
inline constexpr int32_t kOffNumPunti = 112; // n
inline constexpr int32_t kOffTipo = 120;     // TQ
inline constexpr int32_t kOffFlag = 121;     // FL
inline constexpr int32_t kOffStile = 128;    // the own dimension style
inline constexpr int32_t kDimFissa = kOffStile + kDimStileQuota;

inline constexpr uint8_t kRovesciata = 0x02; // FL: reversed
inline constexpr double kPassoBase = 0.02;   // stacked baseline lines: L5 steps of 2 % of D

// Style bytes and view values the dimension drawers read.
inline constexpr uint8_t kModoDimensioneCarta = 0x01; // style MD: sizes kept in paper units
inline constexpr uint8_t kContornoPieno = 8;          // line style MD: thick outlines filled
inline constexpr int32_t kColoriOggetto = 1;          // modoColore: the objects' own colours

// -1 only for a negative value.
inline double Segno(double v) {
    return v < 0 ? -1.0 : 1.0;
}

template <typename T> T Campo(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The fixed-part fields of one dimension, copied out of its (packed) record.
struct DatiQuota {
    Vettore3 origine{};
    MatriceRotazione matrice{};
    RecordStileQuota stile{};
    int32_t tipo = 0;
    int32_t n = 0;
    double ds = 0;
    bool rovesciata = false;

    // Reads a fixed part of at least kDimFissa bytes.
    void Leggi(const uint8_t* fissa) {
        origine = Campo<Vettore3>(fissa + kOffOrigine);
        matrice = Campo<MatriceRotazione>(fissa + kOffMatrice);
        std::memcpy(&stile, fissa + kOffStile, sizeof stile);
        tipo = fissa[kOffTipo];
        n = Campo<int32_t>(fissa + kOffNumPunti);
        ds = Campo<double>(fissa + kOffDistanza);
        rovesciata = (fissa[kOffFlag] & kRovesciata) != 0;
    }
    // False for an object that is not a dimension with a whole fixed part.
    bool Leggi(const OggettoEspanso& oggetto) {
        if (oggetto.tipo != kTipoQuota || !oggetto.fissa || oggetto.dimFissa < kDimFissa) return false;
        Leggi(oggetto.fissa);
        return true;
    }
    double D() const { return stile.dm; }
    // Spacing of stacked baseline lines: one L5 step count of 2 % of D per element.
    double PassoBase() const { return static_cast<int8_t>(stile.L5) * stile.dm * kPassoBase; }
};

// xp and yp of element c (1-based); false when the list cannot give them (the list routine has
// reported it) or the element's body is too short to hold them.
inline bool PuntoQuota(const OggettoEspanso& oggetto, int32_t c, double& xp, double& yp) {
    uint8_t *header = nullptr, *body = nullptr;
    if (!ElementoLista(oggetto, c, header, body)) return false;
    if (Campo<int32_t>(header + 4) < 16) return false;
    xp = Campo<double>(body);
    yp = Campo<double>(body + 8);
    return true;
}

} // namespace quota_parti
