// Export of a module instance (exchange OBJ_MODULE) as an INSERT of a block that holds the placed
// module's converted objects. A block is made and filled once per placed module; the objects of
// a block being filled go into it (the block stack) and take the layer of the INSERT that made it.
#include <cmath>
#include <string>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/export_common.h"
#include "plugins/dxf/run_state.h"

namespace {

// The block made for a module, when there is one.
const CDXF_BLOCK* FindModuleBlock(const BlockList& blocks, int32_t kind, int32_t number) {
    for (const CDXF_BLOCK* block : blocks)
        if (block->key1 == kind && block->key2 == number) return block;
    return nullptr;
}

bool BeingFilled(const CDXF_BLOCK* block) {
    for (const CDXF_BLOCK* open : runState.blockStack)
        if (open == block) return true;
    return false;
}

} // namespace

CCADString EntityLayerName(int32_t layerNumber) {
    const GrowableArray<CDXF_BLOCK*>& stack = runState.blockStack;
    if (stack.count > 0) return stack[stack.count - 1]->layer;
    CCADString text;
    text.Format("%d", layerNumber);
    return text;
}

void CDXF_ENTITY::FromModuleInstance(CDXFFile& document, const CCIF_ExportClass& model,
                                     const CCIF_Object& object, TableList& /*tables*/, BlockList& blocks) {
    const int32_t placedNumber = object.GetInt("HH");
    const CCIF_Module* placed = model.FindModule(placedNumber);
    if (placed == nullptr || model.FindModule(object.moduleNumber) == nullptr) return;
    // A module that places itself, directly or through others, has no finite DXF form: a block
    // that contains a reference to itself is refused by readers. Such a placement is left out.
    if (BeingFilled(FindModuleBlock(blocks, placed->kind, placedNumber))) return;

    const CCADString layer = EntityLayerName(object.GetInt("LY"));
    AddEntityHead(*this, "INSERT", object, nullptr, nullptr, "AcDbBlockReference");
    std::string blockName = placed->GetText("NM", 0).Text();
    for (char& c : blockName)
        if (c == ' ') c = '_';
    const int32_t count = blocks.count;
    CDXF_BLOCK* block =
        blocks[document.AddBlock(blockName.c_str(), layer.Text(), placed->kind, placedNumber, 0, 0.0, 0.0)];
    if (blocks.count > count) {
        PointerArrayAdd(runState.blockStack, block);
        for (const auto& placedObject : placed->objects)
            document.EmitObject(model, *placedObject);
        GrowPointerArray(runState.blockStack, runState.blockStack.count - 1);
    }
    AddGroupCode(groups, 2, block->name.Text());
    AddGroupCodeReal(groups, 10, object.GetReal("xo"));
    AddGroupCodeReal(groups, 20, object.GetReal("yo"));
    // The instance maps a point (x, y) of its module to O + x mx X + y my Y, X at the angle "xy"
    // and Y a quarter turn from it: counter-clockwise, or clockwise when the instance shows
    // mirrored ("VS"). An INSERT scales first and turns after; a negated x scale turned half a
    // round further gives the same X and the clockwise Y.
    const double mx = object.GetReal("mx");
    const bool mirrored = object.GetInt("VS") != 0;
    double rotation = std::fmod(object.GetReal("xy") / kRadiansPerDegree + (mirrored ? 180.0 : 0.0), 360.0);
    if (rotation < 0.0) rotation += 360.0;
    AddGroupCodeReal(groups, 41, mirrored ? -mx : mx);
    AddGroupCodeReal(groups, 42, object.GetReal("my"));
    AddGroupCodeReal(groups, 50, rotation);
}
