// Import speed of the DXF plug-in: a DXF file of 200,000 entities of mixed kinds (lines, arcs,
// circles, polylines, texts, hatches and inserts) on 20 layers with 10 blocks, converted by the
// import entry into the exchange file the host reads. Reports MB/s of DXF read and the peak
// memory of the process against the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/bench_folder.h"
#include "plugins/dxf/plugin_entry.h"
#include "plugins/dxf/run_state.h"

namespace {

// Times the import entry on a DXF file made by the bench itself. DxfText lays out the tables, then
// the blocks, then the entities, so that names are defined before they are used; DxfPath stores
// the text once and hands out its path. Each timed pass covers reading the DXF file, converting it
// and writing the exchange file.
constexpr int kEntities = 200000;
constexpr int kLayers = 20;
constexpr int kBlocks = 10;

BenchFolder& Folder() {
    static BenchFolder folder("dxfimport");
    return folder;
}

std::string DxfText() {
    std::string text;
    text.reserve(40u * 1024u * 1024u);
    char row[512];
    // Formats one record at a time into the shared row buffer and appends it; group codes and
    // values stand on alternate lines.
    auto pairs = [&](const char* format, auto... values) {
        std::snprintf(row, sizeof row, format, values...);
        text += row;
    };
    // The pattern length 0.75 is the sum of the dash 0.5 and the gap 0.25; a negative element
    // length means a gap.
    text += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n"
            "0\nENDTAB\n0\nTABLE\n2\nLAYER\n";
    for (int l = 0; l < kLayers; ++l)
        pairs("0\nLAYER\n2\nLayer%d\n62\n%d\n6\n%s\n", l, 1 + l, l % 2 == 0 ? "CONTINUOUS" : "DASHED");
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    // The line in each block ends at a different x, from 0.5 + 1 for Block0 to 10.5 for Block9, so
    // no two blocks are alike.
    for (int b = 0; b < kBlocks; ++b)
        pairs("0\nBLOCK\n2\nBlock%d\n10\n0.0\n20\n0.0\n0\nLINE\n8\nLayer0\n10\n0.0\n20\n0.0\n11\n%d.5\n21\n1.0\n"
              "0\nCIRCLE\n8\nLayer1\n10\n1.0\n20\n1.0\n40\n0.5\n0\nENDBLK\n",
              b, b + 1);
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < kEntities; ++i) {
        const double x = i * 12.5;
        const int layer = i % kLayers;
        // Two of eight values make lines: 50000 lines and 25000 of each of the six other kinds.
        switch (i % 8) {
        case 0:
        case 1:
            // Handles are hexadecimal, so i = 0 is written as 64. Lines carry a colour of their
            // own, 1 to 200, while the other kinds leave group 62 out and take their layer's.
            pairs("0\nLINE\n5\n%X\n8\nLayer%d\n62\n%d\n10\n%.6f\n20\n%.6f\n30\n0.0\n11\n%.6f\n21\n%.6f\n31\n0.0\n",
                  i + 100, layer, 1 + i % 200, x, x * 0.5, x + 100.0, x * 0.25);
            break;
        case 2:
            pairs("0\nARC\n5\n%X\n8\nLayer%d\n10\n%.6f\n20\n%.6f\n40\n25.0\n50\n30.0\n51\n210.0\n", i + 100, layer, x,
                  x);
            break;
        case 3:
            pairs("0\nCIRCLE\n5\n%X\n8\nLayer%d\n10\n%.6f\n20\n300.0\n40\n12.5\n", i + 100, layer, x);
            break;
        case 4:
            // Four vertices, closed by flag 70. The bulge 0.5 belongs to the second vertex and
            // bends the segment that starts there; it is the tangent of a quarter of the arc's
            // angle, here about 106 degrees.
            pairs("0\nLWPOLYLINE\n5\n%X\n8\nLayer%d\n90\n4\n70\n1\n10\n%.6f\n20\n0.0\n10\n%.6f\n20\n0.0\n42\n0.5\n"
                  "10\n%.6f\n20\n50.0\n10\n%.6f\n20\n50.0\n",
                  i + 100, layer, x, x + 50.0, x + 50.0, x);
            break;
        case 5:
            // With the centred justification of group 72, the second point (11, 21) places the
            // text.
            pairs("0\nTEXT\n5\n%X\n8\nLayer%d\n10\n%.6f\n20\n700.0\n40\n2.5\n1\nNota %d\n72\n1\n11\n%.6f\n21\n700.0\n",
                  i + 100, layer, x, i, x);
            break;
        case 6:
            // One closed polyline path with three vertices, a solid right triangle with legs of
            // 10.
            pairs("0\nHATCH\n5\n%X\n8\nLayer%d\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n3\n10\n%.6f\n"
                  "20\n0.0\n10\n%.6f\n20\n0.0\n10\n%.6f\n20\n10.0\n97\n0\n75\n0\n76\n1\n98\n0\n",
                  i + 100, layer, x, x + 10.0, x);
            break;
        default:
            pairs("0\nINSERT\n5\n%X\n8\nLayer%d\n2\nBlock%d\n10\n%.6f\n20\n900.0\n50\n15.0\n", i + 100, layer,
                  i % kBlocks, x);
            break;
        }
    }
    text += "0\nENDSEC\n0\nEOF\n";
    return text;
}

const std::string& DxfPath() {
    static const std::string path = [] {
        const std::string file = Folder().File("import.dxf");
        const std::string text = DxfText();
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        return file;
    }();
    return path;
}

// From the DXF file to the exchange file, as PLX24_Import runs it.
void BM_DxfImport(benchmark::State& state) {
    const std::string& source = DxfPath();
    const std::string target = Folder().File("import.cif");
    DxfSetImportParameter(0.001, 0);
    for (auto _ : state) {
        if (DxfImport(source.c_str(), target.c_str()) != 0) state.SkipWithError("DXF not imported");
        // Run after every import so that nothing it clears is carried into the next pass.
        ClearUnsupported();
    }
    std::error_code error;
    const auto size = static_cast<int64_t>(std::filesystem::file_size(source, error));
    state.SetBytesProcessed(state.iterations() * size);
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes and is the peak of the process's whole life, so the text
    // built by DxfText counts in it as well.
    getrusage(RUSAGE_SELF, &usage);
    state.counters["fileMB"] = static_cast<double>(size) / 1e6;
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
    state.counters["peakPerFile"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(size);
}

} // namespace

// A fixed count of two passes keeps the library from repeating this long run to settle on a
// number.
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
