// Repaint of a module of 100,000 thin lines into a 1920 x 1080 back buffer, and 10,000 thin
// polylines of 20 points drawn through the same view record; figures in frames per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_view.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/thin_lines.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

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
        const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRetta);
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
            PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
            PutAt(o.fissa, layout->slot[kIndiceLinea], style);
            DescrittoreOggetto d{};
            ComprimiOggettoBuffer(o, d, block, capacity);
            BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, block);
            TerminateOggetto(o);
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

} // namespace

BENCHMARK_MAIN();
