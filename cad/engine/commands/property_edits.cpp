/*
 * Fills the dialog fields from the selected objects and, when asked to write, puts the fields back
 * into the module. The entry point counts the usable selection entries and takes either a path for
 * one object or a path for several; both load objects into the one work object record.objectBuilt
 * and store it again through AccessMDOgg. For one object the geometric rows are loaded too, and
 * writing starts by checking them. For several, codes, layer and attributes are merged into a
 * common value or a marker, and markers are skipped when writing. Since the work object is shared,
 * an object must be stored before the next one is expanded.
 */
#include "cad/engine/commands/property_edits.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/commands/display_order.h"
#include "cad/engine/commands/property_rows.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/services/engine_services.h"

namespace {

using byte_fields::ReadWord;

// Display attribute bits of the mode byte, in the order of the three dialog fields.
constexpr int32_t kBitAttributo[3] = {0x10, 0x20, 0x40};

constexpr int32_t kNumStili = 6;

// Counting, filling and writing all use this test, so they agree on which selection entries take
// part.
bool Oggetto(const ElementoSelezione& e) {
    return e.stato != 0 && e.codice > 0;
}

int32_t* Attributo(DatiProprieta& p, int32_t k) {
    return k == 0 ? &p.forceColour : k == 1 ? &p.forceLineWidth : &p.forceStyleZoom;
}

// The kinds whose code a type holds but the dialog does not edit.
bool NonEditato(int32_t tipo, int32_t kind) {
    switch (tipo) {
    // These codes are reported as kStileNonEditato on reading and skipped on writing, so the
    // stored values survive the dialog.
    case kTipoQuota:
        return kind == kIndiceColore || kind == kIndiceLinea;
    case kTipoImmagine:
        return kind == kIndiceColore;
    case kTipoScritta:
    case kTipoTesto:
        return kind == kIndiceLinea;
    default:
        return false;
    }
}

// The kind of own style data the dialog edits for a type (line, text, dimension or fill), -1
// for none: a point keeps its own colour only.
int32_t KindDatiPropri(const LayoutOggetto& layout) {
    // The order of the list decides: the first kind with a slot wins, so a type with several slots
    // exposes a single own style block.
    for (int32_t kind : {kIndiceLinea, kIndiceTesto, kIndiceQuota, kIndiceRiempimento})
        if (layout.slot[kind] >= 0) return kind;
    return -1;
}

// Merges the code b of one more object into the result a. The stronger state wins: kStileAssente,
// then kStileNonEditato, then kStileDiverso, then a common code. Codes 5, 5, 7 give 5 and then
// kStileDiverso; two objects that both hold 0 also give kStileDiverso, because 0 is never taken as
// a shared code.
int32_t Unisci(int32_t a, int32_t b) {
    if (a < kStileNonEditato) {
        CADFatalError("ModificaOggettoSTIMulti");
        return a;
    }
    if (a == kStileNonEditato) return b == kStileAssente ? kStileAssente : b >= 0 ? kStileNonEditato : a;
    if (a == kStileDiverso || a == 0) {
        if (b == kStileNonEditato) return kStileNonEditato;
        if (b == kStileAssente) return kStileAssente;
        if (b >= 0) return kStileDiverso;
        return a;
    }
    if (a == kStileAssente) return a;
    // a is a code of the module's table.
    if (b == kStileNonEditato) return kStileNonEditato;
    if (b == kStileAssente) return kStileAssente;
    if (b == 0 || (b >= 1 && b != a)) return kStileDiverso;
    return a;
}

// The display attributes of the mode byte: 0 clears a bit, 1 sets it, anything else keeps it.
void ScriviAttributi(DatiProprieta& p, OggettoEspanso& o) {
    if (ModificaOggettoCSZtest(o.tipo) != 1) return;
    int32_t mode = 0;
    // The current mode byte is read first so that its other bits are carried over. With mode 0x30
    // and fields 0, marker, 1 the result is 0x60: 0x10 cleared, 0x20 kept, 0x40 set.
    ModoOggetto(o, mode, 1);
    for (int32_t k = 0; k < 3; ++k) {
        if (*Attributo(p, k) == 0) mode &= ~kBitAttributo[k];
        if (*Attributo(p, k) == 1) mode |= kBitAttributo[k];
    }
    ModoOggetto(o, mode, 2);
}

void LeggiAttributi(OggettoEspanso& o, int32_t (&values)[3]) {
    int32_t mode = 0;
    ModoOggetto(o, mode, 1);
    for (int32_t k = 0; k < 3; ++k)
        values[k] = (mode & kBitAttributo[k]) ? 1 : 0;
}

// Replaces the object at pos by the record's work object; false when the object list refused it.
bool Sostituisci(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t pos) {
    // Acceptance is judged by the object count, which a replacement must leave as it was.
    const int32_t count = module.oggetti.count;
    AccessMDOgg(d, module, r.objectBuilt, pos, kAccessoSostituisci, 0, 0);
    return module.oggetti.count == count;
}

// The buffers of the work object are created on first use and then reused from object to object.
void Espandi(RecordModulo& module, RecordInput& r, int32_t pos) {
    if (!r.objectBuilt.fissa) CreateOggetto(r.objectBuilt);
    EspandiOggettoModulo(module, pos, r.objectBuilt);
}

// Two reals (start and end thickness) per element: per polyline element, else one pair.
void DimensionaReali(OggettoEspanso& o, int32_t elements) {
    // A polyline of 4 elements gets 8 reals, a line gets 2, and a polyline with no elements still
    // gets one pair.
    const int32_t count = 2 * std::max(1, o.tipo == kTipoPolilinea ? elements : 1);
    if (o.dimReali < count * kDimReale || !o.reali) {
        void* block = o.reali;
        Reallocate(block, count * kDimReale);
        if (!block) {
            CADFatalError("ModificaOggettoProprieta");
            return;
        }
        o.reali = static_cast<double*>(block);
        // dimReali is a size in bytes, while numReali below counts reals.
        o.dimReali = count * kDimReale;
    }
    // Reals past the old count are new: they start at 0.
    for (int32_t k = std::max(0, o.numReali); k < count; ++k)
        o.reali[k] = 0;
    o.numReali = count;
}

// Thicknesses that are all 0 draw as no thickness at all: such a list is not kept.
void TogliRealiVuoti(OggettoEspanso& o) {
    for (int32_t k = 0; o.reali && k < o.numReali; ++k)
        if (o.reali[k] != 0) return;
    // Only the count is cleared; the block and its size stay for the next DimensionaReali.
    o.numReali = 0;
}

// The order matters: variables are resolved before anything is read, and the reals are sized
// before the rows are filled, so that a thickness typed for an object that had none has a place to
// go. The work object must then stay untouched, because UnoScrivi edits it without expanding the
// object again.
void UnoRiempi(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t pos) {
    Espandi(module, r, pos);
    OggettoEspanso& o = r.objectBuilt;
    // A bound field, and every measure computed from it, shows the value the object is drawn with:
    // its variable's, not the one the object keeps from before it was bound.
    if (o.numParametri > 0) ParametriOggetto(module, o);
    DatiProprieta& p = r.properties;
    p.dialogLayer = o.layer;
    int32_t values[3];
    LeggiAttributi(o, values);
    for (int32_t k = 0; k < 3; ++k)
        *Attributo(p, k) = values[k];
    const int32_t elements =
        o.tipo == kTipoPolilinea && o.fissa ? std::max(0, ReadWord(o.fissa + kOffPolilineaNumElementi)) : 1;
    DimensionaReali(o, elements);
    ModificaOggettoSTI(module, r, 1);
    ModificaOggettoDim(d, r, 1);
}

void UnoScrivi(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t pos) {
    // The check comes before the first write, since ModificaOggettoSTI already changes the work
    // object.
    if (const int32_t refused = VerificaOggettoDim(r); refused != 0) {
        int32_t button = 0;
        MessageCode(refused, button);
        r.result = kRisultatoStoreRifiutato;
        return;
    }
    DatiProprieta& p = r.properties;
    ModificaOggettoSTI(module, r, 2);
    ModificaOggettoDim(d, r, 2);
    OggettoEspanso& o = r.objectBuilt;
    // Must follow ModificaOggettoDim, which has just stored the typed thicknesses.
    TogliRealiVuoti(o);
    if (p.dialogLayer != kLayerDiversi) o.layer = p.dialogLayer;
    ScriviAttributi(p, o);
    if (!Sostituisci(d, module, r, pos)) r.result = kRisultatoStoreRifiutato;
}

// The first object found seeds the fields and the later ones are merged in. Objects no longer in
// the module are skipped here, whereas MoltiScrivi stops at them.
void MoltiRiempi(RecordModulo& module, RecordInput& r) {
    DatiProprieta& p = r.properties;
    // Own style data belong to a single object, so addresses left by an earlier fill for one
    // object are dropped.
    p.ownColour = p.ownStyleData = nullptr;
    bool first = true;
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (!Oggetto(r.selList[i])) continue;
        const int32_t pos = BoxElementFind(module.oggetti, r.selList[i].codice);
        if (pos == 0) continue;
        Espandi(module, r, pos);
        int32_t values[3];
        LeggiAttributi(r.objectBuilt, values);
        // A flag is used instead of i == 0 because the leading entries may have been skipped.
        if (first) {
            p.dialogLayer = r.objectBuilt.layer;
            for (int32_t k = 0; k < 3; ++k)
                *Attributo(p, k) = values[k];
            ModificaOggettoSTIMulti(r, 0);
            first = false;
            continue;
        }
        if (p.dialogLayer != r.objectBuilt.layer) p.dialogLayer = kLayerDiversi;
        for (int32_t k = 0; k < 3; ++k)
            if (*Attributo(p, k) != values[k]) *Attributo(p, k) = kAttributoDiverso;
        ModificaOggettoSTIMulti(r, 1);
    }
}

// Each object is expanded, edited and stored in turn. A missing or refused object ends the loop;
// the objects before it have been replaced by then.
void MoltiScrivi(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    DatiProprieta& p = r.properties;
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (!Oggetto(r.selList[i])) continue;
        const int32_t pos = BoxElementFind(module.oggetti, r.selList[i].codice);
        if (pos == 0) {
            r.result = kRisultatoStoreRifiutato;
            return;
        }
        Espandi(module, r, pos);
        ModificaOggettoSTIMulti(r, 2);
        if (p.dialogLayer != kLayerDiversi) r.objectBuilt.layer = p.dialogLayer;
        ScriviAttributi(p, r.objectBuilt);
        if (!Sostituisci(d, module, r, pos)) {
            r.result = kRisultatoStoreRifiutato;
            return;
        }
    }
}

} // namespace

void ModificaOggettoProprieta(RecordDocumento& document, RecordModulo& module, RecordInput& record,
                              int32_t mode) {
    // The index of the first usable entry is kept because, when only one is found, it need not be
    // entry 0.
    int32_t objects = 0, first = -1;
    for (int32_t i = 0; record.selList && i < record.selCount; ++i) {
        if (!Oggetto(record.selList[i])) continue;
        if (first < 0) first = i;
        ++objects;
    }
    if (objects == 0) {
        CADFatalError("ModificaOggettoProprieta");
        return;
    }
    if (mode != 1 && mode != 2) return;
    if (objects > 1) {
        if (mode == 1) {
            // Several objects have no common type name or element list, so values from an earlier
            // fill are cleared.
            record.properties.typeNameId = 0;
            record.properties.elementCount = 0;
            return MoltiRiempi(module, record);
        }
        return MoltiScrivi(document, module, record);
    }
    const int32_t pos = BoxElementFind(module.oggetti, record.selList[first].codice);
    if (pos == 0) {
        // The object is gone (another window deleted it): nothing to show or to change.
        record.result = kRisultatoStoreRifiutato;
        return;
    }
    if (mode == 1) return UnoRiempi(document, module, record, pos);
    UnoScrivi(document, module, record, pos);
}

void ModificaOggettoSTI(RecordModulo& module, RecordInput& record, int32_t mode) {
    OggettoEspanso& o = record.objectBuilt;
    DatiProprieta& p = record.properties;
    if (mode == 2) {
        uint8_t *style = nullptr, *colour = nullptr;
        ModificaOggettoSTI_MOD_Codes(o.fissa, style, colour, p.styleCodes, o.tipo, 2);
        return;
    }
    if (mode != 1) return;
    uint8_t *style = nullptr, *colour = nullptr;
    ModificaOggettoSTI_MOD_Codes(o.fissa, style, colour, p.styleCodes, o.tipo, 1);
    // The own data start from the referenced table entry, so that the dialog shows what is used.
    auto copia = [&module, &o](uint8_t* slot, int32_t kind, int32_t code) {
        const int32_t size = DimensioneStileEspanso(kStileColore + kind);
        // A code below 1 names no table entry, and a slot whose style would run past the fixed
        // part is left alone.
        if (!slot || code < 1 || slot + size > o.fissa + o.dimFissa) return false;
        StiliModulo* table = PointerStiliModulo(module, kStileColore + kind);
        if (!table || BoxElementFind(table->voci, code) == 0) return false;
        BoxElementHead entry{};
        entry.code = code;
        // The entry is read into a full record first, then only the bytes that belong to this kind
        // are copied into the slot.
        StileEspanso record{};
        DescrittoreNomeStile name{};
        char16_t units[kSlotNomeStile] = {};
        AccessStiEdit(module, *table, entry, record.byte, name, units, 0, 11);
        std::memcpy(slot, record.byte, static_cast<size_t>(size));
        return true;
    };
    copia(colour, kIndiceColore, p.styleCodes[kIndiceColore]);
    // The four kinds share the one address in style, so the loop ends at the first successful
    // copy; a later kind would overwrite it.
    for (int32_t kind : {kIndiceLinea, kIndiceTesto, kIndiceQuota, kIndiceRiempimento})
        if (copia(style, kind, p.styleCodes[kind])) break;
    // Both addresses point into the fixed part of the work object: what is written through them is
    // already in the object when UnoScrivi stores it.
    p.ownColour = colour;
    p.ownStyleData = style;
}

void ModificaOggettoSTIMulti(RecordInput& record, int32_t mode) {
    OggettoEspanso& o = record.objectBuilt;
    DatiProprieta& p = record.properties;
    uint8_t *style = nullptr, *colour = nullptr;
    if (mode == 0) return ModificaOggettoSTI_MOD_Codes(o.fissa, style, colour, p.styleCodes, o.tipo, 1);
    if (mode == 2) return ModificaOggettoSTI_MOD_Codes(o.fissa, style, colour, p.styleCodes, o.tipo, 2);
    if (mode != 1) return;
    // The codes of this object go to a local array because p.styleCodes holds the result merged so
    // far.
    int32_t codes[kNumStili];
    ModificaOggettoSTI_MOD_Codes(o.fissa, style, colour, codes, o.tipo, 1);
    for (int32_t k = 0; k < kNumStili; ++k)
        p.styleCodes[k] = Unisci(p.styleCodes[k], codes[k]);
}

void ModificaOggettoSTI_MOD_Codes(uint8_t* fissa, uint8_t*& ownStyleData, uint8_t*& ownColour,
                                  int32_t (&codes)[6], int32_t tipo, int32_t mode) {
    const LayoutOggetto* layout = LayoutTipoOggetto(tipo);
    if (!layout || !fissa) {
        CADFatalError("ModificaOggettoSTI_MOD_Codes");
        return;
    }
    if (mode == 1) {
        for (int32_t k = 0; k < kNumStili; ++k) {
            // Absent is the default, the stored code replaces it, and the not-edited marker comes
            // last so that it hides a code the type does hold.
            codes[k] = kStileAssente;
            if (layout->riferimento[k] >= 0) std::memcpy(&codes[k], fissa + layout->riferimento[k], 4);
            if (NonEditato(tipo, k)) codes[k] = kStileNonEditato;
        }
        const bool colour = layout->slot[kIndiceColore] >= 0 && !NonEditato(tipo, kIndiceColore);
        ownColour = colour ? fissa + layout->slot[kIndiceColore] : nullptr;
        const int32_t kind = KindDatiPropri(*layout);
        ownStyleData = kind >= 0 ? fissa + layout->slot[kind] : nullptr;
        return;
    }
    if (mode != 2) return;
    // Markers are negative, so the test for 0 or more is what keeps them out of the object.
    for (int32_t k = 0; k < kNumStili; ++k)
        if (layout->riferimento[k] >= 0 && !NonEditato(tipo, k) && codes[k] >= 0)
            std::memcpy(fissa + layout->riferimento[k], &codes[k], 4);
}
