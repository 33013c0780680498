// Undo records of style tables, groups of records, the dispatch of UndoRedo and the emptiness
// test. The object steps are in undo_objects.cpp.
#include "cad/engine/database/undo.h"

#include <climits>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/services/procedure_tree_notices.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/undo_bytes.h"
#include "platform/core/block_size.h"
#include "platform/core/ticks.h"

using undo_bytes::PutWord;
using undo_bytes::Word;

namespace undo_bytes {

// Success is read from the block itself after the growth call, by its pointer and its measured
// size. Requests above half the int32 range are refused first, because the sizes handed on are
// int32 and growth works by doubling.
bool Reserve(void*& block, int64_t needed) {
    int64_t size = platform::BlockSize(block);
    if (needed <= size) return true;
    if (needed > INT32_MAX / 2) {
        CADFatalError("Allocate");
        return false;
    }
    int32_t held = static_cast<int32_t>(size);
    ExpandMemoryDouble(block, held, static_cast<int32_t>(needed));
    return block && platform::BlockSize(block) >= needed;
}

// With n = 0 nothing is copied, so bytes may be null, as it is for an entry without data or name.
// A returned -1 must not be passed back in as `at`; callers therefore chain their appends behind a
// test of end >= 0.
int64_t Append(void*& block, int64_t at, const void* bytes, int64_t n) {
    if (!Reserve(block, at + n)) return -1;
    if (n > 0) std::memcpy(static_cast<uint8_t*>(block) + at, bytes, static_cast<size_t>(n));
    return at + n;
}

} // namespace undo_bytes

namespace {

// Must hold before the kind is turned into an index of module.stili by subtracting kStileColore.
bool ValidStyleKind(int32_t kind) {
    return kind >= kStileColore && kind <= kStilePunto;
}

// Positions are 1-based and are not checked here; callers keep them within the box's count.
const BoxElementHead& EntryAt(const Box& entries, int32_t pos) {
    return *reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, pos));
}

const DescrittoreNomeStile& NameAt(const Box& names, int32_t pos) {
    return *reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(names, pos));
}

const uint8_t* NameData(const Box& names, int32_t pos) {
    return NameAt(names, pos).dataSize > 0 ? BoxElementData(names, pos) : nullptr;
}

const uint8_t* EntryData(const Box& entries, int32_t pos) {
    return EntryAt(entries, pos).dataSize > 0 ? BoxElementData(entries, pos) : nullptr;
}

// Two entries are equal when their serialised forms are: table element with the data position
// left out, data, name element with the data position left out, name.
bool SameEntry(const StiliModulo& a, int32_t pa, const StiliModulo& b, int32_t pb) {
    const BoxElementHead& ea = EntryAt(a.voci, pa);
    const BoxElementHead& eb = EntryAt(b.voci, pb);
    // The fourth word, the use counter, takes part in the comparison, so an entry whose counter
    // alone changed is recorded as one removal and one insertion.
    if (ea.dataSize != eb.dataSize || ea.code != eb.code || ea.fourth != eb.fourth) return false;
    const int32_t la = NameAt(a.nomi, pa).dataSize;
    if (la != NameAt(b.nomi, pb).dataSize) return false;
    const void* da = EntryData(a.voci, pa);
    const void* db = EntryData(b.voci, pb);
    if (ea.dataSize > 0 && CompareBytes(da, db, ea.dataSize, eb.dataSize) != 0) return false;
    const void* na = NameData(a.nomi, pa);
    const void* nb = NameData(b.nomi, pb);
    return la <= 0 || CompareBytes(na, nb, la, la) == 0;
}

// Appends the removed step of the entry at pos, to be re-inserted at `at`. False on failure.
bool AppendRemovedStyle(void*& buffer, int64_t& end, const StiliModulo& table, int32_t pos, int32_t at) {
    const BoxElementHead& entry = EntryAt(table.voci, pos);
    const int32_t nameLength = NameAt(table.nomi, pos).dataSize;
    // The step packs both lengths into one word; an entry that does not fit cannot be recorded.
    if (entry.dataSize < 0 || entry.dataSize >= 65536 || nameLength < 0 || nameLength >= 65536) {
        CADFatalError("UndoSaveStili");
        return false;
    }
    // With at = 3, 300 data bytes and a 10-byte name, the head is {-3, 10 * 65536 + 300 = 655660,
    // code, fourth}. UndoRedoStili splits the second word again with >> 16 and & 0xFFFF, and
    // expects the data before the name.
    const int32_t head[4] = {-at, nameLength * 65536 + entry.dataSize, entry.code, entry.fourth};
    end = undo_bytes::Append(buffer, end, head, sizeof head);
    if (end >= 0) end = undo_bytes::Append(buffer, end, EntryData(table.voci, pos), entry.dataSize);
    if (end >= 0) end = undo_bytes::Append(buffer, end, NameData(table.nomi, pos), nameLength);
    return end >= 0;
}

// The table's own values as they stand in a table-values step.
struct ValoriStili {
    int32_t codiceCorrente;
    double scale[2];
};

ValoriStili ValuesOf(const StiliModulo& table) {
    return {table.testa.codiceCorrente, {table.testa.scala, table.testa.scala2}};
}

// The scales are compared bit by bit: 0.0 and -0.0 count as different, and a NaN equals an
// identical NaN.
bool SameValues(const ValoriStili& a, const ValoriStili& b) {
    return a.codiceCorrente == b.codiceCorrente && std::memcmp(a.scale, b.scale, sizeof a.scale) == 0;
}

// Appends the table-values step that sets the values back. False on failure.
bool AppendValuesStep(void*& buffer, int64_t& end, const ValoriStili& values) {
    const int32_t head[4] = {0, kDimValoriStili, values.codiceCorrente, 0};
    end = undo_bytes::Append(buffer, end, head, sizeof head);
    if (end >= 0) end = undo_bytes::Append(buffer, end, values.scale, kDimValoriStili);
    return end >= 0;
}

// The 12 header bytes must already be there, because the callers write the header words with
// PutWord, which does not grow the block.
bool CheckResult(void*& result, const char* missing, const char* small) {
    if (!result) {
        CADFatalError(missing);
        return false;
    }
    if (platform::BlockSize(result) < kDimTestaUndo) {
        CADFatalError(small);
        return false;
    }
    return true;
}

// Change ticks are compared as signed values, so a stamp only ever raises them.
void StampTick(int32_t& tick) {
    const int32_t now = platform::TickCount();
    if (now > tick) tick = now;
}

} // namespace

// Steps are written as if the present table were being turned into the new one: removals, then
// insertions, then the table's values; applying them from last to first leads back. With present A
// B C and new A C D, the steps are "B removed at 2" and "D inserted at 3"; undo deletes entry 3,
// then puts B back at 2.
void UndoSaveStili(RecordModulo& module, const StiliModulo& newTable, void*& buffer) {
    if (!CheckResult(buffer, "UndoSaveStili_1", "UndoSaveStili_2")) return;
    const int32_t styleKind = newTable.testa.tipo;
    if (!ValidStyleKind(styleKind)) {
        CADFatalError("UndoSaveStili");
        return;
    }
    const StiliModulo& present = module.stili[styleKind - kStileColore];
    const int32_t n = present.voci.count;
    const int32_t m = newTable.voci.count;

    // matched[j] marks the entries of the new table that a present entry matched. A present
    // entry matches only beyond the last match, so entries that changed order are recorded as
    // removed and inserted and undo puts the old order back.
    void* marks = nullptr;
    // The extra byte lets the marks be indexed by the 1-based entry position. They are read before
    // any is set, so the block has to come back zeroed.
    Allocate(marks, m + 1);
    if (!marks) return;
    auto* matched = static_cast<uint8_t*>(marks);

    int64_t end = kDimTestaUndo;
    int32_t steps = 0;
    int32_t removed = 0;
    int32_t lastMatch = 0;
    bool ok = true;
    for (int32_t c = 1; c <= n && ok; ++c) {
        int32_t found = 0;
        for (int32_t j = lastMatch + 1; j <= m; ++j) {
            if (!matched[j] && SameEntry(present, c, newTable, j)) {
                found = j;
                break;
            }
        }
        if (found != 0) {
            matched[found] = 1;
            lastMatch = found;
            continue;
        }
        // c - removed is the position once the earlier removals are done. If B and C leave A B C
        // D, both are recorded at 2 (2 - 0 and 3 - 1); undo inserts C at 2 first, then B at 2,
        // which restores the order.
        ok = AppendRemovedStyle(buffer, end, present, c, c - removed);
        ++removed;
        ++steps;
    }
    // Insertions are recorded in rising order at their final positions, so undo deletes the
    // highest first and the lower positions stay valid. No entry data is stored: when the step is
    // undone, the entry is copied from the table into the inverse record.
    for (int32_t j = 1; j <= m && ok; ++j) {
        if (matched[j]) continue;
        const BoxElementHead& entry = EntryAt(newTable.voci, j);
        const int32_t head[4] = {j, 0, entry.code, entry.fourth};
        end = undo_bytes::Append(buffer, end, head, sizeof head);
        ok = end >= 0;
        ++steps;
    }
    // The current entry and the scales belong to the table as much as its entries do.
    if (ok && !SameValues(ValuesOf(present), ValuesOf(newTable))) {
        ok = AppendValuesStep(buffer, end, ValuesOf(present));
        ++steps;
    }
    Deallocate(marks);
    if (!ok) return;
    // The header is written last, so a failed append leaves the buffer's old length, kind and step
    // count in place.
    PutWord(buffer, 0, static_cast<int32_t>(end));
    // Style kind 20102, for example, gives record kind 50102.
    PutWord(buffer, 4, kUndoStili + (styleKind - 20100));
    PutWord(buffer, 8, steps);
}

// A first pass over the record only measures the steps; a second applies them from last to first
// and appends each one's inverse as it goes. The result therefore has the same form and can be
// passed back in to reverse the change.
void UndoRedoStili(RecordModulo& module, const void* record, void*& result) {
    if (!CheckResult(result, "UndoRedoStili_1", "UndoRedoStili_2")) return;
    const int32_t kind = Word(record, 4);
    if (kind < kUndoStili + 1 || kind > kUndoStili + 6) {
        CADFatalError("UndoRedoStili");
        return;
    }
    StiliModulo& table = module.stili[kind - kUndoStili - 1];
    const int32_t length = Word(record, 0);
    const int32_t declared = Word(record, 8);
    const auto* bytes = static_cast<const uint8_t*>(record);

    // Locate every step before changing anything: a record whose steps overrun its length is
    // refused whole.
    if (declared < 0 || length < kDimTestaUndo || declared > (length - kDimTestaUndo) / kDimPassoStile) {
        CADFatalError("UndoRedoStili");
        return;
    }
    void* offsetsBlock = nullptr;
    Allocate(offsetsBlock, 4 * (declared + 1));
    if (!offsetsBlock) return;
    auto* offsets = static_cast<int32_t*>(offsetsBlock);
    int64_t at = kDimTestaUndo;
    bool ok = true;
    for (int32_t s = 0; s < declared && ok; ++s) {
        // The whole head must lie within the record before its words are read.
        if (at + kDimPassoStile > length) {
            ok = false;
            break;
        }
        offsets[s] = static_cast<int32_t>(at);
        const int32_t p = Word(bytes, at);
        const int32_t sizes = Word(bytes, at + 4);
        int64_t extra = 0;
        // A negative size word would give a negative name length after the shift. For 655660 the
        // extra is 10 + 300 bytes, so the step takes 326 in all. An inserted step carries nothing
        // after its head.
        if (p < 0) {
            if (sizes < 0) ok = false;
            extra = static_cast<int64_t>(sizes >> 16) + (sizes & 0xFFFF);
        } else if (p == 0) {
            if (sizes != kDimValoriStili) ok = false;
            extra = kDimValoriStili;
        }
        at += kDimPassoStile + extra;
        if (at > length) ok = false;
    }
    if (!ok) {
        Deallocate(offsetsBlock);
        CADFatalError("UndoRedoStili");
        return;
    }

    // Stamped only once the record has been accepted, so a refused one leaves the tick alone.
    StampTick(module.tickModifica);
    int64_t end = kDimTestaUndo;
    int32_t written = 0;
    // A step's position holds for the table as it stood right after that step, which is why the
    // order must be reversed.
    for (int32_t s = declared - 1; s >= 0 && end >= 0; --s) {
        const uint8_t* step = bytes + offsets[s];
        const int32_t p = Word(step, 0);
        if (p == 0) {
            ValoriStili values{Word(step, 8), {}};
            std::memcpy(values.scale, step + kDimPassoStile, kDimValoriStili);
            // The present values have to be saved before the three assignments below overwrite
            // them.
            if (!AppendValuesStep(result, end, ValuesOf(table))) break;
            table.testa.codiceCorrente = values.codiceCorrente;
            table.testa.scala = values.scale[0];
            table.testa.scala2 = values.scale[1];
        } else if (p < 0) {
            const int32_t pos = -p;
            // count + 1 is allowed and appends at the end. Stopping here leaves end valid, so the
            // result still gets its header and describes the steps applied so far.
            if (pos > table.voci.count + 1) {
                CADFatalError("UndoRedoStili");
                break;
            }
            const int32_t sizes = Word(step, 4);
            const int32_t dataLength = sizes & 0xFFFF;
            const int32_t nameLength = sizes >> 16;
            BoxElementHead entry{0, dataLength, Word(step, 8), Word(step, 12)};
            DescrittoreNomeStile name{0, nameLength};
            // voci and nomi are parallel boxes: an entry and its name share one position, so both
            // are always inserted or deleted together.
            BoxElementIns(table.voci, pos, &entry, step + kDimPassoStile);
            BoxElementIns(table.nomi, pos, &name, step + kDimPassoStile + dataLength);
            const int32_t inverse[4] = {pos, 0, entry.code, entry.fourth};
            end = undo_bytes::Append(result, end, inverse, sizeof inverse);
        } else {
            if (p > table.voci.count || p > table.nomi.count) {
                CADFatalError("UndoRedoStili");
                break;
            }
            // The entry must be copied out before the deletions below, since its data and name are
            // read from the table itself.
            if (!AppendRemovedStyle(result, end, table, p, p)) break;
            BoxElementDel(table.voci, p);
            BoxElementDel(table.nomi, p);
        }
        ++written;
    }
    Deallocate(offsetsBlock);
    if (end < 0) return;
    PutWord(result, 0, static_cast<int32_t>(end));
    PutWord(result, 4, kind);
    PutWord(result, 8, written);
}

// Single records go to the applier of their kind; an unknown kind or a null record changes
// nothing. A group is measured whole, then its sub-records are applied first to last through this
// same function. Their inverses are joined in the opposite order, so that applying the new group
// takes back the latest change first.
void UndoRedo(RecordDocumento& document, RecordModulo& module, const void* record, void*& result) {
    if (!record) return;
    const int32_t kind = Word(record, 4);
    if (kind == kUndoOggetti) {
        UndoRedoOggetti(document, module, record, result);
        return;
    }
    if (kind > kUndoStili && kind <= kUndoStili + 6) {
        UndoRedoStili(module, record, result);
        return;
    }
    if (kind == kUndoAlberoProc) {
        ProcessoReplayTreeUndo(module, static_cast<const uint8_t*>(record), result);
        return;
    }
    if (kind != kUndoGruppo) return;

    const int32_t total = Word(record, 0);
    const auto* bytes = static_cast<const uint8_t*>(record);
    int32_t offsets[kMaxRecordGruppo];
    int32_t count = 0;
    for (int64_t at = kDimTestaGruppo; at < total;) {
        const int32_t length = Word(bytes, at);
        // A sub-record shorter than its own two header words or beyond the group cannot have
        // been written by these routines; it is refused before anything is applied.
        if (count == kMaxRecordGruppo || length < 8 || at + length > total) {
            CADFatalError("UndoRedo");
            return;
        }
        offsets[count++] = static_cast<int32_t>(at);
        at += length;
    }
    void* results[kMaxRecordGruppo] = {};
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        // 64 bytes cover the header the appliers require; they replace the block when it must
        // grow.
        Allocate(results[i], 64);
        if (!results[i]) break;
        UndoRedo(document, module, bytes + offsets[i], results[i]);
        const int32_t length = Word(results[i], 0);
        // Sub-records that yielded no inverse are left out. The copying loop below must use the
        // same test, as the group is allocated for exactly this sum.
        if (length >= 8) sum += length;
    }
    void* group = nullptr;
    Allocate(group, static_cast<int32_t>(kDimTestaGruppo + sum));
    int64_t end = kDimTestaGruppo;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (!results[i]) continue;
        const int32_t length = Word(results[i], 0);
        if (group && length >= 8) {
            std::memcpy(static_cast<uint8_t*>(group) + end, results[i], static_cast<size_t>(length));
            end += length;
        }
        Deallocate(results[i]);
    }
    if (!group) return;
    PutWord(group, 0, static_cast<int32_t>(end));
    PutWord(group, 4, kUndoGruppo);
    // The caller's block is freed and replaced, so pointers to the old result must not be kept.
    if (result) Deallocate(result);
    result = group;
}

// The record must not be null. A group is empty when it is no longer than its own head plus 12
// bytes for each sub-record: two bare headers give 8 + 24 = 32 and return 1, while a 16-byte step
// in one of them makes 48 and returns 0.
int32_t TestUndoVuoto(const void* record) {
    if (Word(record, 4) != kUndoGruppo) return Word(record, 0) <= kDimTestaUndo ? 1 : 0;
    const int32_t total = Word(record, 0);
    int64_t count = 0;
    for (int64_t at = kDimTestaGruppo; at + 4 <= total;) {
        const int32_t length = Word(record, at);
        // A length of zero or less would keep the walk from advancing.
        if (length <= 0) break;
        ++count;
        at += length;
    }
    return total <= kDimTestaGruppo + kDimTestaUndo * count ? 1 : 0;
}

// The object routines refuse a module for which this returns 0. The 48-byte size also serves them
// as the sign that the module has a procedure tree whose nodes must be remembered and restored.
int32_t DimPassoUndo(int32_t moduleKind) {
    if (moduleKind == 10101 || moduleKind == 10201) return kDimPassoOggetto;
    if (moduleKind == 10301 || moduleKind == 10401) return kDimPassoOggettoAlbero;
    return 0;
}
