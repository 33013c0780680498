/*
 * Keeps a module's styles of one kind in two boxes, records in voci and names in nomi, paired by
 * position alone, so each insertion or deletion has to touch both at the same place. Edits and
 * reads by code go through AccessStiEdit, which finds the position and hands over to the entry
 * helpers. Records are compressed on the way in and expanded on the way out. The fourth field of
 * an entry acts as a counter that decides what RiduceStili removes.
 */
#include "cad/engine/database/style_table.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_record.h"
#include "platform/core/ticks.h"

namespace {

// Relies on the six kinds being consecutive numbers, as does the index computed in
// PointerStiliModulo.
bool ValidStyleKind(int32_t kind) {
    return kind >= kStileColore && kind <= kStilePunto;
}

// Colours have no preview scale; dimensions are previewed at 1 : 7, the rest at 1 : 1.
double PreviewScale(int32_t kind) {
    if (kind == kStileColore) return 0.0;
    if (kind == kStileQuota) return 7.0;
    return 1.0;
}

// Rewrites the head only and leaves both boxes alone; an unknown kind leaves the head unchanged
// too.
bool SetHead(StiliModulo& table, int32_t kind) {
    if (!ValidStyleKind(kind)) {
        CADFatalError("CreateStiliModuloSetScala");
        return false;
    }
    table.testa.tipo = kind;
    table.testa.codiceCorrente = 1;
    table.testa.scala = PreviewScale(kind);
    table.testa.scala2 = -table.testa.scala;
    return true;
}

// Change ticks are compared as signed values, so a stamp only ever raises them.
void StampTick(int32_t& tick) {
    const int32_t now = platform::TickCount();
    if (now > tick) tick = now;
}

BoxElementHead& EntryAt(const Box& entries, int32_t pos) {
    return *reinterpret_cast<BoxElementHead*>(BoxElementAt(entries, pos));
}

DescrittoreNomeStile& NameAt(const Box& names, int32_t pos) {
    return *reinterpret_cast<DescrittoreNomeStile*>(BoxElementAt(names, pos));
}

// Stores the record (compressed in place into the caller's buffer) and its name at pos.
void InsertEntry(StiliModulo& table, BoxElementHead& entry, uint8_t* record, DescrittoreNomeStile& nameEntry,
                 const char16_t* name, int32_t pos) {
    // Compression comes first so that the box receives the compressed bytes. Afterwards the
    // caller's buffer no longer holds an expanded record.
    ComprimiStile(record, entry.dataSize, table.testa.tipo);
    BoxElementIns(table.voci, pos, &entry, record);
    BoxElementIns(table.nomi, pos, &nameEntry, name);
}

void DeleteEntry(StiliModulo& table, int32_t pos) {
    BoxElementDel(table.voci, pos);
    BoxElementDel(table.nomi, pos);
}

// Copies the entry at pos out: its element, its record (expanded) and its name. Stored bytes
// beyond the caller's buffers (a record longer than any expanded record, a name longer than a
// name slot) are not copied, so a damaged table cannot write past them.
void GetEntry(const StiliModulo& table, int32_t pos, BoxElementHead& entry, uint8_t* record,
              DescrittoreNomeStile& nameEntry, char16_t* name) {
    entry = EntryAt(table.voci, pos);
    const int32_t recordBytes = std::clamp(entry.dataSize, 0, kDimStileMassima);
    if (recordBytes > 0)
        std::memcpy(record, BoxElementData(table.voci, pos), static_cast<size_t>(recordBytes));
    const DescrittoreNomeStile& stored = NameAt(table.nomi, pos);
    // Clearing the lowest bit keeps whole UTF-16 units: a stored size of 7 bytes copies 6, three
    // units. No terminator is added, so the length has to be taken from nameEntry.dataSize.
    const int32_t nameBytes = std::clamp(stored.dataSize, 0, 2 * kSlotNomeStile) & ~1;
    nameEntry.dataSize = nameBytes;
    if (nameBytes > 0) std::memcpy(name, BoxElementData(table.nomi, pos), static_cast<size_t>(nameBytes));
    // Expands in the caller's buffer, which therefore needs room for a full record. entry.dataSize
    // still gives the stored size, not the expanded one.
    EspandiStile(record, table.testa.tipo);
}

} // namespace

// An unknown kind leaves the table zeroed, with neither box created.
void CreateStiliModuloSetScala(StiliModulo& table, int32_t kind) {
    table = StiliModulo{};
    if (!SetHead(table, kind)) return;
    CreateBox(table.voci, kBoxStili);
    CreateBox(table.nomi, kBoxDati);
}

void InitTestaStiliModulo(StiliModulo& table, int32_t kind) {
    SetHead(table, kind);
}

void TerminateStiliModulo(StiliModulo& table) {
    TerminateBox(table.voci);
    TerminateBox(table.nomi);
}

void CopyStiliModulo(StiliModulo& target, const StiliModulo& source) {
    target.testa = source.testa;
    CopyBox(target.voci, source.voci);
    CopyBox(target.nomi, source.nomi);
}

StiliModulo* PointerStiliModulo(RecordModulo& module, int32_t kind) {
    if (!ValidStyleKind(kind)) {
        CADFatalError("PointerStiliModulo");
        return nullptr;
    }
    // The kind's offset is the index: kStileQuota gives 20104 - 20101 = 3. The result points into
    // the module, so changes through it alter the module itself.
    return &module.stili[kind - kStileColore];
}

// Negative codes read and positive codes write. The type behind value depends on the code: a Box
// pointer for -2 and -3, an int32_t for 4 and 7, a double for 5 and 6.
void LoadStoreValueSM(StiliModulo& table, void* value, int32_t code) {
    switch (code) {
    case -2: {
        Box* address = &table.voci;
        std::memcpy(value, &address, sizeof address);
        return;
    }
    case -3: {
        Box* address = &table.nomi;
        std::memcpy(value, &address, sizeof address);
        return;
    }
    case -4:
        std::memcpy(value, &table.voci.count, sizeof(int32_t));
        return;
    case -5:
        std::memcpy(value, &table.testa.scala, sizeof(double));
        return;
    case 5:
        std::memcpy(&table.testa.scala, value, sizeof(double));
        return;
    case -6:
        std::memcpy(value, &table.testa.scala2, sizeof(double));
        return;
    case 6:
        std::memcpy(&table.testa.scala2, value, sizeof(double));
        return;
    case -7:
        std::memcpy(value, &table.testa.codiceCorrente, sizeof(int32_t));
        return;
    case 7:
        std::memcpy(&table.testa.codiceCorrente, value, sizeof(int32_t));
        return;
    default:
        CADFatalError("LoadStoreValueSM");
    }
}

// INT32_MIN has no positive form; it stays an unknown code either way.
void LoadValueSM(StiliModulo& table, void* value, int32_t code) {
    LoadStoreValueSM(table, value, code == INT32_MIN ? INT32_MIN : -std::abs(code));
}

void StoreValueSM(StiliModulo& table, void* value, int32_t code) {
    // Only 5, 6 and 7 can be stored; 2, 3 and 4 have no positive case and end in the fatal error.
    LoadStoreValueSM(table, value, code == INT32_MIN ? INT32_MIN : std::abs(code));
}

void AccessStiEdit(RecordModulo& module, StiliModulo& table, BoxElementHead& entry, uint8_t* record,
                   DescrittoreNomeStile& nameEntry, char16_t* name, int32_t position, int32_t operation) {
    // The stamp precedes the lookup, so even deleting a code that is absent can raise the module's
    // tick.
    if (operation != kAccessoLeggi) StampTick(module.tickModifica);
    switch (operation) {
    case kAccessoLeggi: {
        const int32_t pos = BoxElementFind(table.voci, entry.code);
        // Checking against the names' count guards the paired access. If the code is not found,
        // the outputs stay as they were.
        if (pos >= 1 && pos <= table.nomi.count) GetEntry(table, pos, entry, record, nameEntry, name);
        return;
    }
    case kAccessoAggiungi: {
        int32_t code = 0;
        int32_t pos = 0;
        NewCodeBox(table.voci, code, pos);
        if (pos == 0) return;
        entry.code = code;
        // A new entry starts uncounted, so RiduceStili would remove it unless its counter is
        // raised first.
        entry.fourth = 0;
        InsertEntry(table, entry, record, nameEntry, name, pos);
        return;
    }
    case kAccessoInserisci:
        // Code, counter and position are taken from the caller as given, without a search for a
        // duplicate code.
        InsertEntry(table, entry, record, nameEntry, name, position);
        return;
    case kAccessoSostituisci: {
        const int32_t pos = BoxElementFind(table.voci, entry.code);
        if (pos == 0) return;
        // The position found before the deletion is reused, so the style keeps its place. The
        // counter stored afterwards is the one in the caller's entry.
        DeleteEntry(table, pos);
        InsertEntry(table, entry, record, nameEntry, name, pos);
        return;
    }
    case kAccessoElimina: {
        const int32_t pos = BoxElementFind(table.voci, entry.code);
        if (pos != 0) DeleteEntry(table, pos);
        return;
    }
    default:
        CADFatalError("AccessStiEdit");
    }
}

// Gives the bytes as stored, hence in compressed form for records that came through InsertEntry.
uint8_t* PointerStile(const Box& entries, int32_t code) {
    const int32_t pos = BoxElementFind(entries, code);
    if (pos == 0) {
        CADFatalError("PointerStile");
        return nullptr;
    }
    return BoxElementData(entries, pos);
}

int32_t ElementTSCodGfromCodS(const StiliModulo& table, int32_t position) {
    if (position < 1 || position > table.voci.count) {
        CADFatalError("ElementTSCodGfromCodS");
        return 0;
    }
    return EntryAt(table.voci, position).code;
}

void RiduceStili(StiliModulo& table) {
    // Walking backwards keeps the positions still to be visited valid after a deletion. With
    // counters 0, 2, 0, entry 3 goes, 2 stays and 1 goes; a forward walk would skip the entry that
    // moves into a freed place.
    for (int32_t pos = table.voci.count; pos >= 1; --pos) {
        const int32_t counter = EntryAt(table.voci, pos).fourth;
        if (counter >= 1) continue;
        if (counter < 0) CADFatalError("RiduceStili");
        DeleteEntry(table, pos);
    }
}
