// Sections, boundary and mesh frame of a project, stored as the masks store them, for the tests
// of the mesh and the thermal analysis.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace calctest {

// Geometric section s (1-10) of material kind with the polygon {x, y, x, y ...} (m) and the
// default thermal tables of its material.
inline void PutSection(int32_t s, int32_t kind, const std::vector<double>& polygon, double freeWater = 0) {
    auto record = std::make_unique<SezGeoRecord>();
    record->materialKind = kind;
    record->element.shapeType = 1001;
    record->element.vertexCount = static_cast<int32_t>(polygon.size() / 2);
    std::memcpy(record->element.vertices, polygon.data(), polygon.size() * sizeof(double));
    if (kind == 1 || kind == 3 || kind == 4) DefaultConcreteThermalTables(*record);
    if (kind == 2) DefaultSteelThermalTables(*record);
    record->freeWater = freeWater;
    if (kind == kSectionAir) {
        record->cavityCc = 25;
        record->cavityCi = 0.7;
        record->cavityCe = 0.7;
    }
    PutBoxPacket(record.get(), static_cast<int32_t>(sizeof(SezGeoRecord)), 0, 1000 + s, 1);
}

inline void PutBoundary(const std::vector<int32_t>& kinds) {
    const auto n = static_cast<int32_t>(kinds.size());
    PutBoxPacket(kinds.data(), 4 * n, n, 4001, 0);
}

// The square grid of size d (m) from (x0, y0) with nx × ny cells.
inline void SetFrame(double x0, double y0, double d, int32_t nx, int32_t ny) {
    RecordDOC& doc = DOC();
    doc.meshX0 = x0;
    doc.meshY0 = y0;
    doc.meshSize[0] = doc.meshSize[1] = d;
    doc.meshColumns = nx;
    doc.meshRows = ny;
    doc.meshStepX = doc.meshStepY = static_cast<int32_t>(d * 10000 + 0.5);
}

inline std::vector<double> Rectangle(double x0, double y0, double x1, double y1) {
    return {x0, y0, x1, y0, x1, y1, x0, y1};
}

inline std::vector<ElementoMesh> MeshElements() {
    int32_t size = 0, n = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, n, kMeshPacket, b);
    std::vector<ElementoMesh> elements(static_cast<size_t>(n));
    if (n > 0) std::memcpy(elements.data(), data, elements.size() * sizeof(ElementoMesh));
    return elements;
}

} // namespace calctest
