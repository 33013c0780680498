#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/core/window_link.h"
#include "plugins/dxf/plugin_entry.h"
#include "plugins/dxf/run_state.h"
#include "testsupport/address_sanitizer.h"
#include "testsupport/dxf_test_files.h"
#include "testsupport/ezdxf_check.h"

namespace plugin_entry_tests {

namespace {

// An exchange file of the DXF-reduced kind with one drawing, its layers 0 and 3 and a line.
std::string ExchangeFile(const std::string& extraBlocks = "") {
    auto block = [](std::initializer_list<std::string> rows) {
        std::string text = "\r\n<>\r\n";
        for (const std::string& row : rows)
            text += row + "\r\n";
        return text;
    };
    return block({"Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE"}) +
           block({"DATAFILE", "NP Torvelimax", "V1 0"}) +
           block({"MODULE", "DISEGNO", "NM Pianta", "HM 1", "LM 1"}) +
           block({"LAYER", "HM 1", "HL 0", "LN Base", "LC 255", "LF 0"}) +
           block({"LAYER", "HM 1", "HL 3", "LN Muri", "LC 65280", "LF 1"}) +
           block({"LINE", "HM 1", "HO 1", "LY 3", "x1 0", "y1 0", "x2 1", "y2 1"}) + extraBlocks +
           block({"Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"});
}

// A small DXF drawing: one layer, a block and three entities of two kinds.
const std::string kDxf = dxftest::Rows(
    {"0", "SECTION", "2", "TABLES", "0", "TABLE",   "2", "LAYER",   "0", "LAYER",    "2", "Walls",
     "0", "ENDTAB",  "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS",  "0", "BLOCK",    "2", "B",
     "0", "LINE",    "0", "ENDBLK", "0", "ENDSEC",  "0", "SECTION", "2", "ENTITIES", "0", "LINE",
     "8", "Walls",   "0", "LINE",   "0", "SPLINE",  "0", "ENDSEC",  "0", "EOF"});

struct HostWindow {
    static HostWindow*& Current() {
        static HostWindow* current = nullptr;
        return current;
    }
    HostWindow() {
        link.magic = platform::kWindowLinkMagic;
        link.send = [](platform::WindowLink&, uint32_t message, uintptr_t w, intptr_t l) -> intptr_t {
            if (message == kProgressMessage) Current()->progress.emplace_back(static_cast<int>(w), l);
            return 0;
        };
        link.messageBox = [](platform::WindowLink&, const platform::MessageBoxRequest& request) {
            Current()->boxes.push_back(std::string(request.title) + "|" + std::string(request.text));
            return platform::kMessageOk;
        };
        Current() = this;
    }
    ~HostWindow() { Current() = nullptr; }
    platform::WindowLink link;
    std::vector<std::pair<int, intptr_t>> progress;
    std::vector<std::string> boxes;
};

class DxfPluginEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        runState.sender = nullptr;
        DxfSetMessageWindow(&window_.link);
        DxfSetImportParameter(1.0, 0);
    }
    void TearDown() override {
        DxfSetMessageWindow(nullptr);
        runState.numberFormat = CCADString("%g");
        ClearUnsupported();
    }
    std::string File(const std::string& name, const std::string& bytes) {
        std::string path = folder_.File(name);
        dxftest::WriteBytes(path, bytes);
        return path;
    }

    HostWindow window_;
    dxftest::TempFolder folder_;
};

TEST_F(DxfPluginEntry, DescribesItselfToTheHost) {
    const char* name = nullptr;
    const char* filter = nullptr;
    const char* extension = nullptr;
    DxfQueryStrings(&name, &filter, &extension);
    EXPECT_STREQ(name, "DXF");
    EXPECT_STREQ(extension, "dxf");
    // One pair (description, pattern) and then an empty string.
    EXPECT_STREQ(filter, "AutoCAD DXF files (*.dxf) ");
    const char* pattern = filter + std::strlen(filter) + 1;
    EXPECT_STREQ(pattern, "*.dxf");
    EXPECT_STREQ(pattern + std::strlen(pattern) + 1, "");
    int32_t a = 0, b = 0, c = 0;
    DxfQueryFlags(&a, &b, &c);
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({1, 15, 115201}));
    EXPECT_EQ(DxfSetImportParameter(0.001, 6), 6);
    EXPECT_EQ(runState.importScale, 0.001);
    EXPECT_EQ(DxfSetMessageWindow(&window_.link), &window_.link);
}

TEST_F(DxfPluginEntry, ExportsAnExchangeFileAsACleanDxfFile) {
    std::string source = File("in.gif", ExchangeFile());
    std::string target = folder_.File("out.dxf");
    ASSERT_EQ(DxfExport(source.c_str(), target.c_str()), 0);
    dxftest::IndependentReading reading =
        dxftest::ReadWithEzdxf(target, "print('LAYERS', ','.join(sorted(l.dxf.name for l in doc.layers)))\n"
                                       "print('COLOR3', doc.layers.get('3').dxf.color)\n");
    ASSERT_TRUE(reading.ran) << "python3-ezdxf is needed (scripts/setup installs it):\n" << reading.output;
    EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
    // The exchange layer 0 is the drawing's layer "0", not a second one.
    EXPECT_NE(reading.output.find("LAYERS 0,3,Defpoints\n"), std::string::npos) << reading.output;
    // Layer 3 is hidden: its colour (green) is negative.
    EXPECT_NE(reading.output.find("COLOR3 -3\n"), std::string::npos) << reading.output;
    // A file of at most 50000 bytes reports no progress.
    EXPECT_TRUE(window_.progress.empty());
    // The plug-in reads its own file back.
    EXPECT_EQ(DxfImport(target.c_str(), folder_.File("back.gif").c_str()), 0);
}

TEST_F(DxfPluginEntry, WritesTheSameFileInTheFirstAndLaterExports) {
    std::string source = File("in.gif", ExchangeFile());
    std::string first = folder_.File("first.dxf");
    std::string second = folder_.File("second.dxf");
    runState.numberFormat = CCADString("%g"); // as after loading the library
    ASSERT_EQ(DxfExport(source.c_str(), first.c_str()), 0);
    ASSERT_EQ(DxfExport(source.c_str(), second.c_str()), 0);
    EXPECT_EQ(dxftest::ReadBytes(first), dxftest::ReadBytes(second));
}

TEST_F(DxfPluginEntry, AnExportThatCannotReadItsSourceCreatesNoFile) {
    struct Case {
        const char* what;
        std::string source;
        int32_t result;
    };
    const Case cases[] = {
        {"missing", folder_.File("missing.gif"), 1},
        {"version 1",
         File("v1.gif", dxftest::Rows({"", "<>", "Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE", "", "<>",
                                       "DATAFILE", "V1 1"})),
         5},
        {"malformed", File("bad.gif", dxftest::Rows({"", "<>", "Other"})), 3},
    };
    for (const Case& c : cases) {
        std::string target = folder_.File("out.dxf");
        EXPECT_EQ(DxfExport(c.source.c_str(), target.c_str()), c.result) << c.what;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
    }
    EXPECT_EQ(DxfExport(File("in.gif", ExchangeFile()).c_str(), folder_.File("no/folder/out.dxf").c_str()),
              2);
}

TEST_F(DxfPluginEntry, ImportsADxfFileAndListsWhatItCouldNotConvert) {
    std::string source = File("in.dxf", kDxf);
    std::string target = folder_.File("out.gif");
    ASSERT_EQ(DxfImport(source.c_str(), target.c_str()), 0);
    std::string exchange = dxftest::ReadBytes(target);
    EXPECT_NE(exchange.find("NM ImportDXF\r\n"), std::string::npos) << exchange;
    EXPECT_NE(exchange.find("NP DXF\r\nV1 0\r\n"), std::string::npos) << exchange;
    ASSERT_EQ(window_.boxes.size(), 1u);
    // SPLINE is a kind no conversion takes.
    EXPECT_EQ(window_.boxes[0],
              "Attenzione|Alcuni elementi del file DXF non sono stati importati: 1 SPLINE.");
}

// A missing file is the host's to tell (result 1); a malformed one the plug-in tells itself, in
// one box naming the file, the row where reading stopped and the reason (result 6, for which the
// host shows nothing more). Nothing is written either way.
TEST_F(DxfPluginEntry, AnImportOfABadDxfFileWritesNothingAndTellsWhyOnce) {
    const std::string cut = kDxf.substr(0, kDxf.size() / 2);
    int32_t rows = static_cast<int32_t>(std::count(cut.begin(), cut.end(), '\n'));
    if (!cut.empty() && cut.back() != '\n') ++rows;
    struct Case {
        const char* what;
        std::string source;
        int32_t result;
        std::string box;
    };
    const std::string source = File("cut.dxf", cut);
    const Case cases[] = {
        {"missing", folder_.File("missing.dxf"), 1, ""},
        {"truncated", source, 6,
         "Errore|" + source + "\nErrore alla riga numero: " + std::to_string(rows) +
             "\nUltimo paragrafo errato o mancante"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_.boxes.clear();
        std::string target = folder_.File("out.gif");
        EXPECT_EQ(DxfImport(c.source.c_str(), target.c_str()), c.result);
        EXPECT_FALSE(std::filesystem::exists(target));
        if (c.box.empty()) {
            EXPECT_TRUE(window_.boxes.empty());
        } else {
            ASSERT_EQ(window_.boxes.size(), 1u);
            EXPECT_EQ(window_.boxes[0], c.box);
        }
    }
}

// A drawing whose conversion takes more memory than the process may still use (its address-space
// limit, lowered in a child process for the import alone) is refused in one box naming the file,
// a row and "memoria esaurita", and nothing is written.
TEST_F(DxfPluginEntry, AnImportTheMemoryLeftCannotHoldIsRefusedWithItsBox) {
#ifdef SUITE_ADDRESS_SANITIZER
    // The sanitizer's allocator takes its memory from space it reserved at start, where the limit
    // on the address space does not reach (the import then simply succeeds), and it ends the
    // program when new cannot allocate instead of throwing: what this test checks does not exist
    // there. The plain build runs it.
    GTEST_SKIP() << "an allocation that fails ends a program built with the address sanitizer";
#endif
    std::string dxf = dxftest::Rows({"0", "SECTION", "2", "BLOCKS"});
    constexpr int kLevels = 20000;
    for (int level = 0; level < kLevels; ++level) {
        const std::string name = "B" + std::to_string(level);
        dxf += dxftest::Rows({"0", "BLOCK", "2", name, "10", "0", "20", "0", "0", "LINE", "10", "0", "20",
                              "0", "11", "1", "21", "0"});
        if (level + 1 < kLevels)
            dxf += dxftest::Rows({"0", "INSERT", "2", "B" + std::to_string(level + 1), "10", "1", "20", "0"});
        dxf += dxftest::Rows({"0", "ENDBLK"});
    }
    dxf += dxftest::Rows({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B0", "10", "0",
                          "20", "0", "0", "ENDSEC", "0", "EOF"});
    const std::string source = File("deep.dxf", dxf);
    const std::string target = folder_.File("out.gif");
    dxf.clear();
    dxf.shrink_to_fit();
    EXPECT_EXIT(
        {
            long pages = 0;
            std::FILE* statm = std::fopen("/proc/self/statm", "r");
            if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(2);
            std::fclose(statm);
            // What the process holds and 24 MB more: far less than 20,000 blocks take.
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur =
                static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (24u << 20);
            if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
            const int32_t result = DxfImport(source.c_str(), target.c_str());
            const std::string start = "Errore|" + source + "\nErrore alla riga numero: ";
            const std::string end = "\nmemoria esaurita";
            const bool told =
                window_.boxes.size() == 1 && window_.boxes[0].rfind(start, 0) == 0 &&
                window_.boxes[0].size() > start.size() + end.size() &&
                window_.boxes[0].compare(window_.boxes[0].size() - end.size(), end.size(), end) == 0;
            std::_Exit(result == 6 && told && !std::filesystem::exists(target) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DxfPluginEntry, ReportsProgressOfLargeFilesToTheHostWindow) {
    std::string dxf = dxftest::Rows({"0", "SECTION", "2", "ENTITIES"});
    while (dxf.size() <= 50000)
        dxf += dxftest::Rows({"0", "POINT", "10", "1.0"});
    dxf += dxftest::Rows({"0", "ENDSEC", "0", "EOF"});
    std::string source = File("big.dxf", dxf);
    ASSERT_EQ(DxfImport(source.c_str(), folder_.File("out.gif").c_str()), 0);
    ASSERT_GE(window_.progress.size(), 3u);
    EXPECT_EQ(window_.progress.front(), std::make_pair(0, static_cast<intptr_t>(dxf.size())));
    EXPECT_EQ(window_.progress.back().first, 2);
}

// The warning is one sentence with the count of each kind in order of first meeting, the last
// one joined with "e"; it goes to the host's window only, never to the console.
TEST_F(DxfPluginEntry, TheWarningIsOneSentenceWithTheCountOfEachKind) {
    struct Case {
        std::vector<const char*> names;
        bool import;
        const char* text;
    } cases[] = {
        {{"SPLINE"}, true, "Alcuni elementi del file DXF non sono stati importati: 1 SPLINE."},
        {{"SPLINE", "SPLINE", "VPORT", "SPLINE"},
         true,
         "Alcuni elementi del file DXF non sono stati importati: 3 SPLINE e 1 VPORT."},
        {{"SPLINE", "APPID", "IMAGE", "APPID"},
         true,
         "Alcuni elementi del file DXF non sono stati importati: 1 SPLINE, 2 APPID e 1 IMAGE."},
        {{"oggetti non esportati", "oggetti non esportati"},
         false,
         "Esportazione DXF incompleta: 2 oggetti non esportati."},
        {{"oggetti non esportati", "elementi di polilinea non esportati"},
         false,
         "Esportazione DXF incompleta: 1 oggetto non esportato e 1 elemento di polilinea non esportato."},
    };
    for (const Case& c : cases) {
        ClearUnsupported();
        window_.boxes.clear();
        for (const char* name : c.names)
            CountUnsupported(name);
        ShowUnsupportedWarning(c.import);
        ASSERT_EQ(window_.boxes.size(), 1u) << c.text;
        EXPECT_EQ(window_.boxes[0], std::string("Attenzione|") + c.text);
    }
    // Without the host's window nothing is shown or written.
    DxfSetMessageWindow(nullptr);
    window_.boxes.clear();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ShowUnsupportedWarning(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(window_.boxes.empty());
}

#ifdef TORVELIMAX_DXF
TEST_F(DxfPluginEntry, TheLoadablePluginExportsItsSevenFunctions) {
    void* library = dlopen(TORVELIMAX_DXF, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"PLX24_QueryStrings", "PLX24_QueryFlags", "PLX24_Export", "PLX24_Import",
                             "PLX24_SetChangeFileGIF", "PLX24_SetMsgWindow", "PLX24_SetImportParameter"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    using Convert = int (*)(const char*, const char*);
    auto exportFile = reinterpret_cast<Convert>(dlsym(library, "PLX24_Export"));
    ASSERT_NE(exportFile, nullptr);
    std::string target = folder_.File("out.dxf");
    EXPECT_EQ(exportFile(File("in.gif", ExchangeFile()).c_str(), target.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(target));
    dlclose(library);
}
#endif

} // namespace

} // namespace plugin_entry_tests
