/*
 * Merges one module's objects into another through translation tables that pair each source style
 * and object with its code in the target. The Mappa functions fill the tables from the source,
 * AbbinaStiliMappe then marks styles the target already holds, and AggiungiStiliMappe renames
 * those whose names clash. IncorporaModulo relies on that order: it inserts styles and objects,
 * writes their new codes into the tables, wraps the undo record, and finally uses the completed
 * tables to rewrite the references inside the inserted objects.
 */
#include "cad/engine/database/module_merge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/undo.h"
#include "cad/services/procedure_tree_notices.h"

namespace {

// Byte offset, within one tie record, of the object code that the tie refers to. Step 6 of
// IncorporaModulo translates this word, moving on by kDimLegame bytes from tie to tie.
constexpr int32_t kPosCodiceLegame = 8;

const BoxElementHead& Entry(const Box& box, int32_t pos) {
    return *reinterpret_cast<const BoxElementHead*>(BoxElement(box, pos, sizeof(BoxElementHead)));
}
BoxElementHead& EntryRW(Box& box, int32_t pos) {
    return *reinterpret_cast<BoxElementHead*>(BoxElement(box, pos, sizeof(BoxElementHead)));
}
const DescrittoreOggetto& Oggetto(const Box& box, int32_t pos) {
    return *reinterpret_cast<const DescrittoreOggetto*>(BoxElement(box, pos, sizeof(DescrittoreOggetto)));
}

// The name of a style at a position, cut to 31 units and NUL-terminated in a 32-unit slot.
void NameSlot(const Box& names, int32_t pos, char16_t* slot) {
    // The whole slot is cleared before the range test, so a position outside 1..count yields an
    // empty name and a short name leaves no old characters behind it. dataSize counts bytes: a
    // name of 10 characters has 20.
    std::fill(slot, slot + kLenNomeStileCodici, u'\0');
    if (pos < 1 || pos > names.count) return;
    const auto* d = reinterpret_cast<const DescrittoreNomeStile*>(BoxElement(names, pos, sizeof(DescrittoreNomeStile)));
    const int32_t units = std::clamp(d->dataSize / 2, 0, kLenNomeStileCodici - 1);
    if (units > 0) std::memcpy(slot, BoxElementData(names, pos), static_cast<size_t>(units) * 2);
}

constexpr int32_t kOffIstanzaTipo = 120;
constexpr int32_t kOffIstanzaCodice = 124;

// True when no object of the module places a module other than a block.
bool SoloBlocchi(const RecordModulo& module) {
    // One working record serves every object expanded in the loop. The test covers the module's
    // own objects and does not descend into the blocks they place.
    OggettoEspanso o;
    CreateOggetto(o);
    bool only = true;
    for (int32_t pos = 1; pos <= module.oggetti.count && only; ++pos) {
        const int32_t tipo = Oggetto(module.oggetti, pos).tipo;
        // Other types cannot yield a reference from CelleModuloOggetto, so they are passed over
        // without the cost of expanding them.
        if (tipo != kTipoModulo && tipo != kTipoRiempimento) continue;
        EspandiOggetto(o, BoxElementData(module.oggetti, pos), Oggetto(module.oggetti, pos));
        uint8_t* kind = nullptr;
        uint8_t* code = nullptr;
        if (!CelleModuloOggetto(o, kind, code)) continue;
        int32_t value = 0;
        std::memcpy(&value, kind, 4);
        if (value != kModuloBlocco) only = false;
    }
    TerminateOggetto(o);
    return only;
}

// The target style whose name equals name (case ignored): its position, 0 when none.
int32_t FindStyleByName(const StiliModulo& table, const char16_t* name) {
    return CompareBoxUCNome(table.nomi, name, 0);
}

} // namespace

bool CelleModuloOggetto(OggettoEspanso& object, uint8_t*& kind, uint8_t*& code) {
    kind = nullptr;
    code = nullptr;
    if (!object.fissa) return false;
    // Both words must lie inside the fixed part: the code word ends at 124 + 4 = 128, so a shorter
    // record yields no cells. The returned addresses point into object.fissa; a write through them
    // changes the working record, and the table sees it only after the object is packed and put
    // back.
    if (object.tipo == kTipoModulo && object.dimFissa >= kOffIstanzaCodice + 4) {
        kind = object.fissa + kOffIstanzaTipo;
        code = object.fissa + kOffIstanzaCodice;
    } else if (object.tipo == kTipoRiempimento && object.dimFissa >= kOffRiempimentoModulo + 8 &&
               object.fissa[kOffRiempimentoModo] == 3) {
        kind = object.fissa + kOffRiempimentoModulo;
        code = object.fissa + kOffRiempimentoModulo + 4;
    }
    return kind != nullptr;
}

void EspandiOggettoBox(const Box& objects, int32_t pos, OggettoEspanso& object) {
    const DescrittoreOggetto d = Oggetto(objects, pos);
    EspandiOggetto(object, BoxElementData(objects, pos), d);
}

// The descriptor is copied out first because the deletion removes the one in the table. Packing
// also comes before the deletion, so when no packed block results the old object is still in
// place. Reinsertion at the same position keeps the drawing order.
void SostituisciOggettoBox(Box& objects, int32_t pos, OggettoEspanso& object) {
    DescrittoreOggetto d = Oggetto(objects, pos);
    uint8_t* packed = nullptr;
    Allocate(packed, 64);
    ComprimiOggetto(object, d, packed);
    if (!packed) return;
    BoxElementDel(objects, pos);
    BoxElementIns(objects, pos, &d, packed);
    Deallocate(packed);
}

// Target kinds without a case, such as kModuloVariabili, refuse every source. The costlier
// SoloBlocchi scan runs just for a drawing going into a block. For example, a drawing with an
// instance of kind 10301 gives result 1 for target 10201, but 0 for target 10101.
void TestIncorporaModulo(const RecordModulo& source, int32_t targetKind, int32_t& result) {
    const int32_t kind = source.tipo;
    bool allowed = false;
    switch (targetKind) {
    case kModuloDisegno:
    case kModuloProcesso:
        allowed = kind == kModuloDisegno || kind == kModuloBlocco || kind == kModuloProcesso;
        break;
    case kModuloBlocco:
        allowed = kind == kModuloBlocco || (kind == kModuloDisegno && SoloBlocchi(source));
        break;
    case kModuloProcedura:
        allowed = kind == kModuloDisegno || kind == kModuloBlocco || kind == kModuloProcesso ||
                  kind == kModuloProcedura;
        break;
    default:
        break;
    }
    result = allowed ? 0 : 1;
}

void MappaOggettiModulo(const RecordModulo& source, TabelleCodici& tables) {
    const int32_t n = source.oggetti.count;
    NuovaTabellaCodici(tables, kTabOggetti, n);
    VoceCodiceOggetto* voci = VociOggetti(tables);
    if (!voci) return;
    for (int32_t i = 1; i <= n; ++i) {
        const DescrittoreOggetto& d = Oggetto(source.oggetti, i);
        // Entry i - 1 stands for the object at position i, and IncorporaModulo depends on this
        // pairing. The last word, the new code, stays 0 until the object has been inserted in the
        // target.
        voci[i - 1] = VoceCodiceOggetto{d.tipo, d.codice, 0};
    }
}

void MappaStiliModulo(const RecordModulo& source, TabelleCodici& tables) {
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        const StiliModulo& table = source.stili[k];
        const int32_t n = table.voci.count;
        // Style kind k uses table kTabStiliColore + k, and entry i - 1 stands for the style at
        // position i. IncorporaModulo later walks the table and the source's styles side by side
        // on that basis.
        NuovaTabellaCodici(tables, kTabStiliColore + k, n);
        VoceCodiceStile* voci = VociStili(tables, kTabStiliColore + k);
        if (!voci) return;
        for (int32_t i = 1; i <= n; ++i) {
            VoceCodiceStile& v = voci[i - 1];
            v.stato = kStatoAggiunto;
            v.vecchioCodice = Entry(table.voci, i).code;
            v.nuovoCodice = 0;
            NameSlot(table.nomi, i, v.vecchioNome);
            // The new name starts out equal to the old one, so a style that is added without a
            // name clash keeps its name.
            std::memcpy(v.nuovoNome, v.vecchioNome, sizeof v.nuovoNome);
        }
    }
}

void AbbinaStiliMappe(const RecordModulo& target, const RecordModulo& source, TabelleCodici& tables) {
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        const StiliModulo& mine = source.stili[k];
        const StiliModulo& theirs = target.stili[k];
        VoceCodiceStile* voci = VociStili(tables, kTabStiliColore + k);
        const int32_t n = tables.tabelle[kTabStiliColore + k].numero;
        for (int32_t i = 0; i < n; ++i) {
            VoceCodiceStile& v = voci[i];
            const int32_t found = FindStyleByName(theirs, v.vecchioNome);
            if (found == 0) continue;
            const int32_t pos = BoxElementFind(mine.voci, v.vecchioCodice);
            if (pos == 0) continue;
            const BoxElementHead& a = Entry(mine.voci, pos);
            // A position found among the names is used directly for the entries: voci and nomi run
            // parallel, and code that inserts into one must insert at the same position in the
            // other.
            const BoxElementHead& b = Entry(theirs.voci, found);
            const void* da = BoxElementData(mine.voci, pos);
            const void* db = BoxElementData(theirs.voci, found);
            // The stored data is compared, not the heads, so differing codes and use counters do
            // not prevent a match. A style with the same name but other data keeps its state and
            // is renamed later by AggiungiStiliMappe.
            if (CompareBytes(da, db, a.dataSize, b.dataSize) != 0) continue;
            v.stato = kStatoAbbinato;
            // If the source has "Red" with code 7 and the target has "RED" with code 12 and equal
            // data, the entry gets code 12 and the name "RED". IncorporaModulo looks the style up
            // again by that new name.
            v.nuovoCodice = b.code;
            NameSlot(theirs.nomi, found, v.nuovoNome);
        }
    }
}

void AggiungiStiliMappe(const RecordModulo& target, TabelleCodici& tables) {
    constexpr int32_t w = kLenNomeStileCodici;
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        const StiliModulo& theirs = target.stili[k];
        VoceCodiceStile* voci = VociStili(tables, kTabStiliColore + k);
        const int32_t n = tables.tabelle[kTabStiliColore + k].numero;
        const int32_t countA = theirs.nomi.count;
        // At least one slot is allocated, so that data() gives a usable pointer even when the
        // target has no names of this kind.
        std::vector<char16_t> listA(static_cast<size_t>(std::max(countA, 1)) * w, u'\0');
        for (int32_t i = 1; i <= countA; ++i) NameSlot(theirs.nomi, i, listA.data() + (i - 1) * w);
        // Maps the compact list of names to be checked back to table entries. Matched styles stay
        // out, since their names are in the target by definition and would be taken for clashes.
        // With entry 1 of three matched, which is {0, 2}, so changed[1] speaks of entry 2.
        std::vector<int32_t> which;
        for (int32_t i = 0; i < n; ++i)
            if (voci[i].stato != kStatoAbbinato) which.push_back(i);
        if (which.empty()) continue;
        const int32_t countB = static_cast<int32_t>(which.size());
        std::vector<char16_t> listB(static_cast<size_t>(countB) * w, u'\0');
        std::vector<int32_t> changed(static_cast<size_t>(countB), 0);
        for (int32_t j = 0; j < countB; ++j)
            std::memcpy(listB.data() + j * w, voci[which[static_cast<size_t>(j)]].nuovoNome, w * 2);
        UniqueUCNomiLista(listA.data(), listB.data(), changed.data(), countA, countB, w);
        for (int32_t j = 0; j < countB; ++j) {
            if (!changed[static_cast<size_t>(j)]) continue;
            VoceCodiceStile& v = voci[which[static_cast<size_t>(j)]];
            v.stato = kStatoRinominato;
            std::memcpy(v.nuovoNome, listB.data() + j * w, w * 2);
        }
    }
}

namespace {

void PutWordAt(uint8_t* at, int32_t value) { std::memcpy(at, &value, 4); }

// Replaces the target's undo buffer by a group record that holds the buffer's own record (the
// inserted objects) and, per style kind, the styles the merge appended, so that one undo takes
// the whole merge back.
void AvvolgiUndoIncorpora(RecordModulo& target, const TabelleCodici& tables) {
    // The first word of an undo record is its used length in bytes, head included.
    int32_t previous = 0;
    std::memcpy(&previous, target.undo, 4);
    // A buffer that never received a step (used length below its own head) is carried as an
    // empty object record, so that the group stays a sequence of well-formed records.
    const bool empty = previous < kDimTestaUndo;
    const int32_t carried = empty ? kDimTestaUndo : previous;
    // This count sizes the buffer, so its condition must stay the same as the one that selects the
    // steps written further down.
    int32_t added = 0;
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        const VoceCodiceStile* voci = VociStili(tables, kTabStiliColore + k);
        for (int32_t i = 0; i < tables.tabelle[kTabStiliColore + k].numero; ++i)
            if (voci[i].stato == kStatoAggiunto || voci[i].stato == kStatoRinominato) ++added;
    }
    // The total has to equal what is written below: the group head, the carried record, one head
    // for each style kind, even one with no added styles, and one step per added style. Six style
    // kinds thus make a group of seven records.
    const int64_t total = int64_t{kDimTestaGruppo} + carried + kNumTipiStile * int64_t{kDimTestaUndo} +
                          int64_t{kDimPassoStile} * added;
    void* group = nullptr;
    Allocate(group, static_cast<int32_t>(total));
    if (!group) return;
    auto* out = static_cast<uint8_t*>(group);
    PutWordAt(out, static_cast<int32_t>(total));
    PutWordAt(out + 4, kUndoGruppo);
    int64_t at = kDimTestaGruppo;
    if (empty) {
        PutWordAt(out + at, kDimTestaUndo);
        PutWordAt(out + at + 4, kUndoOggetti);
        PutWordAt(out + at + 8, 0);
    } else {
        std::memcpy(out + at, target.undo, static_cast<size_t>(previous));
    }
    at += carried;
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        const VoceCodiceStile* voci = VociStili(tables, kTabStiliColore + k);
        const int32_t n = tables.tabelle[kTabStiliColore + k].numero;
        // The head's place is skipped now and filled after the steps, because the record's length
        // and its number of steps are known only then.
        const int64_t head = at;
        at += kDimTestaUndo;
        int32_t steps = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (voci[i].stato != kStatoAggiunto && voci[i].stato != kStatoRinominato) continue;
            const Box& entries = target.stili[k].voci;
            // Position and use counter are read from the target as it stands after all insertions,
            // so this must run after step 3 of IncorporaModulo, which also supplies nuovoCodice.
            const int32_t pos = BoxElementFind(entries, voci[i].nuovoCodice);
            const int32_t counter = pos != 0 ? Entry(entries, pos).fourth : 0;
            PutWordAt(out + at, pos);
            PutWordAt(out + at + 4, 0);
            PutWordAt(out + at + 8, voci[i].nuovoCodice);
            PutWordAt(out + at + 12, counter);
            at += kDimPassoStile;
            ++steps;
        }
        PutWordAt(out + head, static_cast<int32_t>(at - head));
        PutWordAt(out + head + 4, kUndoStili + 1 + k);
        PutWordAt(out + head + 8, steps);
    }
    // The old buffer is released only here, after its contents have been copied into the group. If
    // the group could not be allocated, the function has already returned and the old buffer
    // remains in use.
    Deallocate(target.undo);
    target.undo = group;
}

} // namespace

// The tables must describe this same source and must have been through AbbinaStiliMappe and
// AggiungiStiliMappe against this target. Steps 3 and 4 compare the numbers of entries with the
// source's tables and report a fatal error when they differ.
void IncorporaModulo(RecordModulo& target, const RecordModulo& source, TabelleCodici& tables,
                     int32_t insertPosition, int32_t placeObject) {
    // 1. Matched styles take the code of the target style of their new name.
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        VoceCodiceStile* voci = VociStili(tables, kTabStiliColore + k);
        const int32_t n = tables.tabelle[kTabStiliColore + k].numero;
        for (int32_t i = 0; i < n; ++i) {
            if (voci[i].stato != kStatoAbbinato) continue;
            // The lookup goes by the new name and overwrites whatever code the entry held, so a
            // matched entry needs a name that exists in this target.
            const int32_t found = FindStyleByName(target.stili[k], voci[i].nuovoNome);
            if (found == 0) {
                CADFatalError("IncorporaModuloResetEStiCodeG");
                return;
            }
            voci[i].nuovoCodice = Entry(target.stili[k].voci, found).code;
        }
    }
    // 2. Layers the target does not use come from the source; layer 0 stays the target's.
    for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer) {
        if (layer == 0) continue;
        VoceLayer& mine = target.layer[IndiceLayer(layer)];
        const VoceLayer& theirs = source.layer[IndiceLayer(layer)];
        // A layer entry is taken over whole or not at all. No table translates layer numbers: if
        // both modules use layer 5, the target's settings for it stand.
        if (mine.flags == 0 && theirs.flags != 0) mine = theirs;
    }
    // 3. Styles: matched ones count the source's uses, the others are appended.
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        const StiliModulo& src = source.stili[k];
        StiliModulo& dst = target.stili[k];
        VoceCodiceStile* voci = VociStili(tables, kTabStiliColore + k);
        const int32_t n = tables.tabelle[kTabStiliColore + k].numero;
        if (n != src.voci.count) {
            CADFatalError("IncorporaModulo");
            return;
        }
        for (int32_t j = 1; j <= n; ++j) {
            VoceCodiceStile& v = voci[j - 1];
            const BoxElementHead& s = Entry(src.voci, j);
            if (v.stato == kStatoAbbinato) {
                const int32_t pos = BoxElementFind(dst.voci, v.nuovoCodice);
                // The incoming objects will refer to the target's style, so their uses are added
                // to its counter: 3 uses in the target and 5 in the source make 8.
                if (pos != 0) EntryRW(dst.voci, pos).fourth += s.fourth;
            } else if (v.stato == kStatoAggiunto || v.stato == kStatoRinominato) {
                int32_t code = 0, pos = 0;
                NewCodeBox(dst.voci, code, pos);
                // The new entry carries over the source's use counter, since the objects behind
                // those uses arrive in step 4.
                BoxElementHead head{0, s.dataSize, code, s.fourth};
                BoxElementIns(dst.voci, pos, &head, BoxElementData(src.voci, j));
                v.nuovoCodice = code;
                const int32_t units = LenUCString(v.nuovoNome, kLenNomeStileCodici);
                // The size is in bytes and leaves out the terminator: 10 characters give 20. The
                // name goes in at the same position as the entry above, which keeps the two boxes
                // parallel.
                DescrittoreNomeStile d{0, 2 * units};
                BoxElementIns(dst.nomi, pos, &d, v.nuovoNome);
            } else {
                CADFatalError("IncorporaModulo");
                return;
            }
        }
    }
    // 4. Objects, packed as they are with their new codes.
    const int32_t count = source.oggetti.count;
    if (tables.tabelle[kTabOggetti].numero != count) {
        CADFatalError("IncorporaModulo");
        return;
    }
    VoceCodiceOggetto* oggetti = VociOggetti(tables);
    for (int32_t i = 1; i <= count; ++i) {
        int32_t code = 0, pos = 0;
        NewCodeBox(target.oggetti, code, pos);
        // NewCodeBox supplies the code in either case, and just its position is replaced. With
        // insertPosition 4, three objects land at 5, 6 and 7 in source order.
        if (insertPosition != 0) pos = insertPosition + i;
        DescrittoreOggetto d = Oggetto(source.oggetti, i);
        d.codice = code;
        BoxElementIns(target.oggetti, pos, &d, BoxElementData(source.oggetti, i));
        // All new codes must be recorded before any tie is rewritten, because a tie may refer to
        // an object that comes later in the table. This is why step 6 is a second pass.
        oggetti[i - 1].nuovoCodice = code;
        if (target.undo) {
            // These are the two kinds of module that have a procedure tree. An append passes 0, an
            // insertion the negated placeObject, so 9 becomes -9.
            if (target.tipo == kModuloProcesso || target.tipo == kModuloProcedura)
                ProcessoObjectAdded(target, code, d.tipo, insertPosition == 0 ? 0 : -placeObject);
            UndoSaveOggetti(target, pos, 0, kPassoInserito);
        }
    }
    // 5. One undo step for the whole merge: the objects' record and the added styles.
    if (target.undo) AvvolgiUndoIncorpora(target, tables);
    // 6. Style references and ties of the incoming objects follow the tables.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t pos = BoxElementFind(target.oggetti, oggetti[i].nuovoCodice);
        if (pos == 0) {
            CADFatalError("IncorporaModulo");
            return;
        }
        DescrittoreOggetto d = Oggetto(target.oggetti, pos);
        OggettoEspanso o;
        CreateOggetto(o);
        EspandiOggetto(o, BoxElementData(target.oggetti, pos), d);
        // Receives the addresses of the style words inside the working record. Slot k + 1 belongs
        // to style kind k, and a zero slot means that the object has no word for that kind.
        intptr_t refs[7] = {};
        StiliOggetto(o, refs, kStiliLeggiIndirizzi);
        for (int32_t k = 0; k < kNumTipiStile; ++k) {
            auto* cell = reinterpret_cast<uint8_t*>(refs[k + 1]);
            if (!cell) continue;
            int32_t ref = 0;
            std::memcpy(&ref, cell, 4);
            // Only positive values are translated as style codes; 0 and negative values stay as
            // they are.
            if (ref <= 0) continue;
            ref = IncorporaDocumento_NewCodeGES(VociStili(tables, kTabStiliColore + k),
                                                tables.tabelle[kTabStiliColore + k].numero, ref);
            std::memcpy(cell, &ref, 4);
        }
        uint8_t* kindCell = nullptr;
        uint8_t* codeCell = nullptr;
        if (CelleModuloOggetto(o, kindCell, codeCell)) {
            int32_t kind = 0, ref = 0;
            std::memcpy(&kind, kindCell, 4);
            std::memcpy(&ref, codeCell, 4);
            const int32_t table = IndiceTabellaModuli(kind);
            if (table < kTabModuliProcedura || table > kTabModuliBlocco) {
                TerminateOggetto(o);
                CADFatalError("IncorporaModulo");
                return;
            }
            // With no modules travelling (explosion, templates) the reference stays as it is.
            if (tables.tabelle[table].numero > 0) {
                IncorporaDocumentoNewCodeGEM(VociModuli(tables, table), tables.tabelle[table].numero, ref);
                std::memcpy(codeCell, &ref, 4);
            }
        }
        for (int32_t t = 0; t < o.numLegami; ++t) {
            uint8_t* cell = o.legami + static_cast<int64_t>(t) * kDimLegame + kPosCodiceLegame;
            int32_t ref = 0;
            std::memcpy(&ref, cell, 4);
            // If source objects 3 and 8 were inserted as 21 and 22, a tie to 8 now refers to 22.
            ref = IncorporaDocumento_NewCodeGEO(oggetti, count, ref);
            std::memcpy(cell, &ref, 4);
        }
        // The object goes back to the position it came from under the code assigned in step 4, so
        // the drawing order and the entries in the table stay valid.
        uint8_t* packed = nullptr;
        Allocate(packed, 64);
        ComprimiOggetto(o, d, packed);
        BoxElementDel(target.oggetti, pos);
        if (packed) {
            BoxElementIns(target.oggetti, pos, &d, packed);
            Deallocate(packed);
        }
        TerminateOggetto(o);
    }
}
