// The engine's call-backs on a module's procedure tree: creation, deletion, the tree block of the
// document, variable uses, and the runs of the engine's drawing, snap, selection, export and
// explode passes.
#include "cad/engine/procedure/tree/procedure_callbacks.h"

#include <cstring>

#include "cad/engine/commands/explode.h"
#include "cad/engine/commands/snap.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/exchange/metafile_export.h"
#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/services/procedure_tree.h"

namespace {

constexpr int32_t kMessaggioAvviso = 1;

// Every run call-back below goes through here: it fills a RunRecord with its mode, its arguments
// and the document, and the module is added at this point. A module without a tree counts as a run
// that went well, so the callers need no test of their own. The root's result is handed on
// unchanged.
int32_t Run(RecordModulo& module, RunRecord& run) {
    CCADPProcesso* root = ProcessoTree(module);
    if (!root) return kRunOk;
    run.module = &module;
    return root->Execute(run);
}

} // namespace

// The cast checks nothing, so alberoProcedura may hold only a CCADPProcesso, as
// CreateProcessoTreeNodes stores it, or null. Code that stores a pointer to another node class
// there would break every function that starts from this one.
CCADPProcesso* ProcessoTree(const RecordModulo& module) {
    return static_cast<CCADPProcesso*>(module.alberoProcedura);
}

// An old tree goes first, so a second call on the same module neither leaks it nor leaves two
// roots; whoever watches the old tree hears of it through the root's destructor.
void CreateProcessoTreeNodes(RecordModulo& module) {
    DeleteProcessoTreeNodes(module);
    auto* root = new CCADPProcesso(true);
    // The root's constructor adds no end block, unlike that of the blocks with a body, so a new
    // root gets its one here.
    root->ResetToEmpty();
    module.alberoProcedura = root;
    // A new procedure repaints its drawing pane by running; a stored module reads its own choice
    // over this.
    module.flags |= kFlagPaintAbilitato;
}

// While the destructor tells the watchers, alberoProcedura still points to the root; it becomes
// null only afterwards. From then on the module counts as having no tree, and another call deletes
// nothing.
void DeleteProcessoTreeNodes(RecordModulo& module) {
    delete ProcessoTree(module);
    module.alberoProcedura = nullptr;
}

// A lone end block is not a statement: a body of just the end block gives 0, a statement followed
// by the end block gives 1, and so does a single child of any other kind. No tree and no children
// give 0.
int32_t ProcessoTreeHasStatements(const RecordModulo& module) {
    const CCADPProcesso* root = ProcessoTree(module);
    if (!root) return 0;
    const auto& children = root->children;
    return children.size() > 1 || (children.size() == 1 && children[0]->GetKind() != kNodoFineBlocco) ? 1 : 0;
}

// Both results are cleared first, so each early return leaves a null block of size 0. On success
// the block is memory obtained with Allocate that outlives this call and passes to the caller.
void SaveProcessoTreeBlock(const RecordModulo& module, void*& block, int32_t& size) {
    block = nullptr;
    size = 0;
    const CCADPProcesso* root = ProcessoTree(module);
    if (!root) return;
    const std::vector<uint8_t> bytes = SaveTreeBlock(*root);
    void* memory = nullptr;
    if (Allocate(memory, static_cast<int32_t>(bytes.size())) <= 0 || !memory) return;
    // The bytes must be copied because the vector that holds them is freed on return.
    std::memcpy(memory, bytes.data(), bytes.size());
    block = memory;
    size = static_cast<int32_t>(bytes.size());
}

// Loading fills an existing root, so CreateProcessoTreeNodes has to come first; for a module
// without a tree the block is ignored.
void LoadProcessoTreeBlock(RecordModulo& module, const void* block, int32_t size) {
    CCADPProcesso* root = ProcessoTree(module);
    if (!root) return;
    // No block at all is a procedure that was never given one: empty, nothing to tell.
    if (!block || size <= 0) {
        root->ResetToEmpty();
        return;
    }
    const TreeBlockResult result =
        LoadTreeBlock(*root, static_cast<const uint8_t*>(block), static_cast<size_t>(size));
    // Only a refused block is reported to the user, with the module's name; any other result
    // passes silently.
    if (result == TreeBlockResult::kRefused)
        MessageCodeNome(kMsgProceduraDanneggiata, kMessaggioAvviso, module.nome, kLenNomeModulo);
}

// The bytes are taken as an array of VoceVariabile, so count is a number of entries, not of bytes,
// and the buffer must hold that many. A null buffer or a count of 0 or less changes nothing.
void CountProcessoTreeVarUses(RecordModulo& module, uint8_t* variables, int32_t count) {
    if (const CCADPProcesso* root = ProcessoTree(module); root && variables && count > 0)
        root->CountVarUses(reinterpret_cast<VoceVariabile*>(variables), count);
}

int32_t DrawProcesso(RecordDocumento& document, RecordModulo& module) {
    RunRecord run;
    // Metafiles, exchange files, the clipboard and explode (draw purposes 4 to 7) are drawn whole.
    const int32_t purpose = module.grc ? grc::Scopo(module.grc) : 0;
    // With purpose 5 the run mode is kRunDisegnaSempre; with 0, which also stands for a module
    // without a view record, it is kRunDisegna.
    run.mode = purpose >= kScopoMetafile && purpose <= kScopoEsplodi ? kRunDisegnaSempre : kRunDisegna;
    run.drawContext = &document;
    const int32_t result = Run(module, run);
    // An interrupted run is told to the caller, who can then stop as well; a run-time error is
    // instead left in the view record with the stop flag, and the drawing pass gets kRunOk.
    if (result == kRunOk || result == kRunInterrotto) return result;
    if (module.grc) {
        int32_t stop = 1;
        int32_t error = result;
        StoreValueGRC(module, &stop, kGRCValoreStop);
        StoreValueGRC(module, &error, kGRCValoreErrore);
    }
    return kRunOk;
}

int32_t SnapProcesso(RecordDocumento& document, RecordModulo& module, Box& list, double& x, double& y) {
    RunRecord run;
    run.mode = kRunSnap;
    // The run record holds pointers to the caller's box and coordinates, so it must not be kept
    // beyond this call.
    run.snapArgs.list = &list;
    run.snapArgs.x = &x;
    run.snapArgs.y = &y;
    run.drawContext = &document;
    return Run(module, run);
}

// Unlike DrawProcesso, this hands a run-time error straight to the caller and stores nothing in
// the view record.
int32_t SelectProcesso(RecordDocumento& document, RecordModulo& module, RecordInput& input,
                       int32_t checkKind) {
    RunRecord run;
    run.mode = kRunSeleziona;
    run.selectArgs.input = &input;
    run.selectArgs.checkKind = checkKind;
    run.drawContext = &document;
    return Run(module, run);
}

int32_t DrawSelectedProcesso(RecordDocumento& document, RecordModulo& module, uint8_t* input) {
    RunRecord run;
    run.mode = kRunDisegnaSelezione;
    // The input travels here as plain bytes in inputBytes, whereas SelectProcesso passes its
    // record in input; code that handles this mode has to read the matching member.
    run.selectArgs.inputBytes = input;
    run.drawContext = &document;
    return Run(module, run);
}

// This run and the next three differ only in their mode, by which the blocks can tell the passes
// apart. Their results come back raw, but the wrappers installed below drop them.
int32_t ExportProcesso(RecordDocumento& document, RecordModulo& module) {
    RunRecord run;
    run.mode = kRunEsporta;
    run.drawContext = &document;
    return Run(module, run);
}

int32_t MetafileProcesso(RecordDocumento& document, RecordModulo& module) {
    RunRecord run;
    run.mode = kRunMetafile;
    run.drawContext = &document;
    return Run(module, run);
}

int32_t ClipboardProcesso(RecordDocumento& document, RecordModulo& module) {
    RunRecord run;
    run.mode = kRunAppunti;
    run.drawContext = &document;
    return Run(module, run);
}

int32_t ExplodeProcesso(RecordDocumento& document, RecordModulo& module) {
    RunRecord run;
    run.mode = kRunEsplodi;
    run.drawContext = &document;
    return Run(module, run);
}

bool LimitiProcesso(RecordDocumento& document, RecordModulo& module) {
    const CCADPProcesso* root = ProcessoTree(module);
    // A run paused under the debugger holds the tree: the tree is not run a second time inside it.
    if (!root || (root->frame && root->frame->debugState == kDebugPausa)) return false;
    RunRecord run;
    run.mode = kRunLimiti;
    run.drawContext = &document;
    // The result is dropped on purpose: true says that the tree was run, not that it ran without
    // error.
    Run(module, run);
    return true;
}

// Until this has run, the engine's services do not know these functions. The small lambdas are
// there because the call-back types return nothing while the runs return a result; functions whose
// type already fits are installed directly.
void InstallProcedureTree() {
    ProcedureTreeHandlers handlers;
    handlers.create = CreateProcessoTreeNodes;
    handlers.destroy = DeleteProcessoTreeNodes;
    handlers.hasStatements = ProcessoTreeHasStatements;
    handlers.save = SaveProcessoTreeBlock;
    handlers.load = LoadProcessoTreeBlock;
    handlers.countVarUses = CountProcessoTreeVarUses;
    SetProcedureTreeHandlers(handlers);

    ServiziDisegno drawing;
    // Two modules arrive and the second is the one whose tree runs; the first is not used.
    drawing.drawProcesso = [](RecordDocumento& document, RecordModulo&, RecordModulo& shown) {
        DrawProcesso(document, shown);
    };
    drawing.esportaMetafileModulo = EsportaMetafile_MOD_Modulo;
    SetServiziDisegno(drawing);
    SetServiziSelezione(ServiziSelezione{DrawSelectedProcesso});
    ServiziSnap snap;
    snap.snapProcesso = [](RecordDocumento& document, RecordModulo& module, Box& list, double& x, double& y) {
        SnapProcesso(document, module, list, x, y);
    };
    SetServiziSnap(snap);
    SetExportProcesso(
        [](RecordDocumento& document, RecordModulo& module) { ExportProcesso(document, module); });
    SetMetafileProcesso(
        [](RecordDocumento& document, RecordModulo& module) { MetafileProcesso(document, module); });
    SetClipboardProcesso(
        [](RecordDocumento& document, RecordModulo& module) { ClipboardProcesso(document, module); });
    SetExplodeProcesso(
        [](RecordDocumento& document, RecordModulo& module) { ExplodeProcesso(document, module); });
    SetLimitiProcesso(LimitiProcesso);
}
