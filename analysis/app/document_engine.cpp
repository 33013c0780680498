// The engine routines behind the document: the document file of the engine.
#include "analysis/app/document.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/project_record.h"

namespace pxr::app {
namespace {

int32_t EngineSavedFlag() {
    int32_t saved = 0;
    const int32_t code = 3;
    GetValueGV(&saved, code);
    return saved;
}

} // namespace

const DocumentEngine& TheEngineDocument() {
    static const DocumentEngine engine{&CheckDOCFile, &NewDOC,          &LoadDOC,    &SaveDOC,
                                       &CloseDOC,     &EngineSavedFlag, &DocFileKind};
    return engine;
}

} // namespace pxr::app
