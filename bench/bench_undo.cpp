// 100,000 lines inserted one by one through the object access routines with undo on (the whole
// run collected as one undo record), then undone and redone as one record each way.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/undo.h"

namespace {

// Times three phases over the same 100,000 insertions: making them, undoing them and redoing them.
// Every iteration builds its own Setup and fills it through InsertAll; the undo and redo runs then
// detach the module's undo buffer with TakeRecord and pass it to Apply, whose output is the record
// for the opposite direction.
constexpr int32_t kObjects = 100000;

struct Setup {
    Setup() {
        CreateDocumento(doc);
        int32_t code = 0;
        OpenModulo(doc, module, kModuloDisegno, code, u"Bench");
        CreateOggettoTipo(line, kTipoRetta);
    }
    ~Setup() {
        TerminateOggetto(line);
        TerminateDocumento(doc);
    }
    // Reuses one line object for the whole run, rewriting just the first eight bytes of its fixed
    // part: at i = 5 they hold the double 5.0.
    void InsertAll() {
        for (int32_t i = 0; i < kObjects; ++i) {
            const double x = i;
            std::memcpy(line.fissa, &x, sizeof x);
            AccessMDOgg(doc, *module, line, 0, kAccessoInserisci, kInserisciInFondo, 0);
        }
    }
    // Takes the module's undo buffer as the record of the run and gives the module a fresh one.
    void* TakeRecord() {
        void* record = module->undo;
        // The old buffer now belongs to the caller, so the pointer is cleared before a new
        // zero-size buffer is allocated into it.
        module->undo = nullptr;
        Allocate(module->undo, 0);
        return record;
    }
    // Consumes the record passed in, so the caller must not use or free it afterwards; the
    // returned buffer is the caller's to deallocate or to apply again. Its allocation and the
    // release of the input fall inside the timed section.
    void* Apply(void* record) {
        void* result = nullptr;
        Allocate(result, 64);
        UndoRedo(doc, *module, record, result);
        Deallocate(record);
        return result;
    }
    RecordDocumento doc{};
    RecordModulo* module = nullptr;
    OggettoEspanso line{};
};

void BM_InsertWithUndo(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* s = new Setup;
        state.ResumeTiming();
        s->InsertAll();
        benchmark::DoNotOptimize(s->module->oggetti.count);
        state.PauseTiming();
        delete s;
        state.ResumeTiming();
    }
    // Three iterations of 100,000 insertions count as 300,000 items.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_UndoAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* s = new Setup;
        s->InsertAll();
        void* record = s->TakeRecord();
        state.ResumeTiming();
        void* redo = s->Apply(record);
        benchmark::DoNotOptimize(s->module->oggetti.count);
        state.PauseTiming();
        // The redo record is detached from the module, so it is released separately from the
        // Setup.
        Deallocate(redo);
        delete s;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RedoAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* s = new Setup;
        s->InsertAll();
        // The undo pass runs untimed here, because its output is the input of the timed redo.
        void* redo = s->Apply(s->TakeRecord());
        state.ResumeTiming();
        void* undo = s->Apply(redo);
        benchmark::DoNotOptimize(s->module->oggetti.count);
        state.PauseTiming();
        Deallocate(undo);
        delete s;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_InsertWithUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RedoAll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
