// CDOCDoc: the one document of PXR. The engine keeps the project and reads and writes the file
// itself through its handle; the document supplies the new, open, save and save-as flow around it:
// the engine checks a file before it is opened or overwritten, an overwritten document keeps one
// ".Backup" copy, and a save that fails leaves the old file as it was.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "analysis/engine/store/file_primitives.h"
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

// The suffix of the copy an overwritten document keeps.
inline constexpr const char* kBackupSuffix = ".Backup";

inline constexpr UINT kSaveCommand = 57603;
inline constexpr UINT kSaveAsCommand = 57604;

class CDOCDoc : public CDocument {
  public:
    explicit CDOCDoc(const DocumentEngine& engine = TheEngineDocument());
    ~CDOCDoc() override;
    CDOCDoc(const CDOCDoc&) = delete;
    CDOCDoc& operator=(const CDOCDoc&) = delete;

    // Sent to the frame after a new document (1) and after a document was opened (8).
    std::function<void(int32_t code)> notifyFrame;
    // Called when an open failed after the project had gone and a new one took its place: the
    // drawings shown of the project that went are no longer what the program holds.
    std::function<void()> projectDropped;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const QString& path) override;
    BOOL OnSaveDocument(const QString& path) override;
    // Save (replace true) or save a copy (false) under path, or under a name asked from the user
    // when path is empty. False when the user cancelled or the save failed.
    bool DoSave(const QString& path, bool replace = true);
    // Asks whether to save a changed project: false when the user cancelled (or the save failed).
    BOOL SaveModified() override;
    void DeleteContents() override;

    // The framework's open of a file chosen by the user: on a refused file the current project
    // stays; after a failed load a new project takes its place.
    bool OpenDocumentFile(const QString& path);

    // The path and, as the title, its file name; an untitled document has one name only.
    void SetPathName(const QString& path, BOOL addToRecent = TRUE) override;
    void SetTitle(const QString& title) override;
    bool HoldsEngineDocument() const { return engineDocument_ != 0; }

    // The name proposed in the save dialog for a document that has no path yet.
    QString ProposedSaveName() const;

  private:
    enum class Direction { Load, Store };
    // Runs the engine's load or save on an open file; false when the engine reported a failure.
    bool Serialize(EngineFile& file, Direction direction);
    // Opens, checks and closes path for the engine's check; false when the engine refused it.
    bool CheckFile(const QString& path, int32_t mode);
    // Writes the project into a new file made from pattern (a mkostemp pattern beside path), its
    // name kept in stagedName_ and its handle, still open, in stagedFile_; false when it could not
    // be written whole.
    bool WriteFile(const QString& path, const QString& pattern);
    // Ends the save's new file: removed from the folder when remove is true, then closed.
    void EndStagedFile(bool remove);

    const DocumentEngine& engine_;
    int32_t engineDocument_ = 0;
    bool loadStarted_ = false;  // the last open emptied the project before the engine read
    QString stagedName_;        // the new file of a save in progress
    EngineFile stagedFile_ = 0; // its handle, open (and so locked) until it has its final name
};

} // namespace pxr::app
