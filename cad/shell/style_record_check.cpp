#include "cad/shell/style_record_check.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/use_counters.h"
#include "cad/shell/style_rules.h"

namespace {

// The object's own style of the kind index (kIndiceTesto, kIndiceQuota), when it carries one: a
// type with a slot for it and no style of the table named (code 0). Only then is the record stored
// with the object, and drawn and measured; a named style replaces the copy whenever the object is
// drawn or measured.
uint8_t* OwnStyle(OggettoEspanso& object, int32_t index, int32_t size) {
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    if (!layout || !object.fissa || layout->slot[index] < 0) return nullptr;
    const int32_t slot = layout->slot[index];
    const int32_t reference = layout->riferimento[index];
    if (object.dimFissa < slot + size) return nullptr;
    if (reference >= 0) {
        if (object.dimFissa < reference + 4) return nullptr;
        int32_t code = 0;
        std::memcpy(&code, object.fissa + reference, sizeof code);
        if (code != 0) return nullptr;
    }
    return object.fissa + slot;
}

// The settings of one expanded dimension style that were reset (kImpostazione...).
int32_t ResetDimensionStyle(RecordStileQuota& style) {
    const int32_t reset = ResetDamagedDimensionStyle(style);
    return ((reset & kQuotaUnitaRipristinate) ? kImpostazioneUnitaStiliQuota : 0) |
           ((reset & kQuotaValoriRipristinati) ? kImpostazioneStiliQuota : 0);
}

// The setting a style of the kind belongs to in the notice; 0 for the kinds not checked (colours:
// every value is a colour).
int32_t SettingOfKind(int32_t kind) {
    switch (kind) {
    case kStileLinea:
        return kImpostazioneStiliLinea;
    case kStileTesto:
        return kImpostazioneStiliTesto;
    case kStileQuota:
        return kImpostazioneStiliQuota;
    case kStileCampitura:
        return kImpostazioneStiliTratteggio;
    case kStilePunto:
        return kImpostazioneStiliPunto;
    default:
        return 0;
    }
}

// The settings of one expanded record of the kind that were reset.
int32_t ResetExpandedStyle(uint8_t* record, int32_t kind) {
    switch (kind) {
    case kStileLinea:
        return ResetDamagedLineStyle(*reinterpret_cast<RecordStileLinea*>(record)) ? kImpostazioneStiliLinea
                                                                                   : 0;
    case kStileTesto:
        return ResetDamagedTextStyle(*reinterpret_cast<RecordStileTesto*>(record)) ? kImpostazioneStiliTesto
                                                                                   : 0;
    case kStileQuota:
        return ResetDimensionStyle(*reinterpret_cast<RecordStileQuota*>(record));
    case kStileCampitura:
        return ResetDamagedFillStyle(*reinterpret_cast<RecordStileTratteggio*>(record))
                   ? kImpostazioneStiliTratteggio
                   : 0;
    case kStilePunto:
        return ResetDamagedPointStyle(*reinterpret_cast<RecordStilePunto*>(record)) ? kImpostazioneStiliPunto
                                                                                    : 0;
    default:
        return 0;
    }
}

// The kinds whose records are checked in the style tables.
constexpr int32_t kTipiControllati[] = {kStileLinea, kStileTesto, kStileQuota, kStileCampitura, kStilePunto};
// The kinds whose records are checked where an object carries its own. Objects' own line, fill and
// point records are left as they are: stored drawings hold records there that no dialog made (a
// zero record in a slot the object is drawn without), which the drawing copes with.
constexpr int32_t kTipiPropriControllati[] = {kStileTesto, kStileQuota};

// A text style's face name reaching past the bytes its entry stores would be read from the
// entries beside it.
bool NameBeyondEntry(const uint8_t* record, int32_t kind, int32_t stored) {
    if (kind != kStileTesto) return false;
    const int8_t units = static_cast<int8_t>(record[offsetof(RecordStileTesto, NN)]);
    return stored < kTestaStileTesto || (units > 0 && stored < kTestaStileTesto + 2 * units);
}

bool CarriesCheckedStyle(int32_t type) {
    const LayoutOggetto* layout = LayoutTipoOggetto(type);
    if (!layout) return false;
    for (const int32_t kind : kTipiPropriControllati)
        if (layout->slot[kind - kStileColore] >= 0) return true;
    return false;
}

} // namespace

int32_t ResetDamagedStyleRecords(StiliModulo& table) {
    const int32_t kind = table.testa.tipo;
    if (SettingOfKind(kind) == 0) return 0;
    int32_t reset = 0;
    for (int32_t pos = 1; pos <= table.voci.count; ++pos) {
        BoxElementHead head = *reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, pos));
        // Stored bytes beyond the largest expanded record are no part of one.
        StileEspanso record{};
        const int32_t stored = std::clamp(head.dataSize, 0, kDimStileMassima);
        if (stored > 0)
            std::memcpy(record.byte, BoxElementData(table.voci, pos), static_cast<size_t>(stored));
        int32_t entry = 0;
        if (NameBeyondEntry(record.byte, kind, stored)) {
            InitStileTesto(*reinterpret_cast<RecordStileTesto*>(record.byte));
            entry = SettingOfKind(kind);
        } else if (EspandiStile(record.byte, kind) != kStileLetto) {
            entry = SettingOfKind(kind); // already its kind's default record
        }
        entry |= ResetExpandedStyle(record.byte, kind);
        if (entry == 0) continue;
        // The entry keeps its place, code and use counter; its name, in the parallel Box, stays.
        ComprimiStile(record.byte, head.dataSize, kind);
        head.dataPos = 0;
        BoxElementDel(table.voci, pos);
        BoxElementIns(table.voci, pos, &head, record.byte);
        reset |= entry;
    }
    return reset;
}

int32_t ResetDamagedStyleRecords(RecordModulo& module) {
    int32_t reset = 0;
    for (const int32_t kind : kTipiControllati)
        reset |= ResetDamagedStyleRecords(module.stili[kind - kStileColore]);
    OggettoEspanso object{};
    CreateOggetto(object);
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        // Only the objects of a type with a slot for a checked style are expanded.
        const auto& descriptor =
            *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
        if (!CarriesCheckedStyle(descriptor.tipo)) continue;
        EspandiOggettoModulo(module, pos, object);
        int32_t own = 0;
        for (const int32_t kind : kTipiPropriControllati) {
            const int32_t size = DimensioneStileEspanso(kind);
            uint8_t* slot = OwnStyle(object, kind - kStileColore, size);
            if (!slot) continue;
            StileEspanso style;
            std::memcpy(style.byte, slot, static_cast<size_t>(size));
            if (const int32_t r = ResetExpandedStyle(style.byte, kind); r != 0) {
                std::memcpy(slot, style.byte, static_cast<size_t>(size));
                own |= r;
            }
        }
        if (own == 0) continue;
        // Stored again at its place with its code, ties and counters as they were: only values of
        // its own styles changed, which nothing counts.
        uint8_t* data = nullptr;
        Allocate(data, 0);
        if (!data) break;
        DescrittoreOggetto stored{};
        ComprimiOggetto(object, stored, data);
        BoxElementDel(module.oggetti, pos);
        BoxElementIns(module.oggetti, pos, &stored, data);
        Deallocate(data);
        reset |= own;
    }
    TerminateOggetto(object);
    return reset;
}

int32_t ResetDamagedStyleRecords(RecordDocumento& document) {
    int32_t reset = 0;
    for (Box& modules : document.moduli) {
        for (int32_t pos = 1; pos <= modules.count; ++pos) {
            RecordModulo* module = reinterpret_cast<ElementModulo*>(BoxElementAt(modules, pos))->modulo;
            if (module) reset |= ResetDamagedStyleRecords(*module);
        }
    }
    return reset;
}
