// The view grid at its finest visible step (2 mm of paper) in a 1920 x 1080 back buffer as dots,
// crosses and lines, the 3-D grid of lines in perspective, and the full set of cursor shapes drawn
// and erased; figures in frames per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_view.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grid_cursor.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

struct View {
    uint8_t* grc = nullptr;
    HDC dc = 0;
    View() {
        CreateGRC(grc);
        dc = CreateRasterDC(kWidth, kHeight);
        SetDeviceGRC(grc, dc, 0);
        const Finestra window{1, DT_RASDISPLAY, kWidth, kHeight, kPixel, kPixel};
        SetVistaGRC(grc, &window, 1);
        const double origin[3] = {-0.5, -0.5, 0.01}; // 1 cm of paper per world unit
        SetVistaGRC(grc, origin, 11);
    }
    ~View() {
        DeleteDC(dc);
        TerminateGRC(grc);
    }
    void Grid(int32_t mode, double step) {
        PutAt(grc, kGRCStoredOffset + kGRCModoGriglia, mode);
        PutAt(grc, kGRCStoredOffset + kGRCAssiVisibili, 1);
        for (int32_t k = 0; k < 3; ++k)
            PutAt(grc, kGRCStoredOffset + kGRCPassoGriglia + 8 * k, step);
    }
};

void BM_Grid2D(benchmark::State& state) {
    View view;
    view.Grid(static_cast<int32_t>(state.range(0)), 0.2); // 2 mm of paper
    for (auto _ : state)
        DisegnaGriglia(view.grc);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Grid2D)->Arg(kGrigliaPunti)->Arg(kGrigliaCroci)->Arg(kGrigliaLinee)->UseRealTime();

void BM_Grid3DLines(benchmark::State& state) {
    View view;
    PutAt(view.grc, kGRCStoredOffset + kGRCModoVista, 3);
    ProiezioneSet(view.grc);
    // A window of 0.2 view units about the line of sight, which looks down at the ground plane.
    const double centre[3] = {0, 0, (kWidth - 1) * kPixel / 0.2};
    SetVistaGRC(view.grc, centre, 15);
    view.Grid(kGrigliaLinee, 1.0);
    for (auto _ : state)
        DisegnaGriglia(view.grc);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Grid3DLines)->UseRealTime();

void BM_CursorDrawAndErase(benchmark::State& state) {
    View view;
    for (auto _ : state) {
        DrawCursor(view.grc, 960, 540, 0x3FF);
        DrawCursor(view.grc, 960, 540, 0x3FF);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CursorDrawAndErase)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
