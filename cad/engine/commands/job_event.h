// The event record a job of a drawing view hands to its engine routine, and the codes that travel
// in it. The application writes one event, calls the job kind's routine with the document, the
// module, the job's input record and this record, and reads the answer the routine leaves in the
// same record.
#pragma once

#include <cstddef>
#include <cstdint>

// EventoJob: seven consecutive fields of the application's job object.
struct EventoJob {
    int32_t event;      // event code on entry; the answer on return
    int32_t param;      // command code (start), button (mouse), bar key (33), criterion (15)
    int32_t subCommand; // the command's variant on start; the criterion value on event 15
    int32_t extra1;
    int32_t extra2;
    void* resultBlock;        // zero-filled block; a routine answering with data replaces it
    int32_t resultBlockBytes; // bytes of the data a routine left in resultBlock
};
static_assert(offsetof(EventoJob, resultBlock) == 24);

// Events the application sends.
inline constexpr int32_t kJobEventStart = 1;
inline constexpr int32_t kJobEventSegment = 2;
inline constexpr int32_t kJobEventRedraw = 5;
inline constexpr int32_t kJobEventEnd = 7;
inline constexpr int32_t kJobEventReselect = 15;
inline constexpr int32_t kJobEventText = 25;
inline constexpr int32_t kJobEventNumbers = 33;
inline constexpr int32_t kJobEventDialogOk = 40;
inline constexpr int32_t kJobEventMouse = 50;
inline constexpr int32_t kJobEventDialogAnswer = 90;

// param of a mouse event: a move, the left or the right button pressed.
inline constexpr int32_t kMouseMove = 0;
inline constexpr int32_t kMouseLeft = 51;
inline constexpr int32_t kMouseRight = 52;
// param of a number-bar event: values committed, and confirmed.
inline constexpr int32_t kNumbersCommitted = 0;
inline constexpr int32_t kNumbersConfirmed = 40;
// param of a text event: a line break was typed.
inline constexpr int32_t kTextLineBreak = 23;

// Answers the routines leave in event.
inline constexpr int32_t kJobAnswerGoOn = 0;
inline constexpr int32_t kJobAnswerRunAgain = 8;
inline constexpr int32_t kJobAnswerFinished = 9;
inline constexpr int32_t kJobAnswerResult = 10;
inline constexpr int32_t kJobAnswerModuleChanged = 41;
inline constexpr int32_t kJobAnswerRepeat42 = 42;
inline constexpr int32_t kJobAnswerSelected = 43;
inline constexpr int32_t kJobAnswerExport = 44;
// param answered by the zoom routine when the view changed and must be drawn again.
inline constexpr int32_t kJobParamViewChanged = 71;

// TipoJob: the job kinds, also the contexts of the document's input-mode table.
inline constexpr int32_t kJobZoom = 401;
inline constexpr int32_t kJobInsert = 411;
inline constexpr int32_t kJobModify = 412;
inline constexpr int32_t kJobQuery = 413;
inline constexpr int32_t kJobPrint = 414;

// Input kinds (RecordInput::inputKind): what the routine waits for next.
inline constexpr int32_t kInputIdle = 0;
inline constexpr int32_t kInputPerform = 6;
inline constexpr int32_t kInputFinish = 9;
inline constexpr int32_t kInputReport = 10;
inline constexpr int32_t kInputPoint = 11;
inline constexpr int32_t kInputPick = 12;
inline constexpr int32_t kInputWindow = 13;
inline constexpr int32_t kInputRunAgain = 14;
inline constexpr int32_t kInputTextDialog = 21;
inline constexpr int32_t kInputTyping = 22;
inline constexpr int32_t kInputCommandDialog = 31;
inline constexpr int32_t kInputSequenceDialog = 34;
inline constexpr int32_t kInputModule = 94;
inline constexpr int32_t kInputPicture = 95;
inline constexpr int32_t kInputRememberedModule = 96;

// RecordInput::numericInput: the number input bar is live for the record.
inline constexpr int32_t kNumericInputLive = 33;
// ... with input kind 21: a one-line text is asked for.
inline constexpr int32_t kNumericInputOneLine = 24;
