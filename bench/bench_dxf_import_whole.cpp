// DXF import as the user meets it: the plug-in converts a DXF file into an exchange file, and the
// program reads that file into a temporary document and merges it into the open document. The
// DXF file is written by the bench: 200,000 entities per size step (lines, circles, arcs,
// light-weight polylines and texts on 20 layers, with the subclass markers and handles a CAD
// program writes), about 30 MB; the argument is the number of steps (1 and 5).
//
// Reported: MB/s of the DXF file over the whole path, the seconds spent in the plug-in and in
// the program, the peak memory of the process during one import (VmHWM, reset before it) against
// the file's size, the same less what the process held when the import began (the import's own
// memory: the bench's code, libraries and the heap kept from earlier runs are not the import's),
// and a digest of the merged modules.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_folder.h"
#include "bench/bench_import.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/exchange/gif_import.h"
#include "platform/core/message_box.h"
#include "plugins/dxf/plugin_entry.h"
#include "plugins/dxf/run_state.h"

namespace {

using benchimport::PeakBytes;
using benchimport::ResetPeak;
using benchimport::Seconds;
using benchimport::Silent;

constexpr int kEntitiesPerStep = 200000;
constexpr int kLayers = 20;

BenchFolder& Folder() {
    static BenchFolder folder("dxfwhole");
    return folder;
}

// Writes the DXF file of steps size steps piece by piece, so that the bench itself holds no copy
// of it while the import runs.
void WriteDxf(const std::string& path, int steps) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    char row[1024];
    auto pairs = [&](const char* format, auto... values) {
        const int n = std::snprintf(row, sizeof row, format, values...);
        std::fwrite(row, 1, static_cast<size_t>(n), out);
    };
    pairs("%s",
          "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\n"
          "LTYPE\n0\nLTYPE\n2\nDASHED\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n");
    for (int l = 0; l < kLayers; ++l)
        pairs("0\nLAYER\n2\nLayer%d\n70\n0\n62\n%d\n6\n%s\n370\n%d\n", l, 1 + l,
              l % 2 == 0 ? "CONTINUOUS" : "DASHED", l % 4 == 0 ? 25 : -3);
    pairs("%s", "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n");
    const int entities = kEntitiesPerStep * steps;
    for (int i = 0; i < entities; ++i) {
        const double x = (i % 100000) * 12.5;
        const double y = (i / 100000) * 1000.0;
        const int layer = i % kLayers;
        const int handle = i + 0x100;
        switch (i % 6) {
        case 0:
        case 1:
            pairs("0\nLINE\n5\n%X\n330\n1F\n100\nAcDbEntity\n8\nLayer%d\n62\n%d\n100\nAcDbLine\n10\n%."
                  "6f\n20\n%.6f\n"
                  "30\n0.0\n11\n%.6f\n21\n%.6f\n31\n0.0\n",
                  handle, layer, 1 + i % 200, x, y + x * 0.5, x + 100.0, y + x * 0.25);
            break;
        case 2:
            pairs("0\nARC\n5\n%X\n330\n1F\n100\nAcDbEntity\n8\nLayer%d\n100\nAcDbCircle\n10\n%.6f\n20\n%."
                  "6f\n30\n0.0\n"
                  "40\n25.0\n100\nAcDbArc\n50\n%d.0\n51\n210.0\n",
                  handle, layer, x, y + 150.0, i % 180);
            break;
        case 3:
            pairs("0\nCIRCLE\n5\n%X\n330\n1F\n100\nAcDbEntity\n8\nLayer%d\n6\nDASHED\n100\nAcDbCircle\n10\n%."
                  "6f\n20\n"
                  "%.6f\n30\n0.0\n40\n12.5\n",
                  handle, layer, x, y + 300.0);
            break;
        case 4:
            pairs("0\nLWPOLYLINE\n5\n%X\n330\n1F\n100\nAcDbEntity\n8\nLayer%"
                  "d\n370\n50\n100\nAcDbPolyline\n90\n4\n70\n"
                  "1\n43\n0.0\n10\n%.6f\n20\n%.6f\n10\n%.6f\n20\n%.6f\n42\n0.5\n10\n%.6f\n20\n%.6f\n10\n%."
                  "6f\n20\n%.6f\n",
                  handle, layer, x, y, x + 50.0, y, x + 50.0, y + 50.0, x, y + 50.0);
            break;
        default:
            pairs("0\nTEXT\n5\n%X\n330\n1F\n100\nAcDbEntity\n8\nLayer%d\n100\nAcDbText\n10\n%.6f\n20\n%."
                  "6f\n30\n0.0\n"
                  "40\n2.5\n1\nNota %d\n72\n%d\n11\n%.6f\n21\n%.6f\n31\n0.0\n100\nAcDbText\n73\n%d\n",
                  handle, layer, x, y + 700.0, i, i % 3, x, y + 700.0, i % 4);
            break;
        }
    }
    pairs("%s", "0\nENDSEC\n0\nEOF\n");
    std::fclose(out);
}

const std::string& DxfPath(int steps) {
    static std::string paths[8];
    std::string& path = paths[steps];
    if (path.empty()) {
        path = Folder().File(("whole" + std::to_string(steps) + ".dxf").c_str());
        WriteDxf(path, steps);
    }
    return path;
}

// A digest of what the import merged: every drawing and block module's objects and style entries
// (elements less their heap positions, and their data), so that a change of the import that
// changes the document shows in the figures.
void Digest(uint64_t& h, const void* bytes, int64_t n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (int64_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 0x100000001B3ull;
}
void DigestBox(uint64_t& h, const Box& box) {
    int32_t size = 0;
    GetSCodeBox(box, size);
    for (int32_t i = 1; i <= box.count; ++i) {
        const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(box, i));
        Digest(h, reinterpret_cast<const uint8_t*>(head) + 4, size - 4);
        Digest(h, BoxElementData(box, i), head->dataSize);
    }
}
double DocumentDigest(RecordDocumento& document) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (int32_t kind : {kModuloDisegno, kModuloBlocco}) {
        Box* table = nullptr;
        GetPointerBoxModuli(document, kind, table);
        for (int32_t i = 1; table && i <= table->count; ++i) {
            const RecordModulo* m = reinterpret_cast<const ElementModulo*>(BoxElementAt(*table, i))->modulo;
            if (!m) continue;
            Digest(h, m->layer, sizeof m->layer);
            for (const StiliModulo& styles : m->stili) {
                DigestBox(h, styles.voci);
                DigestBox(h, styles.nomi);
            }
            DigestBox(h, m->oggetti);
        }
    }
    // Five digits, which the counter shows whole ("12.345k").
    return static_cast<double>(h % 100000);
}

void BM_DxfImportWhole(benchmark::State& state) {
    platform::SetMessageBoxHandler(&Silent);
    const int steps = static_cast<int>(state.range(0));
    const std::string& source = DxfPath(steps);
    const std::string exchange = Folder().File("whole.cif");
    DxfSetImportParameter(0.001, 0);
    double plugIn = 0.0;
    double program = 0.0;
    double peak = 0.0;
    double importPeak = 0.0;
    int64_t objects = 0;
    double digest = 0.0;
    for (auto _ : state) {
        ResetPeak();
        const double before = PeakBytes();
        const auto start = std::chrono::steady_clock::now();
        if (DxfImport(source.c_str(), exchange.c_str()) != 0) state.SkipWithError("DXF not converted");
        ClearUnsupported();
        plugIn += Seconds(start);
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
        const double after = PeakBytes();
        peak = std::max(peak, after);
        importPeak = std::max(importPeak, after - before);
        state.PauseTiming();
        digest = DocumentDigest(document);
        TerminateDocumento(document);
        state.ResumeTiming();
        objects += result == 0 ? 1 : 0;
    }
    std::error_code error;
    const auto size = static_cast<double>(std::filesystem::file_size(source, error));
    const auto n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(n * size));
    state.counters["fileMB"] = size / 1e6;
    state.counters["plugInS"] = plugIn / n;
    state.counters["programS"] = program / n;
    state.counters["wholeMBps"] = size / 1e6 / ((plugIn + program) / n);
    state.counters["peakMB"] = peak / 1e6;
    state.counters["peakPerFile"] = peak / size;
    state.counters["importPeakPerFile"] = importPeak / size;
    state.counters["digest"] = digest;
    benchmark::DoNotOptimize(objects);
}

} // namespace

BENCHMARK(BM_DxfImportWhole)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DxfImportWhole)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
