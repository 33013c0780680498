// Drawing through a device context into a 1920 x 1080 back buffer: short thin lines one call
// each, and polylines, as a repaint of a drawing issues them. Reports lines per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

// Times four ways of drawing on a raster device context. Each benchmark creates its context and
// geometry before the timed loop, so the loop holds little besides drawing calls. ShortLines and
// Polylines walk the path made by Points, while the other two select a polygon as the clip region
// and draw against it. Work is counted in lines or pixels and handed over as a rate counter, which
// the library divides by the measured time.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The same pseudo-random points on every run.
std::vector<POINT> Points(size_t n, uint32_t seed) {
    std::vector<POINT> points(n);
    uint32_t state = seed;
    auto next = [&state] {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32, which is well
        // defined.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        return state >> 8;
    };
    int32_t x = kWidth / 2;
    int32_t y = kHeight / 2;
    for (POINT& p : points) {
        // Short steps of up to 20 pixels, kept on the buffer.
        x = static_cast<int32_t>((x + static_cast<int32_t>(next() % 41) - 20 + kWidth) % kWidth);
        // The remainder 0 to 40 less 20 gives a step of -20 to 20. Adding kHeight first keeps the
        // left operand of % from going negative: y = 5 with step -20 gives 1065, the opposite
        // edge, so a wrapping step yields one long line.
        y = static_cast<int32_t>((y + static_cast<int32_t>(next() % 41) - 20 + kHeight) % kHeight);
        p = POINT{x, y};
    }
    return points;
}

void ShortLines(benchmark::State& state) {
    const int rop = static_cast<int>(state.range(0));
    constexpr size_t kLines = 100000;
    const HDC dc = CreateRasterDC(kWidth, kHeight);
    const HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
    SelectObject(dc, pen);
    SetROP2(dc, rop);
    // Line i runs from point i to point i + 1, so 100000 lines need 100001 points.
    const std::vector<POINT> points = Points(kLines + 1, 7);
    for (auto _ : state) {
        for (size_t i = 0; i < kLines; ++i) {
            MoveToEx(dc, points[i].x, points[i].y, nullptr);
            LineTo(dc, points[i + 1].x, points[i + 1].y);
        }
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(kLines) * state.iterations(), benchmark::Counter::kIsRate);
    // A pen must not be deleted while it is selected into a context, so a stock pen takes its
    // place first.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteDC(dc);
}
// The argument is the raster operation: R2_COPYPEN overwrites the pixel, R2_XORPEN combines the
// pen with what is already there.
BENCHMARK(ShortLines)->Arg(R2_COPYPEN)->Arg(R2_XORPEN)->Unit(benchmark::kMillisecond);

void Polylines(benchmark::State& state) {
    constexpr size_t kPolylines = 10000;
    const auto pointsEach = static_cast<int32_t>(state.range(0));
    const HDC dc = CreateRasterDC(kWidth, kHeight);
    const HPEN pen = CreatePen(PS_SOLID, 0, RGB(200, 0, 0));
    SelectObject(dc, pen);
    // One continuous walk, cut into slices: polyline i starts at index i * pointsEach.
    const std::vector<POINT> points = Points(kPolylines * pointsEach, 11);
    for (auto _ : state) {
        for (size_t i = 0; i < kPolylines; ++i)
            Polyline(dc, points.data() + i * pointsEach, pointsEach);
    }
    // A polyline of n points has n - 1 lines, so 10 points each make 90000 lines a pass.
    state.counters["lines_per_second"] = benchmark::Counter(
        static_cast<double>(kPolylines) * (pointsEach - 1) * state.iterations(), benchmark::Counter::kIsRate);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteDC(dc);
}
BENCHMARK(Polylines)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Hatch lines across a fill under a round clip region of many bands, as pattern fills draw them.
void HatchUnderClipRegion(benchmark::State& state) {
    constexpr int kLinesPerPass = 2000;
    const HDC dc = CreateRasterDC(kWidth, kHeight);
    std::vector<POINT> circle;
    for (int i = 0; i < 360; ++i) {
        const double a = i * 3.14159265358979 / 180.0;
        circle.push_back(POINT{static_cast<int32_t>(960 + 500 * std::cos(a)),
                               static_cast<int32_t>(540 + 500 * std::sin(a))});
    }
    const HRGN region = CreatePolygonRgn(circle.data(), static_cast<int32_t>(circle.size()), ALTERNATE);
    SelectClipRgn(dc, region);
    // SelectClipRgn works with a copy of the region, so the handle can go at once.
    DeleteObject(region);
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerPass; ++i) {
            // Multiplying before dividing keeps the rows spread over the full height: i = 1999
            // gives row 1079, where dividing first would give 0 throughout.
            MoveToEx(dc, 0, i * kHeight / kLinesPerPass, nullptr);
            LineTo(dc, kWidth, i * kHeight / kLinesPerPass + 400);
        }
    }
    state.counters["lines_per_second"] = benchmark::Counter(
        static_cast<double>(kLinesPerPass) * state.iterations(), benchmark::Counter::kIsRate);
    DeleteDC(dc);
}
BENCHMARK(HatchUnderClipRegion)->Unit(benchmark::kMillisecond);

// A shaded face painted pixel by pixel where its clip region lets pixels through.
void ShadedFacePixels(benchmark::State& state) {
    const HDC dc = CreateRasterDC(kWidth, kHeight);
    // The vertex (900, 700) cuts a notch into the lower side, so a row such as y = 900 crosses the
    // face in two separate spans.
    const POINT face[5] = {{200, 100}, {1700, 150}, {1500, 1000}, {900, 700}, {300, 950}};
    const HRGN region = CreatePolygonRgn(face, 5, ALTERNATE);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    // Summed over all iterations, so the counter below is not multiplied by their number.
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int y = 1; y < kHeight; ++y)
            for (int x = 1; x < kWidth; ++x)
                if (PtVisible(dc, x, y)) {
                    SetPixel(dc, x, y, RGB(x & 0xFF, y & 0xFF, 128));
                    ++pixels;
                }
    }
    state.counters["pixels_per_second"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
    DeleteDC(dc);
}
BENCHMARK(ShadedFacePixels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
