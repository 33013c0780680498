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
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/text_extents.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

template <typename T> void PutAt(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}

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

RecordStileTesto Style() {
    RecordStileTesto s;
    InitStileTesto(s);
    s.hc = 2.5;
    return s;
}

void MakeLabel(OggettoEspanso& o, const std::u16string& text) {
    CreateOggettoTipo(o, kTipoScritta);
    PutAt(o.fissa + kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
    PutAt(o.fissa + 96, 1.0);
    o.fissa[105] = 5;
    o.fissa[106] = static_cast<uint8_t>(text.size());
    std::memcpy(o.fissa + 272, text.data(), 2 * text.size());
    PutAt(o.fissa + 128, Style());
}

void MakeText(OggettoEspanso& o, const std::vector<std::u16string>& lines) {
    CreateOggettoTipo(o, kTipoTesto);
    PutAt(o.fissa + kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
    PutAt(o.fissa + kOffTestoFattore, 1.0);
    PutAt(o.fissa + kOffTestoPassoY, 4.0);
    o.fissa[kOffTestoAncora] = 1;
    PutAt(o.fissa + 152, Style());
    std::vector<uint8_t> data;
    for (const std::u16string& line : lines) {
        const auto* b = reinterpret_cast<const uint8_t*>(line.data());
        data.insert(data.end(), b, b + 2 * line.size());
    }
    const int32_t characters = static_cast<int32_t>(data.size());
    auto word = [&](int32_t v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        data.insert(data.end(), b, b + 4);
    };
    word(static_cast<int32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        word(2);
    for (const std::u16string& line : lines) {
        const int16_t length = static_cast<int16_t>(2 * line.size());
        const auto* b = reinterpret_cast<const uint8_t*>(&length);
        data.insert(data.end(), b, b + 2);
    }
    Reallocate(o.variabile, static_cast<int32_t>(data.size()));
    o.dimVariabile = static_cast<int32_t>(data.size());
    std::memcpy(o.variabile, data.data(), data.size());
    PutAt(o.fissa + kOffTestoCaratteri, characters);
    PutAt(o.fissa + kOffTestoTabella, static_cast<int32_t>(data.size()) - characters);
}

void BM_LabelBorder(benchmark::State& state) {
    Scene scene;
    OggettoEspanso label;
    MakeLabel(label, u"Pilastro P12 - 40x40");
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
    MakeText(text, {u"Trave T3", u"IPE 300 S275", u"L = 6.40 m"});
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
