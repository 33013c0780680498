/*
 * Creates, copies, opens and deletes documents and the modules they hold. A document has one table
 * per module kind, whose elements pair a pointer to a separately allocated module record with its
 * code and use counter. InsertNewModulo and DuplicaModulo build a record completely before
 * entering it in its table, and OpenModulo finds or creates one and marks it open. NewCodeC keeps
 * the use counters, which TestModuloEliminabile consults; EliminaModulo makes no such checks, so a
 * caller that must respect them has to ask first.
 */
#include "cad/engine/database/module_store.h"

#include <cstring>
#include <numbers>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/object_index.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/database/view_record.h"
#include "cad/services/engine_services.h"
#include "cad/services/procedure_tree.h"

namespace {

constexpr int32_t kTipiModulo[kNumTipiModulo] = {kModuloDisegno, kModuloBlocco, kModuloProcesso,
                                                 kModuloProcedura, kModuloVariabili};

// The fixed keys every new document starts its first ten code lists with.
constexpr int32_t kC1 = 131174, kC2 = 131175, kC3 = 131173;
// The lists differ in length, so each carries its own count; unused places in codes are zero and
// are not copied into the document.
struct DefaultList {
    int32_t count;
    int32_t codes[6];
};
constexpr DefaultList kDefaultLists[10] = {
    {3, {kC1, kC2, kC3}},
    {4, {kC1, kC2, kC3, 131183}},
    {4, {kC1, kC2, kC3, 131273}},
    {0, {}},
    {5, {kC1, kC2, kC3, 131293, 131294}},
    {6, {kC1, kC2, kC3, 131184, 131185, 131186}},
    {6, {kC1, kC2, kC3, 131184, 131185, 131186}},
    {5, {kC1, kC2, kC3, 131184, 131186}},
    {5, {kC1, kC2, kC3, 131184, 131186}},
    {6, {kC1, kC2, kC3, 131184, 131185, 131186}},
};

// The values follow the order of IndiceValoreAutomatico: kAutoRotazione and kAutoSpecchio start at
// pi / 2, kAutoScala at 2 and the rest at 1. A new enumerator needs its value at the same place
// here.
constexpr double kDefaultAutomatici[kNumValoriAutomatici] = {
    1.0, 1.0, 1.0, std::numbers::pi / 2, std::numbers::pi / 2, 2.0, 1.0, 1.0, 1.0, 1.0, 1.0,
};

// The view a module opened for the first time shows: origin (-1, -1) at 1 : 100.
constexpr double kOrigineVistaNuova = -1.0;
constexpr double kScalaVistaNuova = 0.01;

// Decides for creation, copying and deletion alike whether a module has a procedure tree, so the
// three stay in agreement.
bool HasProcedure(int32_t kind) {
    return kind == kModuloProcesso || kind == kModuloProcedura;
}

void SetPrintDefaults(RecordModulo& module) {
    StorePrintSettings(module, NewPrintSettings());
}

// Copies a name of up to 128 characters, read up to its first NUL; the rest is cleared.
void CopyName(char16_t* target, const char16_t* name) {
    // A null name leaves the field entirely zero. A name of 128 characters or more fills it with
    // no NUL at the end, so readers must stop at kLenNomeModulo as well.
    int32_t n = 0;
    if (name) {
        while (n < kLenNomeModulo && name[n] != 0)
            ++n;
        std::memcpy(target, name, static_cast<size_t>(n) * sizeof(char16_t));
    }
    for (int32_t i = n; i < kLenNomeModulo; ++i)
        target[i] = 0;
}

// An existing block is resized and a null one allocated, so target must hold one or the other and
// never an uninitialised pointer.
void CopyBlock(void*& target, int32_t& targetSize, const void* source, int32_t sourceSize) {
    targetSize = sourceSize;
    if (target)
        Reallocate(target, sourceSize);
    else
        Allocate(target, sourceSize);
    if (target && source && sourceSize > 0) std::memcpy(target, source, static_cast<size_t>(sourceSize));
}

void ReleaseIfHeld(void*& block) {
    if (block) Deallocate(block);
}

ElementModulo* ElementAt(Box& table, int32_t pos) {
    return reinterpret_cast<ElementModulo*>(BoxElement(table, pos, sizeof(ElementModulo)));
}

} // namespace

// The result counts from 1 so that 0 can mean no document table: 10201 gives 2, which is
// moduli[1], while kModuloTemplate (10601) gives 0.
int32_t IndiceTipoModulo(int32_t kind) {
    for (int32_t i = 0; i < kNumTipiModulo; ++i) {
        if (kTipiModulo[i] == kind) return i + 1;
    }
    return 0;
}

void CreateDocumento(RecordDocumento& document) {
    // The clear overwrites whatever pointers were there without releasing them, so this is for
    // fresh storage; a document in use has to go through TerminateDocumento first.
    std::memset(static_cast<void*>(&document), 0, sizeof document);
    for (int32_t i = 0; i < 10; ++i) {
        document.liste[i].numero = kDefaultLists[i].count;
        for (int32_t j = 0; j < kDefaultLists[i].count; ++j)
            document.liste[i].codici[j] = kDefaultLists[i].codes[j];
    }
    Allocate(document.dati1, 0);
    Allocate(document.dati2, 0);
    for (Box& table : document.moduli)
        CreateBox(table, kBoxModuli);
}

void TerminateDocumento(RecordDocumento& document) {
    ReleaseIfHeld(document.dati1);
    ReleaseIfHeld(document.dati2);
    document.dimDati1 = 0;
    document.dimDati2 = 0;
    for (Box& table : document.moduli)
        TerminateBox(table);
}

void CopyDocumento(RecordDocumento& target, const RecordDocumento& source) {
    std::memcpy(target.testa, source.testa, sizeof target.testa);
    // The two data blocks are not copied: the target keeps its own pointers and their sizes are
    // set to 0.
    target.dimDati1 = 0;
    target.dimDati2 = 0;
    for (int32_t i = 0; i < kNumTipiModulo; ++i)
        CopyBox(target.moduli[i], source.moduli[i]);
}

// An unknown kind leaves table untouched after the fatal report. Callers therefore start with a
// null pointer and test it afterwards; GetPointerModulo treats its module argument the same way.
void GetPointerBoxModuli(RecordDocumento& document, int32_t kind, Box*& table) {
    const int32_t index = IndiceTipoModulo(kind);
    if (index == 0) {
        CADFatalError("GetPointerBoxModuli");
        return;
    }
    table = &document.moduli[index - 1];
}

void GetPointerModulo(RecordDocumento& document, int32_t kind, int32_t code, RecordModulo*& module) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    const int32_t pos = BoxElementFind(*table, code);
    if (pos == 0) {
        CADFatalError("GetPointerModulo");
        return;
    }
    module = ElementAt(*table, pos)->modulo;
}

void CreateModulo(RecordModulo& module, int32_t kind) {
    if (kind == 0) {
        CADFatalError("CreateModulo");
        return;
    }
    // As in CreateDocumento, the record is taken as raw storage. The clear also sets the pointers
    // not allocated below, such as indiceOggetti and selezioneRicordata, to null, which
    // TerminateModulo's release of the selection relies on.
    std::memset(static_cast<void*>(&module), 0, sizeof module);
    module.tipo = kind;
    Allocate(module.icona, 0);
    Allocate(module.descrizione, 0);
    // Allocate's return value is kept here because dimValoriCorrenti holds the real size of the
    // block, which may differ from the size asked for.
    module.dimValoriCorrenti = Allocate(module.valoriCorrenti, 0);
    Allocate(module.undo, 0);
    Allocate(module.bufferProfondita, 0);
    Allocate(module.grc, kSizeGRC);
    for (int32_t i = 0; i < kNumTipiStile; ++i)
        CreateStiliModuloSetScala(module.stili[i], kStileColore + i);
    CreateBox(module.oggetti, kBoxOggetti);
    CreateBox(module.variabili, kBoxVariabili);
    CreateBox(module.nomiVariabili, kBoxDati);
    if (HasProcedure(kind)) CreateProcessoTree(module);
    std::memcpy(module.valoriAutomatici, kDefaultAutomatici, sizeof kDefaultAutomatici);
    SetPrintDefaults(module);
}

// Releases what the record holds but not the record's own storage. tipo must still be the kind
// given to CreateModulo, as it decides whether there is a tree to delete.
void TerminateModulo(RecordModulo& module) {
    ReleaseIfHeld(module.icona);
    ReleaseIfHeld(module.descrizione);
    // ReleaseIfHeld takes a reference to a void pointer and grc is a byte pointer, so a copy is
    // passed and the field itself is cleared by hand.
    void* grc = module.grc;
    ReleaseIfHeld(grc);
    module.grc = nullptr;
    ReleaseIfHeld(module.valoriCorrenti);
    ReleaseIfHeld(module.undo);
    ReleaseIfHeld(module.bufferProfondita);
    ReleaseIfHeld(module.selezioneRicordata);
    module.dimSelezioneRicordata = module.numSelezioneRicordata = 0;
    ScartaIndiceOggetti(module);
    for (StiliModulo& table : module.stili)
        TerminateStiliModulo(table);
    TerminateBox(module.oggetti);
    TerminateBox(module.variabili);
    TerminateBox(module.nomiVariabili);
    if (HasProcedure(module.tipo)) DeleteProcessoTree(module);
}

void InsertNewModulo(RecordDocumento& document, RecordModulo*& module, int32_t kind, const char16_t* name) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    int32_t code = 0;
    int32_t pos = 0;
    NewCodeBox(*table, code, pos);
    if (pos == 0) return;
    RecordModulo* created = nullptr;
    Allocate(created, static_cast<int32_t>(sizeof(RecordModulo)));
    if (!created) return;
    CreateModulo(*created, kind);
    created->codice = code;
    CopyName(created->nome, name);
    SetDefaultGRC(created->grc);
    // The use counter starts at 0, as nothing places the new module yet.
    ElementModulo element{created, code, 0};
    BoxElementIns(*table, pos, &element, nullptr);
    // The caller's pointer is set only once the module is in its table; on the earlier returns it
    // keeps its value, which is how OpenModulo recognises a failure.
    module = created;
}

void OpenModulo(RecordDocumento& document, RecordModulo*& module, int32_t kind, int32_t& code,
                const char16_t* name) {
    RecordModulo* found = nullptr;
    // A code other than 0 opens an existing module; code 0 creates one and hands its new code back
    // through the same argument. The starting view is set only in the second case, so reopening a
    // module keeps its view.
    if (code != 0) {
        GetPointerModulo(document, kind, code, found);
    } else {
        InsertNewModulo(document, found, kind, name);
        if (found) {
            code = found->codice;
            const double view[3] = {kOrigineVistaNuova, kOrigineVistaNuova, kScalaVistaNuova};
            SetVistaGRC(found->grc, view, 11);
        }
    }
    if (!found) return;
    // Runs on every opening, for existing modules as well as new ones.
    AddStandardStiliModulo(*found);
    module = found;
    module->aperto = 1;
}

void CloseModulo(RecordModulo& module) {
    module.aperto = 0;
}

int32_t TestModuloEliminabile(RecordDocumento& document, int32_t kind, int32_t code) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return 0;
    const int32_t pos = BoxElementFind(*table, code);
    if (pos == 0) return 0;
    const ElementModulo* element = ElementAt(*table, pos);
    const RecordModulo* module = element->modulo;
    // The counter must be exactly 0; the -1 that NewCodeC leaves when the last use goes does not
    // pass.
    if (element->counter != 0 || !module || module->aperto != 0) return 0;
    if (module->oggetti.count != 0 || module->variabili.count != 0) return 0;
    if (HasProcedure(kind) && (ProcessoHasStatements(*module) & 1) != 0) return 0;
    return 1;
}

void EliminaModulo(RecordDocumento& document, int32_t kind, int32_t code) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    BoxElementDel(*table, BoxElementFind(*table, code));
}

// The target must already have been through CreateModulo, since blocks are resized and boxes
// copied in place. Kind, code and name come from the source, so a caller that enters the copy in a
// table must then give it its own code. The open flag, undo record, depth buffer and spatial index
// stay the target's.
void CopyModulo(RecordModulo& target, const RecordModulo& source) {
    target.limiti = source.limiti;
    std::memcpy(target.ultimaModifica, source.ultimaModifica, sizeof target.ultimaModifica);
    target.variabiliModificate = source.variabiliModificate;
    target.tickModifica = source.tickModifica;
    target.tickVariabili = source.tickVariabili;
    target.inizializzazioneGlobali = source.inizializzazioneGlobali;
    target.flags = source.flags;
    std::memcpy(target.nome, source.nome, sizeof target.nome);
    target.tipo = source.tipo;
    target.codice = source.codice;

    CopyBlock(target.icona, target.dimIcona, source.icona, source.dimIcona);
    CopyBlock(target.descrizione, target.dimDescrizione, source.descrizione, source.dimDescrizione);
    if (target.grc && source.grc) std::memcpy(target.grc, source.grc, kSizeGRC);

    if (HasProcedure(source.tipo)) {
        void* block = nullptr;
        int32_t size = 0;
        // The tree belongs to the application shell, so it is copied by saving it into a temporary
        // block and loading that into the target; the block is released here.
        SaveProcessoTree(source, block, size);
        if (block) {
            LoadProcessoTree(target, block, size);
            Deallocate(block);
        }
    }

    target.layerCorrente = source.layerCorrente;
    std::memcpy(target.layer, source.layer, sizeof target.layer);
    for (int32_t i = 0; i < kNumTipiStile; ++i)
        CopyStiliModulo(target.stili[i], source.stili[i]);
    CopyBox(target.oggetti, source.oggetti);
    CopyBox(target.variabili, source.variabili);
    CopyBox(target.nomiVariabili, source.nomiVariabili);

    int32_t ignored = 0;
    CopyBlock(target.valoriCorrenti, ignored, source.valoriCorrenti, source.dimValoriCorrenti);
    target.dimValoriCorrenti = source.dimValoriCorrenti;
    std::memcpy(target.stampa, source.stampa, sizeof target.stampa);
}

void CopyAllStiliModulo(RecordModulo& target, const RecordModulo& source, int32_t option) {
    for (int32_t i = 0; i < kNumTipiStile; ++i) {
        CopyStiliModulo(target.stili[i], source.stili[i]);
        if (option != 1) continue;
        Box& entries = target.stili[i].voci;
        // With option 1 the styles arrive with their use counters at 0, so none of the source's
        // uses are carried over.
        for (int32_t pos = 1; pos <= entries.count; ++pos)
            reinterpret_cast<BoxElementHead*>(BoxElementAt(entries, pos))->fourth = 0;
    }
}

void DuplicaModulo(RecordDocumento& document, int32_t kind, int32_t code, const char16_t* name) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    const int32_t found = BoxElementFind(*table, code);
    if (found == 0) return;
    const RecordModulo* source = ElementAt(*table, found)->modulo;
    if (!source) return;
    RecordModulo* copy = nullptr;
    Allocate(copy, static_cast<int32_t>(sizeof(RecordModulo)));
    if (!copy) return;
    // CopyModulo needs a target whose blocks and boxes exist, so the record is created first.
    CreateModulo(*copy, kind);
    CopyModulo(*copy, *source);
    int32_t newCode = 0;
    int32_t pos = 0;
    NewCodeBox(*table, newCode, pos);
    ElementModulo element{copy, newCode, 0};
    BoxElementIns(*table, pos, &element, nullptr);
    // Code and name are set after CopyModulo, which has just written the source's values into
    // both.
    copy->codice = newCode;
    CopyName(copy->nome, name);
    // Every object of the copy that places a module (an instance, a module fill) is one more use
    // of that module, and the copy's variables linked to global variables are further uses of
    // those globals: deleting the copy's objects lowers the same counters again.
    for (int32_t at = 1; at <= copy->oggetti.count; ++at) {
        int32_t placedKind = 0;
        int32_t placedCode = 0;
        GetModuloOggetto(*copy, at, placedKind, placedCode);
        // As AggiornaContatori: a reference to no module kind counts nothing.
        if (IndiceTipoModulo(placedKind) == 0) continue;
        Box* placedTable = nullptr;
        GetPointerBoxModuli(document, placedKind, placedTable);
        if (!placedTable) continue;
        const int32_t placed = BoxElementFind(*placedTable, placedCode);
        // Three instances of a block whose counter is 4 bring it to 7, one step per object.
        if (placed != 0) NewCodeC(ElementAt(*placedTable, placed)->counter, 1);
    }
    for (int32_t at = 1; at <= copy->variabili.count; ++at) {
        VoceVariabile entry;
        std::memcpy(&entry, BoxElementAt(copy->variabili, at), sizeof entry);
        UpdateCounterGlobalVar(document, entry, kContatoreAumenta);
    }
    // The variables of a variables module count the module variables linked to them: nothing links
    // to the copy's yet. (Those of other modules count their own objects' and procedure's uses,
    // which the copy has as the source has them.)
    if (kind == kModuloVariabili)
        for (int32_t at = 1; at <= copy->variabili.count; ++at)
            reinterpret_cast<VoceVariabile*>(BoxElementAt(copy->variabili, at))->contatore = 0;
}

// A counter is positive while there are uses and -1 once the last one has gone; this function
// never brings it back to 0, so 0 means that no use was ever counted. Two additions and two
// removals from 0 give 1, 2, 1, -1, and the next addition gives 1 again. A removal at 0 or below
// sets -1 and returns false.
bool NewCodeC(int32_t& counter, int32_t step) {
    if (step == 1) {
        counter = counter == -1 ? 1 : counter + 1;
    } else if (step == -1) {
        if (counter <= 0) {
            counter = -1;
            return false;
        }
        counter = counter == 1 ? -1 : counter - 1;
    } else {
        CADFatalError("NewCodeC");
    }
    return true;
}
