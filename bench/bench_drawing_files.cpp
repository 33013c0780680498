// Drawing files for the CAD program: the mesh drawing of the thermal benchmarks' square (3600
// elements, two passes, about 1 MB of rows) and the fire-curve diagram (eight curves of 241 points).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "analysis/engine/output/drawing_export.h"
#include "bench/bench_folder.h"
#include "bench/thermal_square.h"

namespace {

void DrawingFile(benchmark::State& state, int32_t code) {
    benchsquare::MeshedSquare();
    BenchFolder folder("bench-drawings");
    const std::string path = folder.File("PXR_001_DISEGNO__Bench.TXT");
    for (auto _ : state) {
        const bool written = CadFileDrawing(code, path.c_str());
        benchmark::DoNotOptimize(written);
    }
}

void BM_MeshDrawing(benchmark::State& state) {
    DrawingFile(state, kDrawingMesh);
}
void BM_FireCurveDiagram(benchmark::State& state) {
    DrawingFile(state, kDrawingFireCurves);
}

} // namespace

BENCHMARK(BM_MeshDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FireCurveDiagram)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
