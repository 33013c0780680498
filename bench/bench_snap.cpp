// Object snap while the cursor moves: a drawing module of 200,000 short objects (lines, circle
// arcs and circles, a third each) spread over a 1920 x 1080 view at one world unit per pixel, and
// the cursor stepping over 1,000 positions with end, middle, intersection and centre snap on.
// Figure: microseconds per cursor position (the snap of one mouse move).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_view.h"
#include "cad/engine/commands/snap.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/geometry/rotation.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// Fills one module with pseudo-random objects packed one by one into its store, then replays a
// fixed cursor path through Snap. The scene owns the document, the raster context and the input
// record, and that record carries over from one snap to the next. One pass over the path runs
// untimed before the measured passes, which add up their own wall-clock time and the number of
// hits.
constexpr int32_t kObjects = 200000;
constexpr int32_t kPositions = 1000;

struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;
    // Raw bytes read as a RecordInput. The zero fill makes boxA.kind start at 0, which the
    // destructor takes as no box to end.
    std::vector<uint8_t> input;

    Scene() : input(sizeof(RecordInput), 0) {
        ValoriPRO().aperturaPick = 0.002;
        ValoriPRO().aperturaSnap = 0.004;
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(module->grc, dc);
        // The fixed seed gives every run the same drawing. Objects share this one stream, so an
        // extra draw for one of them shifts all that follow.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), d(-6, 6), r(1, 5), a(0, 6.28);
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        // Both outlive the loop so that one packing buffer serves object after object; it is freed
        // once, after the last.
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        const int32_t types[3] = {kTipoRetta, kTipoArcoCerchio, kTipoCerchio};
        for (int32_t i = 0; i < kObjects; ++i) {
            OggettoEspanso o;
            CreateOggettoTipo(o, types[i % 3]);
            o.codice = i + 1;
            PutAt(o.fissa, kOffOrigine, Vettore3{x(random), y(random), 0});
            PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
            if (o.tipo == kTipoRetta) {
                // Each component lies between -6 and 6, so the vector is at most about 8.5 units
                // long.
                PutAt(o.fissa, kDimRiferimento, Vettore3{d(random), d(random), 0});
            } else {
                PutAt(o.fissa, 96, r(random));
                if (o.tipo == kTipoArcoCerchio) {
                    PutAt(o.fissa, 104, a(random));
                    PutAt(o.fissa, 112, 2.0);
                }
            }
            // The colour and line style slots are looked up by object type.
            const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
            PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
            PutAt(o.fissa, layout->slot[kIndiceLinea], style);
            DescrittoreOggetto desc{};
            ComprimiOggettoBuffer(o, desc, block, capacity);
            // Inserting at count + 1 appends, so the store keeps the order of codice.
            BoxElementIns(module->oggetti, module->oggetti.count + 1, &desc, block);
            TerminateOggetto(o);
        }
        if (block) Deallocate(block);
    }
    ~Scene() {
        RecordInput& r = *reinterpret_cast<RecordInput*>(input.data());
        if (r.boxA.kind != 0) TerminateBox(r.boxA);
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    int32_t SnapAt(double x, double y) {
        RisultatoSnap s{};
        s.puntoVista = {x, y, 0};
        int32_t mask = kSnapFinale | kSnapMedio | kSnapIntersezione | kSnapCentro;
        Snap(document, *module, *reinterpret_cast<RecordInput*>(input.data()), s, mask);
        return s.stato;
    }
};

void BM_SnapCursorMoves(benchmark::State& state) {
    Scene scene;
    std::vector<Vettore3> path;
    // x runs from 100 to 1798.3 and y stays within 140 and 940, inside the view; 999 x 0.02 =
    // 19.98 radians makes about 3.2 waves.
    for (int32_t k = 0; k < kPositions; ++k)
        path.push_back({100 + 1700.0 * k / kPositions, 540 + 400 * std::sin(k * 0.02), 0});
    for (const Vettore3& p : path) // the first pass brings the cached extents up to date
        scene.SnapAt(p.x, p.y);
    int64_t found = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Vettore3& p : path)
            found += scene.SnapAt(p.x, p.y) == 1;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // For example, 0.6 s over 3 passes of 1,000 positions gives 200 microseconds per move.
    state.counters["us_per_move"] = 1e6 * seconds / (static_cast<double>(state.iterations()) * kPositions);
    state.counters["found_per_pass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
// One iteration is a whole pass, so the milliseconds shown per iteration are roughly the
// microseconds per move.
BENCHMARK(BM_SnapCursorMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
