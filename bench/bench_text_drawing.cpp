// Labels drawn from glyph outlines on a raster context, as a repaint draws them: the style loaded
// into the view, the text pen, brush and font made, every character's outline fetched, walked,
// clipped and filled (or outlined), and the pick test of the same label; figures in labels per
// second and characters per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/bench_view.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/text_drawing.h"
#include "cad/engine/render/text_extents.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

constexpr int32_t kSide = 400;
const std::u16string kText = u"Pilastro P12 - 40x40";

template <typename T> void PutAt(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}

struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;
    OggettoEspanso label;

    explicit Scene(uint8_t flags) {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(kSide, kSide);
        Attach(module->grc, dc, kSide, kSide);
        const int32_t mode = 1;
        PutAt(module->grc + kGRCModoColore, mode);
        // A label 20 pixels high across the middle of the window.
        RecordStileTesto style;
        InitStileTesto(style);
        style.MD = 2;
        style.TY = flags;
        style.hc = 20 * kPixel;
        CreateOggettoTipo(label, kTipoScritta);
        PutAt(label.fissa + kOffOrigine, Vettore3{20, 200, 0});
        PutAt(label.fissa + kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
        PutAt(label.fissa + kOffScrittaFattore, 1.0);
        label.fissa[kOffScrittaAncora] = 1;
        label.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(kText.size());
        std::memcpy(label.fissa + kOffScrittaTesto, kText.data(), 2 * kText.size());
        PutAt(label.fissa + 128, style);
    }
    ~Scene() {
        TerminateOggetto(label);
        TerminateDocumento(document);
        DeleteDC(dc);
    }
    void Draw() {
        uint8_t* grc = module->grc;
        CaricaStileTesto(*module, label);
        PennaTesto pen;
        CreatePenText(grc, pen);
        Label(grc, Vettore3{20, 200, 0}, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}},
              reinterpret_cast<const char16_t*>(label.fissa + kOffScrittaTesto),
              static_cast<int32_t>(kText.size()));
        DeletePenText(grc, pen);
    }
};

void Figures(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["characters/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kText.size()), benchmark::Counter::kIsRate);
}

void BM_LabelFilled(benchmark::State& state) {
    Scene scene(1 << 2);
    for (auto _ : state)
        scene.Draw();
    Figures(state);
}
BENCHMARK(BM_LabelFilled);

void BM_LabelOutlined(benchmark::State& state) {
    Scene scene(0);
    for (auto _ : state)
        scene.Draw();
    Figures(state);
}
BENCHMARK(BM_LabelOutlined);

void BM_LabelPickTouching(benchmark::State& state) {
    Scene scene(1 << 2);
    uint8_t* grc = scene.module->grc;
    // A pick box beyond the label: every character is tested.
    const BoxQuattroAngoli pick{{{380, 380, 0}, {390, 380, 0}, {390, 390, 0}, {380, 390, 0}}};
    std::memcpy(grc + kGRCBoxSelezione, &pick, sizeof pick);
    const int32_t scopo = 3, zero = 0;
    PutAt(grc + kGRCScopo, scopo);
    for (auto _ : state) {
        PutAt(grc + kGRCStop, zero);
        scene.Draw();
    }
    Figures(state);
}
BENCHMARK(BM_LabelPickTouching);

} // namespace

BENCHMARK_MAIN();
