#include "cad/engine/commands/modify_job.h"

#include <cstring>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/job_routines.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/paste.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/sequence_copies.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/services/engine_services.h"
#include "platform/core/pointer_ids.h"

namespace {

// Highlighted entries: selected, in the second pick group, or added as tied to them.
constexpr int32_t kMascheraEvidenzia = kSelInsieme1 | kSelInsieme2 | kSelDipendente;
constexpr int32_t kDimLavoro = 128;
// Node phase of the point steps that move the chosen nodes.
constexpr int32_t kFaseNodiChiusa = 4;
// Messages of a paste that cannot be made.
constexpr int32_t kMsgOggettoIncompatibile = 14724;
constexpr int32_t kMsgRicorsione = 14715;

// Selection-window modes handed to the window job: start a window from the click (objects) or a
// window of nodes.
constexpr int32_t kFinestraOggetti = 8;
constexpr int32_t kFinestraNodi = 40;

void Anteprima(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t state) {
    if (r.objectPreview == 0 || r.previewShown == state || !module.grc) return;
    if (r.selCount == 0 && r.command != kModIncolla) return;
    uint8_t* grc = module.grc;
    r.previewShown = state;
    grc::SetInt(grc, kGRCStop, 0);
    if (r.feedbackInterrupt == 1) {
        // Drawing stops when a pointer move waits; the hide pass erases exactly what was drawn.
        grc::SetInt(grc, kGRCInterruzione, state == 1 ? 1 : 2);
        grc::SetInt(grc, kGRCFiltroModo, 1);
        if (state == 1) grc::SetInt(grc, kGRCContatoreInterruzione, 0);
    }
    SetModeDraw(grc, kModoElasticoXor);
    if (r.command == kModIncolla) {
        IncollaDisegna(module, r);
    } else if (r.command == kModSequenza) {
        SequenzaDisegna(d, module, r);
    } else {
        r.transformedDrawing = 1;
        DisegnaOggettoSKE(d, module, reinterpret_cast<uint8_t*>(&r), kSelInsieme1);
        r.transformedDrawing = 0;
    }
    SetModeDraw(grc, kModoOggetti);
    grc::SetInt(grc, kGRCInterruzione, 0);
    grc::SetInt(grc, kGRCFiltroModo, 0);
    grc::SetInt(grc, kGRCStop, 0);
}

void Tutti(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t state) {
    FeedbackMarker(module, r, state);
    FeedbackCursore(module, r, state);
    FeedbackLineeCostruzione(module, r, state);
    Anteprima(d, module, r, state);
    FeedbackOggettiLavoro(module, r, state);
    if (state == 0) r.lastSnapCode = 0;
}

void Disegna(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t mode, int32_t mask) {
    if (!module.grc || r.selCount == 0) return;
    SetModeDraw(module.grc, mode);
    DisegnaOggettoSKE(d, module, reinterpret_cast<uint8_t*>(&r), mask);
    SetModeDraw(module.grc, kModoOggetti);
}

// The selection highlighted again after a repaint, with the nodes of the node steps.
void Evidenzia(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    Disegna(d, module, r, kModoCancella, kMascheraEvidenzia);
    const bool nodes = (r.drawFlags & (kNodiRegistra | kNodiScegli)) != 0;
    if (nodes) r.drawFlags |= kNodiDisegnaLiberi;
    Disegna(d, module, r, kModoFisso, kMascheraEvidenzia);
    r.drawFlags &= ~kNodiDisegnaLiberi;
    if (r.command == kModStira && nodes) {
        r.drawFlags |= kNodiDisegnaScelti | kNodiSenzaOggetti;
        Disegna(d, module, r, kModoOggetti, kSelInsieme1);
        r.drawFlags &= ~(kNodiDisegnaScelti | kNodiSenzaOggetti);
    }
}

void Libera(RecordModulo& module, RecordInput& r) {
    if (r.command == kModIncolla) IncollaTerminaDocumenti(r);
    LiberaBufferComando(module, r);
    if (r.stretchList) Deallocate(r.stretchList);
    if (r.stretchFlags) Deallocate(r.stretchFlags);
    r.stretchCount = 0;
    if (module.grc) grc::SetInt(module.grc, kGRCComandoInCorso, 0);
}

void Fine(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    Tutti(d, module, r, 0);
    if (module.grc) grc::SetInt(module.grc, kGRCStop, 0);
    RectangleObjects(d, module, r);
    RectangleObjects_Invalida(module, r);
    Libera(module, r);
    r.inputKind = kInputFinish;
    e.event = kJobAnswerFinished;
}

void Dispatch(RecordInput& r, EventoJob& e) {
    switch (r.result) {
    case 0:
    case 1:
        return;
    case 2:
        e.event = kJobAnswerRunAgain;
        return;
    case 3:
        e.event = kJobAnswerRunAgain;
        r.inputKind = kInputFinish;
        return;
    case 4: {
        int32_t button = 0;
        MessageCode(kMsgOffsetNonEseguito, button);
        e.event = kMsgOffsetNonEseguito;
        r.inputKind = kInputFinish;
        return;
    }
    case kRisultatoValoreNonValido: {
        // Nothing was stored: the values given make an object no document may hold.
        int32_t button = 0;
        MessageCode(kMsgRisultatoNonValido, button);
        e.event = kJobAnswerRunAgain;
        r.inputKind = kInputFinish;
        return;
    }
    case kRisultatoValoreRifiutato: {
        // Nothing was stored: the entry of the refused object says which value was refused.
        int32_t reason = kMsgRisultatoNonValido;
        for (int32_t i = 0; r.selList && i < r.selCount; ++i)
            if (r.selList[i].stato == kSelInsieme1 && r.selList[i].messaggio != 0) {
                reason = r.selList[i].messaggio;
                break;
            }
        // An offset refused for the size it leaves (a radius or semi-axis of none or less) says so
        // in the command's terms: the user typed a distance, not the size the dialog names.
        if (r.command == kModOffset && reason != kMsgRisultatoNonValido) reason = kMsgOffsetOltreCurva;
        int32_t button = 0;
        MessageCode(reason, button);
        e.event = kJobAnswerRunAgain;
        r.inputKind = kInputFinish;
        return;
    }
    default:
        CADFatalError("ModifyObject");
        return;
    }
}

void Gestisci(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e, int32_t event,
              int32_t param);

// The codes of the selection, one word per entry, as the answer of the selection command.
void BloccoCodici(RecordInput& r, EventoJob& e) {
    const int32_t bytes = r.selCount * 4;
    void* block = e.resultBlock;
    if (block)
        Reallocate(block, bytes);
    else
        Allocate(block, bytes);
    e.resultBlock = block;
    if (!block) return;
    auto* codes = static_cast<int32_t*>(block);
    for (int32_t i = 0; i < r.selCount; ++i)
        codes[i] = r.selList[i].codice;
    e.resultBlockBytes = bytes;
}

void Memorizza(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    if (r.reselect == 2) {
        SelectListRicorda(module, r);
        r.reselect = 0;
    }
    Tutti(d, module, r, 0);
    AzzeraUndo(module);
    ModifyObject_Store(d, module, r);
    if (r.result != 0) {
        // The change was taken back whole: there is no undo step to hand on.
        return Dispatch(r, e);
    }
    switch (r.command) {
    case kModSeleziona:
        BloccoCodici(r, e);
        e.event = kJobAnswerSelected;
        break;
    case kModCopia:
        e.event = r.subCommand == kSubCopiaTaglia ? kJobAnswerModuleChanged : kJobAnswerRepeat42;
        break;
    case kModEsporta:
        e.event = kJobAnswerExport;
        break;
    default:
        e.event = kJobAnswerModuleChanged;
        break;
    }
    e.param = static_cast<int32_t>(platform::PointerId(module.undo));
    int32_t copies = 0, repeat = 0;
    if (IsTrasformazione(r.command) && module.grc) ControlKeyGetCopyMode(module.grc, r, copies);
    ControlKeyOption(r, repeat, kOpzioneModifica1);
    if (copies + repeat == 2) {
        // Copy with the repeat key: the command stands again at its last point, on the copies.
        r.step = -1;
        ModifyObject_Comandi(d, module, r);
        return;
    }
    if (r.repeatStep == 0 || r.repeatStep == 1)
        r.inputKind = kInputFinish;
    else if (r.repeatStep == 2)
        r.inputKind = kInputPick;
    Dispatch(r, e);
}

// Runs the step script; stores when it reports that every input was given.
void Script(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    ModifyObject_Comandi(d, module, r);
    if (r.done == 1) {
        r.inputKind = kInputPerform;
        return Memorizza(d, module, r, e);
    }
    Dispatch(r, e);
}

void Punto(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e, int32_t event,
           int32_t param) {
    int32_t stored = 0;
    ControlKeyOption(r, stored, kOpzioneModifica2);
    if (r.dragMode == 1 && stored == 1) {
        // The vector stored for the command: the selection follows the pointer and a click stores.
        if (event != kJobEventMouse) return;
        Tutti(d, module, r, 0);
        r.objectPreview = 1;
        AddPointSK(r, kInputAutomatico, param);
        if (param == kMouseMove) {
            r.constructionLines = 0;
            return Tutti(d, module, r, 1);
        }
        if (param == kMouseLeft) {
            r.inputKind = kInputPerform;
            return Memorizza(d, module, r, e);
        }
        if (param == kMouseRight) return Fine(d, module, r, e);
        return;
    }
    int32_t hidden = 0;
    ControlPoint(d, module, r, event, param, hidden);
    if (event == kJobEventMouse && param == kMouseRight) return Fine(d, module, r, e);
    if (event != kJobEventMouse && event != kJobEventNumbers) return;
    AddPointSK(r, event, param);
    if (param == kMouseMove) {
        if (hidden == 1) Tutti(d, module, r, 1);
        return Dispatch(r, e);
    }
    if (module.grc) DisegnaMarkerPunto(module.grc, r.point);
    Script(d, module, r, e);
}

void Scelta(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e, int32_t event,
            int32_t param) {
    if (event != kJobEventMouse) return;
    Tutti(d, module, r, 0);
    if (module.grc) {
        double world[3];
        TrasPixelMondo(module.grc, world, {r.pixelX, r.pixelY});
        r.point = r.modelPoint = {world[0], world[1], world[2]};
    }
    switch (param) {
    case kMouseMove:
        Tutti(d, module, r, 1);
        return Dispatch(r, e);
    case kMouseLeft:
        if (r.selectionTool == 1) {
            int32_t found = 0;
            SelectNodesSK(d, module, r, found, 1);
            if (r.windowOnEmpty == 1 && found == 0) {
                if (module.grc) grc::SetInt(module.grc, kGRCModoFinestraSelezione, kFinestraNodi);
                r.inputKind = kInputWindow;
            }
            if (r.command == kModAttacca) return Script(d, module, r, e);
            return Dispatch(r, e);
        }
        if (r.selectionTool != 0) {
            CADFatalError("ModifyObject");
            return;
        }
        SelectList(d, module, r, kSelectPuntoModifica);
        if (r.result == kSelFatto) {
            if (r.repeatStep == 0) return Script(d, module, r, e);
            if (r.repeatStep == 2) {
                r.inputKind = kInputPerform;
                return Memorizza(d, module, r, e);
            }
            return Dispatch(r, e);
        }
        if (r.result == kSelNiente && r.windowOnEmpty == 1) {
            r.result = 0;
            if (module.grc) grc::SetInt(module.grc, kGRCModoFinestraSelezione, kFinestraOggetti);
            r.inputKind = kInputWindow;
            return;
        }
        return Dispatch(r, e);
    case kMouseRight:
        if (r.selCount == 0 || r.repeatStep == 0 || r.repeatStep == 2) return Fine(d, module, r, e);
        if (r.repeatStep != 1) return Dispatch(r, e);
        ModifyObject_Comandi(d, module, r);
        if (r.drawFlags & kFaseNodiChiusa) {
            // The node choice is closed: the window marks are drawn away.
            int32_t unused = 0;
            SelectNodesSK(d, module, r, unused, 3);
        }
        if (r.done == 1) {
            r.inputKind = kInputPerform;
            return Memorizza(d, module, r, e);
        }
        return Dispatch(r, e);
    default:
        return Dispatch(r, e);
    }
}

void Gestisci(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e, int32_t event,
              int32_t param) {
    switch (r.inputKind) {
    case kInputPerform:
        return Memorizza(d, module, r, e);
    case kInputFinish:
        return Fine(d, module, r, e);
    case kInputPoint:
        return Punto(d, module, r, e, event, param);
    case kInputPick:
        return Scelta(d, module, r, e, event, param);
    case kInputWindow:
        if (r.selectionTool == 0) {
            SelectList(d, module, r, kSelectFinestra);
        } else if (r.selectionTool == 1) {
            int32_t unused = 0;
            SelectNodesSK(d, module, r, unused, 2);
        } else {
            CADFatalError("ModifyObject");
            return;
        }
        r.inputKind = kInputPick;
        return Dispatch(r, e);
    case kInputRunAgain:
        SelectList(d, module, r, kSelectCodice);
        if (r.result != 0) {
            r.result = 3;
            return Dispatch(r, e);
        }
        return Script(d, module, r, e);
    case kInputCommandDialog:
        r.inputKind = event == kJobEventDialogOk ? kInputPerform : kInputFinish;
        return Gestisci(d, module, r, e, event, param);
    case kInputSequenceDialog:
        if (event != kJobEventDialogOk) return Fine(d, module, r, e);
        return Script(d, module, r, e);
    default:
        return Dispatch(r, e);
    }
}

void Avvio(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    SetTracciaOff(kJobModify, ModifyObject_FeedbackOff);
    r.jobKind = kJobModify;
    r.command = e.param;
    r.subCommand = e.subCommand;
    r.targetCode = e.extra1;
    r.extraCode = e.extra2;
    if (!ModifyObject_Eseguibile(r.command, r.subCommand)) {
        // A command or variant outside the command tables ends at once, changing nothing.
        r.inputKind = kInputFinish;
        e.event = kJobAnswerFinished;
        return;
    }
    CreaBufferComando(module, r, kDimLavoro);
    if (module.grc) grc::SetInt(module.grc, kGRCComandoInCorso, 1);
    if (r.command == kModIncolla) {
        IncollaCreaDocumenti(r);
        int32_t result = kIncollaNonCaricato;
        IncollaCarica(d, module, r, result);
        if (result != kIncollaPronto) {
            int32_t button = 0;
            if (result == kIncollaIncompatibile) MessageCode(kMsgOggettoIncompatibile, button);
            if (result == kIncollaRicorsione) MessageCode(kMsgRicorsione, button);
            // Nothing was pasted: the job ends without a change.
            Libera(module, r);
            r.inputKind = kInputFinish;
            e.event = kJobAnswerRunAgain;
            return;
        }
    }
    ModifyObject_Comandi(d, module, r);
}

} // namespace

void ModifyObject_FeedbackOff(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    Tutti(d, module, r, 0);
}

void ModifyObject_FeedbackOggetto(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t state) {
    Anteprima(d, module, r, state);
}

void ModifyObject(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    if (module.grc) grc::SetInt(module.grc, kGRCStop, 0);
    r.result = 0;
    const int32_t event = e.event, param = e.param;
    e.event = kJobAnswerGoOn;
    switch (event) {
    case kJobEventStart:
        return Avvio(d, module, r, e);
    case kJobEventRedraw: {
        if (r.inputKind == kInputFinish || r.selList == nullptr) return;
        if (r.markerShown == 1) r.markerShown = 0, FeedbackMarker(module, r, 1);
        if (r.cursorShown == 1) r.cursorShown = 0, FeedbackCursore(module, r, 1);
        if (r.linesShown == 1) r.linesShown = 0, FeedbackLineeCostruzione(module, r, 1);
        if (r.previewShown == 1) r.previewShown = 0, Anteprima(d, module, r, 1);
        if (r.workObjectsShown == 1) r.workObjectsShown = 0, FeedbackOggettiLavoro(module, r, 1);
        void* points = r.pointBuffer;
        ExpandMemoryDouble(points, r.pointBufferBytes,
                           (r.pointCount + 1) * static_cast<int32_t>(sizeof(VocePuntoInput)));
        r.pointBuffer = static_cast<VocePuntoInput*>(points);
        return Evidenzia(d, module, r);
    }
    case kJobEventEnd:
        if (r.selList == nullptr && r.objectBuilt.fissa == nullptr) {
            e.event = kJobAnswerFinished;
            return;
        }
        return Fine(d, module, r, e);
    case kJobEventReselect:
        SelectListCriterio(d, module, r, param, e.subCommand, e.extra1, kCheckModificaFinestra);
        return;
    default:
        break;
    }
    if (!module.grc || grc::Int(module.grc, kGRCInterruzione) != 2) {
        r.copyMode = 0;
        if (IsTrasformazione(r.command) && module.grc) ControlKeyGetCopyMode(module.grc, r, r.copyMode);
    }
    Gestisci(d, module, r, e, event, param);
}
