// Thin dashed lines and polylines and filled polygons drawn into a 1920 x 1080 back buffer with
// one world unit per pixel, and a dashed line reaching a million units beyond the view, which
// should cost no more than its visible part; figures per pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_view.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/dashed_lines.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/polygons.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// A view record over a back buffer with a dash pattern of 6 on, 4 off, and a solid pen.
struct View {
    uint8_t* grc = nullptr;
    HDC dc = 0;
    PennaLinea pen;

    View() {
        CreateGRC(grc);
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(grc, dc);
        SetModeDraw(grc, kModoOggetti);
        PutAt<int32_t>(grc, kGRCTipoLinea, 3);
        PutAt<int32_t>(grc, kGRCModoRiempimento, 2);
        PutAt<double>(grc, kGRCPassoTratteggio, 10);
        PutAt<int32_t>(grc, kGRCNumeroTratti, 2);
        PutAt<double>(grc, kGRCTratti, 6);
        PutAt<double>(grc, kGRCTratti + 8, -4);
        CreatePenLine(grc, pen);
    }
    ~View() {
        DeletePenLine(grc, pen);
        DeleteDC(dc);
        TerminateGRC(grc);
    }
};

void BM_DashedLines(benchmark::State& state) {
    View view;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
    std::vector<Vettore3> ends(2 * 10000);
    for (auto& p : ends)
        p = Vettore3{x(random), y(random), 0};
    for (auto _ : state)
        for (size_t i = 0; i < ends.size(); i += 2) {
            const Vettore3 s[2] = {ends[i], ends[i + 1]};
            DrawLineTF(view.grc, s);
        }
    state.counters["lines/s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DashedLines)->Unit(benchmark::kMillisecond);

// Across the view: the visible part is the same, the reach beyond it grows.
void BM_DashedLineBeyondTheView(benchmark::State& state) {
    View view;
    const double reach = static_cast<double>(state.range(0));
    const Vettore3 s[2] = {{-reach, 500, 0}, {kWidth + reach, 540, 0}};
    for (auto _ : state)
        DrawLineTF(view.grc, s);
}
BENCHMARK(BM_DashedLineBeyondTheView)->Arg(0)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_DashedPolylines(benchmark::State& state) {
    View view;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-30, 30);
    constexpr int32_t kPoints = 20;
    std::vector<Vettore3> points(1000 * kPoints);
    for (int32_t i = 0; i < 1000; ++i) {
        Vettore3 p{x(random), y(random), 0};
        for (int32_t k = 0; k < kPoints; ++k) {
            points[i * kPoints + k] = p;
            p.x += step(random), p.y += step(random);
        }
    }
    for (auto _ : state)
        for (int32_t i = 0; i < 1000; ++i)
            DrawPolylineTF(view.grc, points.data() + i * kPoints, kPoints, 1);
    state.counters["polylines/s"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DashedPolylines)->Unit(benchmark::kMillisecond);

void BM_FilledPolygons(benchmark::State& state) {
    View view;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-40, 40);
    std::vector<Vettore3> points(3 * 10000);
    for (size_t i = 0; i < points.size(); i += 3) {
        const Vettore3 p{x(random), y(random), 0};
        points[i] = p;
        points[i + 1] = Vettore3{p.x + step(random), p.y + step(random), 0};
        points[i + 2] = Vettore3{p.x + step(random), p.y + step(random), 0};
    }
    for (auto _ : state)
        for (size_t i = 0; i < points.size(); i += 3)
            DrawPolygon(view.grc, points.data() + i, 3);
    state.counters["polygons/s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilledPolygons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
