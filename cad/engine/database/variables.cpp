// Editing of a module's variables and lookups of their entries and values.
#include "cad/engine/database/variables.h"

#include <algorithm>
#include <string>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/use_counters.h"
#include "cad/services/engine_services.h"
#include "platform/core/ticks.h"

namespace {

// Creates, replaces and deletes the variables of a module and finds their entries, stored values
// and current values. Entries and names sit in two parallel tables, so InsertAt and DeleteAt
// change both at the same position. A link to a global variable is counted on that global: edits
// lower the counter for the link that goes and raise it for the one that comes. The edits do not
// rebuild the store of current values, so after creating or deleting a variable the store must be
// rebuilt before ValoreCorrenteVariabile will give addresses again.
VoceVariabile* EntryAt(const Box& table, int32_t pos) {
    return reinterpret_cast<VoceVariabile*>(BoxElementAt(table, pos));
}

// Reports routine and returns 0 when code is not a variable of the module.
int32_t FindOrReport(const RecordModulo& module, int32_t code, const char* routine) {
    // Table positions start at 1, which leaves 0 free to mean not found; codes of 0 or less are
    // not searched.
    const int32_t pos = code > 0 ? BoxElementFind(module.variabili, code) : 0;
    if (pos == 0) CADFatalError(routine);
    return pos;
}

// The name of the caller as stored: made unique among the other names of the module (letter case
// ignored). A name of up to the dialogs' 63 characters keeps its suffix within 63 characters;
// a longer one (only from outside) keeps its own length.
std::u16string UniqueName(Box& names, const char16_t* name, int32_t bytes, int32_t skip) {
    // The length arrives in bytes, two per character. A null name or a length of 0 leaves the
    // buffer empty.
    const int32_t chars = name && bytes > 0 ? bytes / 2 : 0;
    // One place is added for the terminator: a name of 10 characters gets 64 places, one of 80
    // gets 81.
    const int32_t capacity = std::max(kMaxCaratteriNomeVariabile, chars) + 1;
    std::u16string buffer(static_cast<size_t>(capacity), u'\0');
    if (chars > 0) std::copy(name, name + chars, buffer.begin());
    // skip is the position of the variable's own name, so that a replaced variable does not clash
    // with itself; 0 is passed for a new one.
    UniqueUCNomeBox(names, buffer.data(), capacity, skip);
    // Cut back to the characters in use, because InsertAt takes the stored byte length from
    // size().
    buffer.resize(static_cast<size_t>(LenUCString(buffer.data(), capacity)));
    return buffer;
}

// Inserts entry and value, then the name, at pos of both tables.
void InsertAt(RecordModulo& module, int32_t pos, VoceVariabile& entry, const void* value,
              ElementoNomeVariabile& nameElement, const std::u16string& name) {
    BoxElementIns(module.variabili, pos, &entry, value);
    nameElement.posizione = 0;
    // Counts the name as stored, not as asked for: a name that became 7 characters long gives 14.
    // The caller sees the new length through the reference.
    nameElement.lunghezza = static_cast<int32_t>(name.size() * 2);
    BoxElementIns(module.nomiVariabili, pos, &nameElement, name.data());
}

void DeleteAt(RecordModulo& module, int32_t pos) {
    BoxElementDel(module.variabili, pos);
    BoxElementDel(module.nomiVariabili, pos);
}

bool Linked(const VoceVariabile& entry) {
    return entry.moduloGlobale != 0;
}

} // namespace

int32_t DimElementoVariabile(const VoceVariabile& entry) {
    switch (entry.tipo) {
    case kVariabileIntera:
    case kVariabileLogica:
        return 4;
    case kVariabileReale:
        return 8;
    case kVariabileTesto:
        // The text length includes the NUL, so 21 means 20 usable characters and 42 bytes.
        return 2 * static_cast<int32_t>(entry.lunghezzaTesto);
    default:
        return 0;
    }
}

// Ticks only rise. With variables at 50 and the module at 90, tick 70 moves the variables to 70
// and leaves the module at 90.
void StampVariabiliModulo(RecordModulo& module, int32_t tick) {
    module.tickVariabili = std::max(module.tickVariabili, tick);
    module.tickModifica = std::max(module.tickModifica, module.tickVariabili);
}

void AccessEditVar(RecordDocumento& document, RecordModulo& module, VoceVariabile& entry, const void* value,
                   ElementoNomeVariabile& nameElement, const char16_t* name, int32_t access) {
    const int32_t now = platform::TickCount();
    // The module is marked and stamped before the arguments are checked, so a refused call leaves
    // these marks as well.
    module.variabiliModificate = 1;
    StampVariabiliModulo(module, now);
    if (access == kAccessoAggiungi || access == kAccessoSostituisci) {
        // A value the entry promises but the caller does not hand over would be read from nowhere.
        if (entry.lunghezza < 0 || (entry.lunghezza > 0 && !value) || nameElement.lunghezza < 0 ||
            (nameElement.lunghezza > 0 && !name)) {
            CADFatalError("AccessEditVar");
            return;
        }
    }
    switch (access) {
    case kAccessoAggiungi: {
        int32_t code = 0, pos = 0;
        NewCodeBox(module.variabili, code, pos);
        // Without a positive code nothing is inserted, and the entry stays as the caller gave it.
        if (code <= 0) return;
        const std::u16string stored = UniqueName(module.nomiVariabili, name, nameElement.lunghezza, 0);
        entry.codice = code;
        // A new variable has no users yet, so whatever count the caller's entry carries is
        // dropped.
        entry.contatore = 0;
        entry.tick = now;
        InsertAt(module, pos, entry, value, nameElement, stored);
        if (Linked(entry)) UpdateCounterGlobalVar(document, entry, kContatoreAumenta);
        return;
    }
    case kAccessoSostituisci: {
        const int32_t pos = FindOrReport(module, entry.codice, "AccessEditVar");
        if (pos == 0) return;
        // Must be done while the old name is still at pos; after DeleteAt, pos would exclude a
        // different variable's name.
        const std::u16string stored = UniqueName(module.nomiVariabili, name, nameElement.lunghezza, pos);
        // The link to count down is read from the table, since the caller's entry may already name
        // another global variable.
        const VoceVariabile old = *EntryAt(module.variabili, pos);
        if (Linked(old)) UpdateCounterGlobalVar(document, old, kContatoreDiminuisci);
        DeleteAt(module, pos);
        entry.tick = now;
        // The code is unchanged, so the same position remains right. The use counter is stored as
        // the entry holds it, so the caller must carry the present count over.
        InsertAt(module, pos, entry, value, nameElement, stored);
        if (Linked(entry)) UpdateCounterGlobalVar(document, entry, kContatoreAumenta);
        return;
    }
    case kAccessoElimina: {
        const int32_t pos = FindOrReport(module, entry.codice, "AccessEditVar");
        if (pos == 0) return;
        const VoceVariabile old = *EntryAt(module.variabili, pos);
        if (Linked(old)) UpdateCounterGlobalVar(document, old, kContatoreDiminuisci);
        DeleteAt(module, pos);
        return;
    }
    default:
        CADFatalError("AccessEditVar");
        return;
    }
}

// The operation is checked before the link, so an unknown value is reported even for an entry that
// is not linked.
void UpdateCounterGlobalVar(RecordDocumento& document, const VoceVariabile& entry, int32_t operation) {
    int32_t step = 0;
    if (operation == kContatoreAumenta)
        step = 1;
    else if (operation == kContatoreDiminuisci)
        step = -1;
    else {
        CADFatalError("UpdateCounterGlobalVar");
        return;
    }
    if (!Linked(entry)) return;
    RecordModulo* globals = nullptr;
    GetPointerModulo(document, kModuloVariabili, entry.moduloGlobale, globals);
    if (!globals) return;
    // A link to a global variable that no longer exists is refused rather than followed.
    const int32_t pos = FindOrReport(*globals, entry.codiceGlobale, "UpdateCounterGlobalVar");
    if (pos == 0) return;
    // The counter belongs to the global variable, so the module passed as owner is the one holding
    // it, not the module with the link.
    CambiaContatore(EntryAt(globals->variabili, pos)->contatore, step, *globals, kMsgContatoriVariabili);
}

// Works by position instead of code and leaves the change ticks and the modified mark alone,
// unlike deletion through AccessEditVar.
void EliminaVariabile(RecordDocumento& document, RecordModulo& module, int32_t position) {
    if (position < 1 || position > module.variabili.count) {
        CADFatalError("EliminaVariabile");
        return;
    }
    const VoceVariabile old = *EntryAt(module.variabili, position);
    // Done before the deletion, so the global variable does not go on counting a link that is
    // gone.
    if (Linked(old)) UpdateCounterGlobalVar(document, old, kContatoreDiminuisci);
    DeleteAt(module, position);
}

void GetVariabile(const RecordModulo& module, VoceVariabile& entry, const uint8_t*& value,
                  ElementoNomeVariabile& nameElement, const char16_t*& name, int32_t key) {
    value = nullptr;
    name = nullptr;
    // When the key matches nothing, both pointers stay null and entry and nameElement keep their
    // earlier contents.
    const int32_t pos = KEBox(module.variabili, key);
    if (pos < 1 || pos > module.variabili.count) return;
    // The tables are parallel, so a position beyond the name table means they have come apart; it
    // is reported before a name is read there.
    if (pos > module.nomiVariabili.count) {
        CADFatalError("KEBox");
        return;
    }
    entry = *EntryAt(module.variabili, pos);
    value = BoxElementData(module.variabili, pos);
    std::memcpy(&nameElement, BoxElementAt(module.nomiVariabili, pos), sizeof nameElement);
    name = reinterpret_cast<const char16_t*>(BoxElementData(module.nomiVariabili, pos));
}

uint8_t* ValoreCorrenteVariabile(const RecordModulo& module, int32_t k) {
    const int64_t n = module.variabili.count;
    if (k < 1 || k > n || !module.valoriCorrenti) return nullptr;
    auto* block = static_cast<uint8_t*>(module.valoriCorrenti);
    const int64_t size = module.dimValoriCorrenti;
    // Makes sure that all the pairs lie inside the store before the first one is read.
    if (8 * n > size) return nullptr;
    int32_t pair[2];
    // The first value starts right after the n pairs: a store built for another number of
    // variables (one created since the last rebuild) is told apart by it.
    std::memcpy(pair, block, sizeof pair);
    // With three variables the first value has to be at 25; a store built for two has 17 there and
    // is refused.
    if (pair[0] != 8 * n + 1) return nullptr;
    std::memcpy(pair, block + 8 * (k - 1), sizeof pair);
    const int64_t pos = pair[0];
    const int64_t length = pair[1];
    // The value must lie wholly after the pairs and inside the store. In a store of 28 bytes,
    // position 21 with length 8 just fits, as 21 - 1 + 8 = 28.
    if (length != EntryAt(module.variabili, k)->lunghezza || pos < 8 * n + 1 || length < 0 ||
        pos - 1 + length > size)
        return nullptr;
    return block + (pos - 1);
}

void PointerValoreVariabile(RecordModulo& module, VoceVariabile*& entry, uint8_t*& current, int32_t key,
                            int32_t access) {
    entry = nullptr;
    current = nullptr;
    const int32_t pos = KEBox(module.variabili, key);
    // An unknown key gives two null pointers without a report, whereas a store that does not fit
    // gives a report and leaves entry set.
    if (pos < 1 || pos > module.variabili.count) return;
    entry = EntryAt(module.variabili, pos);
    current = ValoreCorrenteVariabile(module, pos);
    if (!current) {
        CADFatalError("PointerValoreVariabile");
        return;
    }
    // Stamped only once an address exists, so a failed request does not make the variable look
    // changed. The caller writes the value after this.
    if (access == 2) {
        const int32_t now = platform::TickCount();
        entry->tick = now;
        StampVariabiliModulo(module, now);
    }
}

// Here operation is the step itself, 1 or -1, not the codes 4 and 5 that UpdateCounterGlobalVar
// takes.
void UpdateCounterVar(RecordModulo& module, int32_t code, int32_t operation) {
    const int32_t pos = FindOrReport(module, code, "UpdateCounterVar");
    if (pos == 0) return;
    if (operation != 1 && operation != -1) {
        CADFatalError("NewCodeC");
        return;
    }
    CambiaContatore(EntryAt(module.variabili, pos)->contatore, operation, module, kMsgContatoriVariabili);
}
