#include "cad/app/cad_doc.h"

#include <chrono>

#include "cad/app/cad_app.h"
#include "cad/app/module_dialogs.h"
#include "cad/engine/database/module_store.h"

QString TempCopyPath;

int64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

CCADDoc::CCADDoc() {
    if (CCADBaseApp* app = CADApp()) app->m_pCurrentDoc = this;
    MapCommand(kCmdModuleManager, [] { RunModuleManager(); });
    MapUpdate(kCmdModuleManager, [](CCmdUI* ui) { ui->Enable(DocumentHasModules()); });
}

CCADDoc::~CCADDoc() {
    DeleteContents();
    if (CCADBaseApp* app = CADApp(); app && app->m_pCurrentDoc == this) app->m_pCurrentDoc = nullptr;
}

void CCADDoc::DeleteContents() {
    CCADBaseApp* app = CADApp();
    if (m_bEngineDocument && app && app->EngineDocument()) TerminateDocumento(*app->EngineDocument());
    m_bEngineDocument = FALSE;
    if (app) app->m_undo.RemoveAll();
}

BOOL CCADDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    CCADBaseApp* app = CADApp();
    if (app && app->EngineDocument()) {
        CreateDocumento(*app->EngineDocument());
        m_bEngineDocument = TRUE;
        app->m_nNodeCounter = 0;
    }
    m_bChangedSinceAutoSave = FALSE;
    m_nLastSaveTick = MonotonicMilliseconds();
    return TRUE;
}

BOOL CCADDoc::OnOpenDocument(const QString& path) {
    if (!CDocument::OnOpenDocument(path)) return FALSE;
    CCADBaseApp* app = CADApp();
    if (app && app->EngineDocument()) {
        CreateDocumento(*app->EngineDocument());
        m_bEngineDocument = TRUE;
        app->m_nNodeCounter = 0;
    }
    m_nLastSaveTick = MonotonicMilliseconds();
    return TRUE;
}

void CCADDoc::SetModifiedFlag(BOOL modified) {
    CDocument::SetModifiedFlag(modified);
    m_bChangedSinceAutoSave = modified;
}
