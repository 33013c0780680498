// A move of 10,000 selected lines by the store of the move command (one undo step for the whole
// change), in milliseconds; its undo is applied between runs, outside the timing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/undo.h"

namespace {

// Times the store of a move over a prepared selection, taking each move back before the next. The
// constructor of Setup fills a module with lines, selects each one as it is inserted and prepares
// the input record of the command. Each timed pass then calls ModifyObjectStore, and Undo restores
// the lines and the input while the clock is stopped, so the passes start alike.
constexpr int32_t kObjects = 10000;

struct Setup {
    Setup() {
        CreateDocumento(doc);
        int32_t code = 0;
        OpenModulo(doc, module, kModuloDisegno, code, u"Bench");
        OggettoEspanso line{};
        CreateOggettoTipo(line, kTipoRetta);
        const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(line.fissa + kOffMatrice, unit, sizeof unit);
        const double vector[3] = {1, 0.5, 0};
        std::memcpy(line.fissa + kDimRiferimento, vector, sizeof vector);
        // One record serves as the pattern for all the lines and only its origin changes, on a
        // grid of 100 by 100: i = 257 lands at (57, 2). The selection entry takes the code the
        // record holds after its insertion.
        for (int32_t i = 0; i < kObjects; ++i) {
            const double origin[3] = {static_cast<double>(i % 100), static_cast<double>(i / 100), 0};
            std::memcpy(line.fissa + kOffOrigine, origin, sizeof origin);
            AccessMDOgg(doc, *module, line, 0, kAccessoInserisci, kInserisciInFondo, 0);
            ElementoSelezione entry{};
            entry.stato = kSelInsieme1;
            entry.codice = line.codice;
            SelectListAggiungi(input, entry);
        }
        TerminateOggetto(line);
        CreateOggetto(input.objectBuilt);
        input.command = kModTrasla;
        Allocate(input.pointBuffer, 2 * static_cast<int32_t>(sizeof(VocePuntoInput)));
        input.pointBufferBytes = 2 * static_cast<int32_t>(sizeof(VocePuntoInput));
        input.pointCount = 2;
        // The two points differ by (3, 4, 0), a distance of 5. pointCount and pointBufferBytes
        // must agree with the two entries allocated above.
        input.pointBuffer[0] = {50, 51, {0, 0, 0}, {0, 0, 0}};
        input.pointBuffer[1] = {50, 51, {3, 4, 0}, {3, 4, 0}};
        // Clears what the insertions left in the undo header, so the first timed store starts from
        // an empty one as the later ones do.
        EmptyUndo();
    }
    ~Setup() {
        TerminateOggetto(input.objectBuilt);
        Deallocate(input.pointBuffer);
        SelectListLibera(input);
        TerminateDocumento(doc);
    }
    void ModifyObjectStore() { ModifyObject_Store(doc, *module, input); }
    void EmptyUndo() { std::memset(module->undo, 0, kDimTestaUndo); }
    void Undo() {
        void* inverse = nullptr;
        Allocate(inverse, 64);
        UndoRedo(doc, *module, module->undo, inverse);
        Deallocate(inverse);
        EmptyUndo();
        // Back to the value the input had before the first store.
        input.areaCount = 0;
    }
    RecordDocumento doc{};
    RecordModulo* module = nullptr;
    RecordInput input{};
};

void BM_MoveTenThousandSelected(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        s.ModifyObjectStore();
        benchmark::DoNotOptimize(s.module->undo);
        // Without the undo each pass would move the lines further from where the last one left
        // them.
        state.PauseTiming();
        s.Undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

BENCHMARK(BM_MoveTenThousandSelected)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
