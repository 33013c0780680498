// The entity record: reading, writing and the lists of entities.
#include "plugins/dxf/dxf_entity.h"

#include <cstdio>
#include <vector>

#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"

CDXF_ENTITY::~CDXF_ENTITY() {
    DeleteGroupCodes(groups);
    FreeArrayBuffer(reactors);
    FreeArrayBuffer(boundaryObjects);
    FreeArrayBuffer(boundarySlots);
}

int32_t ParseHandle(const char* text) {
    unsigned value = 0;
    if (text == nullptr || std::sscanf(text, "%X", &value) != 1) return 0;
    return static_cast<int32_t>(value);
}

int32_t CDXF_ENTITY::Read(CCIF_TextFile& reader) {
    const CurrentGroupPair& pair = runState.currentPair;
    name.Assign(pair.value);
    // The pairs are gathered first so that the group list is allocated once at its size.
    static thread_local std::vector<CDXF_GroupCode*> gathered;
    gathered.clear();
    auto keep = [&](int32_t result) {
        ReserveArray(groups, groups.count + static_cast<int32_t>(gathered.size()));
        for (CDXF_GroupCode* item : gathered)
            PointerArrayAdd(groups, item);
        gathered.clear();
        return result;
    };
    try {
        for (;;) {
            if (ReadGroupPair(reader) == 0) return keep(0);
            if (pair.code == 0) return keep(1);
            if (pair.code == 5) handle = ParseHandle(pair.value.Text());
            gathered.push_back(nullptr);
            gathered.back() = new CDXF_GroupCode(pair.code, pair.value.Text(), pair.sourceRow);
        }
    } catch (...) {
        for (CDXF_GroupCode* item : gathered)
            delete item;
        gathered.clear();
        throw;
    }
}

void CDXF_ENTITY::Write(CCIF_TextFile& writer) const {
    WritePair(writer, 0, name.Text());
    for (const CDXF_GroupCode* item : groups) {
        item->Write(writer);
        if (item->code != 5 || reactors.count == 0) continue;
        WritePair(writer, 102, "{ACAD_REACTORS");
        char text[16];
        for (int32_t reactor : reactors) {
            std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(reactor));
            WritePair(writer, 330, text);
        }
        WritePair(writer, 102, "}");
    }
}

void DeleteEntities(EntityList& entities) {
    for (CDXF_ENTITY* entity : entities)
        delete entity;
    GrowPointerArray(entities, 0);
}

int32_t ReadEntities(EntityList& entities, CCIF_TextFile& reader, const char* stop, void* progress) {
    const CurrentGroupPair& pair = runState.currentPair;
    while (!(pair.code == 0 && pair.value == stop)) {
        if (entities.count == entities.capacity)
            ReserveArray(entities, entities.capacity < 64 ? 64 : 2 * entities.capacity);
        auto* entity = new CDXF_ENTITY();
        try {
            PointerArrayAdd(entities, entity);
        } catch (...) {
            delete entity;
            throw;
        }
        if (entity->Read(reader) == 0) return 0;
        SendProgress(progress, 1, static_cast<int32_t>(reader.Position()));
    }
    return 1;
}

void WriteEntities(const EntityList& entities, CCIF_TextFile& writer, void* progress, int32_t* step) {
    for (const CDXF_ENTITY* entity : entities) {
        if (entity->IsFilled())
            entity->Write(writer);
        else
            CountUnsupported(kUnfilledRecordLabel);
        if (step != nullptr) SendProgress(progress, 1, (*step)++);
    }
}
