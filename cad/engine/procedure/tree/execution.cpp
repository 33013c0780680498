// Running a procedure tree: the statement prologue (debugger marks, Esc, pause, disabled and
// stop-block tests), the pause under the debugger, the children with the IF-chain rule, and the
// root and end-block runs.
#include "cad/engine/procedure/tree/execution.h"

#include <cstring>
#include <vector>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/procedure/tree/blocks.h"

int32_t RunViewValue(RecordModulo& module, int32_t code) {
    int32_t value = 0;
    if (module.grc) LoadValueGRC(module, &value, code);
    return value;
}

bool CCADPNode::Prologue(RunRecord& run, bool disabledTest, bool stopTest, int32_t& result) {
    result = 0;
    // A run for the extents is no run of the user's: it neither pauses nor moves the block whose
    // error the window shows.
    if (frame && run.mode != kRunLimiti) {
        if (run.mode != kRunDisegnaMarcati) frame->lastNode = this;
        int32_t pending = frame->EscapePressed() ? kRunInterrotto : 0;
        bool pause = false;
        if (frame->debugState == kDebugStep) {
            pause = true;
        } else if (frame->debugState == kDebugGo) {
            if (passCount > 0)
                pause = --passCount == 0;
            else
                pause = passCount == 0;
        }
        if (pause) pending = PauseHere(run);
        if (pending != 0) {
            result = pending;
            return true;
        }
    }
    if (disabledTest && Disabled()) return true;
    if (stopTest && frame && frame->stopNode == this) {
        result = kRunStopBlocco;
        return true;
    }
    return false;
}

int32_t CCADPNode::PauseHere(RunRecord&) {
    return Pause();
}

int32_t CCADPNode::Pause() {
    if (!frame) return 0;
    frame->pausedNode = this;
    frame->debugState = kDebugPausa;
    frame->NotifyDebugger(kDebugNotificaPausa);
    while (frame->debugState == kDebugPausa)
        frame->PumpWhilePaused();
    if (frame->debugState == kDebugInattivo) return kRunInterruzioneDebug;
    frame->NotifyDebugger(kDebugNotificaRiprende);
    return 0;
}

int32_t CCADPNode::ExecuteChildren(RunRecord& run) {
    size_t i = 0;
    while (i < children.size()) {
        CCADPNode* child = children[i];
        if (child->GetKind() != kNodoIf) {
            if (const int32_t r = child->Execute(run); r != 0) return r;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < children.size() && children[end]->GetKind() == kNodoElseIf)
            ++end;
        if (end < children.size() && children[end]->GetKind() == kNodoElse) ++end;
        for (size_t k = i; k < end; ++k) {
            CCADPNode* branch = children[k];
            if (branch->GetKind() == kNodoElse) {
                if (const int32_t r = branch->Execute(run); r != 0) return r;
                break;
            }
            if (branch->Disabled()) continue;
            // An error of the condition is reported as the branch's: its prologue has not run.
            if (branch->frame && run.mode != kRunDisegnaMarcati && run.mode != kRunLimiti)
                branch->frame->lastNode = branch;
            bool holds = false;
            if (const int32_t r = static_cast<CCADPIfThen*>(branch)->EvaluateCondition(run, holds); r != 0)
                return r;
            if (!holds) continue;
            if (const int32_t r = branch->Execute(run); r != 0) return r;
            break;
        }
        i = end;
    }
    return 0;
}

int32_t CCADPNode::Execute(RunRecord& run) {
    return ExecuteChildren(run);
}

int32_t CCADPNodeConDiscendenti::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    return ExecuteChildren(run);
}

int32_t CCADPFineBlocco::Execute(RunRecord& run) {
    int32_t result = 0;
    Prologue(run, false, false, result);
    return result;
}

int32_t CCADPProcesso::Execute(RunRecord& run) {
    // A second run while one is paused (an engine repaint or snap from the paused run's message
    // loop) must leave the paused run's variables and debugger marks as they were.
    std::vector<uint8_t> values;
    CCADPNode* lastNode = frame ? frame->lastNode : nullptr;
    const bool nested = activeRuns_ > 0 && run.module;
    if (nested && run.module->valoriCorrenti && run.module->dimValoriCorrenti > 0) {
        const auto* bytes = static_cast<const uint8_t*>(run.module->valoriCorrenti);
        values.assign(bytes, bytes + run.module->dimValoriCorrenti);
    }
    ++activeRuns_;
    ResetRun();
    const int32_t result = ExecuteChildren(run);
    --activeRuns_;
    if (run.module && run.module->grc) {
        int32_t cleared = 0;
        StoreValueGRC(*run.module, &cleared, kGRCValoreCancellazione);
    }
    if (nested) {
        if (!values.empty() && run.module->valoriCorrenti &&
            run.module->dimValoriCorrenti == static_cast<int32_t>(values.size()))
            std::memcpy(run.module->valoriCorrenti, values.data(), values.size());
        if (frame) frame->lastNode = lastNode;
    }
    return result;
}
