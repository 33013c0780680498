#include "cad/engine/commands/paste.h"

#include <cstring>
#include <map>
#include <memory>

#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_merge.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/repaint.h"
#include "cad/services/document_callbacks.h"
#include "cad/services/import_name_wizard.h"

namespace {

// The paste work of one running job.
struct LavoroIncolla {
    LavoroIncolla() {
        CreateTabelleCodici(tables);
        CreateDocumento(clipboard);
        CreateDocumento(work);
    }
    ~LavoroIncolla() {
        TerminateDocumento(work);
        TerminateDocumento(clipboard);
        TerminateTabelleCodici(tables);
    }
    LavoroIncolla(const LavoroIncolla&) = delete;
    LavoroIncolla& operator=(const LavoroIncolla&) = delete;

    TabelleCodici tables{};
    RecordDocumento clipboard{};     // the clipboard document as read
    RecordDocumento work{};          // the current document with the clipboard merged in, for the preview
    RecordModulo* pasted = nullptr;  // the clipboard's module
    RecordModulo* preview = nullptr; // the current module's copy in work, cut to the pasted objects
    bool loaded = false;
};

// The work areas by input record: a job owns its record for its whole life.
std::map<const RecordInput*, std::unique_ptr<LavoroIncolla>>& Lavori() {
    static std::map<const RecordInput*, std::unique_ptr<LavoroIncolla>> lavori;
    return lavori;
}

LavoroIncolla* Lavoro(const RecordInput& r) {
    const auto it = Lavori().find(&r);
    return it == Lavori().end() ? nullptr : it->second.get();
}

Vettore3 VettoreInserimento(const RecordInput& r) {
    if (!r.pointBuffer || r.pointBufferBytes < static_cast<int32_t>(sizeof(VocePuntoInput))) return {};
    return r.pointBuffer[0].puntoModello;
}

// Moves every object of module that does not hang on a frame by v, in place.
void Sposta(RecordModulo& module, const Vettore3& v) {
    for (int32_t p = 1; p <= module.oggetti.count; ++p) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, p, o);
        if (TestTieOggetto(o) == 0) {
            TraslaOggetto(o, v);
            DescrittoreOggetto d{};
            std::memcpy(&d, BoxElementAt(module.oggetti, p), sizeof d);
            uint8_t* data = nullptr;
            Allocate(data, 0);
            if (data) {
                ComprimiOggetto(o, d, data);
                BoxElementDel(module.oggetti, p);
                BoxElementIns(module.oggetti, p, &d, data);
                Deallocate(data);
            }
        }
        TerminateOggetto(o);
    }
}

// The module holding the copied objects, as the clipboard document's head names it: a drawing,
// block, process or procedure module of the document. nullptr when the head names none of them.
RecordModulo* ModuloIncollato(RecordDocumento& clipboard) {
    const int32_t kind = clipboard.testa[kTestaTipoRadice];
    if (kind != kModuloDisegno && kind != kModuloBlocco && kind != kModuloProcesso &&
        kind != kModuloProcedura)
        return nullptr;
    Box& table = clipboard.moduli[IndiceTipoModulo(kind) - 1];
    const int32_t at = BoxElementFind(table, clipboard.testa[kTestaCodiceRadice]);
    if (at == 0) return nullptr;
    return reinterpret_cast<const ElementModulo*>(BoxElementAt(table, at))->modulo;
}

} // namespace

void IncollaCreaDocumenti(RecordInput& r) {
    Lavori()[&r] = std::make_unique<LavoroIncolla>();
}

void IncollaCarica(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t& result) {
    result = kIncollaNonCaricato;
    LavoroIncolla* w = Lavoro(r);
    if (!w) return;
    int32_t failed = 1;
    ImportDocFile(w->clipboard, kFileAppunti, failed);
    if (failed != 0) return;
    RecordModulo* P = ModuloIncollato(w->clipboard);
    if (!P) {
        // Read whole, yet no copy of a module: another kind of document under the clipboard
        // document's name, or one whose head was damaged. Refused as the reader refuses a file of
        // the wrong kind, with nothing changed.
        int32_t answer = 0;
        MessageCode(kMsgFileIncompatibile, answer);
        return;
    }
    w->pasted = P;

    // The objects keep the rules of the kind of module they were copied from.
    const int32_t own = P->tipo;
    P->tipo = w->clipboard.testa[kTestaTipoOrigine];
    int32_t refused = 0;
    TestIncorporaModulo(*P, module.tipo, refused);
    P->tipo = own;
    if (refused != 0) {
        result = kIncollaIncompatibile;
        return;
    }
    RipristinaColoriStandard(P->stili[0]);

    MappaOggettiModulo(*P, w->tables);
    MappaStiliModulo(*P, w->tables);
    AbbinaStiliMappe(module, *P, w->tables);
    AggiungiStiliMappe(module, w->tables);
    CreaTabelleModuli(w->clipboard, w->tables);
    AbbinaModuliPerNome(d, w->tables);
    RinominaModuliIncorporati(d, w->tables);
    int32_t cancelled = 0;
    ShowImportNameWizard(d, module, w->tables, cancelled);
    if (cancelled != 0) return;

    CopyDocumento(w->work, d);
    IncorporaDocumento(w->work, w->clipboard, w->tables);
    RecordModulo* T = nullptr;
    GetPointerModulo(w->work, module.tipo, module.codice, T);
    if (!T) return;
    void* undo = T->undo;
    T->undo = nullptr;
    const int32_t before = T->oggetti.count;
    IncorporaModulo(*T, *P, w->tables, 0, 0);
    T->undo = undo;

    // A pasted instance is refused when the module it places is T or places T, directly or
    // through other modules: T would then contain itself.
    for (int32_t p = before + 1; p <= T->oggetti.count; ++p) {
        int32_t kind = 0, code = 0;
        GetModuloOggetto(*T, p, kind, code);
        if (kind == 0) continue;
        int32_t found = 0;
        TestRicorsioneModulo(w->work, T->tipo, T->codice, kind, code, found);
        if (found != 0) {
            result = kIncollaRicorsione;
            return;
        }
    }
    // The preview draws only the pasted objects: drop the objects the module had before.
    for (int32_t p = before; p >= 1; --p)
        BoxElementDel(T->oggetti, p);
    w->preview = T;
    w->loaded = true;
    result = kIncollaPronto;
}

void IncollaDisegna(RecordModulo& module, RecordInput& r) {
    LavoroIncolla* w = Lavoro(r);
    if (!w || !w->loaded || !w->preview || !module.grc) return;
    RecordModulo M{};
    CreateModulo(M, w->preview->tipo);
    CopyModulo(M, *w->preview);
    uint8_t* own = M.grc;
    M.grc = module.grc;
    SetVariabiliCorrentiMod(w->work, M, 0);
    Sposta(M, VettoreInserimento(r));
    for (int32_t p = 1; p <= M.oggetti.count; ++p) {
        DisegnaOggettoCDM(w->work, M, p);
        if (grc::Stopped(module.grc)) break;
    }
    M.grc = own;
    TerminateModulo(M);
}

void IncollaStore(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    LavoroIncolla* w = Lavoro(r);
    if (!w || !w->loaded || !w->pasted) return;
    RecordModulo& P = *w->pasted;
    Sposta(P, VettoreInserimento(r));
    w->loaded = false;
    // Placed where the user put them, the objects must still be ones the object list takes (none
    // moved past the range of a number); else nothing is pasted, and the refusal counted tells
    // the store.
    OggettoEspanso o{};
    CreateOggetto(o);
    bool accepted = true;
    for (int32_t p = 1; p <= P.oggetti.count && accepted; ++p) {
        EspandiOggettoModulo(P, p, o);
        accepted = OggettoAmmesso(P, o);
    }
    TerminateOggetto(o);
    if (!accepted) return;
    IncorporaDocumento(d, w->clipboard, w->tables);
    IncorporaModulo(module, P, w->tables, 0, 0);
}

void IncollaTerminaDocumenti(RecordInput& r) {
    Lavori().erase(&r);
}
