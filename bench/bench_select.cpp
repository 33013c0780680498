// Window selection of a modify command over a drawing of 200,000 short lines spread over a full
// HD view: a window around a small part of the drawing (about 1% of the lines) and a window around
// all of it, each from an empty list, hit test, acceptance, ties and the highlight included.
// Figures in milliseconds per pick.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/bench_view.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_index.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/grc_access.h"

namespace {

using benchview::PutAt;

constexpr int32_t kLines = 200000;

struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;
    RecordInput input{};

    Scene() {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(benchview::kWidth, benchview::kHeight);
        benchview::Attach(module->grc, dc);
        benchview::AddRandomLines(*module, kLines, benchview::kWidth, benchview::kHeight, 20);
        input.command = 101001; // Trasla
        input.selectionStep = 1;
        input.selectionSet = 1;
        // The view has drawn the module before the user picks: the objects' boxes are worked
        // out and the next repaint makes the module's object index from them.
        Pick(0, 0, benchview::kWidth, benchview::kHeight);
        NuovaRipresaIndiceOggetti(*module);
    }
    ~Scene() {
        SelectListLibera(input);
        TerminateDocumento(document);
        DeleteDC(dc);
    }
    // One crossing window from an empty list; the number of objects selected.
    int32_t Pick(double x0, double y0, double x1, double y1) {
        SelectListLibera(input);
        grc::SetInt(module->grc, kGRCModoFinestraSelezione, 6);
        grc::Put(module->grc, kGRCPrimoVerticeSelezione, Vettore3{x0, y0, 0});
        grc::Put(module->grc, kGRCSecondoVerticeSelezione, Vettore3{x1, y1, 0});
        SelectList(document, *module, input, kSelectFinestra);
        return input.selCount;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void WindowSelection(benchmark::State& state, double fraction) {
    Scene& scene = TheScene();
    const double w = benchview::kWidth * fraction, h = benchview::kHeight * fraction;
    const double x0 = 0.5 * (benchview::kWidth - w), y0 = 0.5 * (benchview::kHeight - h);
    int32_t selected = 0;
    for (auto _ : state)
        selected = scene.Pick(x0, y0, x0 + w, y0 + h);
    state.counters["selected"] = selected;
}

void BM_WindowSelectionOfAPart(benchmark::State& state) {
    WindowSelection(state, 0.1);
}
void BM_WindowSelectionOfEverything(benchmark::State& state) {
    WindowSelection(state, 1.05);
}
BENCHMARK(BM_WindowSelectionOfAPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSelectionOfEverything)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
