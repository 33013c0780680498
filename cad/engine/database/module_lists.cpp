/*
 * Finds, lists, relinks and prunes the modules of a document, which are held in one table per kind
 * and refer to one another by a kind and code pair. GetModuloOggetto turns a stored object into
 * such a pair, and the containment searches, ScollegaModulo and RiduceDocumento build on it. The
 * pair 0, 0 stands for an object that places no module. Use counters sit in the table elements, so
 * a module's own references have to be released while the modules they name are still in their
 * tables. Positions count from 1. The list routines fill one block of equal-width name slots that
 * replaces the block the caller passes in.
 */
#include "cad/engine/database/module_lists.h"

#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/variables.h"
#include "cad/services/engine_services.h"

namespace {

// The module kinds that place other modules, in the order the reductions walk them.
constexpr int32_t kTipiConOggetti[4] = {kModuloProcedura, kModuloProcesso, kModuloDisegno, kModuloBlocco};

// Copies byte by byte because a field inside packed object data need not lie on a four-byte
// boundary.
int32_t ReadInt(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void WriteInt(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, 4);
}

// The reference points into the box itself, so a caller that deletes the element must copy the
// descriptor first, as SetModuloOggetto does.
const DescrittoreOggetto& DescriptorAt(const RecordModulo& module, int32_t pos) {
    return *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
}

ElementModulo& ModuleElementAt(const Box& table, int32_t pos) {
    return *reinterpret_cast<ElementModulo*>(BoxElementAt(table, pos));
}

// A quick filter on the type alone. A fill that passes may still place nothing, which
// GetModuloRecordOggetto settles after the object is expanded.
bool PlacesModules(int32_t type) {
    return type == kTipoModulo || type == kTipoRiempimento;
}

// An element without a loaded module still yields its code and counter; the other fields stay zero
// from the initial clear.
void FillSummary(DOC_ValueMD& summary, const ElementModulo& element) {
    std::memset(&summary, 0, sizeof summary);
    summary.codice = element.code;
    summary.contatore = element.counter;
    const RecordModulo* module = element.modulo;
    if (!module) return;
    std::memcpy(summary.nome, module->nome, sizeof summary.nome);
    summary.numOggetti = module->oggetti.count;
    summary.numVariabili = module->variabili.count;
    summary.inizializzazioneGlobali = module->inizializzazioneGlobali;
    summary.variabiliModificate = module->variabiliModificate;
    std::memcpy(summary.ultimaModifica, module->ultimaModifica, sizeof summary.ultimaModifica);
}

// The module a reference names, or nullptr when the document does not hold it (reported).
RecordModulo* Referred(RecordDocumento& document, int32_t kind, int32_t code) {
    RecordModulo* module = nullptr;
    GetPointerModulo(document, kind, code, module);
    return module;
}

// Kind and code are compared together, since the code is looked up within the table of its kind.
struct Riferimento {
    int32_t kind;
    int32_t code;
    bool operator==(const Riferimento&) const = default;
};

bool Holds(const std::vector<Riferimento>& list, Riferimento r) {
    for (const Riferimento& x : list)
        if (x == r) return true;
    return false;
}

// Depth-first search for target through the modules that module places. Every module is
// searched once: a document whose modules place each other in a ring ends the search instead of
// following the ring forever.
void Contains(RecordDocumento& document, const RecordModulo& module, Riferimento target,
              std::vector<Riferimento>& seen, int32_t& found) {
    // The test on found also stops the outer levels once a nested call has met the target.
    for (int32_t pos = 1; pos <= module.oggetti.count && found != 1; ++pos) {
        Riferimento r{};
        GetModuloOggetto(module, pos, r.kind, r.code);
        if (r.kind == 0 && r.code == 0) continue;
        // The target is compared before the seen list is consulted. If A places B and B places A,
        // a search from A for A starts with A already seen, yet it must still report the ring when
        // it reaches A inside B.
        if (r == target) {
            found = 1;
            return;
        }
        if (Holds(seen, r)) continue;
        seen.push_back(r);
        const RecordModulo* inner = Referred(document, r.kind, r.code);
        // A reference to a module the document does not hold ends that branch, and the search goes
        // on with the next object.
        if (inner) Contains(document, *inner, target, seen, found);
    }
}

// The list passed in must be null or a block from Allocate, because it is released here. Width
// counts characters of two bytes: 3 names of width 32 take 192 bytes.
void NameSlots(const Box& names, int32_t count, void*& list, int32_t width) {
    if (list) Deallocate(list);
    Allocate(list, 2 * width * count);
    // The callers have set their count by now, so a null list can come with a count above zero.
    if (!list) return;
    CopyUCNomiBox(names, static_cast<char16_t*>(list), width);
}

} // namespace

Box* GetNumModuli(RecordDocumento& document, int32_t& count, int32_t kind) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    count = table ? table->count : 0;
    return table;
}

// The summary is left untouched when the kind has no table or the position is out of range.
void ReadValueModulo(RecordDocumento& document, DOC_ValueMD& summary, int32_t position, int32_t kind) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    if (position < 1 || position > table->count) {
        CADFatalError("ReadValueModulo");
        return;
    }
    FillSummary(summary, ModuleElementAt(*table, position));
}

// Reads the reference straight from the packed bytes without expanding the object. Fills are not
// handled here: for them kind stays 0.
void ReadValueOggettoModulo(RecordDocumento& document, RecordModulo& module, DOC_ValueMD& summary,
                            int32_t objectCode) {
    const int32_t pos = BoxElementFind(module.oggetti, objectCode);
    if (pos == 0) {
        CADFatalError("ReadValueOggettoModulo_1");
        return;
    }
    const DescrittoreOggetto& d = DescriptorAt(module, pos);
    // The placed kind and code lie in the stored fixed part; an object too short to hold them
    // places nothing the lookup could find.
    int32_t kind = 0;
    int32_t code = 0;
    if (d.tipo == kTipoModulo && d.lunghezza >= kDimTestaOggetto + kOffModuloCodice + 4) {
        const uint8_t* fixed = BoxElementData(module.oggetti, pos) + kDimTestaOggetto;
        kind = ReadInt(fixed + kOffModuloTipo);
        code = ReadInt(fixed + kOffModuloCodice);
    }
    const int32_t index = IndiceTipoModulo(kind);
    // IndiceTipoModulo counts from 1 and gives 0 for no match, so the zero test must come before
    // the subtraction in the index.
    const int32_t at = index == 0 ? 0 : BoxElementFind(document.moduli[index - 1], code);
    if (at == 0) {
        CADFatalError("ReadValueOggettoModulo_2");
        return;
    }
    FillSummary(summary, ModuleElementAt(document.moduli[index - 1], at));
}

// Works on an expanded object. A fill names a module just when its mode byte is 3, with the kind
// first and the code four bytes later; the size tests keep both reads inside the fixed part.
void GetModuloRecordOggetto(const OggettoEspanso& object, int32_t& kind, int32_t& code) {
    kind = 0;
    code = 0;
    if (!object.fissa) return;
    if (object.tipo == kTipoModulo && object.dimFissa >= kOffModuloCodice + 4) {
        kind = ReadInt(object.fissa + kOffModuloTipo);
        code = ReadInt(object.fissa + kOffModuloCodice);
    } else if (object.tipo == kTipoRiempimento && object.dimFissa >= kOffRiempimentoModulo + 8 &&
               object.fissa[kOffRiempimentoModo] == 3) {
        kind = ReadInt(object.fissa + kOffRiempimentoModulo);
        code = ReadInt(object.fissa + kOffRiempimentoModulo + 4);
    }
}

// Unlike the ReadValue routines, a position out of range is not an error here and gives 0, 0.
void GetModuloOggetto(const RecordModulo& module, int32_t position, int32_t& kind, int32_t& code) {
    kind = 0;
    code = 0;
    if (position < 1 || position > module.oggetti.count) return;
    const DescrittoreOggetto& d = DescriptorAt(module, position);
    if (!PlacesModules(d.tipo)) return;
    OggettoEspanso object{};
    CreateOggetto(object);
    EspandiOggetto(object, BoxElementData(module.oggetti, position), d);
    GetModuloRecordOggetto(object, kind, code);
    TerminateOggetto(object);
}

void SetModuloOggetto(RecordModulo& module, int32_t position, int32_t code) {
    if (position < 1 || position > module.oggetti.count) return;
    // This must be a copy, because the element it comes from is deleted below before the
    // descriptor is inserted again.
    DescrittoreOggetto d = DescriptorAt(module, position);
    if (!PlacesModules(d.tipo)) return;
    OggettoEspanso object{};
    CreateOggetto(object);
    EspandiOggetto(object, BoxElementData(module.oggetti, position), d);
    int32_t kind = 0;
    int32_t old = 0;
    GetModuloRecordOggetto(object, kind, old);
    // An object that places nothing is left alone; writing a code into it would overwrite bytes
    // that are not a reference.
    if (kind != 0 || old != 0) {
        const int32_t at = object.tipo == kTipoModulo ? kOffModuloCodice : kOffRiempimentoModulo + 4;
        WriteInt(object.fissa + at, code);
        uint8_t* data = nullptr;
        ComprimiOggetto(object, d, data);
        // The old element is removed once its packed replacement exists, so a failed packing
        // leaves the object as it was. Inserting at the same position keeps the drawing order of
        // the table. Use counters are not adjusted here.
        if (data) {
            BoxElementDel(module.oggetti, position);
            BoxElementIns(module.oggetti, position, &d, data);
            Deallocate(data);
        }
    }
    TerminateOggetto(object);
}

// Sets found to 1 on a hit and otherwise leaves it alone, so the caller must clear it first.
void ModuloContieneModulo(RecordDocumento& document, RecordModulo& module, int32_t kind, int32_t code,
                          int32_t& found) {
    if (kind != kModuloDisegno && kind != kModuloBlocco && kind != kModuloProcesso &&
        kind != kModuloProcedura)
        return;
    std::vector<Riferimento> seen{{module.tipo, module.codice}};
    Contains(document, module, {kind, code}, seen, found);
}

// Tells whether B is A or reaches A through its objects, in which case placing B inside A would
// close a ring. A found already at 1 is kept, so several tests can be chained on one variable.
void TestRicorsioneModulo(RecordDocumento& document, int32_t kindA, int32_t codeA, int32_t kindB,
                          int32_t codeB, int32_t& found) {
    if (found == 1) return;
    if (kindA == kindB && codeA == codeB) {
        found = 1;
        return;
    }
    const RecordModulo* b = Referred(document, kindB, codeB);
    if (!b) return;
    std::vector<Riferimento> seen{{kindB, codeB}};
    Contains(document, *b, {kindA, codeA}, seen, found);
}

// Takes back the uses this module makes of others, but does not delete it. The count falls once
// per placing object: a block placed three times loses three. Calling it twice for one module
// would subtract twice.
void ScollegaModulo(RecordDocumento& document, int32_t kind, int32_t position) {
    if (kind == kModuloVariabili) {
        CADFatalError("ScollegaModulo-1");
        return;
    }
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    if (position < 1 || position > table->count) {
        CADFatalError("ScollegaModulo");
        return;
    }
    RecordModulo* module = ModuleElementAt(*table, position).modulo;
    if (!module) return;
    for (int32_t pos = 1; pos <= module->oggetti.count; ++pos) {
        int32_t k = 0;
        int32_t c = 0;
        GetModuloOggetto(*module, pos, k, c);
        if (k == 0 && c == 0) continue;
        Box* referredTable = nullptr;
        // Looks up the table element rather than the module alone, because the counter to lower is
        // in the element.
        GetPointerBoxModuli(document, k, referredTable);
        if (!referredTable) continue;
        const int32_t at = BoxElementFind(*referredTable, c);
        if (at == 0) {
            CADFatalError("GetPointerModulo");
            continue;
        }
        ElementModulo& referred = ModuleElementAt(*referredTable, at);
        if (referred.modulo) CambiaContatore(referred.counter, -1, *referred.modulo, kMsgContatoreModulo);
    }
    for (int32_t v = 1; v <= module->variabili.count; ++v) {
        const auto* entry = reinterpret_cast<const VoceVariabile*>(BoxElementAt(module->variabili, v));
        // Variables with moduloGlobale 0 are not tied to a global one and have no counter
        // elsewhere to lower.
        if (entry->moduloGlobale != 0) UpdateCounterGlobalVar(document, *entry, kContatoreDiminuisci);
    }
}

// Keeps the given module and what it reaches, and removes the rest. The needed list is both result
// and work queue: if P places B twice and D once, it grows from P to P, B, D, and then the objects
// of B and D are walked.
void RiduceDocumento(RecordDocumento& document, int32_t kind, int32_t code) {
    size_t room = 0;
    for (int32_t k : kTipiConOggetti) {
        Box* table = nullptr;
        GetPointerBoxModuli(document, k, table);
        if (table) room += static_cast<size_t>(table->count);
    }
    std::vector<Riferimento> needed;
    needed.reserve(room);
    needed.push_back({kind, code});
    for (size_t i = 0; i < needed.size(); ++i) {
        const RecordModulo* module = Referred(document, needed[i].kind, needed[i].code);
        if (!module) continue;
        for (int32_t pos = 1; pos <= module->oggetti.count; ++pos) {
            Riferimento r{};
            GetModuloOggetto(*module, pos, r.kind, r.code);
            if ((r.kind == 0 && r.code == 0) || Holds(needed, r)) continue;
            // Room is the number of modules in the four tables, so it can be exceeded only when
            // references name modules that are not there. The return comes before anything has
            // been unlinked or deleted.
            if (needed.size() >= room) {
                CADFatalError("RiduceDocumento");
                return;
            }
            needed.push_back(r);
        }
    }
    // The first pass lowers counters and the second deletes. In a single pass, a module deleted
    // early could still be named by one unlinked later, and that lookup would end in the fatal
    // error of ScollegaModulo.
    for (int32_t pass = 1; pass <= 2; ++pass) {
        for (int32_t k : kTipiConOggetti) {
            Box* table = nullptr;
            GetPointerBoxModuli(document, k, table);
            if (!table) continue;
            // Walking backwards keeps the positions still to be visited valid after a deletion.
            for (int32_t pos = table->count; pos >= 1; --pos) {
                if (Holds(needed, {k, ModuleElementAt(*table, pos).code})) continue;
                if (pass == 1)
                    ScollegaModulo(document, k, pos);
                else
                    BoxElementDel(*table, pos);
            }
        }
    }
    Box* variables = nullptr;
    GetPointerBoxModuli(document, kModuloVariabili, variables);
    if (!variables) return;
    // This follows the unlinking because the counters lowered there decide which variables are now
    // unused. A variable module left empty is dropped.
    for (int32_t pos = variables->count; pos >= 1; --pos) {
        RecordModulo* module = ModuleElementAt(*variables, pos).modulo;
        if (!module) continue;
        int32_t left = 0;
        EliminaVariabiliNonUsate(*module, left);
        if (left == 0) BoxElementDel(*variables, pos);
    }
}

// Variables and their names are parallel tables, so an entry and its name go together to keep
// later positions matched. Going downwards, deleting position 3 of 5 shifts only entries already
// checked.
void EliminaVariabiliNonUsate(RecordModulo& module, int32_t& anyLeft) {
    for (int32_t pos = module.variabili.count; pos >= 1; --pos) {
        const auto* entry = reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, pos));
        if (entry->contatore >= 1) continue;
        BoxElementDel(module.variabili, pos);
        if (pos <= module.nomiVariabili.count) BoxElementDel(module.nomiVariabili, pos);
    }
    anyLeft = module.variabili.count > 0 ? 1 : 0;
}

void GetListUCNomiModuli(RecordDocumento& document, void*& list, int32_t& count, int32_t kind) {
    count = 0;
    Box* table = nullptr;
    // Any value that is not a module kind is refused by the table lookup and gives no list.
    GetPointerBoxModuli(document, kind, table);
    // On this path count is 0 and the caller's old list is neither released nor replaced.
    if (!table) return;
    count = table->count;
    if (list) Deallocate(list);
    Allocate(list, 2 * kSlotNomeModulo * count);
    if (list) GetListUCNomiBox(*table, static_cast<char16_t*>(list));
}

void GetListUCNomiBox(const Box& modules, char16_t* names) {
    for (int32_t pos = 1; pos <= modules.count; ++pos) {
        const RecordModulo* module = ModuleElementAt(modules, pos).modulo;
        // The offset is widened before the multiplication so that a long table cannot overflow 32
        // bits. An element without a module still gets a zeroed slot, which keeps slot and table
        // position in step.
        char16_t* slot = names + static_cast<int64_t>(pos - 1) * kSlotNomeModulo;
        if (module)
            std::memcpy(slot, module->nome, sizeof module->nome);
        else
            std::memset(slot, 0, 2 * kSlotNomeModulo);
    }
}

void GetListUCNomiStiliMD(RecordModulo& module, void*& list, int32_t& count, int32_t styleKind) {
    count = 0;
    if (styleKind < kStileColore || styleKind > kStilePunto) {
        CADFatalError("GetListUCNomiStiliMD");
        return;
    }
    // The style tables are stored in order of kind, so kStileColore selects index 0.
    GetListUCNomiStili(module.stili[styleKind - kStileColore], list, count);
}

void GetListUCNomiStili(const StiliModulo& table, void*& list, int32_t& count) {
    count = table.nomi.count;
    NameSlots(table.nomi, count, list, kSlotNomeStile);
}

// Variable names use the slot width of style names, and a reader of the list must step by that
// same width.
void GetListUCNomiVariabiliMD(RecordModulo& module, void*& list, int32_t& count) {
    count = module.nomiVariabili.count;
    NameSlots(module.nomiVariabili, count, list, kSlotNomeStile);
}

// Width includes the closing zero. With width 4, a name of 12 bytes has 6 characters, is cut to 3
// and keeps a zero in the fourth place; the second name starts at character 4.
void CopyUCNomiBox(const Box& names, char16_t* slots, int32_t width) {
    if (width < 1) return;
    for (int32_t pos = 1; pos <= names.count; ++pos) {
        char16_t* slot = slots + static_cast<int64_t>(pos - 1) * width;
        std::memset(slot, 0, 2 * static_cast<size_t>(width));
        const auto* element = reinterpret_cast<const BoxElementHead*>(BoxElementAt(names, pos));
        int32_t characters = element->dataSize / 2;
        if (characters > width - 1) characters = width - 1;
        if (characters > 0)
            std::memcpy(slot, BoxElementData(names, pos), 2 * static_cast<size_t>(characters));
    }
}
