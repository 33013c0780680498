// The thermal analysis of a 0.3 × 0.3 m concrete square in 5 mm elements (3600 elements) under
// the standard fire for 120 minutes, every face hot; the mesh is made once, outside the timing.
#include <benchmark/benchmark.h>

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

namespace {

// The project and its mesh; returns the elements as the mesh left them.
std::vector<uint8_t> MeshedSquare() {
    InitProgram(nullptr);
    InitDOCData();
    BoxPacketFree(DocumentStore());
    BoxPacketCreate(DocumentStore());
    auto record = std::make_unique<SezGeoRecord>();
    record->materialKind = kMaterialConcrete;
    record->element.shapeType = 1001;
    record->element.vertexCount = 4;
    const double square[8] = {0, 0, 0.3, 0, 0.3, 0.3, 0, 0.3};
    std::memcpy(record->element.vertices, square, sizeof square);
    DefaultConcreteThermalTables(*record);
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

void ThermalAnalysisOfTheSquare(benchmark::State& state) {
    const std::vector<uint8_t> mesh = MeshedSquare();
    for (auto _ : state) {
        state.PauseTiming();
        PutBoxPacket(mesh.data(), static_cast<int32_t>(mesh.size()), 3600, kMeshPacket, 0);
        state.ResumeTiming();
        int32_t errors = 0;
        AnalisiTermica(errors);
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(ThermalAnalysisOfTheSquare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
