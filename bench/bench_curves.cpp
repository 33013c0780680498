// Repaint of a module of 10,000 circles (100 points each at this size) into a 1920 x 1080 back
// buffer, thin and 3 pixels wide, and of 2,000 polylines of eight mixed elements with thick
// mitred joins; figures in frames per second.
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
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/repaint.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// Owns one document with a single drawing module attached to a raster back buffer. Objects are
// added first and then repainted as often as needed. The packing block is kept from one Add to the
// next and freed once at the end.
struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;
    uint8_t* block = nullptr;
    int32_t capacity = 0;

    // The module must exist before the device context can be attached to its view record.
    Scene() {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(module->grc, dc);
    }
    ~Scene() {
        if (block) Deallocate(block);
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    // Colour and a continuous line style of the given width, then packed into the module.
    void Add(OggettoEspanso& o, double width) {
        // The places of the colour and line style depend on the object type, so they are taken
        // from its layout and not from fixed offsets.
        const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
        RecordStileLinea style;
        InitStileLinea(style);
        style.sp = width;
        style.LJ = 3;
        // The identity matrix leaves the object unrotated.
        PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
        PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
        PutAt(o.fissa, layout->slot[kIndiceLinea], style);
        // The code equals the position the object is about to take, so codes run from 1 without
        // gaps.
        o.codice = module->oggetti.count + 1;
        DescrittoreOggetto d{};
        // Packing works on the finished object, so every field must be set before this call.
        ComprimiOggettoBuffer(o, d, block, capacity);
        BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, block);
    }
    // Draws the whole module between the begin and end calls, one object at a time by its
    // position, counted from 1.
    void Repaint() {
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *module, request);
        for (int32_t p = 1; p <= module->oggetti.count; ++p)
            DisegnaOggettoCDM(document, *module, p);
        OnDrawMDEnd(document, *module, request);
    }
};

void BM_RepaintCircles(benchmark::State& state) {
    // The scene is built before the timed loop, so only repainting is measured.
    Scene scene;
    // The fixed seed gives the same circles for both widths and on every run, so the figures can
    // be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), r(5, 60);
    for (int32_t i = 0; i < 10000; ++i) {
        OggettoEspanso o;
        CreateOggettoTipo(o, kTipoCerchio);
        PutAt(o.fissa, kOffOrigine, Vettore3{x(random), y(random), 0});
        PutAt(o.fissa, kDimRiferimento, r(random));
        scene.Add(o, static_cast<double>(state.range(0)));
        // The module keeps the packed form, so the expanded object can be released as soon as it
        // is added.
        TerminateOggetto(o);
    }
    for (auto _ : state)
        scene.Repaint();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintCircles)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_RepaintThickPolylines(benchmark::State& state) {
    Scene scene;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-30, 30);
    for (int32_t i = 0; i < 2000; ++i) {
        // Segments, quadratic pieces and arcs in turn: headers, then bodies.
        constexpr int32_t kElements = 8;
        std::vector<TestaElementoPL> heads;
        std::vector<double> bodies;
        for (int32_t k = 0; k < kElements; ++k) {
            const double dx = step(random), dy = step(random);
            // With eight elements the remainder gives three segments (k = 0, 3, 6), three
            // quadratic pieces (1, 4, 7) and two arcs (2, 5).
            switch (k % 3) {
            case 0:
                // The second number is the body size in bytes and must match what is appended: 24
                // for three doubles here, 48 for six doubles below.
                heads.push_back({kElementoSegmento, 24});
                bodies.insert(bodies.end(), {dx, dy, 0});
                break;
            case 1:
                heads.push_back({kElementoQSpline, 48});
                // The first point (dx, 0) is the corner between start and end, so the piece bends
                // whenever dx and dy are both nonzero.
                bodies.insert(bodies.end(), {dx, 0, 0, dx, dy, 0});
                break;
            default:
                heads.push_back({kElementoArco, 48});
                // The first point is the middle of the chord moved sideways by a quarter of its
                // length, so it is off the line unless the step is zero. For dx = 20 and dy = 0
                // the points are (10, 5) and (20, 0).
                bodies.insert(bodies.end(), {dx / 2 - dy / 4, dy / 2 + dx / 4, 0, dx, dy, 0});
                break;
            }
        }
        OggettoEspanso o;
        CreateOggettoTipo(o, kTipoPolilinea);
        // Eight headers of 8 bytes make 64. The bodies hold 3 * 3 + 3 * 6 + 2 * 6 = 39 doubles, or
        // 312 bytes, so size is 376.
        const int32_t size = static_cast<int32_t>(8 * heads.size() + 8 * bodies.size());
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        std::memcpy(o.variabile, heads.data(), 8 * heads.size());
        // The bodies start right behind the last header, at byte 64.
        std::memcpy(o.variabile + 8 * heads.size(), bodies.data(), 8 * bodies.size());
        PutAt(o.fissa, kOffPolilineaNumElementi, kElements);
        // The size is stored in the fixed part as well as in dimVariabile, and both must agree
        // with the bytes copied above.
        PutAt(o.fissa, kOffPolilineaDimVariabile, size);
        PutAt(o.fissa, kOffOrigine, Vettore3{x(random), y(random), 0});
        scene.Add(o, 3);
        TerminateOggetto(o);
    }
    for (auto _ : state)
        scene.Repaint();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintThickPolylines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
