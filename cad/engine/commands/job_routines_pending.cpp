// The job routines whose commands are not built yet. Each answers as a command without steps, so
// a job started on it ends at once and the view stays usable. A routine moves out of this file
// into its own when its command is built.
#include "cad/engine/commands/job_routines.h"

void JobRoutineWithoutSteps(RecordInput& input, EventoJob& event) {
    const int32_t received = event.event;
    event.event = kJobAnswerGoOn;
    if (received == kJobEventStart || received == kJobEventEnd) {
        input.inputKind = kInputFinish;
        event.event = kJobAnswerFinished;
    }
}
