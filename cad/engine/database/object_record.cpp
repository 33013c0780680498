/*
 * Manages the life of a working object record: a fixed part plus four separately sized blocks for
 * variable data, ties, parameters and reals. A record is created once, deep-copied as often as
 * needed and terminated to release its blocks. The rest reads or changes single facts in the fixed
 * part, finding type-dependent offsets through LayoutTipoOggetto and reporting an unknown type as
 * a fatal error. The sizes kept beside the blocks are byte capacities, separate from the entry
 * counts, and the bounds checks here rely on them.
 */
#include "cad/engine/database/object_record.h"

#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

// The record is overwritten before anything is allocated, so it must not own blocks on entry:
// their pointers would be lost without being released.
void CreaBlocchi(OggettoEspanso& o, int32_t dimFissa) {
    o = OggettoEspanso{};
    Allocate(o.fissa, dimFissa);
    o.dimFissa = dimFissa;
    Allocate(o.variabile, kDimBloccoIniziale);
    o.dimVariabile = kDimBloccoIniziale;
    Allocate(o.legami, kDimBloccoIniziale);
    o.dimLegami = kDimBloccoIniziale;
    Allocate(o.parametri, kDimBloccoIniziale);
    o.dimParametri = kDimBloccoIniziale;
    Allocate(o.reali, kDimBloccoIniziale);
    o.dimReali = kDimBloccoIniziale;
}

template <class T> void CopiaBlocco(T*& target, int32_t& dimTarget, const T* source, int32_t dimSource) {
    // The target takes the source's exact capacity, even if smaller than its own, and the whole
    // block is copied, not just the entries in use.
    Reallocate(target, dimSource);
    dimTarget = dimSource;
    if (target && source && dimSource > 0) std::memcpy(target, source, static_cast<size_t>(dimSource));
}

} // namespace

void CreateOggetto(OggettoEspanso& oggetto) {
    CreaBlocchi(oggetto, kDimFissaIniziale);
}

void CreateOggettoTipo(OggettoEspanso& oggetto, int32_t tipo) {
    int32_t size = kDimFissaIniziale;
    // For an unknown type the size is left untouched, so the initial size set above stands.
    SizeStOggetto(size, tipo);
    CreaBlocchi(oggetto, size);
    oggetto.tipo = tipo;
}

void TerminateOggetto(OggettoEspanso& oggetto) {
    Deallocate(oggetto.fissa);
    Deallocate(oggetto.variabile);
    Deallocate(oggetto.legami);
    Deallocate(oggetto.parametri);
    Deallocate(oggetto.reali);
    // With zero capacities the style and mode accessors below skip the released fixed part, and
    // packing's Capienza obtains a block again instead of trusting an old size.
    oggetto.dimFissa = oggetto.dimVariabile = oggetto.dimLegami = 0;
    oggetto.dimParametri = oggetto.dimReali = 0;
}

void CopyOggetto(OggettoEspanso& target, const OggettoEspanso& source) {
    // A self-copy would reallocate the very blocks it is about to read.
    if (&target == &source) return;
    target.codice = source.codice;
    target.tipo = source.tipo;
    target.layer = source.layer;
    CopiaBlocco(target.fissa, target.dimFissa, source.fissa, source.dimFissa);
    CopiaBlocco(target.variabile, target.dimVariabile, source.variabile, source.dimVariabile);
    CopiaBlocco(target.legami, target.dimLegami, source.legami, source.dimLegami);
    CopiaBlocco(target.parametri, target.dimParametri, source.parametri, source.dimParametri);
    CopiaBlocco(target.reali, target.dimReali, source.reali, source.dimReali);
    target.numLegami = source.numLegami;
    target.numParametri = source.numParametri;
    target.numReali = source.numReali;
    target.utente = source.utente;
    target.riserva = 0;
}

void SizeStOggetto(int32_t& size, int32_t tipo) {
    const LayoutOggetto* layout = LayoutTipoOggetto(tipo);
    if (!layout) {
        CADFatalError("SizeStOggetto");
        return;
    }
    size = layout->dimFissa;
}

// Results sit at kind index + 1, so element 0 stays 0, as does a kind the type lacks. Addresses
// point into the fixed part and hold only until that block is reallocated.
void StiliOggetto(const OggettoEspanso& oggetto, intptr_t (&riferimenti)[7], int32_t mode) {
    for (intptr_t& word : riferimenti)
        word = 0;
    const LayoutOggetto* layout = LayoutTipoOggetto(oggetto.tipo);
    if (!layout) {
        CADFatalError("StiliOggetto");
        return;
    }
    if (mode != kStiliLeggiIndirizzi && mode != kStiliLeggiValori) return;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t offset = layout->riferimento[k];
        if (offset < 0 || offset + 4 > oggetto.dimFissa) continue;
        uint8_t* cell = oggetto.fissa + offset;
        if (mode == kStiliLeggiIndirizzi) {
            riferimenti[k + 1] = reinterpret_cast<intptr_t>(cell);
        } else {
            int32_t value = 0;
            std::memcpy(&value, cell, 4);
            riferimenti[k + 1] = value;
        }
    }
}

void ModoOggetto(OggettoEspanso& oggetto, int32_t& value, int32_t mode) {
    const LayoutOggetto* layout = LayoutTipoOggetto(oggetto.tipo);
    if (!layout) {
        CADFatalError("ModoOggetto");
        return;
    }
    if (layout->modo >= oggetto.dimFissa) return; // a fixed part not yet grown to its type
    // Only the low byte is stored: 0x103 is written as 3. Any other mode does nothing.
    if (mode == 1)
        value = oggetto.fissa[layout->modo];
    else if (mode == 2)
        oggetto.fissa[layout->modo] = static_cast<uint8_t>(value & 0xFF);
}

void TrasformazioneOModulo(const uint8_t* fissa, Vettore3& origine, MatriceRotazione& matrice) {
    std::memcpy(&origine, fissa + kOffOrigine, sizeof origine);
    std::memcpy(&matrice, fissa + kOffMatrice, sizeof matrice);
    double scala[3];
    std::memcpy(scala, fissa + kOffModuloScala, sizeof scala);
    // The matrix is stored by columns, so each scale factor multiplies three consecutive elements;
    // mirroring then negates the third column. With a third factor of 2, m[8] = 1 becomes 2, or -2
    // when mirrored.
    for (int32_t column = 0; column < 3; ++column)
        for (int32_t row = 0; row < 3; ++row)
            matrice.m[3 * column + row] *= scala[column];
    const int32_t modo = fissa[LayoutTipoOggetto(kTipoModulo)->modo];
    if (modo & kModoSpecchiato)
        for (int32_t row = 0; row < 3; ++row)
            matrice.m[6 + row] = -matrice.m[6 + row];
}

void AccumulaAttributiOModulo(const VoceLayer& voce, int32_t (&accumulatore)[3]) {
    constexpr int32_t kSenzaColore = 0x800;
    accumulatore[0] += 1;
    // The flag is tested before this entry's flags are merged, so the entry that brings 0x800
    // still sets the colour and only later ones cannot. Colours 5, 7 (with 0x800) and 9 leave 7,
    // with a count of 3.
    if (!(accumulatore[2] & kSenzaColore)) accumulatore[1] = voce.colore;
    accumulatore[2] |= voce.flags;
}
