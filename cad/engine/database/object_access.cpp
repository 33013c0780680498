#include "cad/engine/database/object_access.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/services/procedure_tree_notices.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_checks.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/view_record.h"
#include "platform/core/ticks.h"

namespace {

constexpr int32_t kModoCancellaOggetti = 302; // everything in the view's background colour
constexpr int32_t kScopoVisualizzazione = 1;

DisegnaOggettoFn gDraw = nullptr;
SetModeDrawFn gSetMode = nullptr;
uint32_t gRifiutati = 0;

bool TreeModule(const RecordModulo& module) {
    return module.tipo == kModuloProcesso || module.tipo == kModuloProcedura;
}

// Change ticks are compared as signed values, so a stamp never lowers them.
void Stamp(RecordModulo& module) {
    const int32_t now = platform::TickCount();
    if (now > module.tickModifica) module.tickModifica = now;
}

const DescrittoreOggetto& DescriptorAt(const RecordModulo& module, int32_t pos) {
    return *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
}

int32_t CodeAt(const RecordModulo& module, int32_t pos) {
    return DescriptorAt(module, pos).codice;
}

int32_t ReadInt(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void WriteInt(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, 4);
}

// Packs the object and puts it at pos, with its counters raised when `count` is set.
void PackAndInsert(RecordDocumento* document, RecordModulo& module, OggettoEspanso& object, int32_t pos) {
    uint8_t* data = nullptr;
    Allocate(data, 0);
    if (!data) return;
    if (document) AggiornaContatori(*document, module, object, kContatoriAumenta);
    DescrittoreOggetto d{};
    ComprimiOggetto(object, d, data);
    BoxElementIns(module.oggetti, pos, &d, data);
    Deallocate(data);
}

// Lowers the counters of what the object at pos refers to.
void Uncount(RecordDocumento& document, RecordModulo& module, int32_t pos) {
    OggettoEspanso old{};
    CreateOggetto(old);
    EspandiOggetto(old, BoxElementData(module.oggetti, pos), DescriptorAt(module, pos));
    AggiornaContatori(document, module, old, kContatoriDiminuisci);
    TerminateOggetto(old);
}

// The other ends of the ties of the object at pos: withdrawn (5) before it leaves, entered (4)
// after it arrives. Each changed partner is stored back through AccessOggReplace, so that its
// change lands in the undo buffer with the rest of the command and undo restores it exactly.
void TieEnds(RecordModulo& module, int32_t pos, int32_t operation) {
    OggettoEspanso self{};
    CreateOggetto(self);
    EspandiOggettoModulo(module, pos, self);
    const int32_t code = self.codice;
    OggettoEspanso partner{};
    CreateOggetto(partner);
    for (int32_t t = 1; t <= self.numLegami; ++t) {
        const VoceLegame e = LegameOggetto(self, t);
        if (e.codice == code) continue; // a tie to itself has no other end
        const int32_t at = BoxElementFind(module.oggetti, e.codice);
        if (at == 0) {
            CADFatalError("TieObject");
            break;
        }
        EspandiOggettoModulo(module, at, partner);
        if (operation == kTieRimuovi) {
            int32_t found = 0;
            for (int32_t q = 1; q <= partner.numLegami && found == 0; ++q) {
                const VoceLegame b = LegameOggetto(partner, q);
                if (b.codice == code && (b.tipo == e.tipo || b.tipo == -e.tipo)) found = q;
            }
            if (found == 0) continue;
            VoceLegame unused{};
            AccessTie(partner, found, unused, kAccessoElimina);
        } else if (e.tipo == kLegameSemplice) {
            bool present = false;
            for (int32_t q = 1; q <= partner.numLegami && !present; ++q) {
                const VoceLegame b = LegameOggetto(partner, q);
                present = b.tipo == kLegameSemplice && b.codice == code;
            }
            if (present) continue;
            VoceLegame back{kLegameSemplice, 0, code, 0, 0, 0};
            AccessTie(partner, 0, back, kAccessoAggiungi);
        } else if (e.tipo == kLegameAppeso || e.tipo == kLegameSostiene) {
            VoceLegame back{-e.tipo, 0, code, e.nodo1, e.nodo2, e.nodo3};
            AccessTie(partner, 0, back, kAccessoAggiungi);
        } else {
            CADFatalError("TieObject");
            break;
        }
        AccessOggReplace(module, partner, at);
    }
    TerminateOggetto(partner);
    TerminateOggetto(self);
}

// The record and buffer of OggettoAmmesso, kept for the life of the process. The record's own
// sizes are the object's while it is packed; the blocks' real sizes are kept here.
struct ProvaOggetto {
    OggettoEspanso oggetto{};
    int32_t fissa = 0, variabile = 0, legami = 0, parametri = 0, reali = 0;
    uint8_t* buffer = nullptr;
    int32_t capacity = 0;
};

// Copies size bytes into the block, which is replaced only when it holds fewer (held is its real
// size); dim becomes size, as a copy of the object would have.
template <class T> void CopiaInBlocco(T*& block, int32_t& held, int32_t& dim, const T* source, int32_t size) {
    if (size > held || !block) {
        if (block) Deallocate(block);
        Allocate(block, std::max(size, 1));
        held = block ? std::max(size, 1) : 0;
    }
    dim = size;
    if (block && source && size > 0) std::memcpy(block, source, static_cast<size_t>(size));
}

ProvaOggetto& Prova() {
    static ProvaOggetto prova;
    return prova;
}

// Expands the packed data in the kept buffer (described by d) into the kept record, as a reader
// expands it, and checks it as a reader does. The expansion sees the blocks' whole sizes, so it
// grows none that already holds enough.
bool LettoCoerente(const RecordModulo& module, ProvaOggetto& prova, const DescrittoreOggetto& d) {
    OggettoEspanso& work = prova.oggetto;
    bool accepted = false;
    if (prova.buffer) {
        if (!work.fissa) {
            // First met by a store: the record gets its blocks as a fresh record has them.
            CreateOggetto(work);
        } else {
            work.dimFissa = prova.fissa;
            work.dimVariabile = prova.variabile;
            work.dimLegami = prova.legami;
            work.dimParametri = prova.parametri;
            work.dimReali = prova.reali;
        }
        EspandiOggetto(work, prova.buffer, d);
        accepted = OggettoCoerente(module, work);
    }
    prova.fissa = work.dimFissa;
    prova.variabile = work.dimVariabile;
    prova.legami = work.dimLegami;
    prova.parametri = work.dimParametri;
    prova.reali = work.dimReali;
    return accepted;
}

// Inserts the object whose packed data (described by d) lies in the kept buffer: the one packing
// serves both the check and the store.
void Insert(RecordDocumento& document, RecordModulo& module, OggettoEspanso& object, DescrittoreOggetto& d,
            int32_t position, int32_t placement, int32_t nodePlacement) {
    const int32_t n = module.oggetti.count;
    const bool tree = TreeModule(module);
    int32_t node = 0;
    if (tree && (nodePlacement == kNodoPrima || nodePlacement == kNodoDopo) && position >= 1 && position <= n)
        node = nodePlacement == kNodoPrima ? CodeAt(module, position) : -CodeAt(module, position);
    int32_t code = 0;
    int32_t append = 0;
    NewCodeBox(module.oggetti, code, append);
    if (append == 0) return;
    int32_t pos = position;
    if (placement == kInserisciDopo)
        pos = position + 1;
    else if (placement == kInserisciInFondo)
        pos = append;
    // Refused before any counter moves, so a bad position leaves the module as it was.
    if (pos < 1 || pos > n + 1) {
        CADFatalError("AccessMDOgg");
        return;
    }
    object.codice = code;
    d.codice = code;
    AggiornaContatori(document, module, object, kContatoriAumenta);
    BoxElementIns(module.oggetti, pos, &d, Prova().buffer);
    if (module.oggetti.count != n + 1) return;
    if (tree) ProcessoObjectAdded(module, code, object.tipo, node);
    UndoSaveOggetti(module, pos, 0, kPassoInserito);
    // An object without ties has no other ends to enter (most objects: spare their expansion).
    if (DescriptorAt(module, pos).numLegami != 0) TieEnds(module, pos, kTieInserisci);
}

void Remove(RecordDocumento& document, RecordModulo& module, int32_t pos) {
    TieEnds(module, pos, kTieRimuovi);
    const int32_t code = CodeAt(module, pos);
    Uncount(document, module, pos);
    UndoSaveOggetti(module, pos, 0, kPassoRimosso);
    if (TreeModule(module)) ProcessoObjectDeleted(module, code);
    BoxElementDel(module.oggetti, pos);
}

// Replaces the object at pos; with a document the counters follow, without they do not.
void Replace(RecordDocumento* document, RecordModulo& module, OggettoEspanso& object, int32_t pos) {
    const bool tree = TreeModule(module);
    // The ties are withdrawn first: that rewrites the partners, which may move the heap data.
    if (document) TieEnds(module, pos, kTieRimuovi);
    PosizioneDisegno where{};
    if (tree) {
        where.parole[0] = pos;
        where.parole[2] = CodeAt(module, pos);
        ProcessoRememberObjectNode(module, where);
    }
    if (document) Uncount(*document, module, pos);
    UndoSaveOggetti(module, pos, 0, kPassoRimosso);
    if (tree) ProcessoObjectDeleted(module, where.parole[2]);
    BoxElementDel(module.oggetti, pos);
    PackAndInsert(document, module, object, pos);
    if (pos > module.oggetti.count) return;
    if (tree) {
        if (document) where.parole[2] = CodeAt(module, pos);
        ProcessoRestoreObjectNode(module, where);
    }
    UndoSaveOggetti(module, pos, 0, kPassoInserito);
    if (document) TieEnds(module, pos, kTieInserisci);
}

} // namespace

bool OggettoAmmesso(const RecordModulo& module, const OggettoEspanso& object) {
    // A copy is packed as the object would be stored (packing rewrites size fields of the record
    // it packs) and expanded again as a reader expands it, so that the check sees exactly the
    // object a saved document gives back. Every stored object passes a check (an import stores
    // hundreds of thousands), so the copy, the packed data and the expansion reuse one record and
    // one buffer whose blocks only grow: no object but the largest so far allocates.
    ProvaOggetto& prova = Prova();
    OggettoEspanso& work = prova.oggetto;
    work.codice = object.codice;
    work.tipo = object.tipo;
    work.layer = object.layer;
    CopiaInBlocco(work.fissa, prova.fissa, work.dimFissa, object.fissa, object.dimFissa);
    // The fixed part's bytes past the object's read as in a fresh block, as packing may read them.
    if (work.fissa && prova.fissa > work.dimFissa)
        std::memset(work.fissa + work.dimFissa, 0, static_cast<size_t>(prova.fissa - work.dimFissa));
    CopiaInBlocco(work.variabile, prova.variabile, work.dimVariabile, object.variabile, object.dimVariabile);
    CopiaInBlocco(work.legami, prova.legami, work.dimLegami, object.legami, object.dimLegami);
    CopiaInBlocco(work.parametri, prova.parametri, work.dimParametri, object.parametri, object.dimParametri);
    CopiaInBlocco(work.reali, prova.reali, work.dimReali, object.reali, object.dimReali);
    work.numLegami = object.numLegami;
    work.numParametri = object.numParametri;
    work.numReali = object.numReali;
    work.utente = object.utente;
    work.riserva = 0;
    DescrittoreOggetto d{};
    ComprimiOggettoBuffer(work, d, prova.buffer, prova.capacity);
    const bool accepted = LettoCoerente(module, prova, d);
    if (!accepted) ++gRifiutati;
    return accepted;
}

uint32_t OggettiRifiutati() {
    return gRifiutati;
}

void SetAccessDrawing(DisegnaOggettoFn draw, SetModeDrawFn setMode) {
    gDraw = draw;
    gSetMode = setMode;
}

bool AccessMDOgg(RecordDocumento& document, RecordModulo& module, OggettoEspanso& object, int32_t position,
                 int32_t access, int32_t placement, int32_t nodePlacement) {
    Stamp(module);
    if (access == kAccessoInserisci) {
        // The object is packed once, as the store keeps it, into the check's buffer; the check
        // expands that data and the store takes it as it is.
        ProvaOggetto& prova = Prova();
        DescrittoreOggetto d{};
        ComprimiOggettoBuffer(object, d, prova.buffer, prova.capacity);
        if (!LettoCoerente(module, prova, d)) {
            ++gRifiutati;
            return false;
        }
        const int32_t n = module.oggetti.count;
        Insert(document, module, object, d, position, placement, nodePlacement);
        return module.oggetti.count == n + 1;
    }
    if ((access != kAccessoSostituisci && access != kAccessoElimina) || position < 1 ||
        position > module.oggetti.count) {
        CADFatalError("AccessMDOgg");
        return false;
    }
    if (access == kAccessoElimina) {
        Remove(document, module, position);
        return true;
    }
    if (!OggettoAmmesso(module, object)) return false;
    Replace(&document, module, object, position);
    return position <= module.oggetti.count;
}

void AccessOggReplace(RecordModulo& module, OggettoEspanso& object, int32_t position) {
    Stamp(module);
    if (position < 1 || position > module.oggetti.count) {
        CADFatalError("AccessOggReplace");
        return;
    }
    Replace(nullptr, module, object, position);
}

void AccessOggMove(RecordModulo& module, int32_t from, int32_t to) {
    const int32_t n = module.oggetti.count;
    if (from == to) return;
    if (from < 1 || from > n || to < 1 || to > n) {
        CADFatalError("AccessOggMove");
        return;
    }
    constexpr int32_t s = static_cast<int32_t>(sizeof(DescrittoreOggetto));
    uint8_t moved[s];
    std::memcpy(moved, BoxElementAt(module.oggetti, from), s);
    if (from < to)
        std::memmove(BoxElementAt(module.oggetti, from), BoxElementAt(module.oggetti, from + 1),
                     static_cast<size_t>(to - from) * s);
    else
        std::memmove(BoxElementAt(module.oggetti, to + 1), BoxElementAt(module.oggetti, to),
                     static_cast<size_t>(from - to) * s);
    std::memcpy(BoxElementAt(module.oggetti, to), moved, s);
    // The heap no longer holds the data in element order.
    module.oggetti.heapInOrder = 0;
    UndoSaveOggetti(module, from, to, kPassoSpostato);
}

void AccessOggDeleteList(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                         void*& undoBlock) {
    Stamp(module);
    void* own = module.undo;
    Deallocate(undoBlock);
    Allocate(undoBlock, kDimTestaUndo);
    module.undo = undoBlock;
    uint8_t* grc = module.grc;
    int32_t purpose = 0;
    if (grc) {
        WriteInt(grc + kGRCStop, 0);
        purpose = ReadInt(grc + kGRCScopo);
        WriteInt(grc + kGRCScopo, kScopoVisualizzazione);
        if (gSetMode) gSetMode(grc, kModoCancellaOggetti);
    }
    OggettoEspanso scratch{};
    CreateOggetto(scratch);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t pos = BoxElementFind(module.oggetti, codes[i]);
        if (pos != 0 && gDraw) gDraw(document, module, pos);
        AccessMDOgg(document, module, scratch, pos, kAccessoElimina, 0, 0);
    }
    TerminateOggetto(scratch);
    if (grc) {
        WriteInt(grc + kGRCStop, 0);
        WriteInt(grc + kGRCScopo, purpose);
    }
    undoBlock = module.undo;
    module.undo = own;
}

void GetTipoOggetto(const RecordModulo& module, int32_t& code) {
    const int32_t pos = BoxElementFind(module.oggetti, code);
    if (pos == 0) {
        code = 0;
        return;
    }
    const DescrittoreOggetto& d = DescriptorAt(module, pos);
    const uint8_t* fixed = BoxElementData(module.oggetti, pos) + kDimTestaOggetto;
    const int32_t stored = d.lunghezza - kDimTestaOggetto;
    code = d.tipo;
    if (d.tipo == kTipoRiempimento && stored > kOffRiempimentoModo) {
        const int32_t mode = fixed[kOffRiempimentoModo];
        if (mode >= 1 && mode <= 4) code = kTipoRiempimento + 10 * mode;
    } else if (d.tipo == kTipoModulo && stored >= kOffModuloTipo + 4) {
        code = ReadInt(fixed + kOffModuloTipo);
    }
}

void GetTypeElemMD(const RecordModulo& module, int32_t& result) {
    result = 0;
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        int32_t kind = 0;
        int32_t code = 0;
        GetModuloOggetto(module, pos, kind, code);
        if (kind == 0) continue;
        int32_t rank = 0;
        switch (kind) {
        case kModuloBlocco:
            rank = 1;
            break;
        case kModuloDisegno:
            rank = 2;
            break;
        case kModuloProcesso:
            rank = 3;
            break;
        case kModuloProcedura:
            rank = 4;
            break;
        default:
            CADFatalError("GetTypeElemMD");
            return;
        }
        if (rank > result) result = rank;
    }
}
