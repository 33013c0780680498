// The section components in the box packets: their codes, loaders and summary.
#include <algorithm>
#include <cstring>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// The record is zeroed before the packet is copied, so an absent component, or a packet shorter
// than the record, leaves the remaining fields at 0 rather than at values from an earlier load.
template <typename Record> void LoadComponent(Record& record, int32_t code, int32_t& present) {
    std::memset(&record, 0, sizeof record);
    int32_t size = 0;
    int32_t a = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, present);
    // A packet never fills more than its record, whatever its size says.
    if (present != 0 && data && size > 0)
        std::memcpy(&record, data, std::min(static_cast<size_t>(size), sizeof record));
}

} // namespace

void LoadSezGeo(SezGeoRecord& record, const int32_t& code, int32_t& present) {
    LoadComponent(record, code, present);
}
void LoadSezArm(SezArmRecord& record, const int32_t& code, int32_t& present) {
    LoadComponent(record, code, present);
}
void LoadSezCav(SezCavRecord& record, const int32_t& code, int32_t& present) {
    LoadComponent(record, code, present);
}

// Index 1 to 10 gives 1001 to 1010, the codes UpdateFckSez walks through. Outside that range the
// error is raised and code keeps its former value.
void GetCodeGGEO(const int32_t& index, int32_t& code) {
    if (index < 1 || index > 10) {
        Fatal("GetCodeGGEO");
        return;
    }
    code = 1000 + index;
}

void GetCodeGARM(const int32_t& index, int32_t& code) {
    if (index < 1 || index > 2) {
        Fatal("GetCodeGARM");
        return;
    }
    code = 2000 + index;
}

void GetCodeGCAV(const int32_t& index, int32_t& code) {
    if (index != 1) {
        Fatal("GetCodeGCAV");
        return;
    }
    code = 3001;
}

// Two ranges of mask ids map to component numbers: 10171 to 10180 give 1 to 10, and 10191 to 10203
// give 1 to 13, so 10203 becomes 13. Other ids leave component unchanged.
void GetNumSez(int32_t& component, const int32_t& maskId) {
    if (maskId >= 10171 && maskId <= 10180) {
        component = maskId - 10170;
        return;
    }
    if (maskId >= 10191 && maskId <= 10203) {
        component = maskId - 10190;
        return;
    }
    Fatal("GetNumSez");
}

// Slots 0 to 9 take the sections, 10 and 11 the bars, 12 the tendons. All are reset first, so an
// absent component keeps the default entry.
void GetSezComponents(SezComponentInfo* components) {
    if (!components) return;
    std::fill(components, components + kSezComponentCount, SezComponentInfo{});
    // The records are large: one of each kind on the heap, not the stack.
    void* block = nullptr;
    // The same block serves the three record kinds in turn, so SezArmRecord must stay the largest
    // of them.
    Allocate(block, static_cast<int32_t>(sizeof(SezArmRecord)));
    if (!block) return;
    for (int32_t i = 1; i <= 10; ++i) {
        int32_t code = 1000 + i;
        int32_t present = 0;
        // The presence attribute is asked first, which spares clearing and copying a whole record
        // for an absent component.
        GetBoxAttrB(present, code);
        if (present == 0) continue;
        auto* section = static_cast<SezGeoRecord*>(block);
        LoadSezGeo(*section, code, present);
        components[i - 1] = {1, section->materialKind, section->element.shapeType};
    }
    for (int32_t i = 1; i <= 2; ++i) {
        int32_t code = 2000 + i;
        int32_t present = 0;
        GetBoxAttrB(present, code);
        if (present == 0) continue;
        auto* bars = static_cast<SezArmRecord*>(block);
        LoadSezArm(*bars, code, present);
        // Bars follow the ten sections: i = 1 goes to slot 10, i = 2 to slot 11. The material kind
        // stays 0.
        components[9 + i] = {1, 0, bars->element.arrangementType};
    }
    int32_t present = 0;
    GetBoxAttrB(present, 3001);
    if (present != 0) {
        auto* tendons = static_cast<SezCavRecord*>(block);
        LoadSezCav(*tendons, 3001, present);
        components[12] = {1, 0, tendons->element.arrangementType};
    }
    Deallocate(block);
}

// Recomputes the second material parameter from the first with the document's factor: 30 at the
// default 0.83 gives 24.9. The result is written through the pointer GetBoxPacket returned.
void UpdateFckSez() {
    const double factor = DOC().cubeCylinderFactor;
    for (int32_t code = 1001; code <= 1010; ++code) {
        int32_t size = 0, a = 0, b = 0;
        uint8_t* data = GetBoxPacket(size, a, code, b);
        // Only present sections in record form: a switched-off section keeps its stored values.
        if (!data || b == 0 || size < static_cast<int32_t>(sizeof(SezGeoRecord))) continue;
        int32_t kind = 0;
        // The fields are moved with memcpy because a byte pointer does not promise the alignment
        // of an int or a double.
        std::memcpy(&kind, data + offsetof(SezGeoRecord, materialKind), 4);
        if (kind != 1) continue;
        const size_t parameters = offsetof(SezGeoRecord, material) + offsetof(MaterialElement, parameters);
        double rck = 0;
        std::memcpy(&rck, data + parameters, 8);
        const double fck = rck * factor;
        std::memcpy(data + parameters + 8, &fck, 8);
    }
}
