// Row throughput of the DXF plug-in: reading and writing a 50 MB exchange file and a 50 MB DXF
// group-code stream, generated in a temporary folder. Reports MB/s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_folder.h"
#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"

namespace {

// The benchmarks here time the DXF plug-in's readers and writers on large inputs that are built on
// first use. ExchangePath and DxfPath each grow a text past this size, store it in the temporary
// folder and keep its path in a static, so later callers get the same file. The exchange
// benchmarks work through a CCIF_ExportClass model, the DXF ones through PairRecords, which
// depends on the global runState. Each path is fetched before the timed loop, so generating the
// input is not measured.
constexpr size_t kTargetBytes = 50u * 1024u * 1024u;

BenchFolder& Folder() {
    static BenchFolder folder("dxfbench");
    return folder;
}

// Opening in binary mode keeps the CRLF row ends as they were built. If the file cannot be opened,
// nothing is written and the caller is not told.
void WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// An exchange file of lines, arcs and polylines as the CAD program writes them for the plug-in.
const std::string& ExchangePath() {
    // The lambda runs once, on the first call. It uses Folder() before path is complete, so the
    // folder object is destroyed after this string when the program exits.
    static const std::string path = [] {
        std::string text;
        // The size test runs only between records, so the text ends slightly above the target. The
        // extra 4096 bytes leave room for the last record and the closing rows without another
        // allocation.
        text.reserve(kTargetBytes + 4096);
        auto row = [&](const std::string& r) { text += r + "\r\n"; };
        row("");
        row("<>");
        row("Torvelimax");
        row("START_GRAPHIC_INTERMEDIATE_FILE");
        for (const char* r : {"", "<>", "DATAFILE", "NP Torvelimax", "V1 0", "", "<>", "MODULE", "DISEGNO",
                              "NM Disegno", "HM 1", "LM 1"})
            row(r);
        char buffer[128];
        for (int i = 1; text.size() < kTargetBytes; ++i) {
            row("");
            row("<>");
            double x = i * 0.125;
            // Counting from 1, the records come as arc, polyline, line, and so on. For i = 3, x is
            // 0.375 and the line runs from 0.375, 0.1875 to 1.375, 0.09375.
            switch (i % 3) {
            case 0:
                row("LINE");
                row("HM 1");
                row("HO " + std::to_string(i));
                row("LY 1");
                // One formatted string holds four rows with their inner line ends; row() adds only
                // the last one.
                std::snprintf(buffer, sizeof buffer, "x1 %.12g\r\ny1 %.12g\r\nx2 %.12g\r\ny2 %.12g", x,
                              x * 0.5, x + 1.0, x * 0.25);
                row(buffer);
                row("HC 1");
                row("HL 2");
                break;
            case 1:
                row("CIRCLEARC");
                row("HM 1");
                row("HO " + std::to_string(i));
                std::snprintf(buffer, sizeof buffer, "xc %.12g\r\nyc %.12g\r\nrc 2.5\r\nxy 0.5\r\naa 1.5", x,
                              x);
                row(buffer);
                break;
            default:
                row("POLYLINE");
                row("HM 1");
                row("HO " + std::to_string(i));
                row("CH 0");
                row("SP 1,0,0");
                // Each polyline nests three Line blocks between << and >>, every one starting at
                // the x where the one before it ended.
                for (int s = 0; s < 3; ++s) {
                    row("<<");
                    row("Line");
                    std::snprintf(buffer, sizeof buffer, "x1 %.12g\r\ny1 0\r\nx2 %.12g\r\ny2 1", x + s,
                                  x + s + 1);
                    row(buffer);
                    row(">>");
                }
                break;
            }
        }
        row("");
        row("<>");
        row("Torvelimax");
        row("END_GRAPHIC_INTERMEDIATE_FILE");
        std::string file = Folder().File("big.gif");
        WriteText(file, text);
        return file;
    }();
    return path;
}

// A DXF group-code stream of LINE entities.
const std::string& DxfPath() {
    static const std::string path = [] {
        std::string text;
        text.reserve(kTargetBytes + 4096);
        text += "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
        char buffer[512];
        for (int i = 1; text.size() < kTargetBytes; ++i) {
            double x = i * 0.125;
            // Every entity becomes eleven code and value pairs. For i = 1 the handle is 17,
            // written as hexadecimal 11, and the line goes from 0.125, 0.0625 to 1.125, 0.03125.
            std::snprintf(buffer, sizeof buffer,
                          "  0\r\nLINE\r\n  5\r\n%X\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\n"
                          "AcDbLine\r\n 10\r\n%.12g\r\n 20\r\n%.12g\r\n 30\r\n0.0\r\n 11\r\n%.12g\r\n"
                          " 21\r\n%.12g\r\n 31\r\n0.0\r\n",
                          i + 16, x, x * 0.5, x + 1.0, x * 0.25);
            text += buffer;
        }
        text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        std::string file = Folder().File("big.dxf");
        WriteText(file, text);
        return file;
    }();
    return path;
}

// The overload with an error code does not throw; for a file that cannot be measured it returns
// the largest unsigned value, which becomes -1 here.
int64_t FileBytes(const std::string& path) {
    std::error_code error;
    return static_cast<int64_t>(std::filesystem::file_size(path, error));
}

void BM_ExchangeRead(benchmark::State& state) {
    const std::string& path = ExchangePath();
    for (auto _ : state) {
        // The model is local to the pass, so its construction and destruction are timed along with
        // the read.
        CCIF_ExportClass model;
        if (model.Read(path.c_str()) != 0) state.SkipWithError("exchange file not read");
        benchmark::DoNotOptimize(model.modules.size());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}

void BM_ExchangeWrite(benchmark::State& state) {
    CCIF_ExportClass model;
    if (model.Read(ExchangePath().c_str()) != 0) state.SkipWithError("exchange file not read");
    std::string target = Folder().File("out.gif");
    for (auto _ : state)
        if (model.Write(target.c_str(), 0) != 0) state.SkipWithError("exchange file not written");
    // The rate uses the size of the file written, which need not equal that of the file read.
    state.SetBytesProcessed(state.iterations() * FileBytes(target));
}

// Pairs are kept per record, as the document keeps them: a code-0 pair opens the next record.
struct PairRecords {
    std::vector<GroupCodeList> records;
    void Read(const std::string& path) {
        CCIF_TextFile reader;
        reader.Open(path.c_str(), 1);
        // The row counter is global and would otherwise carry on from the previous read.
        runState.rowCounter = 0;
        // ReadGroupPair leaves its pair in runState.currentPair, which is tested here before the
        // next call replaces it, so two reads must not be interleaved.
        while (ReadGroupPair(reader) != 0) {
            // The empty test gives a stream that does not start with code 0 a first record,
            // without which back() would be undefined.
            if (runState.currentPair.code == 0 || records.empty()) records.emplace_back();
            AddCurrentPair(records.back());
        }
    }
    ~PairRecords() {
        for (GroupCodeList& list : records)
            DeleteGroupCodes(list);
    }
};

void BM_DxfPairsRead(benchmark::State& state) {
    const std::string& path = DxfPath();
    for (auto _ : state) {
        PairRecords records;
        records.Read(path);
        benchmark::DoNotOptimize(records.records.size());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}

void BM_DxfPairsWrite(benchmark::State& state) {
    // The records are read once outside the loop, and each pass writes them again to the same
    // file.
    PairRecords records;
    records.Read(DxfPath());
    std::string target = Folder().File("out.dxf");
    for (auto _ : state) {
        CCIF_TextFile writer;
        writer.Open(target.c_str(), 0);
        for (const GroupCodeList& list : records.records)
            WriteGroupCodes(list, writer);
        writer.Close();
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(target));
}

// Writing entity coordinates as the export does: every real formatted at field width 16.
void BM_DxfRealsWrite(benchmark::State& state) {
    // The doubled percent sign leaves %16.8g: eight significant digits, so 123456.78901 becomes
    // 123456.79 padded to 16 columns.
    runState.numberFormat.Format("%%%d.%dg", 16, 8);
    std::string target = Folder().File("reals.dxf");
    const int32_t count = 2000000;
    for (auto _ : state) {
        CCIF_TextFile writer;
        writer.Open(target.c_str(), 0);
        // Codes alternate between 10 for even i and 20 for odd i, as the x and y of a million
        // points.
        for (int32_t i = 0; i < count; ++i)
            WritePair(writer, 10 + (i & 1) * 10, FormatReal(i * 0.0125 + 123456.78901).Text());
        writer.Close();
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(target));
}

} // namespace

// A fixed count makes the library call each function once, instead of repeating it, set-up
// included, to find a suitable number of passes.
BENCHMARK(BM_ExchangeRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExchangeWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfPairsRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfPairsWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfRealsWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
