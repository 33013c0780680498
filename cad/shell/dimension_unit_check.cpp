#include "cad/shell/dimension_unit_check.h"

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
#include "cad/shell/unit_records.h"

static_assert(sizeof(LinearUnit) == offsetof(RecordStileQuota, UA) - offsetof(RecordStileQuota, UL));
static_assert(sizeof(AngleUnit) == sizeof(RecordStileQuota) - offsetof(RecordStileQuota, UA));

namespace {

// The object's own dimension style, when it carries one: a type with a slot for it and no style of
// the table named (code 0). Only then is the record stored with the object, and drawn and measured;
// a named style replaces the copy whenever the object is drawn or measured.
RecordStileQuota* OwnDimensionStyle(OggettoEspanso& object) {
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    if (!layout || !object.fissa || layout->slot[kIndiceQuota] < 0) return nullptr;
    const int32_t slot = layout->slot[kIndiceQuota];
    const int32_t reference = layout->riferimento[kIndiceQuota];
    if (object.dimFissa < slot + static_cast<int32_t>(sizeof(RecordStileQuota))) return nullptr;
    if (reference >= 0) {
        if (object.dimFissa < reference + 4) return nullptr;
        int32_t code = 0;
        std::memcpy(&code, object.fissa + reference, sizeof code);
        if (code != 0) return nullptr;
    }
    return reinterpret_cast<RecordStileQuota*>(object.fissa + slot);
}

// The settings the modules checked since the last DimensionUnitReadCheck began have reset.
int32_t g_nReadCheckReset = 0;

void CheckReadModule(RecordModulo& module) {
    if (ResetDamagedDimensionUnits(module)) g_nReadCheckReset |= kImpostazioneUnitaStiliQuota;
}

bool CarriesDimensionStyle(int32_t type) {
    const LayoutOggetto* layout = LayoutTipoOggetto(type);
    return layout && layout->slot[kIndiceQuota] >= 0;
}

} // namespace

bool ResetDamagedDimensionUnits(RecordStileQuota& style) {
    LinearUnit linear;
    AngleUnit angle;
    std::memcpy(&linear, &style.UL, sizeof linear);
    std::memcpy(&angle, &style.UA, sizeof angle);
    const bool linearSound = IsLinearUnitSound(linear);
    const bool angleSound = IsDimensionAngleUnitSound(angle);
    if (linearSound && angleSound) return false;
    RecordStileQuota fresh;
    InitStileQuota(fresh);
    if (!linearSound) std::memcpy(&style.UL, &fresh.UL, sizeof linear);
    if (!angleSound) std::memcpy(&style.UA, &fresh.UA, sizeof angle);
    return true;
}

bool ResetDamagedDimensionUnits(StiliModulo& table) {
    if (table.testa.tipo != kStileQuota) return false;
    bool reset = false;
    for (int32_t pos = 1; pos <= table.voci.count; ++pos) {
        BoxElementHead head = *reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, pos));
        // Stored bytes beyond the largest expanded record are no part of one.
        StileEspanso record{};
        const int32_t stored = std::clamp(head.dataSize, 0, kDimStileMassima);
        if (stored > 0)
            std::memcpy(record.byte, BoxElementData(table.voci, pos), static_cast<size_t>(stored));
        EspandiStile(record.byte, kStileQuota);
        if (!ResetDamagedDimensionUnits(*reinterpret_cast<RecordStileQuota*>(record.byte))) continue;
        // The entry keeps its place, code and use counter; its name, in the parallel Box, stays.
        ComprimiStile(record.byte, head.dataSize, kStileQuota);
        head.dataPos = 0;
        BoxElementDel(table.voci, pos);
        BoxElementIns(table.voci, pos, &head, record.byte);
        reset = true;
    }
    return reset;
}

bool ResetDamagedDimensionUnits(RecordModulo& module) {
    bool reset = ResetDamagedDimensionUnits(module.stili[kStileQuota - kStileColore]);
    OggettoEspanso object{};
    CreateOggetto(object);
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        // Only the objects of a type with a style slot are expanded.
        const auto& descriptor =
            *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
        if (!CarriesDimensionStyle(descriptor.tipo)) continue;
        EspandiOggettoModulo(module, pos, object);
        RecordStileQuota* own = OwnDimensionStyle(object);
        if (!own) continue;
        RecordStileQuota style;
        std::memcpy(&style, own, sizeof style);
        if (!ResetDamagedDimensionUnits(style)) continue;
        std::memcpy(own, &style, sizeof style);
        // Stored again at its place with its code, ties and counters as they were: only the units
        // of its style changed, which nothing counts.
        uint8_t* data = nullptr;
        Allocate(data, 0);
        if (!data) break;
        DescrittoreOggetto stored{};
        ComprimiOggetto(object, stored, data);
        BoxElementDel(module.oggetti, pos);
        BoxElementIns(module.oggetti, pos, &stored, data);
        Deallocate(data);
        reset = true;
    }
    TerminateOggetto(object);
    return reset;
}

bool ResetDamagedDimensionUnits(RecordDocumento& document) {
    bool reset = false;
    for (Box& modules : document.moduli) {
        for (int32_t pos = 1; pos <= modules.count; ++pos) {
            RecordModulo* module = reinterpret_cast<ElementModulo*>(BoxElementAt(modules, pos))->modulo;
            if (module && ResetDamagedDimensionUnits(*module)) reset = true;
        }
    }
    return reset;
}

DimensionUnitReadCheck::DimensionUnitReadCheck() : previous_(SetModuleReadCheckHandler(&CheckReadModule)) {
    g_nReadCheckReset = 0;
}

DimensionUnitReadCheck::~DimensionUnitReadCheck() {
    SetModuleReadCheckHandler(previous_);
}

int32_t DimensionUnitReadCheck::reset() const {
    return g_nReadCheckReset;
}
