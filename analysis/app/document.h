// CDOCDoc: the one document of PXR. The engine keeps the project and reads and writes the file
// itself through its handle; the document supplies the new, open, save and save-as flow around it:
// the engine checks a file before it is opened or overwritten, an overwritten document keeps one
// ".Backup" copy, and a save that fails leaves the old file as it was. The open project's file is
// held open and locked for as long as the project is open, so that another copy of the program
// is told that it is in use instead of opening it, or saving over it, unseen. A project read from
// another format (an FdS exchange text) is saved only as a document under a name the user gives.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "analysis/engine/store/file_primitives.h"
#include "platform/core/file.h"
#include "platform/ui/doc_view.h"

namespace pxr::app {

// The engine routines the document calls, in one place, so that a save that fails half-way can be
// shown in tests. All take their arguments by reference, as the engine does.
struct DocumentEngine {
    void (*checkFile)(const EngineFile& file, const char* path, const int32_t& mode, int32_t& refused);
    void (*newDocument)();
    void (*load)(const EngineFile& file, int32_t& status);
    void (*save)(const EngineFile& file, int32_t& status);
    void (*close)();
    // The engine's saved flag: 1 while the project has no unsaved change.
    int32_t (*savedFlag)();
    // What the last check found (kDocFdsText: an exchange text); none: always a document.
    int32_t (*fileKind)() = nullptr;
};
const DocumentEngine& TheEngineDocument();

// Modes of the engine's file check.
inline constexpr int32_t kCheckNoFile = 0;
inline constexpr int32_t kCheckOpen = 1;
inline constexpr int32_t kCheckSave = 2;

// Texts of the document's own messages (the engine shows those of its checks itself).
inline constexpr int32_t kTextBackupImpossible = 20510;
inline constexpr int32_t kTextSaveFailedRestored = 20511;
inline constexpr int32_t kTextSaveFailedBackupKept = 20512;
inline constexpr int32_t kTextAskToSave = 20513;
inline constexpr int32_t kTextUntitled = 20514;
inline constexpr int32_t kTextOpenFailed = 20516;    // the path, then the system's error number twice
inline constexpr int32_t kTextDocumentInUse = 20517; // the path

inline constexpr UINT kSaveCommand = 57603;
inline constexpr UINT kSaveAsCommand = 57604;

// The steps of a save after which a test may stop the program, to end it there from outside: the
// new file made beside the document (still empty), the new file written whole, the previous file
// kept as the backup. At each the document's own name still holds the previous file.
enum class SaveStep { NewFileMade = 1, NewFileWritten = 2, BackupKept = 3 };
using SaveStepHook = void (*)(SaveStep step, const QString& path);
// Installs the hook (none: nullptr); returns the previous one.
SaveStepHook SetSaveStepHook(SaveStepHook hook);

class CDOCDoc : public CDocument {
  public:
    explicit CDOCDoc(const DocumentEngine& engine = TheEngineDocument());
    ~CDOCDoc() override;
    CDOCDoc(const CDOCDoc&) = delete;
    CDOCDoc& operator=(const CDOCDoc&) = delete;

    // Sent to the frame after a new document (1) and after a document was opened (8).
    std::function<void(int32_t code)> notifyFrame;
    // Called after a save gave the project another name.
    std::function<void()> renamed;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const QString& path) override;
    BOOL OnSaveDocument(const QString& path) override;
    // Save (replace true) or save a copy (false) under path, or under a name asked from the user
    // when path is empty. False when the user cancelled or the save failed.
    bool DoSave(const QString& path, bool replace = true);
    // Asks whether to save a changed project: false when the user cancelled (or the save failed).
    BOOL SaveModified() override;
    // The last SaveModified gave false: an open that failed after it never read its file.
    bool SaveCancelled() const { return saveCancelled_; }
    void DeleteContents() override;

    // The framework's open of a file chosen by the user: a file refused, or whose reading found
    // errors, leaves the current project as it was.
    bool OpenDocumentFile(const QString& path);

    // The path and, as the title, its file name; an untitled document has one name only.
    void SetPathName(const QString& path, BOOL addToRecent = TRUE) override;
    void SetTitle(const QString& title) override;
    bool HoldsEngineDocument() const { return engineDocument_ != 0; }

    // The name proposed in the save dialog for a document that has no path yet, or whose file is
    // of another format: its name with the document's extension.
    QString ProposedSaveName() const;
    // The file Salva writes: the document's path, or none (the save dialog asks) while the
    // project has no document file of its own.
    QString SavePath() const;

  private:
    enum class Direction { Load, Store };
    // Runs the engine's load or save on an open file; false when the engine reported a failure.
    bool Serialize(EngineFile& file, Direction direction);
    // Opens, checks and closes path for the engine's check; false when the engine refused it.
    bool CheckFile(const QString& path, int32_t mode);
    // Says that path cannot be opened, with the system's error number.
    static void ReportOpenFailure(const QString& path, int systemError);
    // True when path names the file this document holds.
    bool HoldsFile(const QString& path) const;
    // Holds file (open and locked) as the project's file from now on; the one held before goes.
    void HoldFile(platform::FileHandle file);
    void ReleaseFile();
    bool saveCancelled_ = false;
    // The project's file, held with an exclusive lock while the project is open (none: a new
    // project, or a file this program could not hold).
    platform::FileHandle heldFile_ = platform::kInvalidFile;
    // Set while a save makes its target the project's file (Salva con nome, a first save).
    bool savingAsProjectFile_ = false;

    const DocumentEngine& engine_;
    int32_t engineDocument_ = 0;
    bool otherFormat_ = false; // the project was read from a file that is not a document
};

} // namespace pxr::app
