// What the blocks that act outside the procedure (file, run program, draw control) need of the
// program around the tree: the document's folder, the user's separators, program starts, and the
// user's consent. A document must not start programs or write files outside its own folder
// behind the user's back: the first time it would, the user is asked; the answer is kept for the
// document and the exact command or file. Every run follows the same rule (ActionPermitted): a
// data-input run asks at once; a drawing run never shows a dialog: it does nothing and leaves the
// question pending, and the program asks it after the repaint.
//
// A permission outlives the session: the host keeps it in the user's own settings under the
// document's file (and passes it on when the document is saved under another name), never inside
// the document, so that a document from elsewhere cannot bring its own permission along. A
// refusal holds while the document stays open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Run-time errors of these blocks (the message of error n is string 293 + n).
inline constexpr int32_t kRunErroreFile = 16;
inline constexpr int32_t kRunFineFile = 17;
inline constexpr int32_t kRunErroreExecute = 18;
inline constexpr int32_t kRunAnnullato = 19;
inline constexpr int32_t kRunFileNonUnicode = 20;
inline constexpr int32_t kRunCarattereNonValido = 21;
inline constexpr int32_t kRunRigaFormattataNonValida = 22;

// What a document asks to do.
enum class ActionKind : int32_t {
    kStartProgram = 1, // start an executable file with arguments
    kOpenFile = 2,     // open a file with the program the desktop has for it
    kWriteFile = 3,    // write a file outside the document's folder
};

struct ActionRequest {
    ActionKind kind = ActionKind::kStartProgram;
    std::string document;  // the document's full path (UTF-8), empty when never saved
    std::string target;    // the program or file, a full path (UTF-8)
    std::string arguments; // the command line as typed (UTF-8, programs only)

    bool operator==(const ActionRequest& other) const = default;
};

enum class ActionConsent { kAllowed, kRefused, kPending };

// The program's side, installed at start-up (cad/procedure). Without one nothing starts and
// nothing is written outside the document's folder.
class ProcedureActionHost {
  public:
    virtual ~ProcedureActionHost() = default;
    // The full path of the current document file (UTF-8); empty for a document never saved.
    virtual std::string DocumentPath() = 0;
    // The user's list separator and decimal separator.
    virtual void Separators(char& list, char& decimal) = 0;
    // Shows the consent dialog now; true when the user allows.
    virtual bool AskConsent(const ActionRequest& request) = 0;
    // A drawing run left a question pending: ask it (OfferPendingConsents) once the run and its
    // repaint are over.
    virtual void ConsentsPending() = 0;
    // Starts program (an executable regular file) with the arguments split from commandLine,
    // never through a shell, in folder (empty: the program's own). 0 when it could not start,
    // else a number to wait for it by.
    virtual int32_t StartProgram(const std::string& program, const std::string& commandLine,
                                 const std::string& folder) = 0;
    // Hands a file to the desktop's program for it; false when that fails.
    virtual bool OpenWithDesktop(const std::string& path) = 0;
    // Whether the user allowed request in an earlier session (request.document is never empty).
    virtual bool KeptPermission(const ActionRequest& /*request*/) { return false; }
    // Keeps the user's permission for request beyond this session.
    virtual void KeepPermission(const ActionRequest& /*request*/) {}
    // The document's file from is saved as to: the permissions kept for from hold for to too.
    virtual void CopyKeptPermissions(const std::string& /*from*/, const std::string& /*to*/) {}
    // Waits at most milliseconds for the started program; true once it has ended.
    virtual bool WaitProgram(int32_t id, int32_t milliseconds) = 0;
    // Stops waiting for the program; it goes on by itself.
    virtual void ReleaseProgram(int32_t id) = 0;

    // The program's printer blocks (printer names, printer settings), empty when it has none.
    virtual void GetPrinterBlocks(std::vector<uint8_t>& /*names*/, std::vector<uint8_t>& /*mode*/) {}
    // Gives the program these printer blocks; they are taken only when they name a usable printer.
    virtual bool SetPrinterBlocks(const std::vector<uint8_t>& /*names*/, const std::vector<uint8_t>& /*mode*/) {
        return false;
    }
    // While set, the program's print set-up works on the printer blocks in force and leaves the
    // document's alone.
    virtual void SetProcedurePrinting(bool /*on*/) {}
};

// Installs the host (nullptr removes it) and returns the one installed before.
ProcedureActionHost* SetProcedureActionHost(ProcedureActionHost* host);
ProcedureActionHost* GetProcedureActionHost();

// The current document's full path, and its folder with the final "/"; empty without a host or
// for a document never saved.
std::string DocumentPath();
std::string DocumentFolder();

// The kept answer to request; when there is none, asks the user now (mayAsk) and keeps the
// answer, or leaves the request pending for the host to ask later.
ActionConsent ConsentFor(const ActionRequest& request, bool mayAsk);
// The rule of every run: true when the user allowed request (asked now in a data-input run);
// otherwise result is what the block returns: kRunAnnullato when a data-input run was refused, 0
// when a drawing run leaves the question pending or was refused.
bool ActionPermitted(const ActionRequest& request, bool dataInput, int32_t& result);
// The document was saved under another name (from is empty for one never saved before): the
// answers given for it hold for the new file too.
void DocumentSavedAs(const std::string& from, const std::string& to);
// Asks every pending request, keeping the answers; true when any was allowed.
bool OfferPendingConsents();
// Forgets every answer and pending request (the document was closed).
void ForgetConsents();
// The requests waiting for an answer, oldest first.
const std::vector<ActionRequest>& PendingConsents();

// Ends a wait in steps of a few milliseconds while looking for Esc through the engine's message
// peek (which lets the window system go on): 0 once ended(slice) answers true, escapeResult when
// Esc is pressed first.
template <typename Ended> int32_t WaitInSlices(Ended ended, int32_t escapeResult);
bool EscapeKeyWaiting();
inline constexpr int32_t kWaitSliceMs = 20;

template <typename Ended> int32_t WaitInSlices(Ended ended, int32_t escapeResult) {
    for (;;) {
        if (ended(kWaitSliceMs)) return 0;
        if (EscapeKeyWaiting()) return escapeResult;
    }
}
