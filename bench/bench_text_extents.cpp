// The first extents of a drawing full of texts: the border of a label (style loaded into the
// view, font made and released, characters measured) and the corners of a three-line text,
// each measured from scratch as a stale box is; figures in objects per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_view.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/text_extents.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;

    Scene() {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(64, 64);
        Attach(module->grc, dc, 64, 64);
    }
    ~Scene() {
        TerminateDocumento(document);
        DeleteDC(dc);
    }
};

void BM_LabelBorder(benchmark::State& state) {
    Scene scene;
    OggettoEspanso label;
    texttest::MakeLabel(label, u"Pilastro P12 - 40x40", 5, 1.0, {0, 0, 0}, texttest::Identity(), texttest::Style(2.5));
    Vettore3 corners[6];
    for (auto _ : state) {
        int32_t count = 0;
        LimitiLabel(*scene.module, label, corners, count);
        benchmark::DoNotOptimize(corners);
    }
    TerminateOggetto(label);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelBorder);

void BM_TextCorners(benchmark::State& state) {
    Scene scene;
    OggettoEspanso text;
    texttest::MakeText(text, {u"Trave T3", u"IPE 300 S275", u"L = 6.40 m"}, 1, 0.0, 4.0, 1.0, texttest::Style(2.5));
    Vettore3 corners[18];
    for (auto _ : state) {
        int32_t count = 0;
        LimitiTesto(*scene.module, text, corners, count);
        benchmark::DoNotOptimize(corners);
    }
    TerminateOggetto(text);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextCorners);

} // namespace

BENCHMARK_MAIN();
