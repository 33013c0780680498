/*
 * Holds the table of fixed-part layouts and, built from it at compile time, the index that turns a
 * type code into its row. A lookup takes the code modulo 69, reads the row number, then compares
 * the row's own type, because an unknown code can land on a used remainder. Both tables are
 * compile-time constants, so they are ready before any run-time initialisation reads them.
 */
#include "cad/engine/database/object_types.h"

#include <iterator>

namespace {

constexpr int32_t N = -1;

// Stored prefixes end just after the type's style references, so every field packing needs
// (references, character count, variable-part sizes) lies inside the prefix.
} // namespace

// The own-style slots start exactly where the prefix ends, so a stored prefix keeps the references
// and leaves out the slots: a text has references at 136 and 140, prefix 144, slots at 144 and
// 152. Rows may stand in any order, since they are reached through the index.
extern constexpr LayoutOggetto kLayoutOggetti[] = {
    // type, fixed, prefix, mode, references (C L T Q R P), slots (C L T Q R P), sizes
    {kTipoPunto, 152, 120, 104, {112, N, N, N, N, 116}, {120, N, N, N, N, 128}, N, N},
    {kTipoRetta, 176, 136, 120, {128, 132, N, N, N, N}, {136, 144, N, N, N, N}, N, N},
    {kTipoQSpline, 200, 160, 144, {152, 156, N, N, N, N}, {160, 168, N, N, N, N}, N, N},
    {kTipoCSpline, 224, 184, 168, {176, 180, N, N, N, N}, {184, 192, N, N, N, N}, N, N},
    {kTipoArcoCerchio, 176, 136, 120, {128, 132, N, N, N, N}, {136, 144, N, N, N, N}, N, N},
    {kTipoArcoEllisse, 184, 144, 128, {136, 140, N, N, N, N}, {144, 152, N, N, N, N}, N, N},
    {kTipoRettangolo, 168, 128, 112, {120, 124, N, N, N, N}, {128, 136, N, N, N, N}, N, N},
    {kTipoCerchio, 160, 120, 104, {112, 116, N, N, N, N}, {120, 128, N, N, N, N}, N, N},
    {kTipoEllisse, 168, 128, 112, {120, 124, N, N, N, N}, {128, 136, N, N, N, N}, N, N},
    {kTipoPoligono, 160, 120, 108, {112, 116, N, N, N, N}, {120, 128, N, N, N, N}, N, N},
    {kTipoPolilinea, 160, 120, 104, {112, 116, N, N, N, N}, {120, 128, N, N, N, N}, 100, N},
    {kTipoQuota, 756, 128, 121, {N, N, N, 124, N, N}, {N, N, N, 128, N, N}, 116, N},
    {kTipoRiempimento, 3800, 128, 112, {120, N, N, N, 124, N}, {128, N, N, N, 136, N}, 108, N},
    {kTipoImmagine, 192, 192, 188, {N, N, N, N, N, N}, {N, N, N, N, N, N}, 184, N},
    {kTipoScritta, 784, 120, 104, {112, N, 116, N, N, N}, {120, N, 128, N, N, N}, N, N},
    {kTipoTesto, 296, 144, 128, {136, N, 140, N, N, N}, {144, N, 152, N, N, N}, 120, 124},
    {kTipoModulo, 136, 136, 128, {N, N, N, N, N, N}, {N, N, N, N, N, N}, N, N},
    {kTipoSuperficie, 160, 120, 108, {112, 116, N, N, N, N}, {120, 128, N, N, N, N}, 104, N},
    {kTipoPrisma, 176, 136, 120, {128, 132, N, N, N, N}, {136, 144, N, N, N, N}, N, N},
    {kTipoCilindro, 168, 128, 116, {120, 124, N, N, N, N}, {128, 136, N, N, N, N}, N, N},
};

namespace {

// Sets each remainder to -1, then enters each row number at its type's remainder: 200200 % 69 is
// 31, so element 31 holds row 0.
constexpr std::array<int8_t, kModuloLayout> Righe() {
    std::array<int8_t, kModuloLayout> row{};
    row.fill(-1);
    for (size_t i = 0; i < std::size(kLayoutOggetti); ++i) {
        int8_t& r = row[static_cast<size_t>(kLayoutOggetti[i].tipo % kModuloLayout)];
        if (r >= 0) throw "two type codes share a row"; // stops the compilation
        r = static_cast<int8_t>(i);
    }
    return row;
}

} // namespace

extern constexpr std::array<int8_t, kModuloLayout> kRigaLayout = Righe();
