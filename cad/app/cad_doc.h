// CCADDoc: the program's one open document. Its content lives in the engine's document record;
// the class makes and ends that record, writes and reads the document file around the engine's
// own file routines, keeps the document file and a temporary copy of it open and locked while
// the document is open, keeps a ".BAK" of the previous file when asked, offers a newer temporary
// copy back when a document is opened, saves into the temporary copy when the autosave asks,
// stamps changed modules with the time of the save, and reads and writes document templates.
//
// Every file is written beside its target under another name, synced, and renamed over the
// target only once it is complete: a save that fails, or a crash while saving, leaves the
// previous file as it was.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "cad/app/document_file.h"
#include "cad/shell/left_out_notice.h"
#include "platform/core/file.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/window_placement.h"

// The path of the open document's temporary copy, which is also the autosave target.
extern QString TempCopyPath;

// Milliseconds of a monotonic 64-bit clock: it never wraps while the program runs.
int64_t MonotonicMilliseconds();

// Commands of the document.
inline constexpr UINT kCmdFileSave = 57603;
inline constexpr UINT kCmdFileSaveAs = 57604;
inline constexpr UINT kCmdFileSendMail = 57612;
inline constexpr UINT kCmdSaveDocTemplate = 32966;
inline constexpr UINT kCmdLoadDocTemplate = 32967;

// Strings of the document's messages and prompts.
inline constexpr int32_t kStrReadOnlyTarget = 953;    // "... è di sola lettura ...", %s the path
inline constexpr int32_t kStrSharingViolation = 2115; // %s the path
inline constexpr int32_t kStrOpenFailed = 2131;       // %s the path, %u the error twice
inline constexpr int32_t kStrDocumentDamaged = 61697; // %1 the path
inline constexpr int32_t kStrSaveFailed = 61698;      // %1 the path
inline constexpr int32_t kStrNoMailProgram = 61824;   // %1 the path
inline constexpr int32_t kStrAskToSave = 61699;       // %1 the document's title

// A file held open with an exclusive lock for as long as the object holds it.
class CLockedFile {
  public:
    CLockedFile() = default;
    ~CLockedFile() { Close(); }
    CLockedFile(const CLockedFile&) = delete;
    CLockedFile& operator=(const CLockedFile&) = delete;

    bool Open(const QString& path, platform::OpenMode mode, platform::OpenError* error = nullptr);
    void Close();
    bool IsOpen() const { return m_hFile != platform::kInvalidFile; }
    platform::FileHandle Handle() const { return m_hFile; }

  private:
    platform::FileHandle m_hFile = platform::kInvalidFile;
};

// The temporary copy's name for a document at path (empty: a new document called title): beside
// the document when its folder is on a local disk the user may write, else a numbered
// "*.GRC.TMP" in the program's private temporary folder, the first number that names no file.
QString TempCopyNameFor(const QString& path, const QString& title);
// The backup name of a document: its path without an extension of at most 4 characters (dot
// included), followed by ".BAK".
QString BackupPathFor(const QString& path);
// True when a file at path holds a document header that passes the opening check, silently.
bool IsReadableDocumentCopy(const QString& path);
// Writes a file through writer into a new file beside path, syncs it and renames it over path.
// False (path untouched, nothing left behind) when the file cannot be made, the writer throws
// or fails, or the sync or rename fails. The file's permissions follow a file already at path.
// With a backup name, the file at path is kept under that name as well before the new one takes
// its place; path itself always holds the old or the new whole file.
bool WriteFileReplacing(const QString& path, const std::function<bool(platform::FileHandle)>& writer,
                        const QString& backup = QString());
// The points between the steps of a replacing write: the new file is whole under its own name, the
// previous file is kept as the backup. A hook called there lets tests stop or end a save at each.
enum class ReplaceStep { NewFileWritten = 1, BackupKept = 2 };
using ReplaceStepHook = void (*)(ReplaceStep step, const QString& path);
ReplaceStepHook SetReplaceStepHook(ReplaceStepHook hook);
// Removes what saves of the file at path that were killed or crashed half-way left beside it:
// their new files that no process holds locked (the file at path itself was never touched).
void RemoveStaleSaveFiles(const QString& path);
// Copies source over target the same way; false (target untouched) when that fails.
bool CopyFileReplacing(const QString& source, const QString& target);
// The message of a file that cannot be opened: the sharing message when another program holds
// it, else the system's error.
void ReportOpenError(const QString& path, platform::OpenError error, int systemError);
// Reads the open document file at path into engine, a record just made by CreateDocumento, for
// an import into the open document (no printer or windows are taken). A file that is refused gets
// the one message that names it and gives the engine's reason, and false; what the read of a file
// it takes had to say is shown afterwards.
bool ReadImportedDocument(platform::FileHandle file, const QString& path, RecordDocumento& engine,
                          int32_t kind);

class CCADDoc : public CDocument, public DocumentFileData {
  public:
    CCADDoc();
    ~CCADDoc() override;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const QString& path) override;
    BOOL OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;
    void DeleteContents() override;
    // Asks whether the changes are to be saved: Yes saves (FALSE when that fails), No lets them
    // go, Cancel keeps the document. Drawings shown for the analysis program are not the user's
    // work: when they are the only changes, they go without a question.
    BOOL SaveModified() override;
    // Stores the flag as the modified flag and as the changed-since-autosave flag; any change
    // of the user's own, a save or a load ends m_bLinkDrawingsOnly.
    void SetModifiedFlag(BOOL modified = TRUE) override;
    // Marks the document modified by a drawing shown for the analysis program.
    void MarkLinkDrawingShown();

    // Saves under path; an empty path asks for one. With replace the document takes the path.
    BOOL DoSave(const QString& path, BOOL replace = TRUE);
    void OnFileSave();
    void OnFileSaveAs();
    // File > "In&via...": hands the document's file to the desktop's mail program (xdg-email) as
    // an attachment, saved first when it has no file or holds changes. Where no mail program is
    // set up the user is told so.
    void OnFileSendMail();
    void OnSaveDocTemplate();
    void OnLoadDocTemplate();
    // Sets TempCopyPath for a document at path (empty: a new one).
    void MakeTempFileName(const QString& path);
    // Takes the lock of TempCopyPath (creating the copy empty when missing).
    void HoldTempCopy();

    // The checks that come before a document at path is read: its header, its lock, and a newer
    // temporary copy (offered back). Nothing of the open document changes. FALSE when the open
    // is to stop (the user has been told why); recovered is set when the copy took the file's
    // place. The next OnOpenDocument of the same path does not ask again.
    static BOOL CheckBeforeOpen(const QString& path, CDocTemplate* docTemplate, bool& recovered);
    // Reads the document at path into a scratch engine record and throws it away: true when the
    // whole file is accepted. The program's units are left as they were.
    static bool TrialRead(const QString& path);

    // Releases and takes again the lock of the document file (a reopen of the same file).
    void ReleaseFileLock() { m_fileLock.Close(); }
    void RetakeFileLock();

    QString m_strLastPath;                // the file last opened or saved; named in load errors
    BOOL m_bRenamingSave = FALSE;         // the save may give the document a new path
    BOOL m_bEngineDocument = FALSE;       // the engine's document record is set up
    BOOL m_bAutoSaving = FALSE;           // the autosave is writing the temporary copy
    BOOL m_bChangedSinceAutoSave = FALSE; // set and cleared with the modified flag
    BOOL m_bLinkDrawingsOnly = FALSE;     // the unsaved changes are drawings shown for the analysis program
    int64_t m_nLastSaveTick = 0;          // MonotonicMilliseconds() of the last new, open or autosave check

  private:
    // Save (askForName false) and Save As (true); TRUE when the document was saved.
    BOOL SaveToFile(bool askForName);
    // Writes the document file of kind into an open, empty file (the message beeps around it).
    bool StoreInto(platform::FileHandle file, int32_t kind);
    bool PromptDocTemplateFile(bool open, int32_t titleId, QString& path) const;
    void CollectPlacements();

    CLockedFile m_fileLock; // the document file: read, exclusive
    CLockedFile m_tempLock; // the temporary copy: created when missing, never truncated, exclusive
};

// Stamps with the current time every changed module of the engine document.
void StampChangedModules();
