// The thermal analysis of a 0.3 × 0.3 m concrete square in 5 mm elements (3600 elements) under
// the standard fire for 120 minutes, every face hot; the mesh is made once, outside the timing.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/thermal_analysis.h"
#include "analysis/engine/store/box_packet_store.h"
#include "bench/thermal_square.h"

namespace {

void ThermalAnalysisOfTheSquare(benchmark::State& state) {
    const std::vector<uint8_t> mesh = benchsquare::MeshedSquare();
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
