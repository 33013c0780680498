// The resistance domains of the thermal benchmarks' square after 120 minutes of standard fire,
// reinforced with 8 Ø20 B450C bars 50 mm from the faces, at the coarsest and the finest precision: the whole
// N-Mx-My surface (every orientation), and one N-Mx domain (a single sweep). The heating is run
// once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numbers>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/static_analysis.h"
#include "analysis/engine/calc/thermal_analysis.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "bench/thermal_square.h"

namespace {

void* Block(MaterialElement& m) {
    return reinterpret_cast<uint8_t*>(&m) + kBlockStart;
}

// The heated, reinforced square of C25/30 (partial factor 1); made once per program.
void HeatedSquare() {
    static bool done = false;
    if (done) return;
    done = true;
    benchsquare::MeshedSquare([](SezGeoRecord& geo) {
        InitMatCls(Block(geo.material), 5);
        DefaultConcreteStaticTables(geo, kAggregatesSiliceous, 0);
    });
    int32_t errors = 0;
    AnalisiTermica(errors);
    auto arm = std::make_unique<SezArmRecord>();
    InitMatArm(Block(arm->material), 2);
    DefaultRebarStaticTables(*arm, 1);
    const double at[8][2] = {{0.05, 0.05}, {0.15, 0.05}, {0.25, 0.05}, {0.25, 0.15},
                             {0.25, 0.25}, {0.15, 0.25}, {0.05, 0.25}, {0.05, 0.15}};
    arm->element.barCount = 8;
    for (int32_t b = 0; b < 8; ++b) {
        arm->element.bars[b][0] = at[b][0];
        arm->element.bars[b][1] = at[b][1];
        arm->element.bars[b][2] = std::numbers::pi * 0.01 * 0.01;
    }
    PutBoxPacket(arm.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2001, 1);
}

void Domains(benchmark::State& state, int32_t type) {
    HeatedSquare();
    DOC().domainType = type;
    DOC().domainPrecision = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        int32_t err = 0;
        CalcoloDominiSLU(err);
        benchmark::DoNotOptimize(err);
    }
}

void SurfaceOfTheHeatedSquare(benchmark::State& state) {
    Domains(state, 7);
}
void OneSweepOfTheHeatedSquare(benchmark::State& state) {
    Domains(state, 4);
}
// The argument is the precision level: 5 the finest (400 × 400 planes a sweep), 1 the coarsest
// (80 × 80).
BENCHMARK(OneSweepOfTheHeatedSquare)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(5);
BENCHMARK(SurfaceOfTheHeatedSquare)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(5);

} // namespace

BENCHMARK_MAIN();
