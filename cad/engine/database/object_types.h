// Object type codes and the per-type layout of an object's fixed part: its size, the prefix that
// packing keeps, the mode byte, the style references with their own-style slots and the size
// fields of the variable part. One table describes every storable type; the object record, the
// packing and the geometry read their offsets from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kTipoPunto = 200200;
inline constexpr int32_t kTipoRetta = 201100;
inline constexpr int32_t kTipoQSpline = 201210;
inline constexpr int32_t kTipoCSpline = 201220;
inline constexpr int32_t kTipoArcoCerchio = 201300;
inline constexpr int32_t kTipoArcoEllisse = 201400;
inline constexpr int32_t kTipoRettangolo = 202100;
inline constexpr int32_t kTipoCerchio = 202200;
inline constexpr int32_t kTipoEllisse = 202300;
inline constexpr int32_t kTipoPoligono = 202400;
inline constexpr int32_t kTipoPolilinea = 203100;
inline constexpr int32_t kTipoQuota = 204100;
inline constexpr int32_t kTipoRiempimento = 205100;
inline constexpr int32_t kTipoImmagine = 205600;
inline constexpr int32_t kTipoScritta = 206110;
inline constexpr int32_t kTipoTesto = 206120;
inline constexpr int32_t kTipoModulo = 207000;
inline constexpr int32_t kTipoSuperficie = 302100;
inline constexpr int32_t kTipoPrisma = 303200;
inline constexpr int32_t kTipoCilindro = 303300;

// Whether an object of that kind can be a boundary a fill keeps in its own list: the curves and
// closed figures of the plane.
constexpr bool TipoBordoRiempimento(int32_t tipo) {
    switch (tipo) {
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse:
    case kTipoRettangolo:
    case kTipoCerchio:
    case kTipoEllisse:
    case kTipoPoligono:
    case kTipoPolilinea:
        return true;
    default:
        return false;
    }
}

// The placement frame that begins every fixed part: origin (24 bytes) and frame matrix (72).
inline constexpr int32_t kOffOrigine = 0;
inline constexpr int32_t kOffMatrice = 24;
inline constexpr int32_t kDimRiferimento = 96;

// Indices of the six style kinds in LayoutOggetto::riferimento / slot (style kind − 20101).
inline constexpr int32_t kIndiceColore = 0;
inline constexpr int32_t kIndiceLinea = 1;
inline constexpr int32_t kIndiceTesto = 2;
inline constexpr int32_t kIndiceQuota = 3;
inline constexpr int32_t kIndiceRiempimento = 4;
inline constexpr int32_t kIndicePunto = 5;

// Fixed-part places of one type; −1 marks a field the type does not have.
struct LayoutOggetto {
    int32_t tipo;
    int32_t dimFissa;       // fixed-part size
    int32_t prefisso;       // stored prefix
    int32_t modo;           // mode byte
    int32_t riferimento[6]; // style references by kind, colour .. point
    int32_t slot[6];        // own-style slots by kind
    int32_t dimVariabile;   // size field of the variable part
    int32_t dimVariabile2;  // second size field (text: its second piece)
};

// The layouts, one row per storable type, and the row of each type code modulo kModuloLayout
// (-1 where no code lands): the codes all differ modulo it, so that a layout is found without
// walking the table; every drawn or expanded object asks for its layout more than once.
inline constexpr int32_t kModuloLayout = 69;
extern const LayoutOggetto kLayoutOggetti[];
extern const std::array<int8_t, kModuloLayout> kRigaLayout;

// The layout of a storable type, or nullptr for any other code.
inline const LayoutOggetto* LayoutTipoOggetto(int32_t tipo) {
    if (tipo < 0) return nullptr;
    const int32_t row = kRigaLayout[static_cast<size_t>(tipo % kModuloLayout)];
    return row >= 0 && kLayoutOggetti[row].tipo == tipo ? &kLayoutOggetti[row] : nullptr;
}

// Polygon: its side count.
inline constexpr int32_t kOffPoligonoLati = 104;

// Label: character count byte and the 256-character text slot.
inline constexpr int32_t kOffScrittaNumCaratteri = 106;
inline constexpr int32_t kOffScrittaTesto = 272;
inline constexpr int32_t kMaxCaratteriScritta = 256;

// Dimension: element count and element-form size field; expanded element header and block.
inline constexpr int32_t kOffQuotaNumElementi = 112;
inline constexpr int32_t kOffQuotaDimVariabile = 116;
inline constexpr int32_t kDimTestaElementoQuota = 16;
inline constexpr int32_t kDimCorpoElementoQuota = 168;
inline constexpr int32_t kDimElementoQuota = kDimTestaElementoQuota + kDimCorpoElementoQuota;
inline constexpr int32_t kMaxCaratteriElementoQuota = 64;

// Fill: the uniform scale of its module copy; the object's mode byte (its mirror bit is the
// mode-byte bit kModoSpecchiato); the boundary byte with its two bits (the boundary comes from
// tied objects, not from the fill; all boundaries make one region, holes by the even-odd rule);
// the fill mode byte and the mode data beyond the stored prefix.
inline constexpr int32_t kOffRiempimentoScala = 96;
inline constexpr int32_t kOffRiempimentoModoOggetto = 112;
inline constexpr int32_t kOffRiempimentoBordo = 113;
inline constexpr uint8_t kRiempimentoBordoDaLegami = 2;
inline constexpr uint8_t kRiempimentoUnaRegione = 4;
inline constexpr int32_t kOffRiempimentoModo = 114;
inline constexpr int32_t kOffRiempimentoModulo = 3736; // fill mode 3: module kind and code
inline constexpr int32_t kDimRiempimentoModulo = 8;
inline constexpr int32_t kOffRiempimentoSfumatura = 3744; // fill mode 4: shading data
inline constexpr int32_t kDimRiempimentoSfumatura = 56;

// Surface: vertex and face counts, bytes in use of the variable part, the mode byte (its mirror
// bit reverses the front side of the faces), the closure byte and the solid styles.
inline constexpr int32_t kOffSuperficieNumVertici = 96;
inline constexpr int32_t kOffSuperficieNumFacce = 100;
inline constexpr int32_t kOffSuperficieDimVariabile = 104;
inline constexpr int32_t kOffSuperficieModo = 108;
inline constexpr int32_t kOffSuperficieChiusura = 109;
inline constexpr int32_t kOffSuperficieStili = 112;
inline constexpr int32_t kDimStiliSolidi = 48;

// Entry sizes of the three lists of a working object.
inline constexpr int32_t kDimLegame = 24;
inline constexpr int32_t kDimParametro = 12;
inline constexpr int32_t kDimReale = 8;
