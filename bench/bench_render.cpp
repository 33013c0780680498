// Repaint of a module of 100,000 thin lines into a 1920 x 1080 back buffer, and 10,000 thin
// polylines of 20 points drawn through the same view record; figures in frames per second.
// Then large drawings in a 1600 x 1000 buffer: 200,000 and 1,000,000 mixed thin objects (lines,
// polylines of four segments and circle arcs, a third each) repainted whole, and the 1,000,000
// seen at ten times the scale, where a hundredth of them is in view; figures in milliseconds per
// repaint and objects per second. With BENCH_RENDER_PIXELS set to a path prefix, each large
// drawing's pixels after its first repaints are written to <prefix>-<benchmark arguments>.bin, so
// that two builds can be compared byte for byte.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_view.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/thin_lines.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// Gives an object a plain colour and the line style, appends it packed to the module and frees
// its working record; block and capacity are the packing buffer reused from object to object.
void AppendStyled(RecordModulo* module, OggettoEspanso& o, const RecordStileLinea& style, uint8_t*& block,
                  int32_t& capacity) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
    PutAt(o.fissa, layout->slot[kIndiceLinea], style);
    DescrittoreOggetto d{};
    ComprimiOggettoBuffer(o, d, block, capacity);
    BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, block);
    TerminateOggetto(o);
}

struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;

    explicit Scene(int32_t lines) {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(module->grc, dc);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        for (int32_t i = 0; i < lines; ++i) {
            OggettoEspanso o;
            CreateOggettoTipo(o, kTipoRetta);
            o.codice = i + 1;
            const Vettore3 a{x(random), y(random), 0};
            PutAt(o.fissa, kOffOrigine, a);
            PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
            PutAt(o.fissa, kDimRiferimento, Vettore3{x(random) / 8 - a.x / 8, y(random) / 8 - a.y / 8, 0});
            AppendStyled(module, o, style, block, capacity);
        }
        if (block) Deallocate(block);
    }
    ~Scene() {
        DeleteDC(dc);
        TerminateDocumento(document);
    }
};

void BM_RepaintLines(benchmark::State& state) {
    Scene scene(100000);
    const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
    for (auto _ : state) {
        OnDrawMD(scene.document, *scene.module, request);
        for (int32_t p = 1; p <= scene.module->oggetti.count; ++p)
            DisegnaOggettoCDM(scene.document, *scene.module, p);
        OnDrawMDEnd(scene.document, *scene.module, request);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintLines)->Unit(benchmark::kMillisecond);

void BM_ThinPolylines(benchmark::State& state) {
    Scene scene(0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-30, 30);
    constexpr int32_t kPoints = 20;
    std::vector<Vettore3> points(10000 * kPoints);
    for (int32_t i = 0; i < 10000; ++i) {
        Vettore3 p{x(random), y(random), 0};
        for (int32_t k = 0; k < kPoints; ++k) {
            points[i * kPoints + k] = p;
            p.x += step(random), p.y += step(random);
        }
    }
    uint8_t* grc = scene.module->grc;
    SetModeDraw(grc, kModoOggetti);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    for (auto _ : state)
        for (int32_t i = 0; i < 10000; ++i)
            DrawPolylineCF(grc, points.data() + i * kPoints, kPoints, 1);
    DeletePenLine(grc, pen);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThinPolylines)->Unit(benchmark::kMillisecond);

// A drawing of `count` thin objects spread over a 1600 x 1000 window: lines, polylines of four
// segments and circle arcs in turn, from a few pixels to a few tens across, as a large drawing
// shows its objects at its full extent.
struct MixedScene {
    static constexpr int32_t kW = 1600, kH = 1000;
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;

    explicit MixedScene(int32_t count) {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(kW, kH);
        Attach(module->grc, dc, kW, kH);
        std::mt19937 random(13);
        std::uniform_real_distribution<double> x(0, kW), y(0, kH), step(-8, 8), radius(1.5, 12),
            angle(0, 6.283185307179586);
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        for (int32_t i = 0; i < count; ++i) {
            static constexpr int32_t kTypes[3] = {kTipoRetta, kTipoPolilinea, kTipoArcoCerchio};
            const int32_t type = kTypes[i % 3];
            OggettoEspanso o;
            CreateOggettoTipo(o, type);
            o.codice = i + 1;
            PutAt(o.fissa, kOffOrigine, Vettore3{x(random), y(random), 0});
            PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
            if (type == kTipoRetta) {
                PutAt(o.fissa, kDimRiferimento, Vettore3{2 * step(random), 2 * step(random), 0});
            } else if (type == kTipoArcoCerchio) {
                const double geometry[3] = {radius(random), angle(random), angle(random)};
                PutAt(o.fissa, kDimRiferimento, geometry);
            } else {
                constexpr int32_t kElements = 4;
                TestaElementoPL heads[kElements];
                double bodies[3 * kElements];
                for (int32_t k = 0; k < kElements; ++k) {
                    heads[k] = {kElementoSegmento, 24};
                    bodies[3 * k] = step(random), bodies[3 * k + 1] = step(random), bodies[3 * k + 2] = 0;
                }
                const int32_t size = static_cast<int32_t>(sizeof heads + sizeof bodies);
                Reallocate(o.variabile, size);
                o.dimVariabile = size;
                std::memcpy(o.variabile, heads, sizeof heads);
                std::memcpy(o.variabile + sizeof heads, bodies, sizeof bodies);
                PutAt(o.fissa, kOffPolilineaNumElementi, kElements);
                PutAt(o.fissa, kOffPolilineaDimVariabile, size);
            }
            AppendStyled(module, o, style, block, capacity);
        }
        if (block) Deallocate(block);
    }
    ~MixedScene() {
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    // Ten times the scale about the window's centre.
    void Zoom() {
        const double origin[3] = {kW * 0.45, kH * 0.45, 10 * kPixel};
        SetVistaGRC(module->grc, origin, 11);
    }
    // everyPosition: the loop hands every position to DisegnaOggettoCDM; otherwise it draws the
    // list of positions the repaint may draw, as the view does.
    void Repaint(bool everyPosition) {
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *module, request);
        if (!everyPosition && OggettiDaDisegnareCDM(*module, positions)) {
            for (const int32_t p : positions)
                DisegnaOggettoCDM(document, *module, p);
        } else {
            for (int32_t p = 1; p <= module->oggetti.count; ++p)
                DisegnaOggettoCDM(document, *module, p);
        }
        OnDrawMDEnd(document, *module, request);
    }
    std::vector<int32_t> positions;

    // Writes the buffer's pixels, row by row, to path.
    void WritePixels(const std::string& path) const {
        std::vector<COLORREF> pixels;
        pixels.reserve(static_cast<size_t>(kW) * kH);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(pixels.data(), sizeof(COLORREF), pixels.size(), file);
            std::fclose(file);
        }
    }
};

void RepaintMixed(benchmark::State& state, bool zoomed) {
    MixedScene scene(static_cast<int32_t>(state.range(0)));
    const bool everyPosition = state.range(1) != 0;
    if (zoomed) scene.Zoom();
    // A view's first repaint works out the objects' boxes, the next makes the object index.
    scene.Repaint(everyPosition);
    scene.Repaint(everyPosition);
    if (const char* prefix = std::getenv("BENCH_RENDER_PIXELS"))
        scene.WritePixels(std::string(prefix) + "-" + (zoomed ? "zoomed-" : "") + std::to_string(state.range(0)) +
                          "-" + std::to_string(state.range(1)) + ".bin");
    for (auto _ : state)
        scene.Repaint(everyPosition);
    state.counters["objects_per_second"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_RepaintMixed(benchmark::State& state) {
    RepaintMixed(state, false);
}
void BM_RepaintMixedZoomed(benchmark::State& state) {
    RepaintMixed(state, true);
}
BENCHMARK(BM_RepaintMixed)
    ->ArgNames({"objects", "every_position"})
    ->ArgsProduct({{200000, 1000000}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintMixedZoomed)
    ->ArgNames({"objects", "every_position"})
    ->ArgsProduct({{1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
