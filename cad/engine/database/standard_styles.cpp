/*
 * Fills a module's style tables with the standard entries, takes them out again and renames the
 * standard colours. A table is two boxes, records and names, kept parallel: the same position in
 * both means the same style, so entries are inserted and deleted in both. Colours are twenty
 * entries recognised by their codes 1 to 20; each of the other five kinds has one standard entry,
 * built by its init routine and then compressed. Removal rebuilds that record and compares bytes,
 * so adding and removing must share one builder.
 */
#include "cad/engine/database/standard_styles.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_table.h"

namespace {

struct VocePalette {
    uint8_t rosso;
    uint8_t verde;
    uint8_t blu;
    int32_t idNome;
};

// The position gives the style code: code 1 is the first row, red with name 10051. Reordering the
// rows would give existing codes other names.
constexpr VocePalette kPalette[kNumColoriStandard] = {
    {255, 0, 0, 10051},     {192, 0, 128, 10052},   {255, 0, 255, 10053},   {255, 128, 128, 10054},
    {255, 192, 192, 10055}, {255, 255, 128, 10056}, {255, 255, 0, 10057},   {0, 255, 0, 10058},
    {0, 128, 0, 10059},     {0, 128, 128, 10060},   {0, 0, 128, 10061},     {0, 0, 255, 10062},
    {0, 192, 255, 10063},   {0, 255, 255, 10064},   {192, 255, 255, 10065}, {255, 255, 255, 10066},
    {192, 192, 192, 10067}, {128, 128, 128, 10068}, {64, 64, 64, 10069},    {0, 0, 0, 10070},
};

// Name ids of the standard entries of the other five kinds.
constexpr int32_t kIdLineaSolida = 220;
constexpr int32_t kIdTestoStandard = 221;
constexpr int32_t kIdQuotaStandard = 259;
constexpr int32_t kIdTratteggioStandard = 245;
constexpr int32_t kIdPuntoCroce = 246;

// The standard line: solid, with width and dash cycle following the zoom (bits 0, 3 and 4).
constexpr uint8_t kModoLineaStandard = 25;

// A name loaded the way every standard name is: into a 128-unit buffer, trimmed, cut to 31 units.
constexpr int32_t kBufferNome = 128;
struct NomeStandard {
    char16_t units[kBufferNome];
    int32_t length;
};

// A load that returns 0 or less gives length 0, so the style gets an empty name.
NomeStandard LoadStandardName(int32_t id) {
    NomeStandard name{};
    const int32_t n = LoadUCString(id, name.units, kBufferNome);
    name.length = n > 0 ? std::clamp(TrimUCArray(name.units, n), 0, kMaxNomeStile) : 0;
    return name;
}

BoxElementHead& EntryAt(const Box& entries, int32_t pos) {
    return *reinterpret_cast<BoxElementHead*>(BoxElementAt(entries, pos));
}

// The descriptor counts bytes, two per char16_t unit: a name of 31 units has a data size of 62.
void InsertName(Box& names, int32_t pos, const char16_t* units, int32_t length) {
    DescrittoreNomeStile element{0, 2 * length};
    BoxElementIns(names, pos, &element, units);
}

// Deletes and reinserts at the same position, because the new name may differ in size and the
// names must stay parallel to the records.
void ReplaceName(Box& names, int32_t pos, const char16_t* units, int32_t length) {
    BoxElementDel(names, pos);
    InsertName(names, pos, units, length);
}

void InsertEntry(StiliModulo& table, int32_t pos, int32_t code, const uint8_t* record, int32_t length,
                 const NomeStandard& name) {
    BoxElementHead entry{0, length, code, 0};
    BoxElementIns(table.voci, pos, &entry, record);
    InsertName(table.nomi, pos, name.units, name.length);
}

// The compressed standard record of a non-colour kind and its name id; false for a bad kind.
bool StandardRecord(int32_t kind, StileEspanso& record, int32_t& length, int32_t& nameId) {
    // Bytes past the end of the kind's struct stay zero, so the compressed result does not depend
    // on what the caller's record held.
    std::memset(record.byte, 0, sizeof record.byte);
    switch (kind) {
    case kStileLinea: {
        RecordStileLinea line;
        InitStileLinea(line);
        line.MD = kModoLineaStandard;
        std::memcpy(record.byte, &line, sizeof line);
        nameId = kIdLineaSolida;
        break;
    }
    case kStileTesto: {
        RecordStileTesto text;
        InitStileTesto(text);
        std::memcpy(record.byte, &text, sizeof text);
        nameId = kIdTestoStandard;
        break;
    }
    case kStileQuota: {
        RecordStileQuota dimension;
        InitStileQuota(dimension);
        std::memcpy(record.byte, &dimension, sizeof dimension);
        nameId = kIdQuotaStandard;
        break;
    }
    case kStileCampitura: {
        RecordStileTratteggio fill;
        InitStileTratteggio(fill);
        std::memcpy(record.byte, &fill, sizeof fill);
        nameId = kIdTratteggioStandard;
        break;
    }
    case kStilePunto: {
        RecordStilePunto point;
        InitStilePunto(point);
        std::memcpy(record.byte, &point, sizeof point);
        nameId = kIdPuntoCroce;
        break;
    }
    default:
        return false;
    }
    ComprimiStile(record.byte, length, kind);
    return true;
}

} // namespace

// An index outside 1 to 20 yields name 0 and colour 0; index 2 reads row 1 and gives 192, 0, 128
// with name 10052.
void ColoreStandard(int32_t& nameId, int32_t& colour, int32_t index) {
    if (index < 1 || index > kNumColoriStandard) {
        nameId = 0;
        colour = 0;
        return;
    }
    const VocePalette& voce = kPalette[index - 1];
    nameId = voce.idNome;
    colour = RGBColore(voce.rosso, voce.verde, voce.blu);
}

void StileColoreStandard(RecordStileColore& record, int32_t& nameId, int32_t index) {
    int32_t colour = 0;
    ColoreStandard(nameId, colour, index);
    record.C1 = colour;
    record.C2 = colour;
}

void AddStandardStiliModulo(RecordModulo& module) {
    switch (module.tipo) {
    case kModuloDisegno:
    case kModuloBlocco:
    case kModuloProcesso:
    case kModuloProcedura:
        for (StiliModulo& table : module.stili)
            AddStandardStili(table);
        return;
    default:
        return;
    }
}

// A colour entry that already holds a standard code keeps its record and position and only has its
// name renewed; missing codes are inserted. For the other kinds the standard entry goes only into
// an empty table.
void AddStandardStili(StiliModulo& table) {
    const int32_t kind = table.testa.tipo;
    if (kind == kStileColore) {
        for (int32_t i = 1; i <= kNumColoriStandard; ++i) {
            RecordStileColore record{};
            int32_t nameId = 0;
            StileColoreStandard(record, nameId, i);
            const NomeStandard name = LoadStandardName(nameId);
            const int32_t pos = BoxElementFind(table.voci, i);
            if (pos != 0) {
                ReplaceName(table.nomi, pos, name.units, name.length);
            } else {
                // Position i can be inserted at: codes 1 to i - 1 are already present, so the box
                // holds at least i - 1 entries.
                InsertEntry(table, i, i, reinterpret_cast<const uint8_t*>(&record), kDimStileColore, name);
            }
        }
        UniqueUCNomiBox(table.nomi, kSlotNomeStile, -1);
        return;
    }
    StileEspanso record;
    int32_t length = 0;
    int32_t nameId = 0;
    if (!StandardRecord(kind, record, length, nameId)) {
        CADFatalError("AddStandardStili");
        return;
    }
    if (table.voci.count != 0) return;
    InitTestaStiliModulo(table, kind);
    InsertEntry(table, 1, 1, record.byte, length, LoadStandardName(nameId));
}

void DelStandardStili(StiliModulo& table) {
    const int32_t kind = table.testa.tipo;
    if (kind == kStileColore) {
        // Runs from the end because a deletion moves only the entries behind it, leaving the
        // positions still to visit unchanged.
        for (int32_t pos = table.voci.count; pos >= 1; --pos) {
            const BoxElementHead& entry = EntryAt(table.voci, pos);
            if (entry.code > kNumColoriStandard) continue;
            if (entry.fourth < 0) {
                CADFatalError("DelStandardStili");
            } else if (entry.fourth == 0) {
                BoxElementDel(table.voci, pos);
                BoxElementDel(table.nomi, pos);
            } else {
                // An entry whose fourth is positive keeps its record and only its name is emptied;
                // RipristinaColoriStandard can put the name back.
                ReplaceName(table.nomi, pos, nullptr, 0);
            }
        }
        return;
    }
    StileEspanso record;
    int32_t length = 0;
    int32_t nameId = 0;
    if (!StandardRecord(kind, record, length, nameId)) {
        CADFatalError("DelStandardStili");
        return;
    }
    // The entry goes only if it is alone, its fourth is 0 and its compressed bytes equal a freshly
    // built standard record, so an edited style stays.
    if (table.voci.count != 1) return;
    const BoxElementHead& entry = EntryAt(table.voci, 1);
    if (entry.fourth != 0 || entry.dataSize != length) return;
    const void* stored = BoxElementData(table.voci, 1);
    const void* standard = record.byte;
    if (CompareBytes(stored, standard, length, length) != 0) return;
    BoxElementDel(table.voci, 1);
    BoxElementDel(table.nomi, 1);
}

// Renames only the entries present with codes 1 to 20, adding none and leaving their records as
// stored.
void RipristinaColoriStandard(StiliModulo& table) {
    for (int32_t pos = 1; pos <= table.voci.count; ++pos) {
        const int32_t code = EntryAt(table.voci, pos).code;
        if (code < 1 || code > kNumColoriStandard) continue;
        int32_t nameId = 0;
        int32_t colour = 0;
        ColoreStandard(nameId, colour, code);
        const NomeStandard name = LoadStandardName(nameId);
        ReplaceName(table.nomi, pos, name.units, name.length);
    }
    UniqueUCNomiBox(table.nomi, kSlotNomeStile, -1);
}
