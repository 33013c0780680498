// First form of the import conversion: the drawing module "ImportDXF" that the host merges. The
// records it cannot convert yet (every table entry and every entity) are counted in the warning
// list by their DXF names, so the user learns what the file held that did not arrive.
#include <memory>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"

int32_t CDXFFile::ToExchange(CCIF_ExportClass& model, int32_t /*skipEmptyBlocks*/, int32_t /*skipEmptyTexts*/) {
    runState.styleSerial = 0;
    runState.objectSerial = 0;
    ClearUnsupported();
    auto module = std::make_unique<CCIF_Module>();
    module->kind = 0;
    module->number = ++runState.styleSerial;
    module->marked = 1;
    module->AddKey("NM", "ImportDXF");
    module->AddKeyInt("HM", module->number);
    module->AddKey("LM", "1");
    model.modules.push_back(std::move(module));
    for (const CDXF_TABLE* table : tables) {
        for (int32_t i = 0; i < table->entries.count; ++i)
            CountUnsupported(DxfTableName(table->kind));
    }
    for (const CDXF_ENTITY* entity : entities)
        CountUnsupported(entity->name.Text());
    for (const CDXF_BLOCK* block : blocks) {
        for (const CDXF_ENTITY* entity : block->entities)
            CountUnsupported(entity->name.Text());
    }
    return 0;
}
