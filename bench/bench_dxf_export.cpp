// Export speed of the DXF plug-in: 200,000 exchange objects of every converted kind (lines, arcs,
// circles, ellipses, polylines, texts, hatches and module instances) turned into a DXF document
// and written. Reports MB/s of DXF written.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/bench_folder.h"
#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"

namespace {

// Times the conversion of an exchange model into DXF and the writing of the result. ExchangeText
// composes the input, ExchangePath stores it in a file once, and BM_DxfExport reads that file into
// a model before timing begins. Each pass then builds a new DXF document from the same model,
// assigns handles and writes it over the previous output. The size of that output gives the
// throughput.
constexpr int kObjects = 200000;

// A function-local static, made on first use and kept until the program ends, so every file of the
// run shares one folder.
BenchFolder& Folder() {
    static BenchFolder folder("dxfexport");
    return folder;
}

// The exchange file: a drawing with one layer and its styles, the objects, and a small block
// module that the drawing places now and then.
std::string ExchangeText() {
    std::string text;
    text.reserve(64u * 1024u * 1024u);
    auto row = [&](const std::string& r) { text += r + "\r\n"; };
    // Opens each record with an empty row and a "<>" row. An entry may itself hold several rows
    // joined by CR LF, as head and buffer do below, because row adds only the final line ending.
    auto block = [&](std::initializer_list<std::string> rows) {
        row("");
        row("<>");
        for (const std::string& r : rows)
            row(r);
    };
    block({"Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE"});
    block({"DATAFILE", "NP Torvelimax", "V1 0"});
    // Both modules define the same style numbers, HS 1 to 5. The objects below stay within them:
    // HC 1, HL 2 or 3, HT 4 and HF 5.
    for (int module = 1; module <= 2; ++module) {
        const std::string hm = "HM " + std::to_string(module);
        if (module == 1)
            block({"MODULE", "DISEGNO", "NM Disegno", hm, "LM 1"});
        else
            block({"MODULE", "BLOCK", "NM Finestra", hm, "LM 0"});
        block({"LAYER", hm, "HL 1", "LF 0", "LC 255", "LN Muri"});
        block({"STYLE", "COLOR", hm, "HS 1", "C1 255"});
        block({"STYLE", "LINE", hm, "HS 2", "TY 1", "sp 0.00035"});
        block({"STYLE", "LINE", hm, "HS 3", "TY 2", "lc 0.01", "P1 120", "P2 80"});
        block({"STYLE", "TEXT", hm, "HS 4", "NF Liberation Sans", "hc 2.5", "BC 100"});
        block({"STYLE", "FILL", hm, "HS 5", "dm 1", "<<", "LF", "HK 1", "NI 1", "NL 1", "NC 2", "c1 10",
               "c2 -5", ">>"});
    }
    // The only object of module 2, which the OBJ_MODULE records below name with HH 2.
    block({"LINE", "HM 2", "HO 1", "LY 1", "x1 0", "y1 0", "x2 1", "y2 1", "HC 1", "HL 2"});

    char buffer[256];
    for (int i = 1; i <= kObjects; ++i) {
        // A step of 0.125 is exact in binary, so the coordinates carry no rounding error; the last
        // x is 25000.
        const double x = i * 0.125;
        const std::string head = "HM 1\r\nHO " + std::to_string(i) + "\r\nLY 1\r\nHC 1";
        // Three of ten values make lines and the other seven one kind each: 60000 lines and 20000
        // of every other kind.
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            // The last value alternates between 2 and 3 with the parity of i, so lines use both
            // line styles.
            std::snprintf(buffer, sizeof buffer, "x1 %.12g\r\ny1 %.12g\r\nx2 %.12g\r\ny2 %.12g\r\nHL %d", x,
                          x * 0.5, x + 1.0, x * 0.25, 2 + i % 2);
            block({"LINE", head, buffer});
            break;
        case 3:
            std::snprintf(buffer, sizeof buffer,
                          "xc %.12g\r\nyc %.12g\r\nrc 2.5\r\nxy 0.5\r\naa -1.5\r\nHL 2", x, x);
            block({"CIRCLEARC", head, buffer});
            break;
        case 4:
            std::snprintf(buffer, sizeof buffer, "xc %.12g\r\nyc 3\r\nrc 1.25\r\nHL 2", x);
            block({"CIRCLE", head, buffer});
            break;
        case 5:
            std::snprintf(buffer, sizeof buffer,
                          "xc %.12g\r\nyc 3\r\nrx 1\r\nry 2\r\nxy 0.3\r\na1 0.2\r\naa 2\r\nHL 2", x);
            block({"ELLIPSEARC", head, buffer});
            break;
        case 6: {
            std::string rows = "POLYLINE\r\n" + head + "\r\nCH 1\r\nHL 2";
            // Segment s runs from (x + s, s) to (x + s + 1, s + 1), so each one starts where the
            // previous one ended.
            for (int s = 0; s < 4; ++s) {
                std::snprintf(buffer, sizeof buffer,
                              "\r\n<<\r\nLine\r\nx1 %.12g\r\ny1 %d\r\nx2 %.12g\r\ny2 %d\r\n>>", x + s, s,
                              x + s + 1, s + 1);
                rows += buffer;
            }
            // The whole polyline goes in as one entry, since its rows already contain their line
            // endings.
            block({rows});
            break;
        }
        case 7:
            std::snprintf(buffer, sizeof buffer,
                          "xo %.12g\r\nyo 7\r\nms 1\r\nxy 0\r\nLG %d\r\nHT 4\r\nTX Nota %d", x, 1 + i % 9, i);
            block({"RTEXT", head, buffer});
            break;
        case 8:
            std::snprintf(
                buffer, sizeof buffer,
                "FT %d\r\nFM 0\r\nms 1\r\nHF 5\r\n<<\r\nCircle\r\nxc %.12g\r\nyc 9\r\nrc 0.5\r\n>>\r\n"
                "<<\r\nBL\r\nHK 1\r\nxo 0\r\nyo 0\r\nxy 0.785\r\npx 0\r\npy 0.2\r\nlc 0.05\r\n>>",
                1 + i % 2, x);
            block({"FILL", head, buffer});
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "HH 2\r\nxo %.12g\r\nyo 11\r\nxy 0\r\nmx 1\r\nmy 1\r\nVS 0",
                          x);
            block({"OBJ_MODULE", head, buffer});
            break;
        }
    }
    block({"Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"});
    return text;
}

const std::string& ExchangePath() {
    // The initialiser runs once. The library may call the benchmark several times while it settles
    // the iteration count, and later calls find the file ready.
    static const std::string path = [] {
        const std::string file = Folder().File("export.cif");
        const std::string text = ExchangeText();
        // If the file can't be opened, the path is returned all the same, and the problem is left
        // to the caller's check of Read.
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        return file;
    }();
    return path;
}

// Conversion of the read exchange model into a DXF document and writing it.
void BM_DxfExport(benchmark::State& state) {
    CCIF_ExportClass model;
    if (model.Read(ExchangePath().c_str()) != 0) state.SkipWithError("exchange file not read");
    const std::string target = Folder().File("export.dxf");
    // Eight significant digits, padded to at least 16 characters. The format is set before the
    // loop because it belongs to the shared run state, not to a document.
    runState.numberFormat = CCADString("%16.8g");
    for (auto _ : state) {
        // A new document for each pass keeps objects from piling up; its construction and
        // destruction are therefore timed too.
        CDXFFile document;
        document.CreateTemplate();
        document.FromExchange(model);
        // Handles come after the conversion, when the document's objects exist, and before the
        // writing.
        document.AssignHandles();
        if (document.Write(CCADString(target.c_str()), nullptr) != 0) state.SkipWithError("DXF not written");
    }
    std::error_code error;
    // The size is that of the last file written, taken for every pass because the input does not
    // change.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(target, error)));
    state.counters["objects"] = kObjects;
}

} // namespace

BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
