// Objects stored one by one into a drawing module as the exchange import and the commands store
// them (object access by code, which checks each object first): 200,000 lines and circles with
// their line style inline, into a fresh module each run. Reports objects per second and the
// blocks obtained from the allocator per object stored.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/rotation.h"

// Blocks obtained from the C allocator while counting is on: the engine's memory comes from
// malloc and calloc only.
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

constexpr int32_t kOggetti = 200000;

void BM_StoreMixed(benchmark::State& state) {
    OggettoEspanso prototypes[2] = {};
    MatriceRotazione identity;
    MatRotazN(identity, 1);
    for (int32_t k = 0; k < 2; ++k) {
        OggettoEspanso& o = prototypes[k];
        CreateOggettoTipo(o, k ? kTipoCerchio : kTipoRetta);
        std::memcpy(o.fissa + 24, identity.m, 72);
        const double size = 1.5;
        std::memcpy(o.fissa + 96, &size, 8);
        RecordStileLinea line{};
        line.TY = 1;
        line.lc = 1;
        std::memcpy(o.fissa + LayoutTipoOggetto(o.tipo)->slot[1], &line, sizeof line);
    }
    int64_t blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RecordDocumento document{};
        CreateDocumento(document);
        RecordModulo* module = nullptr;
        InsertNewModulo(document, module, kModuloDisegno, u"Grande");
        // The temporary document of an import records no undo steps.
        void* undo = module->undo;
        module->undo = nullptr;
        g_blocks = 0;
        state.ResumeTiming();
        g_counting = true;
        for (int32_t i = 0; i < kOggetti; ++i) {
            OggettoEspanso& o = prototypes[i % 2];
            const double origin[3] = {i * 0.25, i * 0.5, 0};
            std::memcpy(o.fissa, origin, 24);
            AccessMDOgg(document, *module, o, module->oggetti.count + 1, kAccessoInserisci, 0, 0);
        }
        g_counting = false;
        state.PauseTiming();
        blocks += g_blocks.load();
        module->undo = undo;
        TerminateDocumento(document);
        state.ResumeTiming();
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kOggetti), benchmark::Counter::kIsRate);
    state.counters["blocks_per_object"] =
        static_cast<double>(blocks) / static_cast<double>(state.iterations() * kOggetti);
    for (OggettoEspanso& o : prototypes)
        TerminateOggetto(o);
}
BENCHMARK(BM_StoreMixed)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
