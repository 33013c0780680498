// First forms of the export steps that follow the template: the layers of the exchanged module
// and the handle variables of the header.
#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"

int32_t CDXFFile::FromExchange(CCIF_ExportClass& model) {
    for (const auto& module : model.modules) {
        if (module->GetInt("LM") != 1) continue;
        for (const auto& layer : module->layers)
            AddLayer(*layer);
        break;
    }
    return 0;
}

void CDXFFile::AssignHandles() {
    GroupCodeList codes;
    AddGroupCodeInt(codes, 70, 1);
    header.SetVariable("$HANDLING", codes);
    AddGroupCodeHandle(codes, 5, runState.handleCounter + 1);
    header.SetVariable("$HANDSEED", codes);
}
