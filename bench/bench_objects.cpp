// Objects as every repaint and file load meets them: a million mixed objects packed and expanded
// again through one reused working record and buffer, the same through a module's object table,
// the check every stored object passes (with the blocks it obtains per object), and 100 points
// evaluated on each curve type.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"

// Blocks obtained from the C allocator while counting is on: the engine's memory comes from malloc
// and calloc only, so these counts are the blocks it asks for.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_blocks{0};
extern "C" void* malloc(size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

namespace {

constexpr int32_t kTipi[] = {kTipoPunto,       kTipoRetta,       kTipoQSpline,    kTipoCSpline,
                             kTipoArcoCerchio, kTipoArcoEllisse, kTipoRettangolo, kTipoCerchio,
                             kTipoEllisse,     kTipoPoligono,    kTipoPolilinea,  kTipoQuota,
                             kTipoRiempimento, kTipoImmagine,    kTipoScritta,    kTipoTesto,
                             kTipoModulo,      kTipoSuperficie,  kTipoPrisma,     kTipoCilindro};
constexpr int32_t kNumTipi = sizeof kTipi / sizeof kTipi[0];

void PutI32(uint8_t* p, int32_t v) {
    std::memcpy(p, &v, 4);
}

// An object of the type with an identity frame; every other one carries its own line style.
void Prototipo(OggettoEspanso& o, int32_t tipo, int32_t i) {
    CreateOggettoTipo(o, tipo);
    o.codice = i + 1;
    for (int32_t k = 0; k < 3; ++k)
        ScriviRealeFissa(o.fissa, 24 + 32 * k, 1.0);
    const LayoutOggetto& layout = *LayoutTipoOggetto(tipo);
    for (int32_t k = 0; k < 6 && 104 + 8 * k <= layout.dimFissa; ++k)
        ScriviRealeFissa(o.fissa, 96 + 8 * k, 1.0 + k);
    for (int32_t k = 0; k < 6; ++k) {
        if (layout.riferimento[k] < 0) continue;
        const bool own = k == kIndiceLinea && i % 2 == 1;
        PutI32(o.fissa + layout.riferimento[k], own ? 0 : 1);
        if (own) InitStileLinea(*reinterpret_cast<RecordStileLinea*>(o.fissa + layout.slot[k]));
    }
    if (tipo == kTipoQuota) PutI32(o.fissa + kOffQuotaNumElementi, 0);
    if (tipo == kTipoScritta) o.fissa[kOffScrittaNumCaratteri] = 8;
    if (tipo == kTipoPolilinea) {
        // A segment and an arc piece.
        const int32_t n = 2, size = 16 + 24 + 48;
        PutI32(o.fissa + kOffPolilineaNumElementi, n);
        PutI32(o.fissa + kOffPolilineaDimVariabile, size);
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        const TestaElementoPL heads[2] = {{kElementoSegmento, 24}, {kElementoArco, 48}};
        const double bodies[9] = {1, 0, 0, 1, 1, 0, 0, 2, 0};
        std::memcpy(o.variabile, heads, sizeof heads);
        std::memcpy(o.variabile + 16, bodies, sizeof bodies);
    } else if (layout.dimVariabile >= 0 && tipo != kTipoQuota) {
        PutI32(o.fissa + layout.dimVariabile, 32);
        if (layout.dimVariabile2 >= 0) PutI32(o.fissa + layout.dimVariabile2, 0);
    }
    if (tipo == kTipoPoligono) PutI32(o.fissa + 104, 6);
    o.numReali = 2;
    o.reali[1] = 0.25;
}

struct Prototipi {
    std::vector<OggettoEspanso> oggetti;
    Prototipi() {
        oggetti.resize(2 * kNumTipi);
        for (int32_t i = 0; i < 2 * kNumTipi; ++i)
            Prototipo(oggetti[static_cast<size_t>(i)], kTipi[i % kNumTipi], i / kNumTipi);
    }
    ~Prototipi() {
        for (OggettoEspanso& o : oggetti)
            TerminateOggetto(o);
    }
};

// Pack and expand again, through one working record and one packing buffer.
void BM_PackExpandMixed(benchmark::State& state) {
    Prototipi prototipi;
    OggettoEspanso working;
    CreateOggetto(working);
    uint8_t* buffer = nullptr;
    int32_t capacity = 0;
    const int64_t n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            OggettoEspanso& o = prototipi.oggetti[static_cast<size_t>(i % (2 * kNumTipi))];
            DescrittoreOggetto d{};
            ComprimiOggettoBuffer(o, d, buffer, capacity);
            EspandiOggetto(working, buffer, d);
            benchmark::DoNotOptimize(working.fissa[0]);
        }
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate);
    Deallocate(buffer);
    TerminateOggetto(working);
}
BENCHMARK(BM_PackExpandMixed)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with a new packed block per object, as the stored-object routines hand it on.
void BM_PackNewBlockMixed(benchmark::State& state) {
    Prototipi prototipi;
    uint8_t* block = nullptr;
    Allocate(block, 64);
    const int64_t n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            DescrittoreOggetto d{};
            ComprimiOggetto(prototipi.oggetti[static_cast<size_t>(i % (2 * kNumTipi))], d, block);
            benchmark::DoNotOptimize(block[0]);
        }
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate);
    Deallocate(block);
}
BENCHMARK(BM_PackNewBlockMixed)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The check every object a command or an import stores passes first (OggettoAmmesso: packed as
// stored and expanded as a reader expands it): objects per second, and the blocks obtained per
// object once the check has met every kind (expected 0).
void BM_AdmitMixed(benchmark::State& state) {
    Prototipi prototipi;
    RecordModulo module{};
    const int64_t n = state.range(0);
    const auto count = static_cast<int64_t>(prototipi.oggetti.size());
    for (int64_t i = 0; i < count; ++i)
        benchmark::DoNotOptimize(OggettoAmmesso(module, prototipi.oggetti[static_cast<size_t>(i)]));
    g_blocks = 0;
    for (auto _ : state) {
        g_counting = true;
        for (int64_t i = 0; i < n; ++i)
            benchmark::DoNotOptimize(
                OggettoAmmesso(module, prototipi.oggetti[static_cast<size_t>(i % count)]));
        g_counting = false;
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate);
    state.counters["blocks_per_object"] =
        static_cast<double>(g_blocks.load()) / static_cast<double>(state.iterations() * n);
}
BENCHMARK(BM_AdmitMixed)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A module of a million objects: pack every object into the object table, then expand them all
// as a repaint does.
void BM_ModuleTableMixed(benchmark::State& state) {
    Prototipi prototipi;
    const int64_t n = state.range(0);
    OggettoEspanso working;
    CreateOggetto(working);
    uint8_t* buffer = nullptr;
    int32_t capacity = 0;
    for (auto _ : state) {
        Box box;
        CreateBox(box, kBoxOggetti);
        for (int64_t i = 0; i < n; ++i) {
            DescrittoreOggetto d{};
            ComprimiOggettoBuffer(prototipi.oggetti[static_cast<size_t>(i % (2 * kNumTipi))], d, buffer,
                                  capacity);
            BoxElementIns(box, box.count + 1, &d, buffer);
        }
        for (int32_t pos = 1; pos <= box.count; ++pos) {
            DescrittoreOggetto d;
            std::memcpy(&d, BoxElementAt(box, pos), sizeof d);
            EspandiOggetto(working, BoxElementData(box, pos), d);
        }
        benchmark::DoNotOptimize(working.fissa[0]);
        state.PauseTiming();
        TerminateBox(box);
        state.ResumeTiming();
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate);
    Deallocate(buffer);
    TerminateOggetto(working);
}
BENCHMARK(BM_ModuleTableMixed)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 points (mode 0) and 100 tangents on one curve of each type, in world coordinates.
void BM_CurvePoints(benchmark::State& state) {
    const int32_t tipo = static_cast<int32_t>(state.range(0));
    OggettoEspanso o;
    Prototipo(o, tipo, 0);
    if (tipo == kTipoArcoCerchio || tipo == kTipoArcoEllisse)
        ScriviRealeFissa(o.fissa, tipo == kTipoArcoCerchio ? 112 : 120, 2.0);
    const int32_t elementi = tipo == kTipoPolilinea ? 2 : 1;
    for (auto _ : state) {
        for (int32_t e = 1; e <= elementi; ++e)
            for (int32_t i = 0; i < 100 / elementi; ++i) {
                Vettore3 p, d;
                GetPointOnCurve(o, p, i / 99.0, e, kModoPunto);
                GetPointOnCurve(o, d, i / 99.0, e, kModoTangente);
                benchmark::DoNotOptimize(p);
                benchmark::DoNotOptimize(d);
            }
    }
    state.SetLabel(std::to_string(tipo));
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 100), benchmark::Counter::kIsRate);
    TerminateOggetto(o);
}
BENCHMARK(BM_CurvePoints)
    ->Arg(kTipoRetta)
    ->Arg(kTipoQSpline)
    ->Arg(kTipoCSpline)
    ->Arg(kTipoArcoCerchio)
    ->Arg(kTipoArcoEllisse)
    ->Arg(kTipoCerchio)
    ->Arg(kTipoEllisse)
    ->Arg(kTipoPolilinea);

// The standard polygonal approximation of each closed or open curve type.
void BM_PolygonalPoints(benchmark::State& state) {
    const int32_t tipo = static_cast<int32_t>(state.range(0));
    OggettoEspanso o;
    Prototipo(o, tipo, 0);
    Vettore3* buffer = nullptr;
    int32_t count = 0;
    for (auto _ : state) {
        GetPolygonalOnCurve(o, buffer, count);
        benchmark::DoNotOptimize(buffer[0]);
    }
    state.SetLabel(std::to_string(tipo) + ": " + std::to_string(count) + " points");
    Deallocate(buffer);
    TerminateOggetto(o);
}
BENCHMARK(BM_PolygonalPoints)
    ->Arg(kTipoQSpline)
    ->Arg(kTipoArcoCerchio)
    ->Arg(kTipoEllisse)
    ->Arg(kTipoPoligono)
    ->Arg(kTipoPolilinea);

} // namespace

BENCHMARK_MAIN();
