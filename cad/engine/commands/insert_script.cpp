/*
 * Runs the dialogue of each insertion command as a script of numbered steps. InsertObject_Comandi
 * raises r.step and hands it to the function of the command's family, which writes into the input
 * record what to ask next: the kind of input, the prompt, the rubber lines, the preview and the
 * numeric bar. A step sets what changes and leaves the rest as earlier steps left it, so the steps
 * depend on running in order. Once the steps are used up, done becomes 1. A step that needs
 * nothing from the user calls InsertObject_Comandi again and so moves on within the same call.
 */
#include "cad/engine/commands/insert_script.h"

#include <cstring>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/point_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/services/engine_services.h"

// The script's words live in these fields of the input record: rubber lines in
// constructionLines, the drag preview in objectPreview, the cursor shape in cursorKind, the pick
// group in selectionSet, picking until the right button in repeatStep, the interruptible preview
// in feedbackInterrupt, the text box outline in rectangleOn and the builder's reserve of line
// thicknesses in builderMode.

namespace {

// Goes with kInputPick. PassoPunto does not touch cursorKind, so a point step that follows a pick
// has to put it back to 0 itself.
constexpr int32_t kCursoreScelta = 4;

// Ortho bases of a step (ortho refers to entry PointCount + base - 1): the previous point, the
// one before it, and none.
constexpr int32_t kOrtoPrecedente = 0;
// With two points entered, base 0 gives entry 2 + 0 - 1 = 1, the second point, and base -1 gives
// entry 0, the first one. The base is relative, so it moves on by one entry with every new point.
constexpr int32_t kOrtoPenultimo = -1;
// Far enough below zero that the sum stays negative for the few points of an insertion: with one
// point it is 1 - 100 - 1 = -100, which is no entry.
constexpr int32_t kOrtoNessuno = -100;
// The base a polyline element leaves when it is complete (the tangent arc leaves its own).
constexpr int32_t kOrtoElementoCompleto = 2;

// Prompts.
constexpr int32_t kPCentro = 11051;
constexpr int32_t kPCentroEllisse = 11052;
constexpr int32_t kPDirezioneEstremi = 11081;
constexpr int32_t kPTangente1 = 11082;
constexpr int32_t kPTangente2 = 11083;
constexpr int32_t kPAsse1 = 11101;
constexpr int32_t kPAsse2 = 11102;
constexpr int32_t kPPrimoAsse1 = 11103;
constexpr int32_t kPPrimoAsse2 = 11104;
constexpr int32_t kPDiametro1 = 11105;
constexpr int32_t kPDiametro2 = 11106;
constexpr int32_t kPSemiasse1 = 11107;
constexpr int32_t kPSemiasse2 = 11108;
constexpr int32_t kPLato1 = 11109;
constexpr int32_t kPLato2 = 11110;
constexpr int32_t kPModulo = 11381;
constexpr int32_t kPTangenteOggetto1 = 11401;
constexpr int32_t kPTangenteOggetto2 = 11402;
constexpr int32_t kPOrigineTesto = 11421;
constexpr int32_t kPPrimoPunto = 11451;
constexpr int32_t kPPrimoEstremo = 11452;
constexpr int32_t kPIntermedio = 11453;
constexpr int32_t kPDistanza = 11458;
constexpr int32_t kPScala = 11460;
constexpr int32_t kPInserimento = 11464;
constexpr int32_t kPDirezioneTesto = 11467;
constexpr int32_t kPPosizioneEstremo2 = 11471;
constexpr int32_t kPPosizioneEstremo1 = 11472;
constexpr int32_t kPVertice1 = 11473;
constexpr int32_t kPVertice2 = 11474;
constexpr int32_t kPPosizioneCerchio = 11477;
constexpr int32_t kPRaggio = 11551;
constexpr int32_t kPSecondoPunto = 11581;
constexpr int32_t kPSecondoEstremo = 11582;
constexpr int32_t kPRigaTesto = 11585;
constexpr int32_t kPSelezionaOggetto = 10301;
constexpr int32_t kPImmagine = 11382;
constexpr int32_t kPOrigine = 11463;
constexpr int32_t kPDirezione = 11466;
constexpr int32_t kPTestoQuota = 11468;
constexpr int32_t kPPrimoPuntoQuota = 11470;
constexpr int32_t kPSecondoPuntoQuota = 11583;
constexpr int32_t kPInserireTesto = 11602;

// ref1 and ref2 number the points the bar measures from, counting from 1; a first point has
// nothing to refer to and passes 0 for both.
void Numerico(RecordModulo& m, RecordInput& r, int32_t mode, int32_t flags, int32_t ref1, int32_t ref2) {
    InputNumericSet(m, r, mode, flags, ref1, ref2);
}

// Sets up a free point with nothing to measure from. Rubber lines, preview, ortho base and cursor
// shape are left alone, so a caller that needs other values sets them before or after this call.
void PassoPunto(RecordModulo& m, RecordInput& r, int32_t prompt) {
    r.inputKind = kInputPoint;
    r.numericInput = kNumericInputLive;
    r.promptId = prompt;
    Numerico(m, r, 100, 0x1101, 0, 0);
}

// Besides ending the object, done = 1 keeps InsertObject_Comandi from selecting the common key
// table for a step that asks nothing.
void Fatto(RecordInput& r) {
    r.done = 1;
}

// The second step shared by many point families: the prompt, one rubber line from the first
// point and a polar bar relative to it.
void SecondoPolare(RecordModulo& m, RecordInput& r, int32_t prompt) {
    // inputKind and numericInput are not set here: the step before must have been a point step,
    // normally PassoPunto.
    r.promptId = prompt;
    r.constructionLines = 1;
    Numerico(m, r, 100, 0x2203, 1, 0);
}

// The quadratic spline takes three points and is done at step 4; the cubic one takes a fourth, the
// second tangent, and is done at step 5. Any other subcommand returns without a prompt and without
// setting done.
void Splines(RecordModulo& m, RecordInput& r, int32_t step) {
    const bool cubic = r.subCommand == kSubCSpline;
    if (r.subCommand != kSubQSpline && !cubic) return;
    if (step == 1) return PassoPunto(m, r, kPPrimoEstremo);
    if (step == 2) return SecondoPolare(m, r, kPSecondoEstremo);
    if (step == 3 && !cubic) {
        r.promptId = kPDirezioneEstremi;
        r.constructionLines = 5;
        r.objectPreview = 1;
        return Numerico(m, r, 100, 0x2207, 1, 2);
    }
    if (step == 3) {
        r.promptId = kPTangente1;
        r.constructionLines = 4;
        r.objectPreview = 1;
        // The first tangent belongs to the first end, which is now the point before the last: with
        // two points the base gives entry 2 - 1 - 1 = 0.
        SetOrthoBase(r, kOrtoPenultimo);
        return Numerico(m, r, 100, 0x2203, 1, 0);
    }
    if (step == 4 && cubic) {
        // The ortho base is not set again on purpose of the count: with three points the same base
        // gives entry 3 - 1 - 1 = 1, the second end, which is where this tangent starts.
        r.promptId = kPTangente2;
        return Numerico(m, r, 100, 0x2407, 1, 2);
    }
    Fatto(r);
}

// Both kinds take three points and are done at step 4. They differ in order: centre, first end,
// second end, or first end, second end, a point in between.
void Archi(RecordModulo& m, RecordInput& r, int32_t step) {
    const bool centre = r.subCommand == kSubArcoCentro;
    if (!centre && r.subCommand != kSubArco3Punti) return;
    if (step == 1) return PassoPunto(m, r, centre ? kPCentro : kPPrimoEstremo);
    if (step == 2) return SecondoPolare(m, r, centre ? kPPrimoEstremo : kPSecondoEstremo);
    if (step == 3) {
        r.objectPreview = 1;
        if (centre) {
            r.promptId = kPPosizioneEstremo2;
            r.constructionLines = 12;
            // The last point is the arc's first end, but the second end is set by its direction
            // from the centre, so ortho has to go back one point further.
            SetOrthoBase(r, kOrtoPenultimo);
            return Numerico(m, r, 400, 0x1240F, 1, 2);
        }
        r.promptId = kPIntermedio;
        r.constructionLines = 5;
        return Numerico(m, r, 100, 0x1207, 1, 2);
    }
    Fatto(r);
}

// The first three points fix the ellipse and the last two the ends of the arc, so done comes at
// step 5 + 1 = 6. The preview switched on at step 3 is not switched off again and shows through
// steps 4 and 5.
void ArchiEllisse(RecordModulo& m, RecordInput& r, int32_t step) {
    const bool half = r.subCommand == kSubArcoEllisseSemiasse;
    if (!half && r.subCommand != kSubArcoEllisseAsse) return;
    switch (step) {
    case 1:
        return PassoPunto(m, r, half ? kPCentroEllisse : kPAsse1);
    case 2:
        return SecondoPolare(m, r, half ? kPSemiasse1 : kPAsse2);
    case 3:
        r.promptId = kPSemiasse2;
        r.constructionLines = 4;
        r.objectPreview = 1;
        return Numerico(m, r, 100, 0x2203, 1, 0);
    case 4:
        r.promptId = kPPosizioneEstremo1;
        r.constructionLines = 16;
        return Numerico(m, r, 400, 0x1220B, 1, 0);
    case 5:
        r.promptId = kPPosizioneEstremo2;
        r.constructionLines = 32;
        return Numerico(m, r, 400, 0x1220B, 1, 0);
    default:
        return Fatto(r);
    }
}

// The second corner of a rectangle, a picture or a prism's base.
void SecondoVertice(RecordModulo& m, RecordInput& r) {
    r.promptId = kPVertice2;
    r.constructionLines = 1;
    r.objectPreview = 1;
    // Ortho would flatten the rectangle: from a first corner at (10, 10) a pointer at (40, 25)
    // would be pulled to (40, 10), leaving no height.
    SetOrthoBase(r, kOrtoNessuno);
    Numerico(m, r, 200, 0x1120B, 1, 0);
}

void Rettangolo(RecordModulo& m, RecordInput& r, int32_t step) {
    if (step == 1) return PassoPunto(m, r, kPVertice1);
    if (step == 2) return SecondoVertice(m, r);
    Fatto(r);
}

void Raggio(RecordModulo& m, RecordInput& r, int32_t prompt) {
    SecondoPolare(m, r, prompt);
    // Two points are enough to draw the figure, so the preview can start here, unlike the other
    // uses of SecondoPolare, where a further point is still needed.
    r.objectPreview = 1;
}

void Cerchi(RecordModulo& m, RecordInput& r, int32_t step) {
    switch (r.subCommand) {
    case kSubCerchioCentro:
    case kSubCerchioDiametro: {
        const bool centre = r.subCommand == kSubCerchioCentro;
        if (step == 1) return PassoPunto(m, r, centre ? kPCentro : kPDiametro1);
        if (step == 2) return Raggio(m, r, centre ? kPRaggio : kPDiametro2);
        return Fatto(r);
    }
    case kSubCerchio3Punti:
        if (step == 1) return PassoPunto(m, r, kPPrimoPunto);
        if (step == 2) return SecondoPolare(m, r, kPSecondoPunto);
        if (step == 3) {
            r.promptId = kPIntermedio;
            r.constructionLines = 5;
            r.objectPreview = 1;
            return Numerico(m, r, 100, 0x2207, 1, 2);
        }
        return Fatto(r);
    case kSubCerchioTangente:
        // Two picks, then a point for the position, then the radius. The second pick changes just
        // the prompt and the pick group, and keeps the input kind and cursor of the first; groups
        // 1 and 2 hold the two picked objects apart.
        if (step == 1) {
            r.inputKind = kInputPick;
            r.numericInput = 0;
            r.promptId = kPTangenteOggetto1;
            r.cursorKind = kCursoreScelta;
            r.selectionSet = 1;
            return;
        }
        if (step == 2) {
            r.promptId = kPTangenteOggetto2;
            r.selectionSet = 2;
            return;
        }
        if (step == 3) {
            // Leaves pick mode: PassoPunto restores point input and the live numeric bar that step
            // 1 had turned off, and the cursor is reset by hand.
            PassoPunto(m, r, kPPosizioneCerchio);
            r.cursorKind = 0;
            r.buildAfterPick = 1;
            return;
        }
        if (step == 4) {
            // The radius is measured from the position point just entered, so ortho must refer to
            // the last point.
            SetOrthoBase(r, kOrtoPrecedente);
            return Raggio(m, r, kPRaggio);
        }
        return Fatto(r);
    default:
        return;
    }
}

void Ellissi(RecordModulo& m, RecordInput& r, int32_t step) {
    const bool half = r.subCommand == kSubEllisseSemiasse;
    if (!half && r.subCommand != kSubEllisseAsse) return;
    if (step == 1) return PassoPunto(m, r, half ? kPCentro : kPPrimoAsse1);
    if (step == 2) return SecondoPolare(m, r, half ? kPSemiasse1 : kPPrimoAsse2);
    if (step == 3) {
        r.promptId = kPSemiasse2;
        r.constructionLines = 4;
        r.objectPreview = 1;
        return Numerico(m, r, 100, 0x2203, 1, 0);
    }
    Fatto(r);
}

// All three kinds need two points and are done at step 3: the two ends of one side, or the centre
// and the radius.
void Poligoni(RecordModulo& m, RecordInput& r, int32_t step) {
    if (r.subCommand == kSubPoligonoLato) {
        if (step == 1) return PassoPunto(m, r, kPLato1);
        if (step == 2) {
            r.promptId = kPLato2;
            r.objectPreview = 1;
            return Numerico(m, r, 100, 0x2203, 1, 0);
        }
        return Fatto(r);
    }
    if (r.subCommand != kSubPoligonoIscritto && r.subCommand != kSubPoligonoCircoscritto) return;
    if (step == 1) return PassoPunto(m, r, kPCentro);
    if (step == 2) return Raggio(m, r, kPRaggio);
    Fatto(r);
}

// One element of a polyline; the last step of each kind completes the element.
void Polilinea(RecordDocumento& d, RecordModulo& m, RecordInput& r, int32_t step) {
    // Set before the step is looked at, so that each call for an element, including the nested one
    // from step 1, has it.
    r.feedbackInterrupt = 2;
    const int32_t kind = r.subCommand;
    if (step == 1) {
        // Each element takes ortho from the point before its own.
        SetOrthoBase(r, kOrtoPrecedente);
        PassoPunto(m, r, kind == kSubPLRetta || kind == kSubPLRettaTangente ? kPPrimoPunto : kPPrimoEstremo);
        if (r.committedCount >= 1) {
            // The element starts where the previous one ended: that point is already record 1.
            r.pointCount += 1;
            // Raises step from 1 to 2 in the same call, so the user is asked straight away for the
            // next end. pointCount must already include the joint: with a count of 1, ortho base 0
            // then gives entry 0, the joint itself.
            InsertObject_Comandi(d, m, r);
        }
        return;
    }
    switch (kind) {
    case kSubPLRetta:
    case kSubPLRettaTangente:
    case kSubPLArcoTangente:
        if (step == 2) {
            r.promptId = kPSecondoEstremo;
            r.objectPreview = 1;
            if (kind == kSubPLArcoTangente) r.constructionLines = 1;
            return Numerico(m, r, 100, 0x1203, 1, 0);
        }
        // Straight pieces and the tangent arc need one more point after their start, so step 3
        // falls through to the completion below the switch.
        break;
    case kSubPLQSpline:
    case kSubPLQSplineTangente:
    case kSubPLCSpline:
    case kSubPLCSplineTangente:
    case kSubPLArco: {
        if (step == 2) {
            r.promptId = kPSecondoEstremo;
            r.constructionLines = 1;
            return Numerico(m, r, 100, 0x1203, 1, 0);
        }
        // The cubic kinds have a fourth step for the second tangent and complete at step 5; the
        // quadratic ones and the arc complete at step 4.
        const bool cubic = kind == kSubPLCSpline || kind == kSubPLCSplineTangente;
        if (step == 3) {
            r.objectPreview = 1;
            if (cubic) {
                r.promptId = kPTangente1;
                r.constructionLines = 4;
                SetOrthoBase(r, kOrtoPenultimo);
                return Numerico(m, r, 100, 0x2203, 1, 0);
            }
            r.promptId = kind == kSubPLArco ? kPIntermedio : kPDirezioneEstremi;
            r.constructionLines = 5;
            return Numerico(m, r, 100, kind == kSubPLArco ? 0x1207 : 0x2207, 1, 2);
        }
        if (step == 4 && cubic) {
            r.promptId = kPTangente2;
            return Numerico(m, r, 100, 0x2407, 1, 2);
        }
        break;
    }
    default:
        CADFatalError("InsertObject_Comandi");
        return;
    }
    if (kind != kSubPLArcoTangente) SetOrthoBase(r, kOrtoElementoCompleto);
    Fatto(r);
}

// The dialog kinds ask for the text first, then the origin and the scale, so the finished text can
// be previewed while it is placed. The dynamic kinds ask for origin and direction first and take
// the text last, typed in place. Both are done at step 4.
void Testi(RecordModulo& m, RecordInput& r, int32_t step) {
    const int32_t sub = r.subCommand;
    if (sub == kSubScrittaDialogo || sub == kSubTestoDialogo) {
        if (step == 1) {
            r.inputKind = kInputTextDialog;
            r.numericInput = sub == kSubScrittaDialogo ? kNumericInputOneLine : kNumericInputMultiLine;
            r.promptId = sub == kSubScrittaDialogo ? kPRigaTesto : kPInserireTesto;
            return;
        }
        if (step == 2) {
            // Step 1 left the record in dialog mode, so the input kind and the numeric mode have
            // to be set back to a live point.
            r.inputKind = kInputPoint;
            r.numericInput = kNumericInputLive;
            r.promptId = kPOrigineTesto;
            r.objectPreview = 1;
            r.feedbackInterrupt = 1;
            return Numerico(m, r, 100, 0x1101, 0, 0);
        }
        if (step == 3) {
            r.promptId = kPScala;
            r.constructionLines = 1;
            return Numerico(m, r, 100, 0x1203, 1, 0);
        }
        return Fatto(r);
    }
    if (sub != kSubScrittaDinamica && sub != kSubTestoDinamico) return;
    if (sub == kSubTestoDinamico) r.feedbackInterrupt = 2;
    if (step == 1) return PassoPunto(m, r, kPOrigineTesto);
    if (step == 2) {
        r.promptId = kPDirezioneTesto;
        r.constructionLines = 1;
        r.objectPreview = 1;
        r.rectangleOn = 1;
        return Numerico(m, r, 400, 0x1220B, 1, 0);
    }
    if (step == 3) {
        r.inputKind = kInputTyping;
        r.numericInput = sub == kSubScrittaDinamica ? kNumericInputOneLine : kNumericInputMultiLine;
        r.promptId = sub == kSubScrittaDinamica ? kPRigaTesto : kPInserireTesto;
        // The line that showed the direction goes, while objectPreview and rectangleOn keep their
        // values from step 2, so the text and its outline remain on while typing.
        r.constructionLines = 0;
        return;
    }
    Fatto(r);
}

// Subcommand 1 uses the remembered module and therefore shows no prompt (0); otherwise the user is
// asked for one. Both then need a single insertion point, with the preview following the pointer,
// and are done at step 3.
void Modulo(RecordModulo& m, RecordInput& r, int32_t step) {
    if (step == 1) {
        r.inputKind = r.subCommand == 1 ? kInputRememberedModule : kInputModule;
        r.numericInput = 0;
        r.promptId = r.subCommand == 1 ? 0 : kPModulo;
        return;
    }
    if (step == 2) {
        r.inputKind = kInputPoint;
        r.numericInput = kNumericInputLive;
        r.promptId = kPInserimento;
        r.objectPreview = 1;
        r.feedbackInterrupt = 1;
        return Numerico(m, r, 101, 0x1101, 0, 0);
    }
    Fatto(r);
}

// The end of a dimension element: the script steps back so that, once the element is stored in
// the chain, its next call asks the chain's last point again.
void PassoIndietro(RecordInput& r) {
    // A linear dimension arrives here at step 5 and goes back to 3; the next call raises it to 4,
    // its PuntoCatena step. A baseline dimension arrives at 4, goes back to 2 and resumes at 3.
    r.step -= 2;
    r.repeatStep = 1;
    r.done = 1;
}

// The chain's point step: the preview follows the pointer and the element is not complete yet.
void PuntoCatena(RecordModulo& m, RecordInput& r, int32_t prompt, int32_t flags) {
    PassoPunto(m, r, prompt);
    r.objectPreview = 1;
    // Both flags were set by PassoIndietro at the end of the previous element. Left at 1, done
    // would mark the new element as complete before its point is entered.
    r.repeatStep = 0;
    r.done = 0;
    // Replaces the plain bar that PassoPunto has just set. The second reference is the current
    // point count, not a fixed number, so it follows the chain as points are added.
    Numerico(m, r, 100, flags, 1, r.pointCount);
}

// Chained kinds loop between their PuntoCatena step and PassoIndietro, storing one element each
// round, and do not pass through Fatto. Radius and diameter dimensions are single objects and end
// at step 5.
void Quote(RecordModulo& m, RecordInput& r, int32_t step) {
    r.feedbackInterrupt = 2;
    const int32_t sub = r.subCommand;
    switch (sub) {
    case kSubQuotaLineare:
    case kSubQuotaAngolare: {
        const bool angular = sub == kSubQuotaAngolare;
        if (step == 1) return PassoPunto(m, r, kPOrigine);
        if (step == 2) return SecondoPolare(m, r, kPDirezione);
        if (step == 3) {
            r.promptId = kPPrimoPuntoQuota;
            // SecondoPolare left a rubber line on for the direction; it has no use once the
            // measured points are asked.
            r.constructionLines = 0;
            return Numerico(m, r, 100, angular ? 0x2203 : 0x1203, 1, 0);
        }
        if (step == 4) return PuntoCatena(m, r, kPSecondoPuntoQuota, angular ? 0x2207 : 0x1407);
        return PassoIndietro(r);
    }
    case kSubQuotaCoordinata:
    case kSubQuotaLineareBase:
    case kSubQuotaAngolareBase:
        if (step == 1) return PassoPunto(m, r, kPOrigine);
        if (step == 2) return SecondoPolare(m, r, kPDirezione);
        // Here the origin also serves as the first measured point, so the chain starts one step
        // earlier than in the linear and angular kinds.
        if (step == 3) {
            r.constructionLines = 0;
            return PuntoCatena(m, r, kPSecondoPuntoQuota, sub == kSubQuotaAngolareBase ? 0x2207 : 0x1207);
        }
        return PassoIndietro(r);
    case kSubQuotaRaggio:
    case kSubQuotaDiametro:
        if (step == 1) return PassoPunto(m, r, kPCentro);
        if (step == 2) {
            r.promptId = kPDirezione;
            r.objectPreview = 1;
            return Numerico(m, r, 100, 0x2203, 1, 0);
        }
        // Both points are measured from the centre, reference 1, and the preview started at step 2
        // goes on; just the prompt differs.
        if (step == 3 || step == 4) {
            r.promptId = step == 3 ? kPTestoQuota : kPSecondoPuntoQuota;
            return Numerico(m, r, 100, 0x2203, 1, 0);
        }
        return Fatto(r);
    case kSubQuotaDirettrice:
        if (step == 1) {
            r.inputKind = kInputTextDialog;
            r.numericInput = kNumericInputOneLine;
            r.promptId = kPRigaTesto;
            return;
        }
        if (step == 2) return PassoPunto(m, r, kPOrigine);
        if (step == 3) {
            r.promptId = kPDirezione;
            r.constructionLines = 0;
            r.objectPreview = 1;
            // The leader's first element starts level with its origin.
            if (r.pointBuffer && r.pointBufferBytes >= 3 * static_cast<int32_t>(sizeof(VocePuntoInput))) {
                // Only x and y are copied, so the z of the third entry stays as it is. The size
                // test above makes sure that three whole entries fit before entry 2 is written.
                r.pointBuffer[2].puntoModello.x = r.pointBuffer[0].puntoModello.x;
                r.pointBuffer[2].puntoModello.y = r.pointBuffer[0].puntoModello.y;
            }
            return Numerico(m, r, 100, 0x2203, 1, 0);
        }
        if (step == 4) return PuntoCatena(m, r, kPSecondoPunto, 0x1407);
        return PassoIndietro(r);
    default:
        CADFatalError("InsertObject_Comandi");
        return;
    }
}

// Order: pick the outline, choose a module if the fill uses one, place the origin, give the
// direction. Kinds that lack a step skip it by a nested call of InsertObject_Comandi, so the step
// numbers mean the same for all kinds.
void Riempimenti(RecordDocumento& d, RecordModulo& m, RecordInput& r, int32_t step) {
    const bool solid = r.subCommand == kSubRiempimentoSolido;
    switch (step) {
    case 1:
        r.inputKind = kInputPick;
        r.numericInput = 0;
        r.promptId = kPSelezionaOggetto;
        r.cursorKind = kCursoreScelta;
        // The pick step repeats until the right button, so an outline may consist of several
        // objects.
        r.repeatStep = 1;
        r.selectionSet = 1;
        r.reselect = 1;
        r.selectionStep = 1;
        return;
    case 2:
        if (r.subCommand == kSubRiempimentoModulo) {
            r.inputKind = kInputModule;
            r.numericInput = 0;
            r.promptId = kPModulo;
            return;
        }
        // No module to choose: the nested call raises step to 3 and sets up the origin at once.
        return InsertObject_Comandi(d, m, r);
    case 3:
        r.inputKind = kInputPoint;
        // PassoPunto is not used here because it would turn the numeric bar on for the solid fill
        // too.
        r.numericInput = solid ? 0 : kNumericInputLive;
        r.promptId = kPOrigine;
        r.objectPreview = 1;
        r.cursorKind = 0;
        r.reselect = 2;
        r.selectionStep = 0;
        r.feedbackInterrupt = 1;
        // Must come before InsertObject_Comandi reaches its own table choice, which takes the
        // common table just when inputModes is still null.
        SelectKeyTable(d, r, 405);
        return Numerico(m, r, 100, 0x1101, 0, 0);
    case 4:
        // A solid fill has no direction; the nested call goes to step 5, which sets done.
        if (solid) return InsertObject_Comandi(d, m, r);
        r.promptId = kPDirezione;
        r.constructionLines = 1;
        return Numerico(m, r, 400, 0x1220B, 1, 0);
    default:
        return Fatto(r);
    }
}

// The picture is chosen first, then its two corners are taken as for a rectangle, and done follows
// at step 4.
void Immagine(RecordModulo& m, RecordInput& r, int32_t step) {
    if (step == 1) {
        r.inputKind = kInputPicture;
        r.numericInput = 0;
        r.promptId = kPImmagine;
        return;
    }
    if (step == 2) return PassoPunto(m, r, kPInserimento);
    if (step == 3) return SecondoVertice(m, r);
    Fatto(r);
}

// Surfaces and volumes: the first call takes the view's surface parameters, sets the sweep of the
// profile (an extrusion of seven sections along z; the revolution a full turn in 21) and goes on
// to the pick of the profile.
void Superfici(RecordDocumento& d, RecordModulo& m, RecordInput& r, int32_t step) {
    if (step == 1) {
        if (!r.auxBuffer || r.auxBufferBytes < static_cast<int32_t>(sizeof(ParametriSuperficie))) {
            CADFatalError("InsertObject_Comandi");
            return;
        }
        auto* p = reinterpret_cast<ParametriSuperficie*>(r.auxBuffer);
        // The view's block is copied as raw bytes below, so the structure must have exactly the
        // size of the stored block; a field added on one side alone stops the build here.
        static_assert(sizeof(ParametriSuperficie) == kGRCDimParametriSuperficie);
        // The view's block comes first, so that the field the sweep does not set keeps its value.
        if (m.grc) std::memcpy(p, m.grc + kGRCParametriSuperficie, sizeof(ParametriSuperficie));
        // Points into auxBuffer and owns nothing: the buffer must stay in place for as long as the
        // parameters are read.
        r.surfaceParameters = p;
        r.inputKind = kInputSurfaceParameters;
        p->modo = 1;
        // Must be read before the next line: the command is then turned into kInsSuperficie, and
        // from there on chiusura alone tells a volume from a surface.
        p->chiusura = r.command == kInsVolume ? 1 : 0;
        r.command = kInsSuperficie;
        p->sezioniEstrusione = 7;
        p->vettoreEstrusione = {0.0, 0.0, 1.0};
        p->sezioniRivoluzione = 21;
        p->asse = 1;
        p->angolo = 6.283185307179586;
        // modo is 1 at this point, so the nested step 2 asks for the profile pick. Later calls
        // also come back to this function, since both commands lead here.
        return InsertObject_Comandi(d, m, r);
    }
    if (step == 2) {
        const int32_t kind = r.surfaceParameters ? r.surfaceParameters->modo : 0;
        if (kind == 1 || kind == 2) {
            r.inputKind = kInputPick;
            r.numericInput = 0;
            r.promptId = kPSelezionaOggetto;
            r.cursorKind = kCursoreScelta;
            return;
        }
        r.inputKind = kInputNoInput;
        r.numericInput = 0;
        return;
    }
    Fatto(r);
}

// Third step of the solids: the height as a distance from the first point.
void Altezza(RecordModulo& m, RecordInput& r) {
    r.promptId = kPDistanza;
    r.constructionLines = 1;
    r.objectPreview = 1;
    // The prism has already dropped ortho at its second corner, but the cylinder comes from the
    // radius step, which leaves the base alone, so it is cleared here for both.
    SetOrthoBase(r, kOrtoNessuno);
    Numerico(m, r, 300, 0x1120B, 1, 0);
}

// The Ctrl-key option list a step chooses for itself, 0 when it takes the common one: the steps
// whose options turn the arc clockwise, and the polyline steps that can close the polyline.
int32_t TabellaPasso(const RecordInput& r, int32_t step) {
    if (step == 1) {
        // Chosen at the first step although the direction of turn matters later: a list in place
        // is kept on the following point steps, because InsertObject_Comandi picks the common one
        // just when there is none.
        if (r.command == kInsArco && r.subCommand == kSubArcoCentro) return 402;
        if (r.command == kInsArcoEllisse || r.command == kInsPrisma || r.command == kInsCilindro) return 402;
        if (r.command == kInsQuota &&
            (r.subCommand == kSubQuotaAngolare || r.subCommand == kSubQuotaAngolareBase))
            return 402;
    }
    // Closing needs at least one stored element, so the first element gets the common list. Later
    // elements reach step 2 through the nested call in Polilinea.
    if (r.command == kInsPolilinea && step == 2 && r.committedCount >= 1 &&
        r.subCommand != kSubPLRettaTangente)
        return 403;
    return 0;
}

// The fallback for point steps that have chosen no table of their own.
constexpr int32_t kTabellaComune = 401;

} // namespace

// Tells whether a command and subcommand can be built, and has to be kept in step with the script:
// an unknown command, polyline kind or dimension kind ends in CADFatalError there, while families
// such as splines, arcs and circles return without prompting or setting done.
bool InsertObject_Costruibile(int32_t command, int32_t sub) {
    switch (command) {
    case kInsPunto:
    case kInsRetta:
    case kInsRettangolo:
    case kInsPrisma:
    case kInsCilindro:
        return true;
    case kInsSpline:
        return sub == kSubQSpline || sub == kSubCSpline;
    case kInsArco:
        return sub == kSubArcoCentro || sub == kSubArco3Punti;
    case kInsArcoEllisse:
        return sub == kSubArcoEllisseSemiasse || sub == kSubArcoEllisseAsse;
    case kInsCerchio:
        return sub >= kSubCerchioCentro && sub <= kSubCerchioTangente;
    case kInsEllisse:
        return sub == kSubEllisseSemiasse || sub == kSubEllisseAsse;
    case kInsPoligono:
        return sub >= kSubPoligonoIscritto && sub <= kSubPoligonoLato;
    case kInsPolilinea:
        return (sub >= kSubPLRetta && sub <= kSubPLCSplineTangente) || sub == kSubPLArco ||
               sub == kSubPLArcoTangente;
    case kInsQuota:
        // The range alone would let in codes between two kinds; the remainder test rejects each
        // one that does not end in 0, for example one ending in 5. A new kind must keep to
        // multiples of ten.
        return sub >= kSubQuotaLineare && sub <= kSubQuotaAngolareBase && sub % 10 == 0;
    case kInsRiempimento:
        return sub >= kSubRiempimentoSolido && sub <= kSubRiempimentoModulo && sub % 10 == 0;
    case kInsImmagine:
    case kInsSuperficie:
    case kInsVolume:
        return true;
    case kInsTesto:
        return sub == kSubScrittaDialogo || sub == kSubScrittaDinamica || sub == kSubTestoDialogo ||
               sub == kSubTestoDinamico;
    case kInsModulo:
        return sub == 0 || sub == 1;
    default:
        return false;
    }
}

void InsertObject_Comandi(RecordDocumento& document, RecordModulo& module, RecordInput& r) {
    // The step is raised before use, so a record with step 0 starts at step 1. The local copy
    // keeps this call's own number even when a nested call raises r.step further.
    const int32_t step = ++r.step;
    switch (r.command) {
    case kInsPunto:
        if (step == 1) {
            PassoPunto(module, r, kPInserimento);
            // A point object is complete with its first point, so the preview runs from the first
            // step.
            r.objectPreview = 1;
        } else {
            Fatto(r);
        }
        break;
    case kInsRetta:
        if (step == 1) {
            PassoPunto(module, r, kPPrimoEstremo);
        } else if (step == 2) {
            r.promptId = kPSecondoEstremo;
            r.objectPreview = 1;
            Numerico(module, r, 100, 0x1203, 1, 0);
        } else {
            Fatto(r);
        }
        break;
    case kInsSpline:
        Splines(module, r, step);
        break;
    case kInsArco:
        Archi(module, r, step);
        break;
    case kInsArcoEllisse:
        ArchiEllisse(module, r, step);
        break;
    case kInsRettangolo:
        Rettangolo(module, r, step);
        break;
    case kInsCerchio:
        Cerchi(module, r, step);
        break;
    case kInsEllisse:
        Ellissi(module, r, step);
        break;
    case kInsPoligono:
        Poligoni(module, r, step);
        break;
    case kInsPolilinea:
        Polilinea(document, module, r, step);
        break;
    case kInsQuota:
        Quote(module, r, step);
        break;
    case kInsRiempimento:
        Riempimenti(document, module, r, step);
        break;
    case kInsImmagine:
        Immagine(module, r, step);
        break;
    case kInsTesto:
        Testi(module, r, step);
        break;
    case kInsSuperficie:
    case kInsVolume:
        Superfici(document, module, r, step);
        break;
    case kInsModulo:
        Modulo(module, r, step);
        break;
    case kInsPrisma:
        if (step == 1)
            PassoPunto(module, r, kPVertice1);
        else if (step == 2)
            SecondoVertice(module, r);
        else if (step == 3)
            Altezza(module, r);
        else
            Fatto(r);
        break;
    case kInsCilindro:
        if (step == 1)
            PassoPunto(module, r, kPCentro);
        else if (step == 2)
            Raggio(module, r, kPRaggio);
        else if (step == 3)
            Altezza(module, r);
        else
            Fatto(r);
        break;
    default:
        CADFatalError("InsertObject_Comandi");
        return;
    }
    // The step's own table goes first, so that the common one below does not take its place. After
    // a nested call the outer call passes here too, with its smaller step number but with the
    // record as the nested call left it.
    if (const int32_t table = TabellaPasso(r, step); table != 0 && r.inputKind == kInputPoint)
        SelectKeyTable(document, r, table);
    if (r.inputKind != kInputPoint) {
        // The Ctrl-key options belong to point input. Clearing the list here also means that the
        // next point step after a pick or a dialog starts from null and selects a table afresh.
        r.inputModes = nullptr;
        r.inputModeCount = 0;
    } else if (r.inputModes == nullptr && r.done != 1) {
        SelectKeyTable(document, r, kTabellaComune);
    }
    switch (r.command) {
    case kInsRetta:
    case kInsSpline:
    case kInsArco:
    case kInsArcoEllisse:
    case kInsRettangolo:
    case kInsCerchio:
    case kInsEllisse:
    case kInsPoligono:
    case kInsPolilinea:
        // Set on every call, whatever the step, for the outline commands listed above; for the
        // others builderMode is left as it was.
        r.builderMode = 1;
        break;
    default:
        break;
    }
}
