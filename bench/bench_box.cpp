// Object tables of a million objects: appending (which must stay linear overall although the
// requested sizes grow in fixed steps), lookup by position and deletion from the middle.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cad/engine/database/box.h"

namespace {

constexpr int32_t kDataSize = 100;

// Positions count from 1, so inserting at count + 1 appends. Each object gets kDataSize bytes
// filled with the low byte of i.
void AppendObjects(Box& box, int64_t n) {
    uint8_t data[kDataSize];
    for (int64_t i = 0; i < n; ++i) {
        std::memset(data, static_cast<int>(i), sizeof data);
        int32_t element[8] = {0, kDataSize, static_cast<int32_t>(i + 1), 200200};
        BoxElementIns(box, box.count + 1, element, data);
    }
}

void BM_AppendObjects(benchmark::State& state) {
    for (auto _ : state) {
        // Each pass starts with a new table, so growth from empty is measured every time; freeing
        // it is kept off the clock.
        Box box;
        CreateBox(box, kBoxOggetti);
        AppendObjects(box, state.range(0));
        benchmark::DoNotOptimize(box.count);
        state.PauseTiming();
        TerminateBox(box);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Inverting the rate gives the time per object, so linear growth shows as a steady figure
    // across the four sizes.
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AppendObjects)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

struct MillionObjects {
    Box box;
    MillionObjects() {
        CreateBox(box, kBoxOggetti);
        AppendObjects(box, 1000000);
    }
    ~MillionObjects() { TerminateBox(box); }
};

// Built on first use and then shared by the lookup and deletion benchmarks, so a million appends
// are paid for once.
MillionObjects& Table() {
    static MillionObjects table;
    return table;
}

void BM_LookupByPosition(benchmark::State& state) {
    Box& box = Table().box;
    uint32_t pos = 1;
    int64_t sum = 0;
    for (auto _ : state) {
        // A cheap pseudo-random step that relies on unsigned wrap-around; the remainder plus 1
        // keeps at within 1 to count.
        pos = pos * 1664525u + 1013904223u;
        const int32_t at = static_cast<int32_t>(pos % static_cast<uint32_t>(box.count)) + 1;
        sum += BoxElementData(box, at)[kDataSize / 2];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LookupByPosition);

void BM_DeleteFromMiddle(benchmark::State& state) {
    Box& box = Table().box;
    for (auto _ : state) {
        BoxElementDel(box, box.count / 2);
        state.PauseTiming();
        // Restores the count off the clock, so each deletion starts from a million objects and
        // removes position 500000.
        AppendObjects(box, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteFromMiddle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
