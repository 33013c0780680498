// What undo records bring back, looked at before a record is applied or kept: objects that undo or
// redo can bring back must not name a variable that was deleted or retyped after they left the
// module, nor place a module that has come to place the module they return to.
#include <cstring>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/parameter_bindings.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/undo_bytes.h"

using undo_bytes::PutWord;
using undo_bytes::Word;

namespace {

// The source must lie outside out, since inserting may move out's storage; callers pass pointers
// into the old record, a local head or a separate buffer. n counts bytes and must not be negative.
void Append(std::vector<uint8_t>& out, const void* bytes, int64_t n) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), from, from + n);
}

// The removed object of a step (head, then its packed data without the extents head) with its
// unusable entries cleared, appended to out; the count cleared, -1 when it could not be packed.
int32_t SvincolaPasso(const RecordModulo& module, const int32_t (&head)[12], int32_t headSize,
                      const uint8_t* data, const std::vector<int32_t>& released, std::vector<uint8_t>& out) {
    // Rebuilds the descriptor the expander needs from head words 1 to 7. The record leaves out the
    // first kDimTestaOggetto bytes of the packed object, so they are added back to the length here
    // and stay zero in packed. The caller has already checked that head[1] bytes of data lie
    // within the record.
    DescrittoreOggetto d{0, head[1] + kDimTestaOggetto, head[2], head[3], head[4], head[5], head[6], head[7]};
    std::vector<uint8_t> packed(static_cast<size_t>(d.lunghezza), 0);
    if (head[1] > 0) std::memcpy(packed.data() + kDimTestaOggetto, data, static_cast<size_t>(head[1]));
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggetto(o, packed.data(), d);
    const int32_t cleared = SvincolaParametriInutilizzabili(module, o, released);
    uint8_t* repacked = nullptr;
    // Packing again updates d with the new length and counts, which the new head is built from
    // below; it is skipped when nothing was cleared, and the step is then copied byte for byte.
    if (cleared > 0) ComprimiOggetto(o, d, repacked);
    TerminateOggetto(o);
    if (cleared == 0) {
        Append(out, head, headSize);
        Append(out, data, head[1]);
        return 0;
    }
    if (!repacked || d.lunghezza < kDimTestaOggetto) return -1;
    int32_t changed[12];
    // Starting from the old head keeps word 0, whose negative sign marks a removed step, and words
    // 8 to 11; only words 1 to 7 are replaced. Word 1 again holds the length without the extents
    // head.
    std::memcpy(changed, head, sizeof changed);
    const int32_t words[6] = {
        d.lunghezza - kDimTestaOggetto, d.codice, d.tipo, d.layer, d.numLegami, d.numParametri};
    std::memcpy(changed + 1, words, sizeof words);
    changed[7] = d.numReali;
    Append(out, changed, headSize);
    Append(out, repacked + kDimTestaOggetto, d.lunghezza - kDimTestaOggetto);
    Deallocate(repacked);
    return cleared;
}

// Builds the whole record anew in out and replaces the caller's only at the end, so a return of 0,
// whether nothing was cleared or a step does not parse, leaves record as it was.
int32_t SvincolaOggetti(const RecordModulo& module, std::vector<uint8_t>& record,
                        const std::vector<int32_t>& released) {
    const int32_t headSize = DimPassoUndo(module.tipo);
    const int64_t length = Word(record.data(), 0);
    const int32_t steps = Word(record.data(), 8);
    if (headSize == 0 || length < kDimTestaUndo || length > static_cast<int64_t>(record.size()) || steps < 0)
        return 0;
    std::vector<uint8_t> out(record.begin(), record.begin() + kDimTestaUndo);
    int32_t cleared = 0;
    // Kept in 64 bits so that adding a large data length read from the record cannot overflow
    // before it is compared with length.
    int64_t at = kDimTestaUndo;
    for (int32_t s = 0; s < steps; ++s) {
        if (at + headSize > length) return 0;
        int32_t head[12] = {};
        std::memcpy(head, record.data() + at, static_cast<size_t>(headSize));
        // Word 1 is a data length only in a removed step, marked by a negative word 0; the other
        // steps are a head alone.
        const int32_t data = head[0] < 0 ? head[1] : 0;
        if (data < 0 || at + headSize + data > length) return 0;
        const uint8_t* step = record.data() + at;
        at += headSize + data;
        // Only a removed step carries an object; one without parameters has nothing to clear.
        if (head[0] >= 0 || head[6] <= 0) {
            Append(out, step, headSize + data);
            continue;
        }
        const int32_t n = SvincolaPasso(module, head, headSize, step + headSize, released, out);
        // One step that cannot be packed gives up the whole record, including what earlier steps
        // had cleared, since out is dropped.
        if (n < 0) return 0;
        cleared += n;
    }
    if (cleared == 0) return 0;
    // The step count copied with the header still holds, as steps are rewritten but never dropped;
    // only the total length changes.
    PutWord(out.data(), 0, static_cast<int32_t>(out.size()));
    record = std::move(out);
    return cleared;
}

// A group is a header followed by whole records, each starting with its own length. Each is
// cleared through UndoSvincolaParametri, so a group inside a group is handled too.
int32_t SvincolaGruppo(const RecordModulo& module, std::vector<uint8_t>& record,
                       const std::vector<int32_t>& released) {
    const int64_t total = Word(record.data(), 0);
    if (total < kDimTestaGruppo || total > static_cast<int64_t>(record.size())) return 0;
    std::vector<uint8_t> out(record.begin(), record.begin() + kDimTestaGruppo);
    int32_t cleared = 0;
    for (int64_t at = kDimTestaGruppo; at < total;) {
        const int32_t length = Word(record.data(), at);
        // Eight bytes hold the length and kind words; the minimum also makes the walk advance,
        // where a zero length would loop forever.
        if (length < 8 || at + length > total) return 0;
        std::vector<uint8_t> inner(record.begin() + at, record.begin() + at + length);
        at += length;
        // The inner record may come back with another size, its own length word already updated.
        // If one of 80 bytes shrinks to 68, the group's total falls by 12. An inner record that
        // gives 0 is appended unchanged and the others still count.
        cleared += UndoSvincolaParametri(module, inner, released);
        Append(out, inner.data(), static_cast<int64_t>(inner.size()));
    }
    if (cleared == 0) return 0;
    PutWord(out.data(), 0, static_cast<int32_t>(out.size()));
    record = std::move(out);
    return cleared;
}

} // namespace

// Returns how many entries were cleared, with record rewritten only when that is above 0. The kind
// is the word at byte 4; an unknown kind or a record too short for it gives 0.
int32_t UndoSvincolaParametri(const RecordModulo& module, std::vector<uint8_t>& record,
                              const std::vector<int32_t>& released) {
    if (record.size() < 8) return 0;
    const int32_t kind = Word(record.data(), 4);
    // The size is tested here because SvincolaOggetti reads the step count at byte 8 before
    // comparing any length.
    if (kind == kUndoOggetti && record.size() >= kDimTestaUndo)
        return SvincolaOggetti(module, record, released);
    if (kind == kUndoGruppo) return SvincolaGruppo(module, record, released);
    return 0;
}

namespace {

// Whether an object that a removed step of the object record brings back places the module itself
// or a module that places it; false also for a record that does not parse as written here.
bool RiportaRicorsione(RecordDocumento& document, const RecordModulo& module, const uint8_t* record,
                       int64_t size) {
    const int32_t headSize = DimPassoUndo(module.tipo);
    if (headSize == 0 || size < kDimTestaUndo) return false;
    const int64_t length = Word(record, 0);
    const int32_t steps = Word(record, 8);
    if (length < kDimTestaUndo || length > size || steps < 0) return false;
    // Steps are tested in order, so a recursion found early is reported even if a later step does
    // not parse.
    int64_t at = kDimTestaUndo;
    for (int32_t s = 0; s < steps; ++s) {
        if (at + headSize > length) return false;
        int32_t head[12] = {};
        std::memcpy(head, record + at, static_cast<size_t>(headSize));
        const int32_t data = head[0] < 0 ? head[1] : 0;
        if (data < 0 || at + headSize + data > length) return false;
        const uint8_t* step = record + at;
        at += headSize + data;
        // Only removed steps of these two object types are expanded to ask which module they
        // place; the rest are passed over by their length alone.
        if (head[0] >= 0 || (head[3] != kTipoModulo && head[3] != kTipoRiempimento)) continue;
        DescrittoreOggetto d{0,      data + kDimTestaOggetto, head[2], head[3], head[4], head[5], head[6],
                             head[7]};
        std::vector<uint8_t> packed(static_cast<size_t>(d.lunghezza), 0);
        if (data > 0)
            std::memcpy(packed.data() + kDimTestaOggetto, step + headSize, static_cast<size_t>(data));
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggetto(o, packed.data(), d);
        int32_t kind = 0, code = 0;
        GetModuloRecordOggetto(o, kind, code);
        // The expanded object is released before the exits below, so each CreateOggetto is matched
        // whether the step is skipped, passes or ends the search.
        TerminateOggetto(o);
        // Kind and code both 0 mean that the object places no module, so there is nothing to test.
        if (kind == 0 && code == 0) continue;
        int32_t found = 0;
        TestRicorsioneModulo(document, module.tipo, module.codice, kind, code, found);
        if (found == 1) return true;
    }
    return false;
}

} // namespace

// Only reads the record: 1 when some object in it would close a loop of modules, 0 otherwise,
// which also covers records too short, of another kind or not parsing. A group is searched by
// recursion and the first hit ends the search.
int32_t UndoTestRicorsione(RecordDocumento& document, const RecordModulo& module,
                           const std::vector<uint8_t>& record) {
    if (record.size() < 8) return 0;
    const int32_t kind = Word(record.data(), 4);
    if (kind == kUndoOggetti)
        return RiportaRicorsione(document, module, record.data(), static_cast<int64_t>(record.size())) ? 1
                                                                                                       : 0;
    if (kind != kUndoGruppo) return 0;
    const int64_t total = Word(record.data(), 0);
    if (total < kDimTestaGruppo || total > static_cast<int64_t>(record.size())) return 0;
    for (int64_t at = kDimTestaGruppo; at < total;) {
        const int32_t length = Word(record.data(), at);
        if (length < 8 || at + length > total) return 0;
        const std::vector<uint8_t> inner(record.begin() + at, record.begin() + at + length);
        at += length;
        if (UndoTestRicorsione(document, module, inner) == 1) return 1;
    }
    return 0;
}
