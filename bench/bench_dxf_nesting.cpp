// DXF import of blocks nested deep: block 0 holds a line and an INSERT of block 1, block 1 a line
// and an INSERT of block 2, and so on; the last block holds a line only, and the drawing places
// block 0. The plug-in converts the file and the program reads the exchange file into a new
// document and merges it, as the user's import does. The argument is the number of levels (1,000
// and 20,000: about 0.4 and 8 MB of DXF).
//
// Reported: the microseconds spent in the plug-in and in the program per level, the peak memory
// of each (VmHWM reset before it, less what the process held then) per level in KB, and the
// file's size: the per-level figures stay flat from one size to the other when the import grows
// linearly with the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_folder.h"
#include "bench/bench_import.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/exchange/gif_import.h"
#include "platform/core/message_box.h"
#include "plugins/dxf/plugin_entry.h"
#include "plugins/dxf/run_state.h"

namespace {

using benchimport::PeakBytes;
using benchimport::ResetPeak;
using benchimport::Seconds;
using benchimport::Silent;

BenchFolder& Folder() {
    static BenchFolder folder("dxfnest");
    return folder;
}

void WriteDxf(const std::string& path, int levels) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    std::fputs("0\nSECTION\n2\nBLOCKS\n", out);
    for (int level = 0; level < levels; ++level) {
        std::fprintf(out,
                     "0\nBLOCK\n8\n0\n2\nB%d\n70\n0\n10\n0.0\n20\n0.0\n"
                     "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n0.0\n",
                     level);
        if (level + 1 < levels) std::fprintf(out, "0\nINSERT\n8\n0\n2\nB%d\n10\n0.5\n20\n0.0\n", level + 1);
        std::fputs("0\nENDBLK\n8\n0\n", out);
    }
    std::fputs(
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0.0\n20\n0.0\n0\nENDSEC\n0\nEOF\n",
        out);
    std::fclose(out);
}

void BM_DxfImportNesting(benchmark::State& state) {
    platform::SetMessageBoxHandler(&Silent);
    const int levels = static_cast<int>(state.range(0));
    const std::string source = Folder().File(("nest" + std::to_string(levels) + ".dxf").c_str());
    if (!std::filesystem::exists(source)) WriteDxf(source, levels);
    const std::string exchange = Folder().File("nest.cif");
    DxfSetImportParameter(1.0, 0);
    double plugIn = 0.0, program = 0.0, plugInPeak = 0.0, programPeak = 0.0;
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakBytes();
        const auto start = std::chrono::steady_clock::now();
        if (DxfImport(source.c_str(), exchange.c_str()) != 0) state.SkipWithError("DXF not converted");
        ClearUnsupported();
        plugIn += Seconds(start);
        plugInPeak = std::max(plugInPeak, PeakBytes() - before);
        ResetPeak();
        const double held = PeakBytes();
        const auto read = std::chrono::steady_clock::now();
        RecordDocumento document{};
        CreateDocumento(document);
        const int handle = ::open(exchange.c_str(), O_RDONLY | O_CLOEXEC);
        int32_t kind = 0, code = 0, result = 1;
        if (handle >= 0) {
            ImportaGrInFile_CtrlCapStip(document, handle, kModuloDisegno, kind, code, result);
            ::close(handle);
        }
        std::filesystem::remove(exchange);
        program += Seconds(read);
        if (result != 0) state.SkipWithError("exchange file not read");
        programPeak = std::max(programPeak, PeakBytes() - held);
        state.PauseTiming();
        TerminateDocumento(document);
        state.ResumeTiming();
    }
    std::error_code error;
    const auto size = static_cast<double>(std::filesystem::file_size(source, error));
    const double n = static_cast<double>(state.iterations()) * levels;
    state.counters["fileMB"] = size / 1e6;
    state.counters["plugInUsPerLevel"] = plugIn / n * 1e6;
    state.counters["programUsPerLevel"] = program / n * 1e6;
    state.counters["plugInPeakKBPerLevel"] = plugInPeak / levels / 1024.0;
    state.counters["programPeakKBPerLevel"] = programPeak / levels / 1024.0;
}

} // namespace

BENCHMARK(BM_DxfImportNesting)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DxfImportNesting)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
