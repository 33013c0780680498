// The export from the exchange model into the DXF document: the drawing module's layers and
// objects, one record per object chosen by its kind, and the last step before writing, which
// points associative hatches at their boundary entities and sets the handle seed.
#include <unordered_map>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/export_common.h"
#include "plugins/dxf/run_state.h"

namespace {

// The first record of each exchange object number in a list.
using RecordIndex = std::unordered_map<int32_t, CDXF_ENTITY*>;

RecordIndex IndexRecords(const EntityList& list) {
    RecordIndex index;
    index.reserve(static_cast<size_t>(list.count));
    for (CDXF_ENTITY* record : list)
        index.try_emplace(record->objectNumber, record);
    return index;
}

bool IsAssociativeHatch(const CDXF_ENTITY& record) {
    if (!(record.name == "HATCH")) return false;
    const CDXF_GroupCode* flag = FindGroupCode(record.groups, 71, 0, 0);
    return flag != nullptr && flag->value == "1";
}

// Points each boundary reference of an associative hatch at the record its path was traced
// from. A path whose record is missing or was left out keeps no reference: the path stays but
// is no longer associative, and a hatch left without any reference is no longer associative.
template <typename Find> void LinkHatch(CDXF_ENTITY& hatch, Find find) {
    if (!IsAssociativeHatch(hatch)) return;
    int32_t removed = 0;
    int32_t linked = 0;
    for (int32_t i = 0; i < hatch.boundaryObjects.count; ++i) {
        const int32_t slot = hatch.boundarySlots[i] - removed;
        CDXF_ENTITY* source = find(hatch.boundaryObjects[i]);
        if (source != nullptr && source->handle != 0 && !source->name.IsEmpty()) {
            hatch.groups[slot]->value.Format("%X", static_cast<unsigned>(source->handle));
            IntArrayAdd(source->reactors, hatch.handle);
            ++linked;
            continue;
        }
        // The group before the reference is the path's (97, count).
        hatch.groups[slot - 1]->value = CCADString("0");
        delete hatch.groups[slot];
        for (int32_t j = slot; j + 1 < hatch.groups.count; ++j)
            hatch.groups[j] = hatch.groups[j + 1];
        GrowPointerArray(hatch.groups, hatch.groups.count - 1);
        ++removed;
    }
    if (linked == 0) FindGroupCode(hatch.groups, 71, 0, 0)->value = CCADString("0");
    FreeArrayBuffer(hatch.boundaryObjects);
    FreeArrayBuffer(hatch.boundarySlots);
}

void LinkList(EntityList& list) {
    RecordIndex index;
    bool indexed = false;
    for (CDXF_ENTITY* record : list) {
        if (!IsAssociativeHatch(*record)) continue;
        if (!indexed) {
            index = IndexRecords(list);
            indexed = true;
        }
        LinkHatch(*record, [&](int32_t number) {
            auto found = index.find(number);
            return found != index.end() ? found->second : nullptr;
        });
    }
}

int32_t FillBoundaryCount(const CCIF_Object& fill) {
    int32_t count = 0;
    for (const auto& block : fill.geometric) {
        switch (block->kind) {
        case kSubCircleArc:
        case kSubEllipseArc:
        case kSubCircle:
        case kSubEllipse:
        case kSubPolyline:
        case kSubRTextBorder:
            ++count;
            break;
        default:
            break;
        }
    }
    return count;
}

} // namespace

int32_t CDXF_ENTITY::FromExchange(EntityList& target, CDXFFile& document, const CCIF_ExportClass& model,
                                  const CCIF_Object& object, TableList& tables, BlockList& blocks) {
    CDXF_ENTITY* record = AddEntity(target);
    record->objectNumber = object.GetInt("HO");
    switch (object.kind) {
    case kBlockLine:
        record->FromLine(model, object, tables);
        break;
    case kBlockCircleArc:
        record->FromCircleArc(model, object, tables);
        break;
    case kBlockEllipseArc:
        record->FromEllipse(model, object, tables, 0);
        break;
    case kBlockEllipse:
        record->FromEllipse(model, object, tables, 1);
        break;
    case kBlockCircle:
        record->FromCircle(model, object, tables);
        break;
    case kBlockPolyline:
        record->FromPolyline(model, object, tables);
        break;
    case kBlockRText:
        record->FromRText(model, object, tables);
        break;
    case kBlockTText:
        record->FromTText(model, object, tables);
        break;
    case kBlockFill:
        if ((object.GetInt("FM") & 4) != 0) {
            record->FromFill(model, object, tables, -1);
        } else {
            const int32_t boundaries = FillBoundaryCount(object);
            for (int32_t i = 0; i < boundaries; ++i) {
                // The record made above takes the first boundary; every further one gets its own.
                CDXF_ENTITY* hatch = i == 0 ? record : AddEntity(target);
                hatch->FromFill(model, object, tables, i);
            }
        }
        break;
    case kBlockObjModule:
        record->FromModuleInstance(document, model, object, tables, blocks);
        break;
    default:
        break; // shapes the exchange file brings already reduced to the kinds above
    }
    return record->name.IsEmpty() ? 0 : 1;
}

int32_t CDXFFile::EmitObject(const CCIF_ExportClass& model, const CCIF_Object& object) {
    const GrowableArray<CDXF_BLOCK*>& stack = runState.blockStack;
    EntityList& target = stack.count > 0 ? stack[stack.count - 1]->entities : entities;
    return CDXF_ENTITY::FromExchange(target, *this, model, object, tables, blocks);
}

void CDXF_ENTITY::LinkHatchBoundaries(CDXF_ENTITY& record, EntityList& list) {
    LinkHatch(record, [&](int32_t number) -> CDXF_ENTITY* {
        for (CDXF_ENTITY* candidate : list)
            if (candidate->objectNumber == number) return candidate;
        return nullptr;
    });
}

int32_t CDXFFile::FromExchange(CCIF_ExportClass& model) {
    // A conversion cut short (memory exhausted) may have left blocks open.
    GrowPointerArray(runState.blockStack, 0);
    CCIF_Module* drawing = nullptr;
    for (const auto& module : model.modules) {
        if (module->GetInt("LM") == 1) {
            drawing = module.get();
            break;
        }
    }
    if (drawing == nullptr) return 0;
    for (const auto& layer : drawing->layers)
        AddLayer(*layer);
    void* progress = model.progressWindow;
    SendProgress(progress, 0, static_cast<int32_t>(drawing->objects.size()));
    int32_t position = 0;
    for (const auto& object : drawing->objects) {
        EmitObject(model, *object);
        SendProgress(progress, 1, ++position);
    }
    SendProgress(progress, 2, 0);
    return 0;
}

void CDXFFile::AssignHandles() {
    // Every record already has its handle; here the hatches learn those of their boundaries.
    for (CDXF_BLOCK* block : blocks)
        LinkList(block->entities);
    LinkList(entities);
    GroupCodeList codes;
    AddGroupCodeInt(codes, 70, 1);
    header.SetVariable("$HANDLING", codes);
    AddGroupCodeHandle(codes, 5, NextHandle());
    header.SetVariable("$HANDSEED", codes);
}
