/*
 * Runs an insertion command as a state machine fed one event per call. InsertObject copies the
 * event into the input record and hands it to Gestisci, whose handler for the current inputKind
 * takes a point, pick, text or dialog answer, rebuilds the object and moves to the next step. When
 * the steps are done, Memorizza stores the object in the module, while polylines and dimensions
 * first loop through their element states. Temporary figures are mostly XOR drawings guarded by
 * shown flags in the record, so they must be hidden before the object or the step behind them
 * changes. The auxiliary buffer lives as long as the job, and a null one marks a job that has
 * ended.
 */
#include "cad/engine/commands/insert_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/commands/insert_build.h"
#include "cad/engine/commands/insert_script.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/job_routines.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/tangent_circle.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/grid_cursor.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"
#include "platform/core/pointer_ids.h"
#include "platform/gdi/gdi.h"

namespace {

// Input kinds of the insertion's own sequences.
constexpr int32_t kInputPLElemento = 901;
constexpr int32_t kInputPLFine = 902;
constexpr int32_t kInputQuotaElemento = 903;
constexpr int32_t kInputQuotaFine = 904;
// Entered after a kInsRetta object has been stored, to start the next one from a point already
// entered.
constexpr int32_t kInputRettaSeguente = 905;

constexpr int32_t kMsgRicorsione = 14715; // "L'oggetto introduce ricorsività"
constexpr int32_t kMascheraScelti = 22;   // picked in the first or second step, or a dependant
constexpr int32_t kDimAuxJob = 448;

// The crosses of the accepted points are XOR figures of the job: their pixels are kept here (in
// the auxiliary buffer, after the builder's words) so that hiding erases exactly what was drawn.
constexpr int32_t kAuxCroci = 128; // int32 count, then up to kMaxCroci pixel pairs
// The cross list takes 4 + 15 * 8 = 124 bytes from offset 128, so it ends at 252, just below the
// text outline at 256. Raising this limit means moving kAuxBoxTesto as well.
constexpr int32_t kMaxCroci = 15;

// The outline of the text being placed, as it was drawn: an int32 count, then up to
// kMaxBoxTesto view-plane points (the closed border of a label or of a text's lines).
constexpr int32_t kAuxBoxTesto = 256;
// Six corners at most plus the repeated first one that closes the border. The points begin 8 bytes
// after the count, so the outline ends at 256 + 8 + 7 * 24 = 432 of the 448 bytes.
constexpr int32_t kMaxBoxTesto = 7;
static_assert(kAuxBoxTesto + 8 + kMaxBoxTesto * 24 <= kDimAuxJob);

bool IsPolilinea(const RecordInput& r) {
    return r.command == kInsPolilinea;
}

bool IsQuota(const RecordInput& r) {
    return r.command == kInsQuota;
}

// Polylines and dimensions grow element by element and store what was confirmed when ended.
bool IsCatena(const RecordInput& r) {
    return IsPolilinea(r) || IsQuota(r);
}

HDC Uscita(const uint8_t* grc) {
    return static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
}

// Inverts the pixels of one cross, so a second call at the same pixel restores what was there.
// Showing and erasing are therefore the same call.
void Croce(uint8_t* grc, int32_t x, int32_t y) {
    const HDC dc = Uscita(grc);
    const double px = grc::Real(grc, kGRCPixelX), py = grc::Real(grc, kGRCPixelY);
    // Written as negated comparisons so that a NaN pixel size is refused along with zero and
    // negative ones, before it is used as a divisor.
    if (!dc || !(px > 0.0) || !(py > 0.0)) return;
    // One millimetre of paper each way, in the marker colour over the background.
    const int32_t h = static_cast<int32_t>(0.001 / px), v = static_cast<int32_t>(0.001 / py);
    // XORing this value onto the background gives the marker colour; over other colours the result
    // differs, but a second pass still restores them.
    const int32_t colour = grc::Int(grc, grc::Stored(kGRCColoreSfondo)) ^ grc::Int(grc, grc::Stored(108));
    const int32_t rop = SetROP2(dc, R2_XORPEN);
    const HPEN pen = CreatePen(PS_SOLID, 0, static_cast<COLORREF>(colour));
    const HGDIOBJ previous = pen ? SelectObject(dc, pen) : 0;
    // LineTo leaves out its end pixel, hence the uneven offsets. With a pixel of 0.0003, h is 3
    // and the stroke covers x - 4 to x + 4, nine pixels centred on the point.
    MoveToEx(dc, x - h - 1, y, nullptr);
    LineTo(dc, x + h + 2, y);
    // The vertical stroke leaves out the centre pixel that the horizontal one already inverted.
    MoveToEx(dc, x, y - v - 1, nullptr);
    LineTo(dc, x, y);
    MoveToEx(dc, x, y + 1, nullptr);
    LineTo(dc, x, y + v + 2);
    if (pen) {
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
    SetROP2(dc, rop);
}

// Gives the cross list inside the auxiliary buffer, or null when the buffer is absent or too short
// for a full list, in which case no crosses are handled.
int32_t* Croci(RecordInput& r) {
    if (!r.auxBuffer || r.auxBufferBytes < kAuxCroci + 4 + 8 * kMaxCroci) return nullptr;
    return reinterpret_cast<int32_t*>(r.auxBuffer + kAuxCroci);
}

// Shows the crosses of the accepted points (remembering their pixels) or erases those shown.
void CrociPunti(RecordModulo& module, RecordInput& r, int32_t state) {
    int32_t* croci = Croci(r);
    if (!croci || module.grc == nullptr) return;
    if (state == 0) {
        // Erases from the remembered pixels and not from the points, because the points or the
        // view may have changed since the crosses were drawn.
        for (int32_t i = 0; i < croci[0]; ++i)
            Croce(module.grc, croci[1 + 2 * i], croci[2 + 2 * i]);
        croci[0] = 0;
        return;
    }
    // A count other than zero means crosses are on screen; drawing again would invert them away
    // and lose track of them. To add a cross for a new point, the old ones must be hidden first.
    if (croci[0] != 0 || !r.pointBuffer) return;
    int32_t n = 0;
    for (int32_t k = 1; k <= r.pointCount && n < kMaxCroci; ++k) {
        // Entries with a zero param get no cross, so n can fall behind k and the list stays
        // packed.
        if (r.pointBuffer[k - 1].param == 0) continue;
        int32_t pixel[2];
        const Vettore3& p = r.pointBuffer[k - 1].punto;
        const double world[3] = {p.x, p.y, 0.0};
        TrasMondoPixel(module.grc, pixel, world);
        croci[1 + 2 * n] = pixel[0];
        croci[2 + 2 * n] = pixel[1];
        Croce(module.grc, pixel[0], pixel[1]);
        ++n;
    }
    croci[0] = n;
}

// The object being built in XOR; interruptible when the step asked for it, the hide pass
// counting down exactly the primitives the show pass drew.
void Anteprima(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t state, int32_t interrupt) {
    // Returning when the requested state is already current keeps the XOR passes paired, since a
    // second show would erase the figure. The hide pass draws objectBuilt again, so the object
    // must not be rebuilt between the two passes, and objectPreview must still be set when hiding.
    if (r.objectBuilt.tipo == 0 || r.objectPreview == 0 || r.previewShown == state || !module.grc) return;
    uint8_t* grc = module.grc;
    r.previewShown = state;
    grc::SetInt(grc, kGRCStop, 0);
    if (interrupt != 0) {
        // Mode 1 goes with the show pass and 2 with the hide pass. The counter is zeroed for the
        // show pass alone, because the hide pass needs the number left there.
        grc::SetInt(grc, kGRCInterruzione, state == 1 ? 1 : 2);
        grc::SetInt(grc, kGRCFiltroModo, interrupt);
        if (state == 1) grc::SetInt(grc, kGRCContatoreInterruzione, 0);
    }
    SetModeDraw(grc, kModoElasticoXor);
    DisegnaOggetto(d, module, r.objectBuilt);
    // The graphic context is shared, so the ordinary drawing mode is restored and the interruption
    // fields cleared; otherwise later drawing could be cut short.
    SetModeDraw(grc, kModoOggetti);
    grc::SetInt(grc, kGRCInterruzione, 0);
    grc::SetInt(grc, kGRCFiltroModo, 0);
    grc::SetInt(grc, kGRCStop, 0);
}

// The border of the text under construction in its own frame: a label's border, or the box
// around the borders of a text's lines; 0 corners when there is no text to measure.
int32_t BordoTesto(RecordModulo& module, OggettoEspanso& o, Vettore3* corners) {
    int32_t count = 0;
    if (o.tipo == kTipoScritta) {
        LimitiLabel(module, o, corners, count);
        // The limit of 6 leaves one place free in the 7-point outline for the closing corner that
        // BoxTesto adds.
        return std::clamp(count, 0, kMaxBoxTesto - 1);
    }
    if (o.tipo != kTipoTesto) return 0;
    // Room for six border points per line of text. A text without lines returns early, so data()
    // is not passed on for an empty vector.
    std::vector<Vettore3> lines(static_cast<size_t>(6 * std::max(TestoNumeroRighe(o), 0)));
    if (lines.empty()) return 0;
    LimitiTesto(module, o, lines.data(), count);
    if (count < 1) return 0;
    // Grows a box from the first point over all the others. Points spanning x 0 to 40 and y -5 to
    // 10 give (0,-5), (40,-5), (40,10), (0,10), in order around the box.
    double x0 = lines[0].x, y0 = lines[0].y, x1 = x0, y1 = y0;
    for (int32_t k = 1; k < count; ++k) {
        x0 = std::min(x0, lines[static_cast<size_t>(k)].x),
        x1 = std::max(x1, lines[static_cast<size_t>(k)].x);
        y0 = std::min(y0, lines[static_cast<size_t>(k)].y),
        y1 = std::max(y1, lines[static_cast<size_t>(k)].y);
    }
    corners[0] = {x0, y0, 0}, corners[1] = {x1, y0, 0}, corners[2] = {x1, y1, 0}, corners[3] = {x0, y1, 0};
    return 4;
}

// The outline of the text being placed, carried through the text's frame into the view plane and
// drawn in XOR; hiding draws the remembered outline again.
void BoxTesto(RecordModulo& module, RecordInput& r, int32_t state) {
    if (r.rectangleShown == state || !module.grc || !r.auxBuffer || r.auxBufferBytes < kDimAuxJob) return;
    // These conditions apply to showing alone. Hiding works from the stored points, so an outline
    // can still be erased after rectangleOn is cleared or the object has been rebuilt.
    if (state == 1 && (r.rectangleOn == 0 || r.objectBuilt.tipo == 0 || !r.objectBuilt.fissa)) return;
    uint8_t* grc = module.grc;
    auto* count = reinterpret_cast<int32_t*>(r.auxBuffer + kAuxBoxTesto);
    auto* points = reinterpret_cast<Vettore3*>(r.auxBuffer + kAuxBoxTesto + 8);
    r.rectangleShown = state;
    if (state == 1) {
        Vettore3 corners[kMaxBoxTesto] = {};
        const int32_t n = BordoTesto(module, r.objectBuilt, corners);
        Vettore3 origin;
        MatriceRotazione M;
        RiferimentoFissa(r.objectBuilt.fissa, origin, M);
        for (int32_t k = 0; k < n; ++k) {
            const Vettore3& c = corners[k];
            // The matrix is stored by columns: m[0] to m[2] are the text's x axis in the outer
            // frame. With x axis (0,1,0) and y axis (-1,0,0), corner (2,1) lands at origin +
            // (-1,2).
            Vettore3 p{origin.x + M.m[0] * c.x + M.m[3] * c.y + M.m[6] * c.z,
                       origin.y + M.m[1] * c.x + M.m[4] * c.y + M.m[7] * c.z,
                       origin.z + M.m[2] * c.x + M.m[5] * c.y + M.m[8] * c.z};
            // For projection type 3 the point passes through the projection and then TrasPW; for
            // the others its x and y serve as they are. In both cases z is dropped, leaving a
            // view-plane point.
            if (grc::TipoProiezione(grc) == 3) {
                ProiettaPunti(grc, &p, 1);
                TrasPW(grc, &p, 1);
            }
            p.z = 0.0;
            points[k] = p;
        }
        // Repeats the first corner to close the border, so 4 corners are stored as 5 points. With
        // no corners the count becomes 0 and nothing is drawn.
        if (n > 0) points[n] = points[0];
        *count = n > 0 ? n + 1 : 0;
    }
    const int32_t colour =
        grc::Int(grc, grc::Stored(kGRCColoreSfondo)) ^ grc::Int(grc, grc::Stored(kGRCColoreElastico));
    if (*count >= 2) DisegnaPolilineaXOR(grc, points, *count, colour, false);
    // The count is cleared after the drawing call, which still needs it to erase the outline.
    if (state == 0) *count = 0;
}

int32_t InterruzioneEffettiva(const RecordInput& r) {
    // A line break typed into a multi-line text: the whole block is drawn before the pointer.
    if (r.inputKind == kInputTyping && r.subCommand == kSubTestoDinamico && r.lastEvent == kJobEventText &&
        r.lastParam == kTextLineBreak)
        return 0;
    return r.feedbackInterrupt;
}

// Shows (1) or hides (0) all the temporary figures of the job. Callers hide before they change the
// object, the points or the step, then show again if the step goes on.
void Tutti(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t state) {
    CrociPunti(module, r, state);
    FeedbackMarker(module, r, state);
    FeedbackCursore(module, r, state);
    FeedbackLineeCostruzione(module, r, state);
    Anteprima(d, module, r, state, InterruzioneEffettiva(r));
    BoxTesto(module, r, state);
    FeedbackOggettiLavoro(module, r, state);
    if (state == 0) r.lastSnapCode = 0;
}

// Redraws the picked objects in the given mode and returns the context to the ordinary one. Fine
// uses it with kModoOggetti to give the picks back their normal look.
void DisegnaScelti(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t mode) {
    if (!module.grc || r.selCount == 0) return;
    SetModeDraw(module.grc, mode);
    DisegnaOggettoSKE(d, module, reinterpret_cast<uint8_t*>(&r), kMascheraScelti);
    SetModeDraw(module.grc, kModoOggetti);
}

void DisegnaFisso(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t mode) {
    if (!module.grc || r.objectBuilt.tipo == 0) return;
    SetModeDraw(module.grc, mode);
    DisegnaOggetto(d, module, r.objectBuilt);
    SetModeDraw(module.grc, kModoOggetti);
}

// The committed elements of a polyline or dimension drawn solid in the rubber-band colour.
void DisegnaConfermati(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    if (!module.grc || r.committedCount < 1) return;
    uint8_t* grc = module.grc;
    // The purpose in force is saved and put back, since this drawing can happen during a redraw
    // that runs with another one.
    const int32_t purpose = grc::Int(grc, kGRCScopo);
    grc::SetInt(grc, kGRCScopo, kScopoVisualizza);
    grc::SetInt(grc, kGRCInterruzione, 3);
    grc::SetInt(grc, kGRCFiltroModo, 4);
    // Limits the drawing to elements 1 to committedCount. With three confirmed and a fourth still
    // following the pointer, the range is 1 to 3 and the fourth is left to the preview.
    grc::SetInt(grc, kGRCFiltroPrimo, 1);
    grc::SetInt(grc, kGRCFiltroUltimo, r.committedCount);
    DisegnaFisso(d, module, r, kModoElastico);
    grc::SetInt(grc, kGRCScopo, purpose);
    grc::SetInt(grc, kGRCInterruzione, 0);
    grc::SetInt(grc, kGRCFiltroModo, 0);
    grc::SetInt(grc, kGRCStop, 0);
}

// Clears the state of a step before the next one is set up. The shown flags are zeroed without any
// drawing, so visible figures must be hidden first or they stay on screen. The built object,
// committedCount, the command and the contents of pointBuffer survive, and the chained states
// depend on that.
void StepReset(RecordInput& r) {
    r.inputKind = 0;
    r.numericInput = 0;
    r.riservatoNumerico[0] = r.riservatoNumerico[1] = 0;
    r.promptId = 0;
    r.markerOn = r.workObjectsOn = r.cursorShown = r.linesShown = r.cursorKind = 0;
    r.step = r.pointCount = r.selCount = r.repeatStep = r.done = r.buildAfterPick = r.builderMode = 0;
    r.constructionLines = r.objectPreview = r.rectangleOn = 0;
    r.previewShown = r.rectangleShown = r.markerShown = r.workObjectsShown = 0;
    r.feedbackInterrupt = 0;
    r.inputModes = nullptr;
    r.inputModeCount = 0;
}

// Turns the result code of the step into the answer for the caller. Codes 0 and 1 leave the answer
// already in e, 2 asks for another run in the same state, and 3 asks for another run that will end
// the command. Any other code is a fatal error.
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
    default:
        CADFatalError("InsertObject");
        return;
    }
}

void Gestisci(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e);

void Fine(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    // Hiding comes before the buffers are released, because the crosses and the text outline are
    // erased from coordinates kept in the auxiliary buffer.
    Tutti(d, module, r, 0);
    DisegnaScelti(d, module, r, kModoOggetti);
    LiberaBufferComando(module, r);
    r.surfaceParameters = nullptr;
    r.inputKind = kInputFinish;
    e.event = kJobAnswerFinished;
}

// Stores the finished object, or ends the command with a message when there is none to store. All
// the refusals are made before the undo list or the module is touched.
void Memorizza(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    if (CerchioTangenteMancante(r)) {
        // No circle of that radius touches both curves: nothing is stored.
        int32_t button = 0;
        MessageCode(14714, button);
        return Fine(d, module, r, e);
    }
    if (!OggettoAmmesso(module, r.objectBuilt)) {
        // The values given make an object no document may hold (a length past the range of a
        // number): nothing is stored or drawn, and the command ends.
        int32_t button = 0;
        MessageCode(kMsgRisultatoNonValido, button);
        return Fine(d, module, r, e);
    }
    // A fill's boundary becomes the module's last selection, for the reselect commands.
    if (r.reselect == 2) SelectListRicorda(module, r);
    r.reselect = 0;
    // The XOR figures go first; drawn after the final object, their erasing pass would invert its
    // pixels.
    Tutti(d, module, r, 0);
    DisegnaFisso(d, module, r, kModoOggetti);
    AzzeraUndo(module);
    AccessMDOgg(d, module, r.objectBuilt, 0, kAccessoInserisci, kInserisciInFondo, 0);
    e.event = kJobAnswerModuleChanged;
    e.param = static_cast<int32_t>(platform::PointerId(module.undo));
    // The state set here is acted on by the next call, as the answer of this one has to report the
    // changed module. A kInsRetta command goes on with another object; the others finish.
    r.inputKind = r.command == kInsRetta ? kInputRettaSeguente : kInputFinish;
    Dispatch(r, e);
}

// The element under the pointer leaves the dimension: a leader keeps its text on the element
// before it; the radius and diameter keep both their elements.
void ChiudiCatenaQuota(RecordInput& r, int32_t n) {
    // n is the position of the last element, the one not yet confirmed. Outside the radius and
    // diameter variants it is removed, so only confirmed elements are stored.
    OggettoEspanso& o = r.objectBuilt;
    if (r.subCommand == kSubQuotaRaggio || r.subCommand == kSubQuotaDiametro) return;
    int32_t position = n;
    if (r.subCommand == kSubQuotaDirettrice && n > 1) {
        uint8_t head[2][kDimTestaElementoQuota] = {};
        uint8_t body[2][kDimCorpoElementoQuota] = {};
        int32_t previous = n - 1;
        AccessElemQU(o, previous, head[0], body[0], kAccessoLeggi);
        AccessElemQU(o, position, head[1], body[1], kAccessoLeggi);
        // Keeps the first 16 bytes of the previous body and takes the rest, head included, from
        // the last element. With n = 3, element 2 is rewritten from element 3 except for those
        // bytes, and then element 3 is deleted.
        std::memcpy(body[1], body[0], 16);
        AccessElemQU(o, previous, head[1], body[1], kAccessoSostituisci);
    }
    AccessElemQU(o, position, nullptr, nullptr, kAccessoElimina);
}

void Costruisci(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    InsertObject_Costruisci(d, module, r);
}

// Handles one event of a point step. The current position is entered and previewed on a move as
// well as on a click; a param other than 0 marks an accepted point and advances the step.
void Punto(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    int32_t event = r.lastEvent, param = r.lastParam, hidden = 0;
    ControlPoint(d, module, r, event, param, hidden);
    if (event == kJobEventMouse && param == kMouseRight) {
        if (IsPolilinea(r)) {
            // Ending with the right button leaves the polyline open, so a closure previewed under
            // the pointer is undone here and kInputPLFine then drops the unconfirmed element.
            if (r.objectBuilt.fissa && r.objectBuilt.tipo == kTipoPolilinea)
                r.objectBuilt.fissa[kOffPolilineaChiusa] = 0;
            r.inputKind = kInputPLFine;
        } else {
            r.inputKind = IsQuota(r) ? kInputQuotaFine : kInputFinish;
        }
        return Gestisci(d, module, r, e);
    }
    if (event != kJobEventMouse && event != kJobEventNumbers) return;
    AddPointSK(r, event, param);
    if (r.objectPreview) Costruisci(d, module, r);
    if (param == 0) {
        // The figures are shown again only if ControlPoint reported through hidden that it had
        // taken them down.
        if (hidden == 1) Tutti(d, module, r, 1);
        return Dispatch(r, e);
    }
    InsertObject_Comandi(d, module, r);
    if (!r.done) {
        // The new step's feedback comes with the next pointer move; the text typed in the view
        // shows its outline at once.
        CrociPunti(module, r, 1);
        if (r.inputKind == kInputTyping) BoxTesto(module, r, 1);
        return Dispatch(r, e);
    }
    // Built again without testing objectPreview, because a step without a preview has not built
    // the object yet.
    Costruisci(d, module, r);
    // Chains go to their element state, which confirms the new element and prepares the next;
    // other commands go straight to storing. Gestisci runs that state within the same event.
    r.inputKind = IsPolilinea(r) ? kInputPLElemento : (IsQuota(r) ? kInputQuotaElemento : kInputPerform);
    Gestisci(d, module, r, e);
}

void Scelta(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    if (r.lastEvent != kJobEventMouse) return;
    // Taken down before the pick, so that selecting and highlighting do not draw over XOR figures
    // still on screen.
    Tutti(d, module, r, 0);
    if (module.grc) {
        double world[3];
        TrasPixelMondo(module.grc, world, {r.pixelX, r.pixelY});
        r.point = {world[0], world[1], world[2]};
    }
    // Builds once the picks are complete and stores at once if the builder reports 0. With result
    // 2 the state stays kInputPerform, so the run asked for by Dispatch does the storing.
    const auto fatto = [&] {
        Costruisci(d, module, r);
        r.inputKind = kInputPerform;
        if (r.result == 0) return Memorizza(d, module, r, e);
        Dispatch(r, e);
    };
    switch (r.lastParam) {
    case kMouseMove:
        Tutti(d, module, r, 1);
        return Dispatch(r, e);
    case kMouseLeft: {
        const int32_t before = r.selCount;
        // The pick highlights what it adds.
        SelectList(d, module, r, kSelectPuntoInserisci);
        // A pick that found nothing waits for the next.
        if (r.repeatStep || r.result != 0 || r.selCount == before) return Dispatch(r, e);
        InsertObject_Comandi(d, module, r);
        if (r.buildAfterPick == 1) Costruisci(d, module, r);
        if (r.done) return fatto();
        return Dispatch(r, e);
    }
    case kMouseRight:
        // The right button confirms a repeated selection that holds at least one object. In a
        // single pick, or with nothing selected, it ends the command.
        if (!r.repeatStep || r.selCount == 0) {
            r.inputKind = kInputFinish;
            return Gestisci(d, module, r, e);
        }
        InsertObject_Comandi(d, module, r);
        if (r.done) return fatto();
        return Dispatch(r, e);
    default:
        return Dispatch(r, e);
    }
}

// Runs the handler of the current inputKind. Handlers that settle a state set the next inputKind
// and call back in, so one event can pass through several states, such as kInputPLElemento,
// kInputPLFine and kInputPerform.
void Gestisci(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    switch (r.inputKind) {
    case kInputPerform:
        return Memorizza(d, module, r, e);
    case kInputFinish:
        // A job already finished has nothing left to free.
        if (r.auxBuffer == nullptr) {
            e.event = kJobAnswerFinished;
            return;
        }
        return Fine(d, module, r, e);
    case kInputPoint:
        return Punto(d, module, r, e);
    case kInputPick:
        return Scelta(d, module, r, e);
    case kInputTextDialog:
        if (r.lastEvent != kJobEventText) return Dispatch(r, e);
        if (r.typedText == nullptr || r.typedTextLength <= 0) {
            r.inputKind = kInputFinish;
            return Gestisci(d, module, r, e);
        }
        InsertObject_Comandi(d, module, r);
        return Dispatch(r, e);
    case kInputTyping:
        if (r.lastEvent == kJobEventText) {
            // The old figures are erased before the rebuild, since the hide pass redraws
            // objectBuilt and must find the same text that was shown.
            Tutti(d, module, r, 0);
            Costruisci(d, module, r);
            Tutti(d, module, r, 1);
            return Dispatch(r, e);
        }
        if (r.lastEvent == kJobEventMouse && r.lastParam == kMouseRight) {
            Costruisci(d, module, r);
            // The right button closes the typing; an empty text ends the command and stores
            // nothing.
            r.inputKind = r.typedText && r.typedTextLength > 0 ? kInputPerform : kInputFinish;
            return Gestisci(d, module, r, e);
        }
        return Dispatch(r, e);
    case kInputModule:
    case kInputRememberedModule: {
        if (r.lastEvent != kJobEventDialogAnswer) return Dispatch(r, e);
        r.chosenModuleKind = r.lastParam;
        r.chosenModuleCode = e.subCommand;
        int32_t found = 0;
        // Tested before anything is built: a module that contains the current one, directly or
        // through others, cannot be placed in it. Result 3 then makes Dispatch ask for one more
        // run, which finishes the command.
        TestRicorsioneModulo(d, module.tipo, module.codice, r.chosenModuleKind, r.chosenModuleCode, found);
        if (found == 1) {
            r.result = 3;
            int32_t button = 0;
            MessageCode(kMsgRicorsione, button);
            return Dispatch(r, e);
        }
        Costruisci(d, module, r);
        InsertObject_Comandi(d, module, r);
        return Dispatch(r, e);
    }
    case kInputPicture:
        if (r.lastEvent != kJobEventDialogAnswer) return Dispatch(r, e);
        if (r.pictureData == nullptr || r.pictureBytes <= 0) {
            // No picture was read: there is nothing to place.
            r.inputKind = kInputFinish;
            return Gestisci(d, module, r, e);
        }
        InsertObject_Comandi(d, module, r);
        return Dispatch(r, e);
    case kInputPLElemento: {
        int32_t count = 0;
        std::memcpy(&count, r.objectBuilt.fissa + kOffPolilineaNumElementi, 4);
        // The element just accepted becomes part of the confirmed count, which is what separates
        // it from the one that will follow the pointer.
        r.committedCount = count;
        DisegnaFisso(d, module, r, kModoElastico);
        // A closed polyline takes no more elements. Its count equals committedCount by now, so
        // kInputPLFine removes nothing and stores it whole.
        if (r.objectBuilt.fissa[kOffPolilineaChiusa] != 0) {
            r.inputKind = kInputPLFine;
            return Gestisci(d, module, r, e);
        }
        StepReset(r);
        InsertObject_Comandi(d, module, r);
        CrociPunti(module, r, 1);
        return Dispatch(r, e);
    }
    case kInputPLFine: {
        int32_t count = 0;
        if (r.objectBuilt.fissa && r.objectBuilt.tipo == kTipoPolilinea)
            std::memcpy(&count, r.objectBuilt.fissa + kOffPolilineaNumElementi, 4);
        // Drops the element still following the pointer: with 3 confirmed and 4 in the object,
        // element 4 is deleted. With none confirmed there is nothing to store and the command
        // finishes.
        if (count > r.committedCount) {
            int32_t position = count;
            AccessElemPL(r.objectBuilt, position, nullptr, nullptr, kAccessoElimina);
        }
        if (r.committedCount < 1) {
            r.inputKind = kInputFinish;
            return Gestisci(d, module, r, e);
        }
        r.inputKind = kInputPerform;
        return Gestisci(d, module, r, e);
    }
    case kInputQuotaElemento: {
        r.committedCount = InteroFissa(r.objectBuilt.fissa, kOffQuotaNumElementi);
        // Only the element just entered is drawn.
        if (uint8_t* grc = module.grc) {
            grc::SetInt(grc, kGRCInterruzione, 3);
            grc::SetInt(grc, kGRCFiltroModo, 2);
            DisegnaFisso(d, module, r, kModoElastico);
            grc::SetInt(grc, kGRCInterruzione, 0);
            grc::SetInt(grc, kGRCFiltroModo, 0);
            grc::SetInt(grc, kGRCStop, 0);
        }
        // A repeating dimension prepares its next element without StepReset, so repeatStep and the
        // other step settings carry over. Otherwise the dimension is complete and goes on to be
        // stored.
        if (r.repeatStep == 1) {
            InsertObject_Comandi(d, module, r);
            CrociPunti(module, r, 1);
            return Dispatch(r, e);
        }
        r.inputKind = kInputQuotaFine;
        return Gestisci(d, module, r, e);
    }
    case kInputQuotaFine: {
        const int32_t n = r.objectBuilt.fissa && r.objectBuilt.tipo == kTipoQuota
                              ? InteroFissa(r.objectBuilt.fissa, kOffQuotaNumElementi)
                              : 0;
        if (n > r.committedCount) ChiudiCatenaQuota(r, n);
        // Confirmed elements are stored even when the chain is ended early; without any, the
        // command finishes empty.
        r.inputKind = r.committedCount < 1 ? kInputFinish : kInputPerform;
        return Gestisci(d, module, r, e);
    }
    case kInputRettaSeguente:
        StepReset(r);
        InsertObject_Comandi(d, module, r);
        // StepReset cleared the count but not the entries, so the second point of the object just
        // stored becomes the first of the next. The first Comandi call sets up the opening step,
        // and the second, with pointCount at 1, advances past it as if that point had been
        // entered. The size test guards the read of the second entry.
        if (r.pointBuffer && r.pointBufferBytes >= 2 * static_cast<int32_t>(sizeof(VocePuntoInput)))
            r.pointBuffer[0] = r.pointBuffer[1];
        r.pointCount = 1;
        InsertObject_Comandi(d, module, r);
        return Dispatch(r, e);
    default:
        return;
    }
}

void Avvio(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    // Registers the routine that can take this job's figures off the screen, before any of them is
    // drawn.
    SetTracciaOff(kJobInsert, InsertObject_FeedbackOff);
    r.jobKind = kJobInsert;
    r.command = e.param;
    r.subCommand = e.subCommand;
    if (!InsertObject_Costruibile(r.command, r.subCommand)) {
        // A family or variant outside the command tables ends at once, storing nothing.
        r.inputKind = kInputFinish;
        e.event = kJobAnswerFinished;
        return;
    }
    // The buffers must exist before the first step is set up: a null auxBuffer reads as a finished
    // job in the later calls.
    CreaBufferComando(module, r, kDimAuxJob);
    InsertObject_Comandi(d, module, r);
}

} // namespace

void InsertObject_FeedbackOff(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    Tutti(d, module, r, 0);
}

// Passes feedbackInterrupt as it stands, without the line-break exception that Tutti applies.
void InsertObject_FeedbackOggetto(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t state) {
    Anteprima(d, module, r, state, r.feedbackInterrupt);
}

// The event record serves both ways: the incoming event is copied to lastEvent and lastParam
// before e.event is overwritten with the default answer. Handlers then change that answer only
// when they have something else to report.
void InsertObject(RecordDocumento& d, RecordModulo& module, RecordInput& r, EventoJob& e) {
    if (module.grc) grc::SetInt(module.grc, kGRCStop, 0);
    r.result = 0;
    r.lastEvent = e.event;
    r.lastParam = e.param;
    e.event = kJobAnswerGoOn;
    switch (r.lastEvent) {
    case kJobEventStart:
        return Avvio(d, module, r, e);
    case kJobEventSegment:
        if (r.objectBuilt.tipo == 0) break;
        if (r.objectBuilt.tipo != kTipoPolilinea) {
            CADFatalError("InsertObject");
            return;
        }
        Tutti(d, module, r, 0);
        // Choosing the variant already in use changes nothing. A different one restarts the step,
        // while the elements confirmed so far stay in the object.
        if (r.lastParam == r.subCommand) return;
        DisegnaScelti(d, module, r, kModoOggetti);
        r.subCommand = r.lastParam;
        StepReset(r);
        InsertObject_Comandi(d, module, r);
        return;
    case kJobEventRedraw: {
        if (r.inputKind == kInputFinish || r.auxBuffer == nullptr) return;
        if (int32_t* croci = Croci(r); croci && croci[0] != 0) {
            // The view may have moved, so the count is dropped without erasing and the pixels are
            // worked out again from the points.
            croci[0] = 0;
            CrociPunti(module, r, 1);
        }
        // After a repaint the XOR figures are gone though their flags still say shown. Each flag
        // is cleared first, or the show call would return without drawing. This holds only on a
        // repainted screen, as figures still present would be inverted away.
        if (r.markerShown == 1) r.markerShown = 0, FeedbackMarker(module, r, 1);
        if (r.cursorShown == 1) r.cursorShown = 0, FeedbackCursore(module, r, 1);
        if (r.linesShown == 1) r.linesShown = 0, FeedbackLineeCostruzione(module, r, 1);
        if (r.previewShown == 1) {
            r.previewShown = 0;
            Anteprima(d, module, r, 1, InterruzioneEffettiva(r));
        }
        if (r.rectangleShown == 1) r.rectangleShown = 0, BoxTesto(module, r, 1);
        if (r.workObjectsShown == 1) r.workObjectsShown = 0, FeedbackOggettiLavoro(module, r, 1);
        DisegnaScelti(d, module, r, kModoCancella);
        DisegnaScelti(d, module, r, kModoFisso);
        if (IsCatena(r)) DisegnaConfermati(d, module, r);
        return;
    }
    case kJobEventEnd:
        if (r.auxBuffer == nullptr) {
            e.event = kJobAnswerFinished;
            return;
        }
        Tutti(d, module, r, 0);
        // Ending from outside keeps the confirmed elements of a polyline or dimension by going
        // through its closing state. Other commands drop the unfinished object.
        if (IsCatena(r)) {
            r.inputKind = IsPolilinea(r) ? kInputPLFine : kInputQuotaFine;
            r.lastEvent = 0;
            return Gestisci(d, module, r, e);
        }
        return Fine(d, module, r, e);
    case kJobEventReselect:
        // The application's reselect commands: the last selection, a layer or a style.
        if (r.auxBuffer != nullptr) SelectListCriterio(d, module, r, r.lastParam, e.subCommand, e.extra1, 1);
        return;
    default:
        break;
    }
    Gestisci(d, module, r, e);
}
