/*
 * Measures positions, distances and polygons through a step machine driven one event at a time.
 * The start event creates the point buffers and runs the script for the first step; later pointer
 * or numeric events pass through the point control into the point list, and an accepted point
 * calls the script for the next step. The input record holds the shared state: step, inputKind and
 * repeatStep say where the job stands. Once the list is complete the job goes idle, keeping its
 * buffers until the end event frees them.
 */
#include "cad/engine/commands/query_job.h"

#include <cmath>
#include <cstring>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/point_entry.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/services/engine_services.h"

namespace {

constexpr int32_t kPromptPosizione = 11457;       // "Posizione"
constexpr int32_t kPromptPrimoPunto = 11451;      // "Primo punto"
constexpr int32_t kPromptSecondoPunto = 11581;    // "Secondo punto"
constexpr int32_t kPromptPuntoSuccessivo = 11478; // "Punto successivo"
// The Ctrl-key options of a point step (snap, grid, ortho) come from the document's list of
// input mode 401.
constexpr int32_t kTabellaOpzioni = 401;

void Tutti(RecordModulo& module, RecordInput& r, int32_t state) {
    FeedbackMarker(module, r, state);
    FeedbackCursore(module, r, state);
    FeedbackLineeCostruzione(module, r, state);
    FeedbackPoligono(module, r, state);
    FeedbackOggettiLavoro(module, r, state);
}

// An aid whose flag is 0 stays hidden. The flag of a shown one is cleared before the call, so that
// the feedback routine starts from the not-drawn state and draws it again.
void Ridisegna(RecordModulo& module, RecordInput& r) {
    if (r.markerShown == 1) r.markerShown = 0, FeedbackMarker(module, r, 1);
    if (r.cursorShown == 1) r.cursorShown = 0, FeedbackCursore(module, r, 1);
    if (r.linesShown == 1) r.linesShown = 0, FeedbackLineeCostruzione(module, r, 1);
    if (r.polygonShown == 1) r.polygonShown = 0, FeedbackPoligono(module, r, 1);
    if (r.workObjectsShown == 1) r.workObjectsShown = 0, FeedbackOggettiLavoro(module, r, 1);
}

void PassoPunto(RecordInput& r, int32_t prompt) {
    r.inputKind = kInputPoint;
    r.numericInput = kNumericInputLive;
    r.promptId = prompt;
}

// Writes the result of the complete point list into a new result block; false when the number of
// points does not fit the command.
bool Risultato(RecordInput& r, EventoJob& e) {
    int32_t n = r.pointCount;
    // A last entry with evento 0 is not counted: three entries of which the third has evento 0
    // give n = 2, which a distance accepts. With an empty list n stays 0, which all three commands
    // refuse.
    if (n > 0 && r.pointBuffer[n - 1].evento == 0) --n;
    double values[4] = {0, 0, 0, 0};
    const auto P = [&](int32_t i) { return r.pointBuffer[i - 1].puntoModello; };
    switch (r.command) {
    case kQueryPosizione:
        if (n != 1) return false;
        values[0] = P(1).x;
        values[1] = P(1).y;
        break;
    case kQueryDistanza: {
        if (n != 2) return false;
        // Only x and y count; a difference in height does not enter. From (1,1) to (4,5) the
        // values are 3, 4, 5 and about 0.927 radians; two coincident points give length 0 and
        // angle 0.
        const double dx = P(2).x - P(1).x, dy = P(2).y - P(1).y;
        values[0] = dx;
        values[1] = dy;
        values[2] = std::sqrt(dx * dx + dy * dy);
        values[3] = std::atan2(dy, dx);
        break;
    }
    case kQueryArea: {
        if (n < 2) return false;
        double perimeter = 0, twiceArea = 0;
        // The last vertex is joined to the first, so the closing side needs no repeated point. The
        // cross products sum to twice the signed area: the square (0,0) (2,0) (2,2) (0,2) gives 0
        // + 4 + 4 + 0 = 8, hence area 4, with perimeter 8. Two points give area 0 and twice their
        // distance as perimeter.
        for (int32_t i = 1; i <= n; ++i) {
            const Vettore3 a = P(i), b = P(i < n ? i + 1 : 1);
            perimeter += std::hypot(b.x - a.x, b.y - a.y);
            twiceArea += a.x * b.y - b.x * a.y;
        }
        values[0] = perimeter;
        values[1] = std::fabs(twiceArea / 2);
        break;
    }
    default:
        return false;
    }
    if (e.resultBlock) Deallocate(e.resultBlock);
    Allocate(e.resultBlock, kDimRisultatoQuery);
    if (e.resultBlock == nullptr) return false;
    std::memcpy(e.resultBlock, values, sizeof values);
    e.event = kJobAnswerResult;
    e.param = r.command;
    e.subCommand = 0;
    return true;
}

} // namespace

void TracciaOffQuery(RecordDocumento&, RecordModulo& module, RecordInput& r) {
    Tutti(module, r, 0);
    r.lastSnapCode = 0;
}

void InputQuery_Comandi(RecordDocumento& document, RecordModulo& module, RecordInput& r) {
    // The step advances before it is handled, so a caller that wants the same step again must
    // lower r.step by one first, as InputQuery does for the area.
    const int32_t step = r.step++;
    switch (r.command) {
    case kQueryPosizione:
        if (step == 0) {
            PassoPunto(r, kPromptPosizione);
            InputNumericSet(module, r, 100, 0x1101, 0, 0);
        } else {
            r.done = 1;
        }
        break;
    case kQueryDistanza:
    case kQueryArea:
        if (step == 0) {
            PassoPunto(r, kPromptPrimoPunto);
            InputNumericSet(module, r, 100, 0x1101, 0, 0);
        } else if (step == 1) {
            PassoPunto(r, kPromptSecondoPunto);
            if (r.command == kQueryDistanza)
                r.constructionLines = 1;
            else
                r.polygonOn = 1;
            InputNumericSet(module, r, 100, 0x1203, 1, 0);
        } else if (r.command == kQueryArea) {
            PassoPunto(r, kPromptPuntoSuccessivo);
            // From here on each accepted point returns to this step, so the area never sets done;
            // the right button ends its list.
            r.repeatStep = 1;
            InputNumericSet(module, r, 100, 0x1407, 1, r.pointCount);
        } else {
            r.done = 1;
        }
        break;
    default:
        CADFatalError("InputQuery_Comandi");
        return;
    }
    if (r.inputKind != kInputPoint) {
        r.inputModes = nullptr;
        r.inputModeCount = 0;
    } else if (r.inputModes == nullptr && r.done != 1) {
        // Taken only while no list is set, so the following steps keep it. InputQuery drops it
        // once the job leaves the point steps.
        SelectKeyTable(document, r, kTabellaOpzioni);
    }
}

void InputQuery(RecordDocumento& document, RecordModulo& module, RecordInput& r, EventoJob& e) {
    int32_t event = e.event;
    int32_t param = e.param;
    e.event = kJobAnswerGoOn;

    switch (event) {
    case kJobEventStart:
        CreaBufferJob(r, true);
        r.command = param;
        r.subCommand = e.subCommand;
        r.jobKind = kJobQuery;
        InputQuery_Comandi(document, module, r);
        return;
    case kJobEventRedraw:
        Ridisegna(module, r);
        return;
    case kJobEventEnd:
        r.inputKind = kInputFinish;
        break;
    default:
        break;
    }

    while (r.inputKind == kInputPoint) {
        int32_t redrawn = 0;
        ControlPoint(document, module, r, event, param, redrawn);
        const bool accepted = (event == kJobEventMouse && param == kMouseLeft) ||
                              (event == kJobEventNumbers && param == kNumbersConfirmed);
        const bool moved = (event == kJobEventMouse && param == kMouseMove) ||
                           (event == kJobEventNumbers && param == kNumbersCommitted);
        if (event == kJobEventMouse && param == kMouseRight) {
            // repeatStep becomes 1 only after two accepted area points, so the right button closes
            // an area of at least two vertices; before that, and in the other commands, it ends
            // the job without a result.
            if (r.repeatStep == 1) {
                // The area's point list ends: the provisional pointer entry is not a vertex.
                Tutti(module, r, 0);
                r.lastSnapCode = 0;
                if (r.pointCount > 0 && r.pointBuffer[r.pointCount - 1].param == 0) --r.pointCount;
                FeedbackPoligono(module, r, 1);
                r.inputKind = kInputReport;
            } else {
                r.inputKind = kInputFinish;
            }
            break;
        }
        if (!accepted && !moved) return;
        AddPointSK(r, event, param);
        if (!accepted) {
            if (redrawn) Tutti(module, r, 1);
            return;
        }
        DisegnaMarkerPunto(module.grc, r.point);
        if (r.repeatStep == 1) --r.step;
        InputQuery_Comandi(document, module, r);
        if (r.done != 1) return;
        r.inputKind = kInputReport;
    }

    // Out of the point steps the Ctrl-key options no longer apply.
    if (r.inputKind != kInputPoint) {
        r.inputModes = nullptr;
        r.inputModeCount = 0;
    }
    if (r.inputKind == kInputReport) {
        Risultato(r, e);
        FeedbackLineeCostruzione(module, r, 0);
        FeedbackPoligono(module, r, 0);
        // Idle keeps further pointer events out of the loop; the job then waits for the end event.
        r.inputKind = kInputIdle;
        return;
    }
    if (r.inputKind == kInputFinish) {
        Tutti(module, r, 0);
        r.lastSnapCode = 0;
        LiberaBufferJob(r);
        e.event = kJobAnswerFinished;
    }
}
