// Saving and reading back a large document: drawing modules full of packed line objects, written
// as a whole document file (header, engine block, finished header) and read into a new document.
// Figures are bytes of file per second.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "cad/engine/database/document_file.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/standard_styles.h"

namespace {

// Measures writing and reading a document held in an anonymous memory file, so no disk takes part.
// BuildDocument fills the modules, Save writes the result and returns its size, and both
// benchmarks use the two. The save benchmark repeats Save on one document; the read benchmark
// saves once, frees the source and then reads the same bytes into a new document on each pass.
constexpr int32_t kModules = 4;

// kModules drawing modules sharing `objects` packed lines between them.
void BuildDocument(RecordDocumento& document, int64_t objects) {
    CreateDocumento(document);
    OggettoEspanso line;
    CreateOggettoTipo(line, kTipoRetta);
    const int32_t reference = 1;
    std::memcpy(line.fissa + 128, &reference, 4);
    std::memcpy(line.fissa + 132, &reference, 4);
    // The buffer and its capacity are carried from one object to the next and released once after
    // the last module, which saves an allocation per line.
    uint8_t* buffer = nullptr;
    int32_t capacity = 0;
    for (int32_t m = 0; m < kModules; ++m) {
        RecordModulo* module = nullptr;
        // The names run from D0 to D3; a single digit is enough only while kModules is at most 10.
        const char16_t name[] = {u'D', static_cast<char16_t>(u'0' + m), 0};
        InsertNewModulo(document, module, kModuloDisegno, name);
        AddStandardStiliModulo(*module);
        // Objects are dealt out in turn: with 10 objects, module 0 gets 0, 4 and 8, and module 1
        // gets 1, 5 and 9.
        for (int64_t i = m; i < objects; i += kModules) {
            const double origin[3] = {static_cast<double>(i), 0.5 * static_cast<double>(i), 0.0};
            std::memcpy(line.fissa, origin, sizeof origin);
            // Codes count up from 1 without gaps inside each module: i = 9 in module 1 gives 9 / 4
            // + 1 = 3.
            line.codice = static_cast<int32_t>(i / kModules + 1);
            DescrittoreOggetto descriptor{};
            ComprimiOggettoBuffer(line, descriptor, buffer, capacity);
            descriptor.codice = line.codice;
            descriptor.tipo = kTipoRetta;
            // Position count + 1 appends the element behind the present last one.
            BoxElementIns(module->oggetti, module->oggetti.count + 1, &descriptor, buffer);
        }
    }
    Deallocate(buffer);
    TerminateOggetto(line);
}

int64_t Save(int file, RecordDocumento& document) {
    ::ftruncate(file, 0);
    CodiciFile1 header;
    GetCodiciFile1(header, kFileDocumento);
    WriteFile(file, 1, &header, kSizeCodiciFile1);
    WriteDocumento(file, document);
    // The header is finished only after the document is written, so this call has to stay last
    // among the writes.
    CloseCodiciFile1(file);
    return ::lseek(file, 0, SEEK_END);
}

void BM_SaveDocument(benchmark::State& state) {
    RecordDocumento document;
    BuildDocument(document, state.range(0));
    const int file = memfd_create("bench_document", 0);
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = Save(file, document);
    // Every pass writes the same document, so the size from the last one stands for all of them.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    ::close(file);
    TerminateDocumento(document);
}

void BM_ReadDocument(benchmark::State& state) {
    RecordDocumento document;
    BuildDocument(document, state.range(0));
    const int file = memfd_create("bench_document", 0);
    const int64_t bytes = Save(file, document);
    // The source is freed before timing starts, so only the file's bytes are needed from here on.
    TerminateDocumento(document);
    for (auto _ : state) {
        int32_t result = 0;
        ControlCodiciFile1(file, kFileDocumento, kControlloApertura, result);
        RecordDocumento read;
        CreateDocumento(read);
        ReadDocumento(file, read, result);
        benchmark::DoNotOptimize(result);
        // Freeing the document is not part of reading, so the clock stands still meanwhile.
        state.PauseTiming();
        TerminateDocumento(read);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    ::close(file);
}

} // namespace

// The argument is the number of lines in the whole document, so 10000 means 2500 per module.
BENCHMARK(BM_SaveDocument)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Arg(10000)->Arg(50000)->Arg(100000)->Arg(200000)->Arg(1000000)->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
