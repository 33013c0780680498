// Exchange files of a large drawing: 200,000 objects of a module exported as native blocks with
// their styles, the same objects exported reduced to primitive records for the DXF plug-in, and
// the native file imported into a document again. All report the file's bytes per second.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_import.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/geometry/rotation.h"
#include "platform/core/message_box.h"

namespace {

using benchimport::Silent;

// A Disegno fills a document with this many objects and keeps their codes, and Export turns them
// into exchange text through a file in memory. The two export benchmarks time that step for the
// native and the reduced kind, with the drawing built beforehand. The import benchmark exports
// once and then reads the same bytes into a new document on every pass.
constexpr int32_t kOggetti = 200000;

// A drawing of circles and lines that carry their colour and line style inline.
struct Disegno {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    std::vector<int32_t> codes;
    Disegno() {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Grande");
        MatriceRotazione I;
        MatRotazN(I, 1);
        for (int32_t i = 0; i < kOggetti; ++i) {
            OggettoEspanso o{};
            // Odd i gives a circle and even i a line. For i = 8 the object is a line with origin
            // 2, 4, 0 and size 2, since sizes cycle from 1 to 7.
            CreateOggettoTipo(o, i % 2 ? kTipoCerchio : kTipoRetta);
            const double origin[3] = {i * 0.25, i * 0.5, 0};
            // The fixed part is a byte array: the origin takes bytes 0 to 23, the nine matrix
            // values 24 to 95, and the size follows at 96.
            std::memcpy(o.fissa, origin, 24);
            std::memcpy(o.fissa + 24, I.m, 72);
            const double size = 1.0 + i % 7;
            std::memcpy(o.fissa + 96, &size, 8);
            const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
            RecordStileLinea line{};
            line.TY = 1;
            line.lc = 1;
            // The offset of the line style depends on the object type, so it comes from the type's
            // layout.
            std::memcpy(o.fissa + layout->slot[1], &line, sizeof line);
            o.numReali = 2;
            o.reali[0] = o.reali[1] = 0;
            // The position one past the current count appends the object.
            AccessMDOgg(document, *module, o, module->oggetti.count + 1, kAccessoInserisci, 0, 0);
            // The code is taken after the insertion and before the object is terminated. Export
            // passes kOggetti as the length of this list, so every pass must add exactly one code.
            codes.push_back(o.codice);
            TerminateOggetto(o);
        }
    }
    ~Disegno() { TerminateDocumento(document); }
    std::string Export(int32_t kind = kFileGIFNativo) const {
        const int fd = memfd_create("gif", 0);
        const double base[3] = {0, 0, 0};
        EsportaGIFKE(const_cast<RecordDocumento&>(document), *module, codes.data(), kOggetti, fd, base, 0.1,
                     0.1, kind);
        // The end offset gives the size, and pread then reads from offset 0 whatever the file
        // position is.
        std::string s(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
        benchmark::DoNotOptimize(::pread(fd, s.data(), s.size(), 0));
        ::close(fd);
        return s;
    }
};

void BM_ExportSelection(benchmark::State& state) {
    Disegno d;
    size_t bytes = 0;
    for (auto _ : state)
        bytes += d.Export().size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ExportSelection)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportReduced(benchmark::State& state) {
    Disegno d;
    size_t bytes = 0;
    for (auto _ : state)
        bytes += d.Export(kFileGIFRidotto).size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ExportReduced)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportFile(benchmark::State& state) {
    platform::SetMessageBoxHandler(&Silent);
    // The temporary drawing is destroyed at the end of this statement, so only its text remains
    // during the import.
    const std::string file = Disegno().Export();
    const int fd = memfd_create("gif", 0);
    benchmark::DoNotOptimize(::write(fd, file.data(), file.size()));
    for (auto _ : state) {
        RecordDocumento target{};
        CreateDocumento(target);
        ::lseek(fd, 0, SEEK_SET);
        // The descriptor was rewound just above, because the write and each import leave its
        // position further on.
        int32_t kind = 0, code = 0, result = 0;
        ImportaGrInFile_CtrlCapStip(target, fd, kModuloDisegno, kind, code, result);
        benchmark::DoNotOptimize(result);
        TerminateDocumento(target);
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ImportFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
