// Current values of module variables and their transfers to and from the global variables.
#include "cad/engine/database/variable_values.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/variables.h"
#include "cad/services/engine_services.h"
#include "platform/core/whole_chars.h"

namespace {

// Lays out each module's current values in one block, its store, and copies values between a
// module and the global variables its own are linked to. The store begins with one pair of 32-bit
// integers per variable, position and length, followed by the value bytes.
// RicostruisciValoriCorrenti must have run on both modules before a transfer, because the
// transfers find values through ValoreCorrenteVariabile, which refuses a store that does not fit
// the variable table. LinkedCurrent resolves a link, CopyVariabiliArray moves the elements, and
// the newer change tick travels with them.
VoceVariabile* EntryAt(const Box& table, int32_t pos) {
    return reinterpret_cast<VoceVariabile*>(BoxElementAt(table, pos));
}

// Both bounds belong to the range. When upper is below lower it holds nothing, and the copy loops
// over it do not run.
struct Range {
    int64_t lower, upper;
    bool Holds(int64_t i) const { return i >= lower && i <= upper; }
};

// Index ranges of a value: a scalar is the single element (1, 1), a vector element i is (i, 1).
void Ranges(const VoceVariabile& entry, Range& first, Range& second) {
    // Indices the shape does not use stay at 1, so values of different rank meet where the other
    // index is 1: a scalar copied to a vector 0..4 lands on its element 1.
    first = {1, 1};
    second = {1, 1};
    if (entry.dimensioni >= 1) first = {entry.inferiore1, entry.superiore1};
    if (entry.dimensioni >= 2) second = {entry.inferiore2, entry.superiore2};
}

// Element (i, j) in column order, the first index running fastest.
int64_t ElementIndex(const Range& first, const Range& second, int64_t i, int64_t j) {
    // For ranges 0..2 and 1..2, element (1, 2) is (1 - 0) + 3 * (2 - 1) = 4, which for reals is
    // byte offset 32.
    return (i - first.lower) + (first.upper - first.lower + 1) * (j - second.lower);
}

// Logicals are stored as 32-bit integers and copy as such, so a logical variable linked to a
// global one takes and gives its value like any other.
bool Copiable(uint8_t type) {
    return type == kVariabileIntera || type == kVariabileLogica || type == kVariabileReale ||
           type == kVariabileTesto;
}

// Finds the global variable that the module variable is linked to and both current values;
// false after reporting the transfers' fatal error when any of them is missing.
bool LinkedCurrent(RecordDocumento& document, const RecordModulo& module, int32_t k, RecordModulo*& globals,
                   int32_t& globalPos, uint8_t*& moduleValue, uint8_t*& globalValue) {
    const VoceVariabile& entry = *EntryAt(module.variabili, k);
    const Box& table = document.moduli[IndiceTipoModulo(kModuloVariabili) - 1];
    // Positions count from 1, so 0 stands for not found here and for the variable below; codes of
    // 0 or less are not searched.
    const int32_t modulePos = entry.moduloGlobale > 0 ? BoxElementFind(table, entry.moduloGlobale) : 0;
    globals =
        modulePos > 0 ? reinterpret_cast<ElementModulo*>(BoxElementAt(table, modulePos))->modulo : nullptr;
    globalPos =
        globals && entry.codiceGlobale > 0 ? BoxElementFind(globals->variabili, entry.codiceGlobale) : 0;
    // Both addresses point into the stores, not at the stored values, so a variable added to
    // either module since its last rebuild makes the lookup fail.
    moduleValue = ValoreCorrenteVariabile(module, k);
    globalValue = globalPos > 0 ? ValoreCorrenteVariabile(*globals, globalPos) : nullptr;
    if (moduleValue && globalValue) return true;
    CADFatalError("TransfertGlobalCurrentVar");
    return false;
}

} // namespace

// Works in two passes, sizes first, then pairs and values. Two variables of 4 and 8 bytes take 16
// bytes of pairs; their values get positions 17 and 21, and the values end at byte 28.
void RicostruisciValoriCorrenti(RecordModulo& module) {
    const Box& table = module.variabili;
    const int64_t n = table.count;
    int64_t values = 0;
    for (int32_t k = 1; k <= n; ++k)
        values += std::max(0, EntryAt(table, k)->lunghezza);
    // The block holds the heap's bytes in use; the sum of the lengths is the same figure for a
    // sound table and keeps every value inside the block for one that is not.
    const int64_t size = 8 * n + std::max<int64_t>(table.used, values);
    // Checked before the old store is released, so a module whose values are too large keeps the
    // store it had.
    if (size > INT32_MAX) {
        CADFatalError("Allocate");
        return;
    }
    // Current values that were not written back to the variable table are lost here, and addresses
    // obtained from the old store stop being valid.
    if (module.valoriCorrenti) Deallocate(module.valoriCorrenti);
    module.dimValoriCorrenti = Allocate(module.valoriCorrenti, static_cast<int32_t>(size));
    if (!module.valoriCorrenti) {
        module.dimValoriCorrenti = 0;
        return;
    }
    auto* block = static_cast<uint8_t*>(module.valoriCorrenti);
    // Positions are 1-based: with three variables the first value is at 25, byte offset 24.
    // ValoreCorrenteVariabile recognises a fitting store by this number.
    int32_t pos = static_cast<int32_t>(8 * n + 1);
    int32_t newest = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const VoceVariabile& entry = *EntryAt(table, k);
        const int32_t length = std::max(0, entry.lunghezza);
        // A negative stored length is written as 0, so the pair differs from the entry and
        // ValoreCorrenteVariabile gives null for that variable.
        const int32_t pair[2] = {pos, length};
        std::memcpy(block + 8 * (k - 1), pair, sizeof pair);
        if (length > 0) std::memcpy(block + (pos - 1), BoxElementData(table, k), static_cast<size_t>(length));
        pos += length;
        newest = std::max(newest, entry.tick);
    }
    StampVariabiliModulo(module, newest);
}

// Has to run before any transfer, since LinkedCurrent needs a store in the global modules too.
void InitVariabiliGlobali(RecordDocumento& document) {
    Box& table = document.moduli[IndiceTipoModulo(kModuloVariabili) - 1];
    for (int32_t pos = 1; pos <= table.count; ++pos) {
        RecordModulo* globals = reinterpret_cast<ElementModulo*>(BoxElementAt(table, pos))->modulo;
        if (globals) RicostruisciValoriCorrenti(*globals);
    }
}

void SetVariabiliCorrentiMod(RecordDocumento& document, RecordModulo& module, int32_t takeGlobals) {
    if (module.tipo != kModuloDisegno && module.tipo != kModuloBlocco && module.tipo != kModuloProcesso &&
        module.tipo != kModuloProcedura) {
        CADFatalError("SetVariabiliCorrentiMod");
        return;
    }
    // The rebuild comes first because it fills the store from the stored values; run after the
    // transfer, it would overwrite what the globals gave.
    RicostruisciValoriCorrenti(module);
    // Either the caller's request or the module's own setting is enough to take the global values.
    if (takeGlobals == 1 || module.inizializzazioneGlobali == 1) TransfertGlobalCurrentVar(document, module);
}

// The first link that cannot be resolved ends the transfer: variables before it keep their new
// values, those after it are not reached, and the module's tick is not raised.
void TransfertGlobalCurrentVar(RecordDocumento& document, RecordModulo& module) {
    int32_t newest = 0;
    for (int32_t k = 1; k <= module.variabili.count; ++k) {
        VoceVariabile& entry = *EntryAt(module.variabili, k);
        if (entry.moduloGlobale == 0) continue;
        RecordModulo* globals = nullptr;
        int32_t globalPos = 0;
        uint8_t *moduleValue = nullptr, *globalValue = nullptr;
        if (!LinkedCurrent(document, module, k, globals, globalPos, moduleValue, globalValue)) return;
        const VoceVariabile& global = *EntryAt(globals->variabili, globalPos);
        CopyVariabiliArray(entry, moduleValue, global, globalValue);
        // With the entry at tick 50 and the global at 80 the entry becomes 80; an entry that is
        // already newer keeps its own tick.
        entry.tick = std::max(entry.tick, global.tick);
        newest = std::max(newest, entry.tick);
    }
    module.tickVariabili = std::max(module.tickVariabili, newest);
}

// Runs in table order, so when two variables of the module are linked to the same global one, the
// later position decides its value.
void TransfertCurrentGlobalVar(RecordDocumento& document, RecordModulo& module) {
    int32_t newest = 0;
    for (int32_t k = 1; k <= module.variabili.count; ++k) {
        const VoceVariabile& entry = *EntryAt(module.variabili, k);
        if (entry.moduloGlobale == 0) continue;
        RecordModulo* globals = nullptr;
        int32_t globalPos = 0;
        uint8_t *moduleValue = nullptr, *globalValue = nullptr;
        if (!LinkedCurrent(document, module, k, globals, globalPos, moduleValue, globalValue)) return;
        VoceVariabile& global = *EntryAt(globals->variabili, globalPos);
        CopyVariabiliArray(global, globalValue, entry, moduleValue);
        global.tick = std::max(global.tick, entry.tick);
        newest = std::max(newest, global.tick);
    }
    // The newest tick is recorded on the document, not on the global modules that received the
    // values.
    document.tickGlobali = std::max(document.tickGlobali, newest);
}

void CopyVariabiliArray(const VoceVariabile& destinationEntry, uint8_t* destination,
                        const VoceVariabile& sourceEntry, const uint8_t* source) {
    // Elements are copied as raw bytes without conversion, so an integer cannot go into a real.
    if (!Copiable(destinationEntry.tipo) || !Copiable(sourceEntry.tipo) ||
        destinationEntry.tipo != sourceEntry.tipo) {
        CADFatalError("CopyVariabiliArray");
        return;
    }
    const int64_t destinationSize = DimElementoVariabile(destinationEntry);
    const int64_t sourceSize = DimElementoVariabile(sourceEntry);
    const bool text = sourceEntry.tipo == kVariabileTesto;
    // Text slots may differ in size and the shorter one sets the amount: 20 bytes into a slot of
    // 12 copies 12, that is 6 characters.
    const int64_t n = text ? std::min(destinationSize, sourceSize) : sourceSize;
    // Two bytes, one character, is the least an element can have; a text entry with text length 0
    // ends here.
    if (n < 2 || !destination || !source) {
        CADFatalError("CopyVariabiliArray");
        return;
    }
    Range d1, d2, s1, s2;
    Ranges(destinationEntry, d1, d2);
    Ranges(sourceEntry, s1, s2);
    const int64_t destinationLength = destinationEntry.lunghezza;
    const int64_t sourceLength = sourceEntry.lunghezza;
    // Only indices present in both shapes are copied. A vector 1..5 copied to one of 3..8 gives
    // elements 3, 4 and 5; the destination's 6 to 8 keep their values.
    for (int64_t i = s1.lower; i <= s1.upper; ++i) {
        if (!d1.Holds(i)) continue;
        for (int64_t j = s2.lower; j <= s2.upper; ++j) {
            if (!d2.Holds(j)) continue;
            // Each side is addressed by its own bounds, so the same index can lie at different
            // offsets: in that example element 3 is the third of the source and the first of the
            // destination.
            const int64_t to = ElementIndex(d1, d2, i, j) * destinationSize;
            const int64_t from = ElementIndex(s1, s2, i, j) * sourceSize;
            // A value shorter than its shape (only from a damaged file) loses the missing
            // elements instead of reaching past its end.
            if (to + n > destinationLength || from + n > sourceLength) continue;
            std::memcpy(destination + to, source + from, static_cast<size_t>(n));
            // Only the n / 2 characters just copied are handed over, as the copy may have cut the
            // text at the shorter slot.
            if (text) platform::EndWholeCharsSlot(destination + to, static_cast<size_t>(n / 2));
        }
    }
}

// Copies the two tables only. The use counters of linked globals and the destination's store are
// left to the caller, as SostituisciVariabiliModulo shows.
void CopyVariabiliModulo(RecordModulo& destination, const RecordModulo& source) {
    if (&destination == &source) return;
    CopyBox(destination.variabili, source.variabili);
    CopyBox(destination.nomiVariabili, source.nomiVariabili);
}

void SostituisciVariabiliModulo(RecordDocumento& document, RecordModulo& destination,
                                const RecordModulo& source) {
    if (destination.tipo != kModuloVariabili) {
        // The old links must be counted down while the destination still holds its old table;
        // after the copy they could no longer be read.
        for (int32_t k = 1; k <= destination.variabili.count; ++k)
            UpdateCounterGlobalVar(document, *EntryAt(destination.variabili, k), kContatoreDiminuisci);
        for (int32_t k = 1; k <= source.variabili.count; ++k)
            UpdateCounterGlobalVar(document, *EntryAt(source.variabili, k), kContatoreAumenta);
    }
    CopyVariabiliModulo(destination, source);
    // The store still describes the replaced variables, so it is rebuilt from the new table before
    // anyone asks for a current value.
    RicostruisciValoriCorrenti(destination);
}
