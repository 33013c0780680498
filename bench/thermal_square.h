// The project of the thermal benchmarks: a 0.3 × 0.3 m concrete square from (0, 0) in 5 mm
// elements (3600 elements), every face hot, the standard fire for 120 minutes, meshed.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/section_mesh.h"
#include "analysis/engine/calc/thermal_analysis.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace benchsquare {

// A fresh project holding the square; prepare (optional) completes its record before it is stored.
// Returns the elements as the mesh left them.
template <typename Prepare> std::vector<uint8_t> MeshedSquare(Prepare prepare) {
    InitProgram(nullptr);
    InitDOCData();
    BoxPacketFree(DocumentStore());
    BoxPacketCreate(DocumentStore());
    auto record = std::make_unique<SezGeoRecord>();
    record->materialKind = kSectionConcrete;
    record->element.shapeType = 1001;
    record->element.vertexCount = 4;
    const double square[8] = {0, 0, 0.3, 0, 0.3, 0.3, 0, 0.3};
    std::memcpy(record->element.vertices, square, sizeof square);
    DefaultConcreteThermalTables(*record);
    prepare(*record);
    PutBoxPacket(record.get(), static_cast<int32_t>(sizeof(SezGeoRecord)), 0, 1001, 1);
    const int32_t faces[4] = {kFaceHot, kFaceHot, kFaceHot, kFaceHot};
    PutBoxPacket(faces, 16, 4, 4001, 0);
    RecordDOC& doc = DOC();
    doc.meshSize[0] = doc.meshSize[1] = 0.005;
    doc.meshColumns = doc.meshRows = 62;
    doc.meshX0 = doc.meshY0 = -0.005;
    doc.meshStepX = doc.meshStepY = 50;
    InitPTFro();
    DOC().fireCurve = 1;
    DOC().exposureTime = 7200.0;
    int32_t errors = 0;
    MeshIFG(errors);
    int32_t size = 0, n = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, n, kMeshPacket, b);
    return std::vector<uint8_t>(data, data + size);
}

inline std::vector<uint8_t> MeshedSquare() {
    return MeshedSquare([](SezGeoRecord&) {});
}

} // namespace benchsquare
