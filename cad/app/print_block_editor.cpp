#include "cad/app/print_block_editor.h"

#include "cad/app/cad_app.h"
#include "cad/app/procedure_cad_view.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/block_editors.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/procedure_node.h"

namespace {

// Opens the view's print set-up with the block's page layout and printer installed, the drawing
// stopping at the block (unless the caller already set where it stops), and waits for the set-up
// to end. Returns the set-up's result: 1 when accepted, when the block takes the settings chosen.
// Without a view there is nothing to set up and the block keeps its settings.
int32_t EditPrintBlock(CCADPNode& node, ProcedureDrawView* drawView, CCADPNode*, CCADPNode*) {
    auto& block = static_cast<CCADPStampa&>(node);
    auto* view = dynamic_cast<CProcCADView*>(drawView);
    RecordModulo* module = view ? view->GetModule() : nullptr;
    if (!module) return 1;

    view->redrawFlags |= kRidisegnoStampa;
    view->InvalidateView();
    view->UpdateWindow();
    ProcessFrameLink* frame = block.frame;
    const bool stopsHere = frame && !frame->stopNode;
    if (stopsHere) frame->stopNode = &block;
    block.InstallPrintSettings(*module);

    // A result left from an earlier set-up must not count when the program ends before this one.
    view->printJob.dialogResult = 0;
    view->StartPrintJob(1);
    CCADBaseApp* app = CADApp();
    while (view->IsPrintJobActive() && app)
        if (app->PumpWaitingMessages() == 0) break;

    if (stopsHere && frame->stopNode == &block) frame->stopNode = nullptr;
    view->redrawFlags &= ~kRidisegnoStampa;
    const int32_t result = view->printJob.dialogResult;
    block.RestorePrintSettings(*module, result);
    return result;
}

} // namespace

void InstallPrintBlockEditor() {
    SetBlockEditor(kNodoStampa, EditPrintBlock);
}
