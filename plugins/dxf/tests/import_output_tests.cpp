// The exchange file an import writes: byte for byte the file of a kept drawing, and the same bytes
// the whole in-memory model of the converted document writes, whatever the import's options.
#include <gtest/gtest.h>

#include <string>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/plugin_entry.h"
#include "plugins/dxf/run_state.h"
#include "testsupport/dxf_test_files.h"
#include "testsupport/fatal_recorder.h"

namespace import_output_tests {

namespace {

// Texts of every kind, added to the kept drawing for the comparisons that do not depend on the
// fonts of the machine.
const std::string kTexts =
    dxftest::Rows({"0",  "TEXT",   "8",   "Walls", "10",       "5",     "20",
                   "6",  "40",     "2.5", "1",     "Nota %%d", "72",    "1",
                   "11", "5",      "21",  "6",     "0",        "MTEXT", "10",
                   "1",  "20",     "2",   "40",    "3",        "1",     "\\A1;Hello\\PWorld",
                   "0",  "ATTRIB", "10",  "0",     "20",       "0",     "40",
                   "1",  "1",      "Tag"});

class DxfImportOutput : public ::testing::Test {
  protected:
    void TearDown() override {
        DxfSetImportParameter(1.0, 0);
        runState.unitScale = 1.0;
        runState.skipHiddenLayers = 0;
        ClearUnsupported();
    }
    static std::string Drawing() {
        return dxftest::ReadBytes(testsupport::TestDataPath("dxf/import/mixed.dxf"));
    }
    // The drawing with the texts before the end of its ENTITIES section.
    static std::string DrawingWithTexts() {
        std::string text = Drawing();
        const std::string end = "0\nENDSEC\n0\nEOF\n";
        const size_t at = text.rfind(end);
        return at == std::string::npos ? text : text.insert(at, kTexts);
    }
    std::string Imported(const std::string& dxf, double scale, int32_t flags) {
        const std::string source = folder_.File("in.dxf");
        const std::string target = folder_.File("out.cif");
        dxftest::WriteBytes(source, dxf);
        DxfSetImportParameter(scale, flags);
        EXPECT_EQ(DxfImport(source.c_str(), target.c_str()), 0);
        return dxftest::ReadBytes(target);
    }
    // The document read whole, converted into a whole model, and the model written.
    std::string WrittenFromModel(const std::string& dxf, double scale, int32_t flags) {
        const std::string source = folder_.File("model.dxf");
        const std::string target = folder_.File("model.cif");
        dxftest::WriteBytes(source, dxf);
        runState.unitScale = scale;
        runState.skipHiddenLayers = (flags & 8) != 0 ? 1 : 0;
        runState.styleSerial = 0;
        runState.objectSerial = 0;
        runState.rowCounter = 0;
        ClearUnsupported();
        CCIF_ExportClass model;
        model.dataFile.AddKey("NP", "DXF");
        model.dataFile.AddKeyInt("V1", 0);
        CDXFFile document;
        void* progress = nullptr;
        EXPECT_EQ(document.Read(CCADString(source.c_str()), &progress), kDxfOk);
        document.ToExchange(model, flags & 1, (flags >> 1) & 1);
        EXPECT_EQ(model.Write(target.c_str(), (flags >> 2) & 1), 0);
        return dxftest::ReadBytes(target);
    }

    dxftest::TempFolder folder_;
};

TEST_F(DxfImportOutput, WritesTheKeptExchangeFileOfAMixedDrawing) {
    const std::string expected = dxftest::ReadBytes(testsupport::TestDataPath("dxf/import/mixed.cif"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Imported(Drawing(), 0.001, 0), expected);
}

TEST_F(DxfImportOutput, WritesWhatTheWholeModelWritesForEveryOption) {
    // 1 skips empty blocks, 2 empty texts, 4 writes only marked or placed modules, 8 skips hidden layers.
    for (int32_t flags : {0, 1, 2, 4, 5, 8, 15}) {
        for (const std::string& dxf : {Drawing(), DrawingWithTexts()}) {
            const std::string imported = Imported(dxf, 0.001, flags);
            const std::string modelText = WrittenFromModel(dxf, 0.001, flags);
            ASSERT_FALSE(imported.empty()) << flags;
            EXPECT_TRUE(imported == modelText) << "options " << flags << ", " << dxf.size() << " bytes";
        }
    }
}

} // namespace

} // namespace import_output_tests
