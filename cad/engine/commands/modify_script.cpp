#include "cad/engine/commands/modify_script.h"

#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/point_entry.h"
#include "cad/engine/commands/property_edits.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/services/engine_services.h"

namespace {

// Cursor shapes.
constexpr int32_t kCursoreCroce = 0;
constexpr int32_t kCursoreQuadrato = 4;
constexpr int32_t kCursoreRombo = 16;
constexpr int32_t kCursoreCerchio = 128;

// Prompts.
constexpr int32_t kPSelezionaUno = 10301;
constexpr int32_t kPSelezionaOggetti = 10302;
constexpr int32_t kPRiferimento = 10303;
constexpr int32_t kPSelezionaConferma = 10304;
constexpr int32_t kPPrimoOggetto = 10305;
constexpr int32_t kPSecondoOggetto = 10306;
constexpr int32_t kPEstendi = 10308;
constexpr int32_t kPNodi = 10310;
constexpr int32_t kPTaglia = 10311;
constexpr int32_t kPAttacca = 10321;
constexpr int32_t kPNodoOrigine = 10322;
constexpr int32_t kPNodoAsseX = 10323;
constexpr int32_t kPNodoAsseY = 10324;
constexpr int32_t kPDaAttaccare = 10325;
constexpr int32_t kPRotazionePropria = 11449;
constexpr int32_t kPDirezioneAsse = 11450;
constexpr int32_t kPPrimoPunto = 11451;
constexpr int32_t kPPartenza = 11454;
constexpr int32_t kPPuntoRotazione = 11455;
constexpr int32_t kPAngolo = 11456;
constexpr int32_t kPPosizione = 11457;
constexpr int32_t kPDistanza = 11458;
constexpr int32_t kPArrivo = 11459;
constexpr int32_t kPPuntoScala = 11460;
constexpr int32_t kPRiferimentoScala = 11461;
constexpr int32_t kPDivisione = 11462;
constexpr int32_t kPOrigine = 11463;
constexpr int32_t kPInserimento = 11464;
constexpr int32_t kPDivisione1 = 11475;
constexpr int32_t kPDivisione2 = 11476;
constexpr int32_t kPSecondoPunto = 11581;

// Ctrl-key tables (input modes).
constexpr int32_t kTabellaPunti = 401;
constexpr int32_t kTabellaTrasla = 406;
constexpr int32_t kTabellaRuota = 407;
constexpr int32_t kTabellaSpecchio = 408;
constexpr int32_t kTabellaScala = 409;
constexpr int32_t kTabellaOffset = 410;

// Node phases (the low bits of drawFlags).
constexpr int32_t kFaseNodiRaccolta = 1;
constexpr int32_t kFaseNodiScelta = 2;
constexpr int32_t kFaseNodiChiusa = 4;
constexpr int32_t kBitsFase = 7;

// Size of the sequence dialog's parameter block, and where the view record keeps its values.
constexpr int32_t kDimSequenza = 176;

constexpr int32_t kDimensioni = 271; // view record code: 2 or 3 dimensions

struct Passo {
    RecordDocumento& d;
    RecordModulo& m;
    RecordInput& r;

    void Numerico(int32_t mode, int32_t flags, int32_t ref1, int32_t ref2) const {
        InputNumericSet(m, r, mode, flags, ref1, ref2);
    }
    void Tabella(int32_t mode) const { SelectKeyTable(d, r, mode); }
    void Fase(int32_t phase) const { r.drawFlags = (r.drawFlags & ~kBitsFase) | phase; }

    void SceltaOggetti(int32_t prompt = kPSelezionaOggetti) const {
        r.inputKind = kInputPick;
        r.promptId = prompt;
        r.cursorKind = kCursoreQuadrato;
        r.windowOnEmpty = 1;
        r.selectionStep = 1;
        r.repeatStep = 1;
        r.selectionSet = 1;
    }
    void SceltaOggettiSalvata() const {
        SceltaOggetti();
        r.reselect = 1;
    }
    void SceltaUno() const {
        r.inputKind = kInputPick;
        r.promptId = kPSelezionaUno;
        r.cursorKind = kCursoreQuadrato;
        r.selectionSet = 1;
    }
    void PrimoPunto(int32_t prompt, int32_t table) const {
        r.inputKind = kInputPoint;
        r.numericInput = kNumericInputLive;
        r.promptId = prompt;
        r.cursorKind = kCursoreCroce;
        r.selectionStep = 0;
        Numerico(100, 0x1101, 0, 0);
        if (table != 0) Tabella(table);
    }
    // The value step after a first point: the selection follows the pointer.
    void SecondoValore(int32_t prompt, int32_t mode) const {
        r.promptId = prompt;
        r.constructionLines = 1;
        r.objectPreview = 1;
        r.dragMode = 1;
        Numerico(mode, mode == 211 || mode == 212 ? 0x1120B : 0x1220B, 1, 0);
    }
    // A point step that is not a first point of the bundle.
    void Punto(int32_t prompt, int32_t cursor) const {
        r.inputKind = kInputPoint;
        r.numericInput = kNumericInputLive;
        r.promptId = prompt;
        r.cursorKind = cursor;
    }
    void Fatto() const { r.done = 1; }
};

void Trasla(const Passo& p, int32_t step) {
    if (step == 1) return p.SceltaOggettiSalvata();
    if (step == 2) {
        p.PrimoPunto(kPPartenza, kTabellaTrasla);
        p.r.reselect = 2;
        return;
    }
    if (step == 3) return p.SecondoValore(kPArrivo, 211);
    p.Fatto();
}

void Ruota(const Passo& p, int32_t step) {
    if (step == 1) return p.SceltaOggettiSalvata();
    if (step == 2) {
        p.PrimoPunto(kPPuntoRotazione, kTabellaRuota);
        p.r.reselect = 2;
        return;
    }
    if (step == 3) {
        int32_t dimensions = 2;
        LoadValueGRC(p.m, &dimensions, kDimensioni);
        if (dimensions == 2) {
            // In a plane view the angle is asked right after the centre.
            p.r.step = 4;
            step = 4;
        } else {
            p.Punto(kPDirezioneAsse, kCursoreCroce);
            p.r.constructionLines = 1;
            p.Numerico(100, 0x1101, 0, 0);
            p.Tabella(kTabellaRuota);
            return;
        }
    }
    if (step == 4) {
        p.SecondoValore(kPAngolo, 401);
        p.r.constructionLines = 64;
        return;
    }
    p.Fatto();
}

void Offset(const Passo& p, int32_t step) {
    if (step == 1) return p.SceltaUno();
    if (step == 2) {
        p.Punto(kPPosizione, kCursoreCroce);
        p.Numerico(100, 0x1101, 0, 0);
        p.Tabella(kTabellaOffset);
        return;
    }
    if (step == 3) return p.SecondoValore(kPDistanza, 301);
    p.Fatto();
}

void DuePunti(const Passo& p, int32_t step, int32_t first, int32_t second, int32_t mode, int32_t table) {
    if (step == 1) return p.SceltaOggettiSalvata();
    if (step == 2) {
        p.PrimoPunto(first, table);
        p.r.reselect = 2;
        return;
    }
    if (step == 3) return p.SecondoValore(second, mode);
    p.Fatto();
}

// Pick, then apply on the next call.
void SceltaEApplica(const Passo& p, int32_t step) {
    if (step == 1) return p.SceltaOggettiSalvata();
    p.r.reselect = 2;
    p.Fatto();
}

void Stira(const Passo& p, int32_t step) {
    RecordInput& r = p.r;
    switch (step) {
    case 1:
        p.SceltaOggetti();
        return p.Fase(kFaseNodiRaccolta);
    case 2:
        r.promptId = kPNodi;
        r.cursorKind = kCursoreCerchio;
        r.windowOnEmpty = 1;
        r.selectionStep = 0;
        r.repeatStep = 1;
        r.selectionTool = 1;
        return p.Fase(kFaseNodiScelta);
    case 3:
        p.PrimoPunto(kPPartenza, kTabellaPunti);
        r.repeatStep = 0;
        return p.Fase(kFaseNodiChiusa);
    case 4:
        r.promptId = kPArrivo;
        r.constructionLines = 1;
        r.objectPreview = 1;
        return p.Numerico(212, 0x1120B, 1, 0);
    default:
        return p.Fatto();
    }
}

void DueOggetti(const Passo& p, int32_t step) {
    if (step == 1) {
        p.r.inputKind = kInputPick;
        p.r.promptId = kPPrimoOggetto;
        p.r.cursorKind = kCursoreQuadrato;
        p.r.selectionSet = 1;
        return;
    }
    if (step == 2) {
        p.r.promptId = kPSecondoOggetto;
        p.r.selectionSet = 2;
        return;
    }
    p.Fatto();
}

void Spezza(const Passo& p, int32_t step) {
    const bool two = p.r.subCommand == kSubSpezza2;
    if (!two && p.r.subCommand != kSubSpezza1) return;
    if (step == 1) return p.SceltaUno();
    if (step == 2) {
        p.Punto(two ? kPDivisione1 : kPDivisione, kCursoreCroce);
        // The one-point break takes a picked point only: the number bar stays away.
        if (!two) p.r.numericInput = 0;
        return p.Numerico(100, 0x1101, 0, 0);
    }
    if (step == 3 && two) {
        p.r.inputKind = kInputPoint;
        p.r.promptId = kPDivisione2;
        return p.Numerico(100, 0x1203, 1, 0);
    }
    p.Fatto();
}

void TagliaEstendi(const Passo& p, int32_t step, int32_t prompt) {
    if (step == 1) return p.SceltaOggetti();
    if (step == 2) {
        p.r.promptId = prompt;
        p.r.cursorKind = kCursoreRombo;
        p.r.windowOnEmpty = 0;
        p.r.selectionStep = 0;
        p.r.repeatStep = 2;
        p.r.selectionSet = 2;
        return;
    }
    p.Fatto();
}

void Sequenza(const Passo& p, int32_t step) {
    RecordInput& r = p.r;
    switch (step) {
    case 1: {
        void* block = r.auxBuffer;
        Reallocate(block, kDimSequenza);
        r.auxBuffer = static_cast<uint8_t*>(block);
        r.auxBufferBytes = r.auxBuffer ? kDimSequenza : 0;
        r.inputKind = kInputSequenceDialog;
        return;
    }
    case 2:
        return p.SceltaOggettiSalvata();
    case 3:
        p.PrimoPunto(kPRotazionePropria, 0);
        r.reselect = 2;
        return;
    case 4:
        r.promptId = kPOrigine;
        return p.Numerico(100, 0x1101, 0, 0);
    case 5:
        p.Punto(kPInserimento, kCursoreCroce);
        r.objectPreview = 1;
        return p.Numerico(100, 0x1101, 0, 0);
    default:
        return p.Fatto();
    }
}

void Proprieta(const Passo& p, int32_t step) {
    const bool byCode = p.r.subCommand == kSubProprietaCodice;
    if (!byCode && p.r.subCommand != kSubProprietaScelta) return;
    if (step == 1) {
        if (byCode) {
            p.r.inputKind = kInputRunAgain;
            return;
        }
        return p.SceltaOggettiSalvata();
    }
    if (step == 2) {
        p.r.inputKind = kInputCommandDialog;
        if (!byCode) p.r.reselect = 2;
        ModificaOggettoProprieta(p.d, p.m, p.r, 1);
        return;
    }
    p.Fatto();
}

void Ordine(const Passo& p, int32_t step) {
    switch (p.r.subCommand) {
    case 111101:
    case 111102:
        return SceltaEApplica(p, step);
    case 111103:
    case 111104:
        if (step == 1) return p.SceltaOggettiSalvata();
        if (step == 2) {
            p.r.promptId = kPRiferimento;
            p.r.cursorKind = kCursoreCerchio;
            p.r.windowOnEmpty = 1;
            p.r.selectionStep = 1;
            p.r.repeatStep = 1;
            p.r.selectionSet = 2;
            p.r.reselect = 2;
            return;
        }
        return p.Fatto();
    case 111105:
        if (step == 1) p.r.inputKind = kInputPerform;
        return p.Fatto();
    default:
        return;
    }
}

void Attacca(const Passo& p, int32_t step) {
    RecordInput& r = p.r;
    switch (step) {
    case 1:
        r.inputKind = kInputPick;
        r.promptId = kPAttacca;
        r.cursorKind = kCursoreQuadrato;
        r.selectionSet = 1;
        return p.Fase(kFaseNodiRaccolta);
    case 2:
    case 3:
    case 4: {
        static constexpr int32_t prompts[] = {kPNodoOrigine, kPNodoAsseX, kPNodoAsseY};
        r.promptId = prompts[step - 2];
        r.cursorKind = kCursoreCerchio;
        if (step == 2) r.selectionTool = 1;
        return p.Fase(kFaseNodiScelta);
    }
    case 5:
        r.promptId = kPDaAttaccare;
        r.cursorKind = kCursoreQuadrato;
        r.selectionSet = 2;
        r.repeatStep = 1;
        r.selectionTool = 0;
        return p.Fase(0);
    default:
        return p.Fatto();
    }
}

// Replays the steps of a transform up to its last point step, without input: after a copy with
// the repeat key the command stands at that step again, on the copies.
void Ripeti(RecordDocumento& d, RecordModulo& m, RecordInput& r) {
    const int32_t calls = r.command == kModRuota ? 4 : 3;
    r.step = 0;
    for (int32_t i = 0; i < calls; ++i)
        ModifyObject_Comandi(d, m, r);
    r.done = 0;
    if (r.command != kModOffset) r.reselect = 0;
}

} // namespace

bool ModifyObject_Eseguibile(int32_t command, int32_t subCommand) {
    switch (command) {
    case kModTrasla:
    case kModRuota:
    case kModOffset:
    case kModSpecchio:
    case kModScala:
    case kModCancella:
    case kModStira:
    case kModEsplodi:
    case kModCima:
    case kModTaglia:
    case kModEstendi:
        return true;
    case kModRaccorda:
        return subCommand >= kSubRaccordoRetta && subCommand <= kSubRaccordoCSpline;
    case kModSpezza:
        return subCommand == kSubSpezza1 || subCommand == kSubSpezza2;
    case kModSeleziona:
        return subCommand == kSubSelezionaUno;
    case kModEsporta:
        return subCommand == kSubEsportaMetafile || subCommand == kSubEsportaScambio;
    case kModProprieta:
        return subCommand == kSubProprietaScelta || subCommand == kSubProprietaCodice;
    case kModSequenza:
    case kModRiassegnaStili:
    case kModCopia:
    case kModIncolla:
        return true;
    case kModOrdine:
        return subCommand >= 111101 && subCommand <= 111105;
    case kModTestSelezione:
        return subCommand == 111201 || subCommand == 111202;
    case kModCambia:
    case kModAttacca:
        return true;
    default:
        return false;
    }
}

void ModifyObject_Comandi(RecordDocumento& document, RecordModulo& module, RecordInput& r) {
    if (r.step == -1) {
        // The repeat after a copy: the transforms that have the repeat key replay their steps.
        if (r.command == kModTrasla || r.command == kModRuota || r.command == kModOffset)
            return Ripeti(document, module, r);
        r.step = 0;
        return;
    }
    const int32_t step = ++r.step;
    const Passo p{document, module, r};
    if (IsTrasformazione(r.command) || r.command == kModIncolla) r.feedbackInterrupt = 1;
    switch (r.command) {
    case kModTrasla:
        Trasla(p, step);
        break;
    case kModRuota:
        Ruota(p, step);
        break;
    case kModOffset:
        Offset(p, step);
        break;
    case kModSpecchio:
        DuePunti(p, step, kPPrimoPunto, kPSecondoPunto, 402, kTabellaSpecchio);
        break;
    case kModScala:
        DuePunti(p, step, kPRiferimentoScala, kPPuntoScala, 601, kTabellaScala);
        break;
    case kModCancella:
        SceltaEApplica(p, step);
        break;
    case kModCima:
    case kModRaccorda:
        DueOggetti(p, step);
        break;
    case kModSpezza:
        Spezza(p, step);
        break;
    case kModTaglia:
        TagliaEstendi(p, step, kPTaglia);
        break;
    case kModEstendi:
        TagliaEstendi(p, step, kPEstendi);
        break;
    case kModStira:
        Stira(p, step);
        break;
    case kModSequenza:
        Sequenza(p, step);
        break;
    case kModProprieta:
        Proprieta(p, step);
        break;
    case kModEsplodi:
        if (step == 1)
            p.SceltaUno();
        else
            p.Fatto();
        break;
    case kModCambia:
        if (step == 1) {
            p.SceltaUno();
        } else if (step == 2) {
            r.promptId = kPSelezionaUno;
            r.selectionSet = 2;
            r.repeatStep = 1;
        } else {
            p.Fatto();
        }
        break;
    case kModOrdine:
        Ordine(p, step);
        break;
    case kModTestSelezione:
        if (step == 1)
            p.SceltaOggetti();
        else
            p.Fatto();
        break;
    case kModSeleziona:
        if (r.subCommand != kSubSelezionaUno) break;
        if (step == 1) p.SceltaUno();
        if (step == 2) p.Fatto();
        break;
    case kModCopia:
        if (step == 1) {
            p.SceltaOggetti(kPSelezionaConferma);
        } else if (step == 2) {
            p.PrimoPunto(kPOrigine, kTabellaPunti);
        } else {
            p.Fatto();
        }
        break;
    case kModIncolla:
        if (step == 1) {
            p.Punto(kPInserimento, kCursoreCroce);
            r.objectPreview = 1;
            if (r.pointBuffer && r.pointBufferBytes >= static_cast<int32_t>(sizeof(VocePuntoInput)))
                r.pointBuffer[0].puntoModello.x = r.pointBuffer[0].puntoModello.y = 0;
            p.Numerico(102, 0x1101, 0, 0);
            p.Tabella(kTabellaPunti);
        } else {
            p.Fatto();
        }
        break;
    case kModEsporta:
        if (r.subCommand == kSubEsportaMetafile) {
            SceltaEApplica(p, step);
        } else if (r.subCommand == kSubEsportaScambio) {
            if (step == 1) {
                p.SceltaOggettiSalvata();
            } else if (step == 2) {
                p.PrimoPunto(kPOrigine, kTabellaPunti);
                r.reselect = 2;
            } else {
                p.Fatto();
            }
        }
        break;
    case kModRiassegnaStili:
        if (step == 1) {
            p.SceltaOggettiSalvata();
        } else if (step == 2) {
            r.inputKind = kInputCommandDialog;
            r.reselect = 2;
        } else {
            p.Fatto();
        }
        break;
    case kModAttacca:
        Attacca(p, step);
        break;
    default:
        CADFatalError("ModifyObject_Comandi");
        return;
    }
    // Closing rule: a point step without its own Ctrl-key table gets the common one; any other
    // step has none.
    if (r.inputKind != kInputPoint) {
        r.inputModes = nullptr;
        r.inputModeCount = 0;
    } else if (r.inputModes == nullptr && r.done != 1) {
        SelectKeyTable(document, r, kTabellaPunti);
    }
}

void SelectNodesSK(RecordDocumento& document, RecordModulo& module, RecordInput& r, int32_t& hit,
                   int32_t mode) {
    hit = 0;
    uint8_t* grc = module.grc;
    if (!grc) return;
    switch (mode) {
    case 1:
        // A pick box around the event's point.
        grc::SetInt(grc, kGRCModoFinestraSelezione, 1);
        grc::Put(grc, kGRCPrimoVerticeSelezione, Vettore3{r.point.x, r.point.y, 0.0});
        break;
    case 2:
        // Only a dragged window that is complete.
        if ((grc::Int(grc, kGRCModoFinestraSelezione) & 2) == 0) return;
        break;
    case 3:
        // The node marks erased in the background colour.
        r.drawFlags |= kNodiDisegnaLiberi | kNodiDisegnaScelti | kNodiSenzaOggetti;
        SetModeDraw(grc, kModoCancella);
        DisegnaOggettoSKE(document, module, reinterpret_cast<uint8_t*>(&r), kSelInsieme1);
        SetModeDraw(grc, kModoOggetti);
        r.drawFlags &= ~(kNodiDisegnaLiberi | kNodiDisegnaScelti | kNodiSenzaOggetti);
        return;
    default:
        return;
    }
    SetWindowSelect(grc);
    // Nodes of objects not met yet are registered in the same pass that marks the ones inside the
    // window; the marked ones are drawn, the objects are not.
    const int32_t pass = kNodiRegistra | kNodiDisegnaScelti | kNodiSenzaOggetti;
    r.drawFlags |= pass;
    r.drawFlags &= ~kNodiSceltoAlmenoUno;
    SetModeDraw(grc, kModoOggetti);
    DisegnaOggettoSKE(document, module, reinterpret_cast<uint8_t*>(&r), kSelInsieme1);
    if (r.drawFlags & kNodiSceltoAlmenoUno) hit = 1;
    r.drawFlags &= ~(pass | kNodiSceltoAlmenoUno);
}
