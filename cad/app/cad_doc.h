// CCADDoc: the program's one open document, as far as the main frame and the autosave use it so
// far: the modified flag with its autosave twin, the autosave clock, and the module windows'
// placements collected before a save. Reading and writing the document file, its temporary copy
// and its lock come with the document's own work; until then saving into the temporary copy
// (OnSaveDocument with TempCopyPath) writes nothing.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/ui/doc_view.h"
#include "platform/ui/window_placement.h"

// The path of the open document's temporary copy, which is also the autosave target.
extern QString TempCopyPath;

// Milliseconds of a monotonic 64-bit clock: it never wraps while the program runs.
int64_t MonotonicMilliseconds();

class CCADDoc : public CDocument {
  public:
    CCADDoc();
    ~CCADDoc() override;

    BOOL OnNewDocument() override;
    void DeleteContents() override;
    BOOL OnOpenDocument(const QString& path) override;
    // Stores the flag as the modified flag and as the changed-since-autosave flag.
    void SetModifiedFlag(BOOL modified = TRUE) override;

    BOOL m_bEngineDocument = FALSE;       // the engine's document record is set up
    BOOL m_bAutoSaving = FALSE;           // the autosave is writing the temporary copy
    BOOL m_bChangedSinceAutoSave = FALSE; // set and cleared with the modified flag
    int64_t m_nLastSaveTick = 0;          // MonotonicMilliseconds() of the last new, open or autosave check
    // Module windows, topmost first, collected by the main frame before a save (code 32).
    std::vector<WINDOWPLACEMENT> m_aPlacements;
    std::vector<int32_t> m_aModuleCodes;
    std::vector<int32_t> m_aModuleKinds;
};
