#include "cad/engine/exchange/clipboard_document.h"

#include <unordered_map>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/document_callbacks.h"
#include "cad/services/procedure_tree.h"

namespace {

// The running copy: where the copied objects go and how their ties are relinked afterwards.
struct CopiaAppunti {
    RecordDocumento* document = nullptr; // the clipboard document
    RecordModulo* source = nullptr;      // the module whose objects are copied
    RecordModulo* target = nullptr;      // its copy inside the clipboard document
    std::vector<int32_t> selezione;      // per-object flags of the source
    std::vector<int32_t> tie;            // pairs (old code, new code) of copied tied objects
    Vettore3 base{};
};
CopiaAppunti* gCorrente = nullptr;
ClipboardProcessoFn gClipboardProcesso = nullptr;

// A working object freed at the end of its scope.
struct Lavoro {
    Lavoro() { CreateOggetto(o); }
    ~Lavoro() { TerminateOggetto(o); }
    Lavoro(const Lavoro&) = delete;
    Lavoro& operator=(const Lavoro&) = delete;
    OggettoEspanso o{};
};

// Copies one prepared working object into the target module under a new code.
void InserisciOggettoClipboard(CopiaAppunti& c, OggettoEspanso& o) {
    // A hanging object follows the object it hangs on and keeps its stored placement.
    if (TestTieOggetto(o) == 0) TraslaOggetto(o, {-c.base.x, -c.base.y, -c.base.z});
    // The parameter values stay in the fixed part as they were evaluated.
    o.numParametri = 0;
    // One that no document may hold (a value evaluated or moved past the range of a number)
    // stays out, so that the clipboard document is always one its reader takes; the refusal is
    // counted for the command that copies.
    if (!OggettoAmmesso(*c.target, o)) return;
    int32_t code = 0, pos = 0;
    NewCodeBox(c.target->oggetti, code, pos);
    if (o.numLegami > 0) {
        c.tie.push_back(o.codice);
        c.tie.push_back(code);
    }
    o.codice = code;
    AggiornaContatori(*c.document, *c.target, o, kContatoriAumenta);
    DescrittoreOggetto d{};
    uint8_t* data = nullptr;
    Allocate(data, 0);
    if (!data) return;
    ComprimiOggetto(o, d, data);
    BoxElementIns(c.target->oggetti, pos, &d, data);
    Deallocate(data);
}

void CopiaOggetto(CopiaAppunti& c, RecordModulo& module, int32_t position) {
    Lavoro w;
    EspandiOggettoModulo(module, position, w.o);
    ParametriOggetto(module, w.o);
    InserisciOggettoClipboard(c, w.o);
}

// Third head word: the kind of the richest module the document keeps besides its root.
int32_t TipoOrigine(RecordDocumento& d, const RecordModulo& root) {
    const auto others = [&](int32_t kind, int32_t index) {
        return d.moduli[index].count - (root.tipo == kind ? 1 : 0);
    };
    if (others(kModuloProcedura, 3) > 0) return kModuloProcedura;
    if (others(kModuloProcesso, 2) > 0) return kModuloDisegno;
    if (others(kModuloDisegno, 0) > 0) return kModuloDisegno;
    return kModuloBlocco;
}

// Leaves in the copied module only what its copied objects use.
void Pulisci(RecordDocumento& d, RecordModulo& t) {
    for (StiliModulo& table : t.stili)
        RiduceStili(table);
    ContaOggettiLayer(t);
    for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer) {
        VoceLayer& entry = t.layer[IndiceLayer(layer)];
        if (layer != 0 && entry.numOggetti == 0) entry.flags = 0;
    }
    for (int32_t p = t.variabili.count; p >= 1; --p)
        EliminaVariabile(d, t, p);
}

} // namespace

void SetClipboardProcesso(ClipboardProcessoFn run) {
    gClipboardProcesso = run;
}

void EsportaClipboard_Oggetto(RecordModulo& module, int32_t position) {
    CopiaAppunti* c = gCorrente;
    if (!c || c->source != &module || position < 1 || position > static_cast<int32_t>(c->selezione.size()))
        return;
    if (c->selezione[static_cast<size_t>(position - 1)] == 1) CopiaOggetto(*c, module, position);
}

void CreaDocumentoClipboard(RecordDocumento& D, RecordDocumento& D0, RecordModulo& M, const int32_t* codes,
                            int32_t count, const double (&base)[3]) {
    CopyDocumento(D, D0);
    RecordModulo* T = nullptr;
    GetPointerModulo(D, M.tipo, M.codice, T);
    if (!T) {
        // A module outside its document gives no clipboard document rather than all of it.
        TerminateDocumento(D);
        CreateDocumento(D);
        return;
    }

    // The copy starts empty; its deletions are no user's change and leave no undo step.
    void* undo = T->undo;
    T->undo = nullptr;
    for (int32_t p = T->oggetti.count; p >= 1; --p) {
        Lavoro unused;
        AccessMDOgg(D, *T, unused.o, p, kAccessoElimina, 0, 0);
    }

    CopiaAppunti c;
    c.document = &D;
    c.source = &M;
    c.target = T;
    c.base = {base[0], base[1], base[2]};
    c.selezione.assign(static_cast<size_t>(M.oggetti.count), 0);
    std::unordered_map<int32_t, int32_t> positions;
    positions.reserve(static_cast<size_t>(M.oggetti.count));
    for (int32_t p = 1; p <= M.oggetti.count; ++p)
        positions.try_emplace(reinterpret_cast<const BoxElementHead*>(BoxElementAt(M.oggetti, p))->code, p);
    for (int32_t i = 0; i < count; ++i) {
        const auto found = positions.find(codes[i]);
        if (found != positions.end()) c.selezione[static_cast<size_t>(found->second - 1)] = 1;
    }

    CopiaAppunti* outer = gCorrente;
    gCorrente = &c;
    const int32_t scopo = M.grc ? grc::Scopo(M.grc) : 0;
    if (M.grc) grc::SetInt(M.grc, kGRCScopo, kScopoAppunti);
    if (M.tipo == kModuloDisegno || M.tipo == kModuloBlocco) {
        for (int32_t p = 1; p <= M.oggetti.count; ++p)
            if (c.selezione[static_cast<size_t>(p - 1)] == 1) CopiaOggetto(c, M, p);
    } else if (M.tipo == kModuloProcesso || M.tipo == kModuloProcedura) {
        SetVariabiliCorrentiMod(D0, M, 0);
        if (gClipboardProcesso) gClipboardProcesso(D0, M);
    }
    if (M.grc) grc::SetInt(M.grc, kGRCScopo, scopo);
    gCorrente = outer;

    // Ties to copied objects follow them to their new codes; ties to objects left behind go.
    RipristinaTie(*T, c.tie.data(), static_cast<int32_t>(c.tie.size() / 2), kRipristinaParziale);
    if (T->tipo == kModuloProcesso || T->tipo == kModuloProcedura) {
        // The copied module keeps what its procedure drew and a procedure that draws nothing.
        DeleteProcessoTree(*T);
        CreateProcessoTree(*T);
    }
    Pulisci(D, *T);
    T->undo = undo;

    const int32_t kind = T->tipo, code = T->codice;
    RiduceDocumento(D, kind, code);
    RecordModulo* root = nullptr;
    GetPointerModulo(D, kind, code, root);
    D.testa[kTestaTipoRadice] = kind;
    D.testa[kTestaCodiceRadice] = code;
    D.testa[kTestaTipoOrigine] = root ? TipoOrigine(D, *root) : kModuloBlocco;
}

void EsportaClipboard(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                      const double (&base)[3]) {
    RecordDocumento D;
    CreateDocumento(D);
    CreaDocumentoClipboard(D, document, module, codes, count, base);
    if (D.testa[kTestaTipoRadice] != 0) SaveDocToTempFile(D, kFileAppunti);
    TerminateDocumento(D);
}
