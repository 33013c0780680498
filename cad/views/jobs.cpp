/*
 * Runs the view's interactive commands as a stack of jobs. Input handlers put an event, its
 * parameter and the pixel position or text into the job's records and call Run; an engine routine
 * overwrites the event with its answer, and Run acts on it by waiting, running again, serving a
 * request or popping the job. The pan job works without a routine and moves the view itself.
 * ResetEventRecord must precede the first Run, because it creates the input record and names it in
 * the view record. When a job is popped, that name passes to the job below, which is then resumed.
 */
#include "cad/views/jobs.h"

#include <QMessageBox>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/job_routines.h"
#include "cad/engine/commands/print_input.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grc_access.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/keyboard_hook.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/insert_commands.h"
#include "cad/views/number_bars.h"
#include "cad/views/text_input_dialogs.h"
#include "platform/core/pointer_ids.h"

namespace {

constexpr int32_t kResultBlockBytes = 64;
constexpr int32_t kCommandExport = 115000;
constexpr int32_t kSubCommandPluginExport = 115200;
constexpr int32_t kOneLineTextMax = 255;
// Values compared with CPrintJob::dialogResult. While it holds one of these three, RedrawFeedback
// repeats the print feedback; the first two also make Run redraw the frame after a pick.
constexpr int32_t kPrintSelect = 1557;
constexpr int32_t kPrintSheet = 1567;
constexpr int32_t kPrintPreview = 3;

// Commands that run beside any job.
constexpr UINT kKeepRanges[][2] = {
    {32828, 32829}, {32962, 32964}, {32842, 32842}, {33030, 33030}, {33050, 33051}, {33059, 33059},
    {32849, 32854}, {32862, 32862}, {32867, 32867}, {32871, 32871}, {32874, 32874}, {33041, 33041},
    {33058, 33058}, {33045, 33045}, {32889, 32893}, {32881, 32881}, {33044, 33044}, {33042, 33042},
    {33000, 33016}, {33073, 33078}, {33047, 33049}, {33100, 33110}, {33112, 33113},
};

// The edit job's own: zoom and pan, the polyline steps, the copy and move modes.
const std::vector<UINT> kEditKeep = {32819, 32820, 32822, 32823, 32824, 32825, 32826, 32866, 32920, 32921,
                                     32922, 32923, 32924, 32925, 32926, 32927, 33038, 33039, 33040};
// The print job's own: zoom, pan, page set-up, printer set-up, print preview.
const std::vector<UINT> kPrintKeep = {32819, 32820, 32822, 32823, 32824, 32825,
                                      32826, 32866, 57605, 57606, 57609};

// Tells whether a command may run without ending the current job. Ids outside the two command
// ranges pass at once; inside them the id must lie in a shared range or in the job's own list. So
// 32850 passes for any job through 32849-32854, but 32819 only for a job that lists it.
bool Kept(UINT command, const std::vector<UINT>& own) {
    const bool commandRange =
        (command >= 32000 && command <= 39999) || (command >= 57600 && command <= 57665);
    if (!commandRange) return true;
    for (const auto& range : kKeepRanges)
        if (command >= range[0] && command <= range[1]) return true;
    return std::find(own.begin(), own.end(), command) != own.end();
}

// The value 3, 6 or 7 of an input record, as the view record reads it for the current job: the
// string id of the snap found at the cursor (its name is the tip near the cursor), and the address
// and count of the job's input-mode list (the status bar's fields).
void ValoreInput(void* input, void* value, int32_t code) {
    // The caller's buffer must fit the code: four bytes for 3 and 7, a whole pointer for 6. Other
    // codes leave it unchanged.
    const auto* record = static_cast<const RecordInput*>(input);
    if (code == 3) std::memcpy(value, &record->lastSnapCode, sizeof(int32_t));
    if (code == 6) std::memcpy(value, &record->inputModes, sizeof(void*));
    if (code == 7) std::memcpy(value, &record->inputModeCount, sizeof(int32_t));
}

// Filled by position, so the order here must follow the members of JobRoutineTable.
JobRoutineTable EngineRoutines() {
    return JobRoutineTable{InputZoom, InputQuery, InputWindow, InputStampa, InsertObject, ModifyObject};
}

} // namespace

// The table is built on the first call and handed out by reference, so a caller can replace single
// routines; ResetJobRoutines puts the engine's own back.
JobRoutineTable& JobRoutines() {
    static JobRoutineTable table = EngineRoutines();
    return table;
}

void ResetJobRoutines() {
    JobRoutines() = EngineRoutines();
}

// ---- CJob ---------------------------------------------------------------------------------------

CJob::CJob() = default;

CJob::~CJob() {
    // The view record may still name the record by its id: the id goes with the record.
    if (inputRecord) platform::ReleasePointerId(platform::PointerId(inputRecord));
    // A job still running when its view goes (its document closed under it) never had its end
    // event: what its command made is freed with the record.
    if (inputRecord) LiberaBufferInput(*inputRecord);
    // The record goes last, because the two steps above still need its address and contents.
    if (inputRecord) Deallocate(inputRecord);
    if (eventRecord.resultBlock) Deallocate(eventRecord.resultBlock);
}

// Can be called again for another view or module: the result block is allocated the first time
// only and then kept until the destructor.
void CJob::Attach(CCADView* owner, RecordModulo* shown) {
    view = owner;
    module = shown;
    if (!eventRecord.resultBlock) Allocate(eventRecord.resultBlock, kResultBlockBytes);
}

// The defaults ignore the input, so a job class overrides just what it uses. A zero result means
// that the key was not taken, that the job was not ended or that no feedback was drawn.
void CJob::OnLButtonDown(UINT, int, int) {}
void CJob::OnLButtonUp(UINT, int, int) {}
void CJob::OnRButtonDown(UINT, int, int) {}
void CJob::OnOtherMouse(UINT, int, int) {}
void CJob::OnMouseMove(UINT, int, int) {}
BOOL CJob::OnChar(UINT, UINT, UINT) {
    return 0;
}
int32_t CJob::GetFeedbackKind() const {
    return 0;
}
BOOL CJob::OnEndJobs(UINT, LPARAM) {
    return 0;
}
BOOL CJob::RedrawFeedback() {
    return 0;
}
void CJob::Resume() {}
void CJob::AfterPrint() {}
void CJob::ShowPrintDialog() {}
void CJob::PolylineStep(UINT) {}
int32_t CJob::GetPromptId() const {
    return RecordPrompt();
}
// The hidden cursor matters beyond its look: PressCountsWhileCursorHidden turns a press into a
// click only while it is hidden.
BOOL CJob::OnSetCursor() {
    if (view) view->HideCursor();
    return 1;
}
int32_t CJob::GetCommand() const {
    return inputRecord ? inputRecord->command : 0;
}
// Run overwrites the event, so what comes back is the last answer and not the event sent.
int32_t CJob::RunCommand(int32_t value) {
    eventRecord.param = value;
    eventRecord.event = kJobEventNumbers;
    Run();
    return eventRecord.event;
}
int32_t CJob::GetSubCommand() const {
    return 0;
}
int32_t CJob::GetInputKind() const {
    return 0;
}
void CJob::Run() {
    RunPrelude();
}

// Prepares the records for a new command. The input record is allocated once and afterwards
// cleared in place, so its address stays the same from command to command. Callers must fill in
// the event fields after this call, as it zeroes them.
void CJob::ResetEventRecord() {
    if (!inputRecord) {
        int32_t size = 0;
        GetSizeStructure(size, 5);
        Allocate(inputRecord, size);
    } else {
        // A record reused for a new command: whatever the last one left in it goes first.
        LiberaBufferInput(*inputRecord);
        std::memset(static_cast<void*>(inputRecord), 0, sizeof(RecordInput));
    }
    eventRecord.event = eventRecord.param = eventRecord.subCommand = 0;
    eventRecord.extra1 = eventRecord.extra2 = eventRecord.resultBlockBytes = 0;
    // A new command has seen no move yet, wherever the last one left the pointer.
    lastPoint = QPoint(-1, -1);
    if (module) {
        // The view record reads the prompt and the input kind of the current job through this.
        ServiziVistaGRC services = GetServiziVistaGRC();
        // The set is read whole and written back with one entry added, so the other services
        // survive; a routine that is already installed is kept.
        if (!services.valoreInput) {
            services.valoreInput = ValoreInput;
            SetServiziVistaGRC(services);
        }
        // StoreValueGRC takes the address of the value, and here the value is itself a pointer,
        // hence the local copy.
        void* record = inputRecord;
        StoreValueGRC(*module, &record, 10);
    }
}

RecordDocumento* CJob::Document() const {
    return view ? view->Document() : nullptr;
}

// Common first step of the Run methods. It clears the tip, so that one from an earlier step does
// not linger, and gives the view record the present client area in pixels, which may have changed
// since the last run.
void CJob::RunPrelude() {
    const CADViewShell& shell = GetCADViewShell();
    // This only warns; the run goes on once the box is closed.
    if (shell.autoSaving && shell.autoSaving())
        QMessageBox::warning(view, QString(),
                             QStringLiteral("RunInputLoop eseguito durante il salvataggio automatico!!"));
    if (!view) return;
    view->tipTextId = 0;
    if (uint8_t* grc = view->GetDrawContext()) {
        const int32_t client[4] = {0, 0, view->width(), view->height()};
        SetVistaGRC(grc, client, 14);
    }
}

// Sends a button press through Run and then refreshes the prompt, since the answer may have
// changed what the command asks for. Run may already have popped this job, but its event record
// still holds the answer, so the end can be recognised here and the arrow cursor restored.
void CJob::ButtonEvent(int32_t param, int x, int y) {
    if (!inputRecord) return;
    eventRecord.param = param;
    eventRecord.event = kJobEventMouse;
    inputRecord->pixelX = x;
    inputRecord->pixelY = y;
    Run();
    if (!view) return;
    view->ShowIdlePrompt();
    if (eventRecord.event == kJobAnswerFinished) view->SetArrowCursor();
}

// Sends a move only when the pixel differs from the last one, so repeated reports of a resting
// pointer do not run the routine again. After ResetEventRecord the last point is (-1, -1), and the
// first move inside the view therefore counts.
void CJob::BaseMouseMove(int x, int y) {
    const QPoint position(x, y);
    if (inputRecord && position != lastPoint) {
        eventRecord.event = kJobEventMouse;
        eventRecord.param = kMouseMove;
        inputRecord->pixelX = x;
        inputRecord->pixelY = y;
        Run();
        if (view) {
            // The tip is read after Run, because the prelude has cleared it and the routine has
            // just looked for a snap at the new position.
            view->lastMouse = position;
            int32_t tip = 0;
            if (RecordModulo* shown = view->GetModule(); shown && view->GetDrawContext())
                LoadValueGRC(*shown, &tip, 3);
            view->tipTextId = tip;
        }
    }
    lastPoint = position;
}

// Ties the number bar to this job's input record while the command takes live numbers, and
// otherwise detaches it with null, so that the bar does not keep writing to a command that has
// ended or wants no numbers.
void CJob::AttachNumberBar() {
    CInputNumDlg* bar = view ? view->NumberBar() : nullptr;
    if (!bar) return;
    const bool live = inputRecord && inputRecord->numericInput == kNumericInputLive &&
                      eventRecord.event != kJobAnswerFinished;
    bar->SetEventRecord(live ? inputRecord : nullptr, view);
}

// Returns 1 when the command ended the job and 0 when the job goes on beside it.
BOOL CJob::EndUnlessKept(UINT command, const std::vector<UINT>& ownKeep) {
    if (Kept(command, ownKeep)) return 0;
    Cancel();
    return 1;
}

// Ends the job by way of its routine instead of popping it directly: the engine gets the end
// event, and its finished answer is what makes Run take the job off the stack.
void CJob::Cancel() {
    if (view) view->CloseExchangeFile();
    eventRecord.event = kJobEventEnd;
    eventRecord.param = 0;
    Run();
}

// Works the prompt out at each call, so in the first selection step the text changes between
// select and deselect as value 71 changes, without a new answer from the routine.
int32_t CJob::RecordPrompt() const {
    if (!inputRecord) return 0;
    int32_t prompt = inputRecord->promptId;
    if (prompt == kPromptSelect && inputRecord->selectionStep == 1) {
        int32_t ctrl = 0;
        LoadValuePRO(&ctrl, 71);
        if (ctrl == 1) prompt = kPromptDeselect;
    }
    return prompt;
}

void CJob::PressCountsWhileCursorHidden(int x, int y) {
    // The engine places a click at the point of the last move it was told of. A press with no move
    // before it (a command started from the keyboard or after a dialog, the pointer at rest) would
    // land where the last move was, or at the origin: the pointer's position goes first as a move.
    if (QPoint(x, y) != lastPoint) OnMouseMove(0, x, y);
    // While the ordinary cursor is showing, the press only reports its position as a move; it
    // counts as a left click once the cursor is hidden.
    const bool hidden = view && view->CursorHidden();
    ButtonEvent(hidden ? kMouseLeft : kMouseMove, x, y);
}

// ---- CEditJob -----------------------------------------------------------------------------------

CEditJob::CEditJob() {
    lastPoint = QPoint(-1, -1);
}

CEditJob::~CEditJob() {
    FreeTextBuffers();
    FreePicture();
}

// The blocks come from calloc in SendText, so std::free must release them; the nulls let the
// destructor call this again after an earlier release.
void CEditJob::FreeTextBuffers() {
    std::free(engineText);
    std::free(engineLines);
    engineText = nullptr;
    engineLines = nullptr;
}

void CEditJob::FreePicture() {
    std::free(pictureBlock);
    pictureBlock = nullptr;
}

namespace {

// The areas a modification changed, repainted by the view whose window the view record names.
void InvalidaAreaVista(uint8_t* grc, const int32_t (&rect)[4]) {
    // The view record keeps the window as a 32-bit id, which is turned back into a pointer here.
    // The cast below drops an id that names no view.
    auto* widget =
        static_cast<QWidget*>(platform::PointerFromId(static_cast<uint32_t>(grc::Int(grc, kGRCFinestra))));
    // The engine's right and bottom edges are exclusive, while QRect built from two points
    // includes both: a rectangle 10, 10, 20, 20 covers the pixels 10 to 19.
    if (auto* shown = dynamic_cast<CCADView*>(widget))
        shown->InvalidateView(QRect(QPoint(rect[0], rect[1]), QPoint(rect[2] - 1, rect[3] - 1)));
}

} // namespace

// Starts a command on this job. An insert value of 1 sends its steps to the insert routine and any
// other value to the modify routine, and the choice holds until the next Start. The layer list
// stays disabled until Run sees the finished answer.
void CEditJob::Start(int32_t command, int32_t subCommand, int32_t extra, int32_t insert) {
    SetInvalidaArea(InvalidaAreaVista);
    // The command's steps read the Ctrl key as the keyboard holds it now.
    SyncCtrlKey();
    ResetEventRecord();
    viewText.clear();
    insertion = insert;
    if (view) view->DisableLayerCombo();
    eventRecord.event = kJobEventStart;
    eventRecord.param = command;
    eventRecord.subCommand = subCommand;
    eventRecord.extra1 = extra;
    // Only an export gets the view's exchange file, in the second extra field; other commands get
    // 0 there.
    eventRecord.extra2 = command == kCommandExport && view ? view->exchangeFile : 0;
    // The frame receives the address of the event before the routine runs, so whatever it changes
    // there is what the routine sees.
    if (view) view->SendToFrame(WM_CAD_NOTIFY, 15, reinterpret_cast<LPARAM>(&eventRecord.event));
    Run();
}

// Calls the insert or modify routine without acting on the answer, which is left to Run. With no
// document, module or input record the answer is set to finished, so that Run cleans up instead of
// waiting for input.
void CEditJob::CallRoutine() {
    RecordDocumento* document = Document();
    if (!document || !module || !inputRecord) {
        eventRecord.event = kJobAnswerFinished;
        return;
    }
    const JobRoutineTable& routines = JobRoutines();
    (insertion == 1 ? routines.insert : routines.modify)(*document, *module, *inputRecord, eventRecord);
}

// Calls the routine and carries out its answer, calling itself for as long as the engine wants
// another turn. Whatever stands in the event field at that moment is the event of the next turn.
void CEditJob::Run() {
    RunPrelude();
    CallRoutine();
    switch (eventRecord.event) {
    case kJobAnswerGoOn:
        AttachNumberBar();
        if (!inputRecord) return;
        // The routine goes on waiting, and the input kind says for what.
        switch (inputRecord->inputKind) {
        case kInputWindow:
            if (view) {
                CInputWindowJob& window = view->inputWindowJob;
                // The window job is pushed before it runs, because its Run pops it only when it is
                // on top. Its reset names its own record in the view record; when it is popped,
                // this job's record is named again and Resume continues the command.
                view->jobs.Push(&window);
                window.ResetEventRecord();
                window.eventRecord.event = kJobEventStart;
                window.eventRecord.param = 0;
                window.Run();
                view->ShowIdlePrompt();
            }
            break;
        case kInputRunAgain:
            Run();
            break;
        default:
            // Dialogs the command asks for (texts, properties, modules, pictures) are served by
            // the edit-job services; typing (22) goes on in OnChar.
            ServeRequest();
            break;
        }
        break;
    case kJobAnswerRunAgain:
        // Cleared so that the routine does not take its own answer for the next event.
        eventRecord.event = 0;
        Run();
        break;
    case kJobAnswerFinished: {
        FreePicture();
        // An export that ended without handing its file to the plug-in (a write failed, or
        // nothing was stored) leaves no exchange file behind.
        if (view && inputRecord && inputRecord->command == kCommandExport) view->CloseExchangeFile();
        // The bar lets go of the input record before the job leaves the stack, since popping may
        // resume a job that attaches the bar to its own record.
        if (CInputNumDlg* bar = view ? view->NumberBar() : nullptr) bar->SetEventRecord(nullptr);
        if (!view) break;
        view->EnableLayerCombo();
        // Popped only from the top, so that a job lying above this one is not removed in its
        // place.
        if (view->jobs.Top() == this) view->jobs.Pop(view);
        if (RecordModulo* shown = view->GetModule(); shown && view->GetDrawContext()) {
            // Four view values return to zero with the command. Among them is the temporary snap
            // mask, 252, which therefore lasts for one command, while the permanent mask, 251, is
            // kept.
            int32_t zero = 0;
            for (int32_t code : {252, 253, 254, 255})
                StoreValueGRC(*shown, &zero, code);
        }
        break;
    }
    case kJobAnswerModuleChanged:
        eventRecord.event = 0;
        // The parameter names the module's undo buffer by its pointer id.
        if (view)
            view->SendToFrame(
                WM_CAD_NOTIFY, 3,
                reinterpret_cast<LPARAM>(platform::PointerFromId(static_cast<uint32_t>(eventRecord.param))));
        Run();
        break;
    case kJobAnswerRepeat42:
    case kJobAnswerSelected:
        // The event is not cleared here, so the routine gets its own answer back and can tell
        // which step it is continuing.
        Run();
        break;
    case kJobAnswerExport:
        // The written file goes to the plug-in before the job ends, which removes any file left.
        if (inputRecord && inputRecord->command == kCommandExport &&
            inputRecord->subCommand == kSubCommandPluginExport && view)
            view->ExportToPlugin();
        Run();
        break;
    default:
        break;
    }
}

void CEditJob::OnLButtonDown(UINT, int x, int y) {
    PressCountsWhileCursorHidden(x, y);
}

void CEditJob::OnRButtonDown(UINT, int x, int y) {
    // A right press ends the typing. When the text is empty or only blanks there is nothing to
    // place, so the command is cancelled instead.
    if (inputRecord && inputRecord->inputKind == kInputTyping && viewText.trimmed().isEmpty()) {
        Cancel();
        return;
    }
    ButtonEvent(kMouseRight, x, y);
}

void CEditJob::OnMouseMove(UINT, int x, int y) {
    BaseMouseMove(x, y);
    // The prompt is refreshed at each move, as the routine may have changed it while following the
    // pointer.
    if (view) view->ShowIdlePrompt();
}

// Esc cancels whatever the command is waiting for. The other keys are taken only while it waits
// for typing, and 0 tells the caller that the key was not used.
BOOL CEditJob::OnChar(UINT character, UINT, UINT) {
    if (character == 27) {
        Cancel();
        return 1;
    }
    // Of the control characters only Enter and Backspace pass.
    if (character < 32 && character != 13 && character != 8) return 0;
    if (!inputRecord || inputRecord->inputKind != kInputTyping) return 0;
    const bool oneLine = inputRecord->numericInput == kNumericInputOneLine;
    if (character == 13) {
        if (oneLine) {
            if (viewText.trimmed().isEmpty()) {
                Cancel();
            } else {
                // The typing ends and the text stays.
                eventRecord.event = kJobEventMouse;
                // Enter in a one-line text is sent as a right press, the same signal the mouse
                // gives to end the typing.
                eventRecord.param = kMouseRight;
                Run();
            }
            return 1;
        }
        // In a text of several lines Enter adds a line. The view's copy keeps the carriage return,
        // which SendText removes for the engine.
        viewText += QStringLiteral("\r\n");
        SendText(kTextLineBreak);
        return 1;
    }
    if (character == 8) {
        bool pair = false;
        // A line break is removed as a pair, so that no lone carriage return stays behind. The
        // engine is told of the removed break in the same way as of an added one.
        if (viewText.endsWith(QStringLiteral("\r\n"))) {
            viewText.chop(2);
            pair = true;
        } else {
            viewText.chop(1);
        }
        SendText(pair ? kTextLineBreak : 0);
        return 1;
    }
    // A character beyond what the text keeps (a label's 255, a text line's record) is refused
    // and said so; nothing else takes it.
    if (oneLine && !CheckTextFits(viewText.size() + 1, kOneLineTextMax)) return 1;
    if (!oneLine) {
        // Finds the length of the line being typed. In "ab", break, "cd" the size is 6 and the
        // line feed is at 3, so the line starts at 4 and holds 2 characters. Without a break
        // lastIndexOf gives -1, and the line starts at 0.
        const qsizetype lineStart = viewText.lastIndexOf(QLatin1Char('\n')) + 1;
        if (viewText.size() - lineStart >= kMaxCaratteriRigaTesto) {
            ShellMessageBox(ShellString(kMsgRigaTroppoLunga).arg(kMaxCaratteriRigaTesto),
                            platform::MessageIcon::Exclamation);
            return 1;
        }
    }
    viewText += QChar(static_cast<char16_t>(character));
    SendText(0);
    return 1;
}

// Hands the engine the whole text again after each change, not only the new character. The blocks
// belong to this job, and the input record merely points at them, so they must live until the next
// call or the end of the job.
void CEditJob::SendText(int32_t param) {
    FreeTextBuffers();
    if (inputRecord) {
        // The engine takes the text without carriage returns and a table of where lines start.
        QString plain = viewText;
        plain.remove(QLatin1Char('\r'));
        const std::u16string text = plain.toStdU16String();
        // Line starts count in the text without carriage returns: "ab", break, "cd" becomes five
        // characters with starts 0 and 3.
        std::vector<int32_t> lines{0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u'\n') lines.push_back(static_cast<int32_t>(i + 1));
        // The extra zeroed element ends the string; the length stored below does not count it.
        engineText = static_cast<char16_t*>(std::calloc(text.size() + 1, sizeof(char16_t)));
        engineLines = static_cast<int32_t*>(std::calloc(lines.size(), sizeof(int32_t)));
        if (engineText && engineLines) {
            std::copy(text.begin(), text.end(), engineText);
            std::copy(lines.begin(), lines.end(), engineLines);
            inputRecord->typedText = engineText;
            inputRecord->typedTextLength = static_cast<int32_t>(text.size());
            inputRecord->lineTable = engineLines;
            inputRecord->lineTableSize = static_cast<int32_t>(lines.size());
        }
    }
    eventRecord.event = kJobEventText;
    eventRecord.param = param;
    Run();
    if (view) view->ShowIdlePrompt();
}

BOOL CEditJob::OnEndJobs(UINT command, LPARAM) {
    return EndUnlessKept(command, kEditKeep);
}

// Calls the routine directly and not through Run, so a redraw cannot open a dialog, start another
// job or pop this one, whatever the answer.
BOOL CEditJob::RedrawFeedback() {
    eventRecord.event = kJobEventRedraw;
    eventRecord.param = 0;
    CallRoutine();
    return 1;
}

// Continues the command after the job above it has ended. The routine first gets a move, so that
// it takes up the pointer again, and then the event that stood in the record before the
// interruption. That event is saved beforehand because the first call overwrites it.
void CEditJob::Resume() {
    const int32_t event = eventRecord.event;
    const int32_t param = eventRecord.param;
    eventRecord.event = kJobEventMouse;
    eventRecord.param = kMouseMove;
    CallRoutine();
    eventRecord.event = event;
    eventRecord.param = param;
    CallRoutine();
    if (inputRecord) inputRecord->barState = 0;
    // A job that ran above this one may have tied the bar to its own record or detached it.
    AttachNumberBar();
}

// Changes the element kind in the middle of a polyline. It calls the insert routine whatever the
// insertion flag says, and leaves the answer in the event record without acting on it.
void CEditJob::PolylineStep(UINT command) {
    RecordDocumento* document = Document();
    if (!document || !module || !inputRecord) return;
    eventRecord.event = kJobEventSegment;
    eventRecord.param = 203100;
    // Gives the command's position in its group: 32920 becomes 1 and 32927 becomes 8. The frame
    // may replace the number in the next step.
    eventRecord.subCommand = static_cast<int32_t>(command) - 32919;
    if (view) view->SendToFrame(WM_CAD_NOTIFY, 15, reinterpret_cast<LPARAM>(&eventRecord.event));
    // Without a frame to translate it, the command's position in the polyline group names the
    // element kind.
    if (const InsertCommand* insert = FindInsertCommand(command); insert && eventRecord.subCommand < 100)
        eventRecord.subCommand = insert->variant;
    // The routine gets the element kind in both fields; the value 203100 was there only for the
    // frame.
    eventRecord.param = eventRecord.subCommand;
    JobRoutines().insert(*document, *module, *inputRecord, eventRecord);
}

int32_t CEditJob::GetPromptId() const {
    return RecordPrompt();
}

int32_t CEditJob::GetSubCommand() const {
    return inputRecord ? inputRecord->subCommand : 0;
}

int32_t CEditJob::GetInputKind() const {
    return inputRecord ? inputRecord->inputKind : 0;
}

// ---- CZoomJob -----------------------------------------------------------------------------------

namespace {

// Calls a routine with document and module when both are there; else the job is finished.
void CallWithDocument(CJob& job, RecordDocumento* document, JobRoutineTable::Routine routine) {
    if (!document || !job.module || !job.inputRecord) {
        job.eventRecord.event = kJobAnswerFinished;
        return;
    }
    routine(*document, *job.module, *job.inputRecord, job.eventRecord);
}

} // namespace

void CZoomJob::Run() {
    RunPrelude();
    CallWithDocument(*this, Document(), JobRoutines().zoom);
    AttachNumberBar();
    // The parameter also carries an answer back: when the routine reports a changed view, the
    // redraw starts before a finished job is popped.
    if (eventRecord.param == kJobParamViewChanged && view) view->RunViewCommand(kCmdRedraw);
    if (eventRecord.event == kJobAnswerFinished && view && view->jobs.Top() == this) view->jobs.Pop(view);
}

void CZoomJob::OnLButtonDown(UINT, int x, int y) {
    ButtonEvent(kMouseLeft, x, y);
}

void CZoomJob::OnRButtonDown(UINT, int x, int y) {
    ButtonEvent(kMouseRight, x, y);
    if (view && view->history.HasRecord()) view->DropLastViewHistory();
}

void CZoomJob::OnMouseMove(UINT, int x, int y) {
    BaseMouseMove(x, y);
    // A repaint stopped by the movement is done again once the mouse rests.
    if (view && view->drawingComplete == 0 && !view->MouseMoveWaiting()) view->InvalidateView();
}

int32_t CZoomJob::GetFeedbackKind() const {
    return zoomCommand == 100600 ? 1 : 0;
}

BOOL CZoomJob::OnEndJobs(UINT command, LPARAM) {
    return EndUnlessKept(command, {});
}

BOOL CZoomJob::RedrawFeedback() {
    // As in the edit job, the routine is called without Run, so that redrawing neither pops the
    // job nor asks for another redraw.
    eventRecord.event = kJobEventRedraw;
    eventRecord.param = 0;
    CallWithDocument(*this, Document(), JobRoutines().zoom);
    return 1;
}

// ---- CQueryJob ----------------------------------------------------------------------------------

void CQueryJob::Run() {
    RunPrelude();
    CallWithDocument(*this, Document(), JobRoutines().query);
    // A result ends the query. Cancel runs this method again with the end event, and that inner
    // run pops the job, so the outer one must return without looking at the changed event.
    if (eventRecord.event == kJobAnswerResult) {
        if (view) view->ShowQueryResult(*this);
        Cancel();
        return;
    }
    AttachNumberBar();
    if (eventRecord.event == kJobAnswerFinished) {
        if (view && view->jobs.Top() == this) view->jobs.Pop(view);
    } else if (eventRecord.event == kJobAnswerGoOn && inputRecord && inputRecord->inputKind == kInputFinish) {
        // The routine has all the input it needs, so it is run again at once to work out the
        // result, without waiting for the mouse.
        Run();
    }
}

void CQueryJob::OnLButtonDown(UINT, int x, int y) {
    ButtonEvent(kMouseLeft, x, y);
}

void CQueryJob::OnRButtonDown(UINT, int x, int y) {
    ButtonEvent(kMouseRight, x, y);
}

void CQueryJob::OnMouseMove(UINT, int x, int y) {
    BaseMouseMove(x, y);
}

BOOL CQueryJob::OnEndJobs(UINT command, LPARAM) {
    return EndUnlessKept(command, {});
}

BOOL CQueryJob::RedrawFeedback() {
    eventRecord.event = kJobEventRedraw;
    eventRecord.param = 0;
    CallWithDocument(*this, Document(), JobRoutines().query);
    return 1;
}

// ---- CInputWindowJob ----------------------------------------------------------------------------

void CInputWindowJob::Run() {
    // The window routine works without a document, so the module and the input record are enough
    // here.
    RunPrelude();
    if (module && inputRecord)
        JobRoutines().window(*module, *inputRecord, eventRecord);
    else
        eventRecord.event = kJobAnswerFinished;
    if (eventRecord.event == kJobAnswerFinished && view && view->jobs.Top() == this) view->jobs.Pop(view);
}

void CInputWindowJob::OnLButtonDown(UINT, int x, int y) {
    PressCountsWhileCursorHidden(x, y);
}

void CInputWindowJob::OnRButtonDown(UINT, int x, int y) {
    ButtonEvent(kMouseRight, x, y);
}

void CInputWindowJob::OnMouseMove(UINT, int x, int y) {
    BaseMouseMove(x, y);
}

BOOL CInputWindowJob::OnEndJobs(UINT command, LPARAM) {
    return EndUnlessKept(command, {});
}

BOOL CInputWindowJob::RedrawFeedback() {
    eventRecord.event = kJobEventRedraw;
    eventRecord.param = 0;
    if (module && inputRecord) JobRoutines().window(*module, *inputRecord, eventRecord);
    return 1;
}

// ---- CPanJob ------------------------------------------------------------------------------------

void CPanJob::OnLButtonDown(UINT, int x, int y) {
    dragFrom = QPoint(x, y);
    // The view keeps the pointer while the button is down (the window system's implicit grab).
    dragging = 1;
}

void CPanJob::OnMouseMove(UINT, int x, int y) {
    if (!dragging || !view) return;
    ViewHistoryRecord last{};
    const bool panOnTop =
        view->history.HasRecord() && view->history.Last(last) && last.kind == kViewHistoryPan;
    // One history record for one continuous pan.
    if (!panOnTop) view->PushViewHistory(kViewHistoryPan, kCmdPanDynamic);
    if (uint8_t* grc = view->GetDrawContext()) {
        // The old and new pointer positions, in pixels, tell the view record how far to shift the
        // view.
        const int32_t points[4] = {dragFrom.x(), dragFrom.y(), x, y};
        SetVistaGRC(grc, points, 4);
    }
    view->InvalidateView();
    // The new position becomes the start of the next step, so each move shifts the view by its own
    // distance only: 10 to 15 and then 18 gives 5 and 3, not 5 and 8.
    dragFrom = QPoint(x, y);
}

void CPanJob::OnLButtonUp(UINT, int, int) {
    dragging = 0;
    if (!view) return;
    // A repaint that was interrupted during the drag is done in full once the button is up.
    if (view->drawingComplete == 0) view->InvalidateView();
}

void CPanJob::OnRButtonDown(UINT, int, int) {
    if (!view) return;
    view->SetArrowCursor();
    if (view->jobs.Top() == this) view->jobs.Pop(view);
}

BOOL CPanJob::OnChar(UINT character, UINT, UINT) {
    if (character != 27) return 0;
    // Esc leaves the pan just as a right press does; the coordinates are not used there.
    OnRButtonDown(0, 0, 0);
    return 1;
}

int32_t CPanJob::GetFeedbackKind() const {
    return dragging ? 2 : 0;
}

// Panning has no keep list: any command that gets here ends it, and there is no engine routine to
// tell.
BOOL CPanJob::OnEndJobs(UINT, LPARAM) {
    if (view && view->jobs.Top() == this) view->jobs.Pop(view);
    return 1;
}

int32_t CPanJob::GetPromptId() const {
    return 0;
}

BOOL CPanJob::OnSetCursor() {
    if (view) view->SetPanCursor();
    return 1;
}

// ---- CPrintJob ----------------------------------------------------------------------------------

void CPrintJob::Run() {
    RunPrelude();
    CallWithDocument(*this, Document(), JobRoutines().print);
    // Until the routine has finished, only the number bar needs attention; everything below
    // belongs to the end of a print step.
    if (eventRecord.event != kJobAnswerFinished) {
        AttachNumberBar();
        return;
    }
    // After a pick the frame part that stayed drawn is erased and the whole frame drawn anew.
    const bool picked =
        inputRecord && (inputRecord->command == kStampaRiquadro || inputRecord->command == kStampaFoglio);
    if (picked && (dialogResult == kPrintSelect || dialogResult == kPrintSheet) && module && Document()) {
        DisegnaFinestraStampa(*Document(), *module,
                              dialogResult == kPrintSelect ? kFrameSheet : kFrameWindow);
        // The order matters: the part still on screen is drawn over at its old place before the
        // window is recalculated, and both parts are drawn at the new place afterwards.
        CalcolaFinestraStampa(*module);
        DisegnaFinestraStampa(*Document(), *module, kFrameWindow | kFrameSheet);
    }
    if (CInputNumDlg* bar = view ? view->NumberBar() : nullptr) bar->SetEventRecord(nullptr);
    // Cleared so that a later run is not taken for the end of the same pick.
    if (inputRecord) inputRecord->command = 0;
    // A preview started from the dialog skips the notices to the main window, the pop and the
    // reopening, so the job stays on the stack.
    if (previewFromDialog == 0 && view) {
        if (QWidget* main = view->MainWindow()) {
            ::SendMessage(main, WM_CAD_NOTIFY, 59, 1);
            ::SendMessage(main, WM_CAD_NOTIFY, 51, 0);
        }
        if (closedByDialog == 1) {
            if (view->jobs.Top() == this) view->jobs.Pop(view);
            view->UpdateWindow();
        } else if (reopenDialog == 1) {
            // Posted and not sent, so the dialog opens only after this run has returned.
            view->PostMessage(WM_CAD_NOTIFY, 41, 0);
        }
    }
    // The flag counts for one finished step; the next one takes the ordinary path unless it is set
    // again.
    previewFromDialog = 0;
}

void CPrintJob::OnLButtonDown(UINT, int x, int y) {
    PressCountsWhileCursorHidden(x, y);
}

void CPrintJob::OnRButtonDown(UINT, int x, int y) {
    ButtonEvent(kMouseRight, x, y);
}

void CPrintJob::OnMouseMove(UINT, int x, int y) {
    BaseMouseMove(x, y);
}

BOOL CPrintJob::OnEndJobs(UINT command, LPARAM) {
    if (Kept(command, kPrintKeep)) return 0;
    // Set before the run, because Run reads it to decide whether to pop the job. The print job
    // ends through a start event with its own command on a fresh record, not through Cancel as the
    // other routine-driven jobs do.
    closedByDialog = 1;
    ResetEventRecord();
    eventRecord.event = kJobEventStart;
    eventRecord.param = 100903;
    eventRecord.subCommand = 0;
    Run();
    return 1;
}

BOOL CPrintJob::RedrawFeedback() {
    // Feedback is repeated only while something is being picked or previewed; otherwise the 0 says
    // that nothing was drawn.
    const bool picking =
        dialogResult == kPrintPreview || dialogResult == kPrintSelect || dialogResult == kPrintSheet;
    if (!picking || eventRecord.event == kJobAnswerFinished) return 0;
    eventRecord.event = kJobEventRedraw;
    eventRecord.param = 0;
    CallWithDocument(*this, Document(), JobRoutines().print);
    return 1;
}

// ---- CJobList -----------------------------------------------------------------------------------

CJob* CJobList::Below(int32_t count) const {
    // Counts down from the top: with three jobs, 0 gives the newest, 2 the oldest and 3 null.
    if (count < 0 || count >= GetCount()) return nullptr;
    return jobs_[jobs_.size() - 1 - static_cast<size_t>(count)];
}

bool CJobList::Contains(const CJob* job) const {
    return std::find(jobs_.begin(), jobs_.end(), job) != jobs_.end();
}

void CJobList::Push(CJob* job) {
    // A job object is on the stack at most once.
    if (job && !Contains(job)) jobs_.push_back(job);
}

// Takes the top job off the stack without deleting it and returns it, or null when the stack is
// empty.
CJob* CJobList::Pop(CCADView* view) {
    if (jobs_.empty()) return nullptr;
    CJob* removed = jobs_.back();
    jobs_.pop_back();
    RecordModulo* shown = view ? view->GetModule() : nullptr;
    const bool hasRecord = shown && view->GetDrawContext();
    if (CJob* top = Top()) {
        if (hasRecord) {
            // The view record must name the lower job's input record before Resume runs its
            // routine; until then it still points at the record of the job just removed.
            void* record = top->inputRecord;
            StoreValueGRC(*shown, &record, 10);
        }
        top->Resume();
    } else if (hasRecord) {
        // With no job left the name is cleared, so the view record does not go on reading the
        // input of an ended command.
        void* none = nullptr;
        StoreValueGRC(*shown, &none, 10);
    }
    return removed;
}

int32_t CJobList::GetFeedbackKind() const {
    return jobs_.empty() ? 0 : jobs_.back()->GetFeedbackKind();
}
