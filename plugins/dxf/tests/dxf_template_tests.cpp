/*
 * Checks the fixed part of a DXF export, the document CreateTemplate builds before any drawing
 * content is added. One test writes it to a temporary folder and has ezdxf load it and print what
 * it found; the other inspects the records and handles in memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/run_state.h"
#include "testsupport/dxf_test_files.h"
#include "testsupport/ezdxf_check.h"

namespace dxf_template_tests {

namespace {

class DxfTemplate : public ::testing::Test {
  protected:
    // runState is shared by the whole test program, so the format set here has to be undone in
    // TearDown or it would carry over into later tests.
    void SetUp() override {
        runState.numberFormat = CCADString("%16.8g");
        ClearUnsupported();
    }
    void TearDown() override { runState.numberFormat = CCADString("%g"); }

    // The template alone, as an export of an empty drawing writes it.
    std::string WriteTemplate(const std::string& name) {
        CDXFFile document;
        document.CreateTemplate();
        document.AssignHandles();
        std::string path = folder_.File(name);
        // A fatal ASSERT needs a function returning void, so a failed write is only recorded here
        // and the path is still returned.
        EXPECT_EQ(document.Write(CCADString(path.c_str()), nullptr), kDxfOk);
        return path;
    }

    dxftest::TempFolder folder_;
};

// Gives null when no table has the kind, so callers assert the result before using it. The table
// stays owned by the document.
const CDXF_TABLE* TableOf(const CDXFFile& document, int32_t kind) {
    for (const CDXF_TABLE* table : document.tables)
        if (table->kind == kind) return table;
    return nullptr;
}

TEST_F(DxfTemplate, IsReadWithoutErrorOrFixByAnIndependentReader) {
    std::string path = WriteTemplate("template.dxf");
    dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        path, "print('LAYER0', doc.layers.get('0').dxf.handle)\n"
              "print('BLOCKS', ','.join(sorted(b.name for b in doc.blocks)))\n"
              "print('STYLES', ','.join(sorted(s.dxf.name for s in doc.styles)))\n");
    ASSERT_TRUE(reading.ran) << "python3-ezdxf is needed (scripts/setup installs it):\n" << reading.output;
    EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
    // The newline in the searched text ends the match: "LAYER0 1A0" would not pass.
    EXPECT_NE(reading.output.find("LAYER0 1A\n"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find("BLOCKS *MODEL_SPACE,*PAPER_SPACE\n"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find("STYLES STANDARD\n"), std::string::npos) << reading.output;
}

TEST_F(DxfTemplate, GivesItsRecordsFixedHandlesAndHasTheLayerZero) {
    CDXFFile document;
    document.CreateTemplate();
    EXPECT_EQ(document.rootDictionaryHandle, 1);
    ASSERT_EQ(document.dictionaries.count, 2);
    EXPECT_EQ(document.dictionaries[0]->handle, 2);
    EXPECT_EQ(document.dictionaries[1]->handle, 3);
    EXPECT_EQ(document.dictionaries[1]->entries[0]->handle, 4);
    ASSERT_EQ(document.blocks.count, 2);
    EXPECT_EQ(document.blocks[0]->name, "*MODEL_SPACE");
    EXPECT_EQ(document.blocks[0]->handle, 0x13);
    EXPECT_EQ(document.blocks[1]->handle, 0x17);
    const CDXF_TABLE* layers = TableOf(document, kTableLayer);
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->entries.count, 1);
    EXPECT_EQ(layers->entries[0]->name, "0");
    // Layer 0 holds the last handle of the template, 26 in decimal, so the next record gets 0x1B.
    EXPECT_EQ(layers->entries[0]->handle, 0x1A);
    // The first record of a conversion takes the next handle.
    EXPECT_EQ(runState.handleCounter, 0x1A);
    struct Count {
        int32_t kind;
        int32_t entries;
    };
    // A table with no entries must still be present, hence the null check apart from the count.
    for (Count count : {Count{kTableLinetype, 3}, Count{kTableStyle, 1}, Count{kTableDimStyle, 1},
                        Count{kTableAppId, 1}, Count{kTableUcs, 0}, Count{kTableView, 0}, Count{kTableVport, 0},
                        Count{kTableBlockRecord, 2}}) {
        const CDXF_TABLE* table = TableOf(document, count.kind);
        ASSERT_NE(table, nullptr) << DxfTableName(count.kind);
        EXPECT_EQ(table->entries.count, count.entries) << DxfTableName(count.kind);
    }
}

} // namespace

} // namespace dxf_template_tests
