// Object steps of undo records: appending inserted, removed and moved steps to a module's current
// undo buffer, and applying an object step record to a module while writing its inverse.
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/services/procedure_tree_notices.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/undo_bytes.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/variables.h"
#include "platform/core/block_size.h"

using undo_bytes::PutWord;
using undo_bytes::Word;

namespace {

bool TreeModule(const RecordModulo& module) {
    return DimPassoUndo(module.tipo) == kDimPassoOggettoAlbero;
}

const DescrittoreOggetto& DescriptorAt(const RecordModulo& module, int32_t pos) {
    return *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
}

// Has the shell remember where the node of the object at pos sits and copies words 9-12 of its
// answer into the step head.
void RememberNode(RecordModulo& module, int32_t pos, int32_t code, int32_t (&head)[12]) {
    PosizioneDisegno where{};
    where.parole[0] = pos;
    where.parole[2] = code;
    ProcessoRememberObjectNode(module, where);
    for (int32_t w = 8; w < 12; ++w)
        head[w] = where.parole[w];
}

// The step head of the object at pos (inserted or removed by the sign of `signedPos`).
void HeadOf(RecordModulo& module, int32_t pos, int32_t signedPos, int32_t (&head)[12]) {
    const DescrittoreOggetto& d = DescriptorAt(module, pos);
    const int32_t data = signedPos < 0 ? d.lunghezza - kDimTestaOggetto : 0;
    const int32_t words[8] = {signedPos, data,        d.codice,       d.tipo,
                              d.layer,   d.numLegami, d.numParametri, d.numReali};
    std::memset(head, 0, sizeof head);
    std::memcpy(head, words, sizeof words);
    if (TreeModule(module)) RememberNode(module, pos, d.codice, head);
}

ValoriMostratiUndo gValoriMostrati = nullptr;

// Whether the module's current-value store matches its table of variables (one made before a
// variable was added or deleted does not), so that bound fields can be read from it.
bool ValoriCorrentiPronti(const RecordModulo& module) {
    return module.variabili.count == 0 || ValoreCorrenteVariabile(module, 1) != nullptr;
}

// The object at pos packed with the values it shows in its bound fields, its descriptor in shown;
// nullptr when it has no parameters, no routine evaluates them, or it could not be packed.
uint8_t* PackedAsShown(RecordModulo& module, int32_t pos, DescrittoreOggetto& shown) {
    const DescrittoreOggetto& d = DescriptorAt(module, pos);
    if (!gValoriMostrati || d.numParametri <= 0 || !ValoriCorrentiPronti(module)) return nullptr;
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(module.oggetti, pos), d);
    gValoriMostrati(module, o);
    shown = d;
    uint8_t* packed = nullptr;
    ComprimiOggetto(o, shown, packed);
    TerminateOggetto(o);
    if (packed && shown.lunghezza >= kDimTestaOggetto) return packed;
    if (packed) Deallocate(packed);
    return nullptr;
}

// Appends the removed step of the object at pos (its head and packed data less the extents head),
// with the values it shows.
int64_t AppendRemoved(RecordModulo& module, void*& block, int64_t end, int32_t pos, int32_t headSize) {
    int32_t head[12];
    HeadOf(module, pos, -pos, head);
    DescrittoreOggetto shown{};
    uint8_t* asShown = PackedAsShown(module, pos, shown);
    if (asShown) {
        const int32_t length = shown.lunghezza - kDimTestaOggetto;
        const int32_t words[7] = {length,          shown.codice,       shown.tipo,    shown.layer,
                                  shown.numLegami, shown.numParametri, shown.numReali};
        std::memcpy(head + 1, words, sizeof words);
    }
    const int32_t data = head[1];
    if (data < 0) {
        if (asShown) Deallocate(asShown);
        CADFatalError("*");
        return -1;
    }
    end = undo_bytes::Append(block, end, head, headSize);
    const uint8_t* packed = asShown ? asShown : BoxElementData(module.oggetti, pos);
    if (end >= 0) end = undo_bytes::Append(block, end, packed + kDimTestaOggetto, data);
    if (asShown) Deallocate(asShown);
    return end;
}

// Raises (4) or lowers (5) the counters of what the object at pos refers to.
void CountObject(RecordDocumento& document, RecordModulo& module, int32_t pos, int32_t operation) {
    const DescrittoreOggetto& d = DescriptorAt(module, pos);
    OggettoEspanso object{};
    CreateOggetto(object);
    EspandiOggetto(object, BoxElementData(module.oggetti, pos), d);
    AggiornaContatori(document, module, object, operation);
    TerminateOggetto(object);
}

} // namespace

ValoriMostratiUndo SetValoriMostratiUndo(ValoriMostratiUndo routine) {
    const ValoriMostratiUndo previous = gValoriMostrati;
    gValoriMostrati = routine;
    return previous;
}

void UndoSaveOggetti(RecordModulo& module, int32_t position, int32_t second, int32_t kind) {
    if (!module.undo) return;
    if (platform::BlockSize(module.undo) < kDimTestaUndo) {
        CADFatalError("*");
        return;
    }
    const int32_t headSize = DimPassoUndo(module.tipo);
    if (headSize == 0) {
        CADFatalError("*");
        return;
    }
    int32_t steps = Word(module.undo, 8);
    int64_t end = steps == 0 ? kDimTestaUndo : Word(module.undo, 0);
    if (end < kDimTestaUndo) end = kDimTestaUndo;
    const bool objectStep = kind == kPassoInserito || kind == kPassoRimosso;
    if (objectStep && (position < 1 || position > module.oggetti.count)) {
        CADFatalError("*");
        return;
    }
    int64_t written = end;
    if (kind == kPassoRimosso) {
        written = AppendRemoved(module, module.undo, end, position, headSize);
    } else if (kind == kPassoInserito) {
        int32_t head[12];
        HeadOf(module, position, position, head);
        written = undo_bytes::Append(module.undo, end, head, headSize);
    } else if (kind == kPassoSpostato) {
        const int32_t head[12] = {0, 0, position, second};
        written = undo_bytes::Append(module.undo, end, head, headSize);
    }
    if (written < 0) return;
    if (written > end) ++steps;
    PutWord(module.undo, 0, static_cast<int32_t>(written));
    PutWord(module.undo, 4, kUndoOggetti);
    PutWord(module.undo, 8, steps);
}

void UndoRedoOggetti(RecordDocumento& document, RecordModulo& module, const void* record, void*& result) {
    if (!result) {
        CADFatalError("UndoRedoOggetti_1");
        return;
    }
    if (platform::BlockSize(result) < kDimTestaUndo) {
        CADFatalError("UndoRedoOggetti_2");
        return;
    }
    const int32_t headSize = DimPassoUndo(module.tipo);
    if (headSize == 0) {
        CADFatalError("*");
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(record);
    const int32_t length = Word(bytes, 0);
    const int32_t declared = Word(bytes, 8);
    if (length < kDimTestaUndo || declared < 0 || declared > (length - kDimTestaUndo) / headSize) {
        CADFatalError("UndoRedoOggetti");
        return;
    }
    // Locate every step first: a record whose steps overrun its length is refused whole.
    void* offsetsBlock = nullptr;
    Allocate(offsetsBlock, 4 * (declared + 1));
    if (!offsetsBlock) return;
    auto* offsets = static_cast<int32_t*>(offsetsBlock);
    int64_t at = kDimTestaUndo;
    bool ok = true;
    for (int32_t s = 0; s < declared && ok; ++s) {
        if (at + headSize > length) {
            ok = false;
            break;
        }
        offsets[s] = static_cast<int32_t>(at);
        const int32_t p = Word(bytes, at);
        const int32_t data = p < 0 ? Word(bytes, at + 4) : 0;
        if (data < 0) ok = false;
        at += headSize + static_cast<int64_t>(data);
        if (at > length) ok = false;
    }
    if (!ok) {
        Deallocate(offsetsBlock);
        CADFatalError("UndoRedoOggetti");
        return;
    }

    const bool tree = TreeModule(module);
    int64_t end = kDimTestaUndo;
    int32_t written = 0;
    for (int32_t s = declared - 1; s >= 0 && end >= 0; --s) {
        const uint8_t* step = bytes + offsets[s];
        int32_t head[12] = {};
        std::memcpy(head, step, static_cast<size_t>(headSize));
        const int32_t p = head[0];
        if (p < 0) {
            const int32_t pos = -p;
            const int32_t data = head[1];
            if (pos > module.oggetti.count + 1 || data > INT32_MAX - kDimTestaOggetto) {
                CADFatalError("UndoRedoOggetti");
                break;
            }
            DescrittoreOggetto d{0,      data + kDimTestaOggetto, head[2], head[3], head[4], head[5], head[6],
                                 head[7]};
            void* packed = nullptr;
            Allocate(packed, d.lunghezza);
            if (!packed) break;
            // A zero extents head marks the cached box as not computed.
            if (data > 0)
                std::memcpy(static_cast<uint8_t*>(packed) + kDimTestaOggetto, step + headSize, data);
            BoxElementIns(module.oggetti, pos, &d, packed);
            Deallocate(packed);
            if (tree) {
                PosizioneDisegno where{};
                std::memcpy(where.parole, head, sizeof where.parole);
                where.parole[0] = pos;
                ProcessoRestoreObjectNode(module, where);
            }
            CountObject(document, module, pos, 4);
            int32_t inverse[12];
            HeadOf(module, pos, pos, inverse);
            end = undo_bytes::Append(result, end, inverse, headSize);
        } else if (p > 0) {
            if (p > module.oggetti.count) {
                CADFatalError("UndoRedoOggetti");
                break;
            }
            end = AppendRemoved(module, result, end, p, headSize);
            if (end < 0) break;
            const int32_t code = DescriptorAt(module, p).codice;
            CountObject(document, module, p, 5);
            if (tree) ProcessoObjectDeleted(module, code);
            BoxElementDel(module.oggetti, p);
        } else {
            const int32_t from = head[2];
            const int32_t to = head[3];
            const int32_t n = module.oggetti.count;
            if (from < 1 || from > n || to < 1 || to > n) {
                CADFatalError("UndoRedoOggetti");
                break;
            }
            AccessOggMove(module, to, from);
            const int32_t inverse[12] = {0, 0, to, from};
            end = undo_bytes::Append(result, end, inverse, headSize);
        }
        ++written;
    }
    Deallocate(offsetsBlock);
    if (end < 0) return;
    PutWord(result, 0, static_cast<int32_t>(end));
    PutWord(result, 4, kUndoOggetti);
    PutWord(result, 8, written);
}
