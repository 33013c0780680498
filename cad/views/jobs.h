// The jobs of a drawing view: each turns mouse, key and menu input into events for one engine
// job routine (cad/engine/commands/job_routines.h) and acts on the routine's answers. The view
// embeds one job of each kind and keeps the active ones on a stack (CJobList) whose top job gets
// the input. The routines are reached through a table, so that tests can stand in for them.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

#include "cad/engine/commands/job_event.h"
#include "platform/ui/window_messages.h"

struct RecordDocumento;
struct RecordModulo;
struct RecordInput;
class CCADView;

// The engine routine each job kind calls; the defaults are the engine's own routines.
struct JobRoutineTable {
    using Routine = void (*)(RecordDocumento&, RecordModulo&, RecordInput&, EventoJob&);
    Routine zoom;
    Routine query;
    void (*window)(RecordModulo&, RecordInput&, EventoJob&);
    Routine print;
    Routine insert;
    Routine modify;
};
JobRoutineTable& JobRoutines();
// Puts the engine's own routines back into the table.
void ResetJobRoutines();

// Prompt of the selection steps, and the one shown instead while Ctrl is held.
inline constexpr int32_t kPromptSelect = 10302;
inline constexpr int32_t kPromptDeselect = 10315;

class CJob {
  public:
    CJob();
    virtual ~CJob();
    CJob(const CJob&) = delete;
    CJob& operator=(const CJob&) = delete;

    // Binds the job to its view and module and gives it its first result block (OnInitialUpdate).
    void Attach(CCADView* owner, RecordModulo* shown);

    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnOtherMouse(UINT flags, int x, int y);
    virtual void OnMouseMove(UINT flags, int x, int y);
    // Nonzero when the job took the character.
    virtual BOOL OnChar(UINT character, UINT repeat, UINT flags);
    // 1 dynamic zoom running, 2 pan drag in progress, else 0 (word 1 of the repaint request).
    virtual int32_t GetFeedbackKind() const;
    // A command is about to run: nonzero when the job ended itself (it has left the stack).
    virtual BOOL OnEndJobs(UINT command, LPARAM extra);
    // After a repaint: draws the job's XOR feedback again; nonzero when it did.
    virtual BOOL RedrawFeedback();
    // The job is on top again after the job above it ended.
    virtual void Resume();
    virtual void AfterPrint();
    virtual void ShowPrintDialog();
    virtual void PolylineStep(UINT command);
    virtual int32_t GetPromptId() const;
    // Nonzero when the job set the cursor (jobs hide it: the engine draws its own cross-hair).
    virtual BOOL OnSetCursor();
    virtual int32_t GetCommand() const;
    // A number-bar key: event 33 with the value; returns the answered event.
    virtual int32_t RunCommand(int32_t value);
    virtual int32_t GetSubCommand() const;
    virtual int32_t GetInputKind() const;
    // The prelude, the engine routine and the handling of its answer.
    virtual void Run();

    // Allocates or clears the input record and the event fields (the result block is kept) and
    // makes the record the module's current input record.
    void ResetEventRecord();

    CCADView* view = nullptr;
    RecordModulo* module = nullptr;
    EventoJob eventRecord{};
    RecordInput* inputRecord = nullptr;
    QPoint lastPoint;

  protected:
    // Autosave warning, tip off, clip to the whole client area.
    void RunPrelude();
    // The button event: param, position into the record, Run, idle prompt, arrow after an end.
    void ButtonEvent(int32_t param, int x, int y);
    // The move event when the position changed; the tip the engine asks for.
    void BaseMouseMove(int x, int y);
    // Attaches the input record to the number bar while the bar is live for it.
    void AttachNumberBar();
    // Ends the job with event 7 unless the command may run beside it; ownKeep: the job's own ids.
    BOOL EndUnlessKept(UINT command, const std::vector<UINT>& ownKeep);
    // Closes and deletes the view's exchange file, then sends event 7.
    void Cancel();
    // The record's prompt, the deselect prompt while Ctrl is held in a selection step.
    int32_t RecordPrompt() const;
    // The shared left press of the edit, window and print jobs: a click only while the cursor
    // is hidden, else a move.
    void PressCountsWhileCursorHidden(int x, int y);
    // The document of the view, or nullptr.
    RecordDocumento* Document() const;
};

class CEditJob : public CJob {
  public:
    CEditJob();
    ~CEditJob() override;
    // Starts an insertion (insert 1) or modification command.
    void Start(int32_t command, int32_t subCommand, int32_t extra, int32_t insert);

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnChar(UINT character, UINT repeat, UINT flags) override;
    BOOL OnEndJobs(UINT command, LPARAM extra) override;
    BOOL RedrawFeedback() override;
    void Resume() override;
    void PolylineStep(UINT command) override;
    int32_t GetPromptId() const override;
    int32_t GetSubCommand() const override;
    int32_t GetInputKind() const override;
    void Run() override;
    // Hands the typed text to the engine as event 25 with param.
    void SendText(int32_t param);
    // Ends the command as Esc does.
    void End() { Cancel(); }
    // The services the engine asks for through the record's input kind (edit_services.cpp): the
    // text dialogs, the command dialogs, the module picker, the picture file, the imported
    // module. Each ends by running the job again with the answer, or by cancelling.
    void ServeRequest();
    void AskText();
    void EditProperties();
    void Restyle();
    void ImportPicture();

    QString viewText;
    char16_t* engineText = nullptr;
    int32_t* engineLines = nullptr;
    void* pictureBlock = nullptr;
    int32_t insertion = 0;

  private:
    void CallRoutine();
    void FreeTextBuffers();
    void FreePicture();
};

class CZoomJob : public CJob {
  public:
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    int32_t GetFeedbackKind() const override;
    BOOL OnEndJobs(UINT command, LPARAM extra) override;
    BOOL RedrawFeedback() override;
    void Run() override;

    int32_t zoomCommand = 0;
};

class CQueryJob : public CJob {
  public:
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnEndJobs(UINT command, LPARAM extra) override;
    BOOL RedrawFeedback() override;
    void Run() override;
};

class CInputWindowJob : public CJob {
  public:
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnEndJobs(UINT command, LPARAM extra) override;
    BOOL RedrawFeedback() override;
    void Run() override;
};

class CPanJob : public CJob {
  public:
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnChar(UINT character, UINT repeat, UINT flags) override;
    int32_t GetFeedbackKind() const override;
    BOOL OnEndJobs(UINT command, LPARAM extra) override;
    int32_t GetPromptId() const override;
    BOOL OnSetCursor() override;

    int32_t dragging = 0;
    QPoint dragFrom;
};

class CPrintJob : public CJob {
  public:
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnEndJobs(UINT command, LPARAM extra) override;
    BOOL RedrawFeedback() override;
    void Run() override;
    void ShowPrintDialog() override;
    void AfterPrint() override;
    // Paper and margins of the program's printer into the module's print settings.
    void LoadPaper();
    // Starts the engine routine with a print command (event 1).
    void Start(int32_t command, int32_t subCommand = 0);
    // Accepts the settings and prints directly.
    void AcceptAndPrint();

    int32_t mode = 0;
    int32_t reopenDialog = 1;
    int32_t closedByDialog = 0;
    int32_t previewFromDialog = 0;
    int32_t dialogResult = 0;
    int32_t setupRequest = 0;
};

// The stack of active jobs; the last entry is the top job.
class CJobList {
  public:
    bool IsEmpty() const { return jobs_.empty(); }
    int32_t GetCount() const { return static_cast<int32_t>(jobs_.size()); }
    CJob* Top() const { return jobs_.empty() ? nullptr : jobs_.back(); }
    // The job count positions down from the top (0 the top job), or nullptr.
    CJob* Below(int32_t count) const;
    bool Contains(const CJob* job) const;
    void Push(CJob* job);
    // Removes the top job; the job below becomes current again (its input record and Resume).
    CJob* Pop(CCADView* view);
    int32_t GetFeedbackKind() const;

  private:
    std::vector<CJob*> jobs_;
};
