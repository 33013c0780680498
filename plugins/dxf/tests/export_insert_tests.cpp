// Export of module instances to INSERT records and their blocks, and the dispatch of exchange
// objects to records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/tests/export_fixture.h"

namespace export_insert_tests {

using namespace dxftest;

namespace {

constexpr double kPi = std::numbers::pi;

// A block module numbered number named name, with its styles and the given objects.

// The exported blocks, without the template's model and paper space.
std::vector<const CDXF_BLOCK*> ModuleBlocks(const CDXFFile& document) {
    std::vector<const CDXF_BLOCK*> blocks;
    // DXF reserves names with a leading asterisk for layout spaces and anonymous blocks, so the
    // first character is enough to tell the template's blocks from exported ones.
    for (const CDXF_BLOCK* block : document.blocks)
        if (block->name.Text()[0] != '*') blocks.push_back(block);
    // The pointers still belong to the document, so the result may be used only while the
    // ExportRun lives.
    return blocks;
}

// The extra row names layer 5, while the first placement in the tests that check layers stands on
// layer 2. A 2 in group 8 of a block's line therefore comes from the placement and not from the
// line.
std::string DoorLine(int number, int module) {
    return Object("LINE", number, {"HL 3", "x2 1"}, module) + "LY 5\r\n";
}

TEST(ExportInsert, InstanceBecomesAnInsertOfABlockHoldingThePlacedObjects) {
    // Places module 3 on layer 2. The quarter turn is given in radians (pi / 2) and must come out
    // in degrees, as 90 in group 50.
    ExportRun run(
        ExchangeFile({Place(1, 3, 2, {"xo 1", "yo 2", "xy " + Real(kPi / 2), "mx 1", "my 1", "VS 0"})},
                     {BlockModule(3, "Door frame", {DoorLine(1, 3), DoorLine(2, 3)})}));
    ASSERT_EQ(run.document->entities.count, 1);
    const CDXF_ENTITY& insert = *run.document->entities[0];
    const auto blocks = ModuleBlocks(*run.document);
    ASSERT_EQ(blocks.size(), 1u);
    const CDXF_BLOCK& block = *blocks[0];
    // "Door frame" must arrive in capitals with the blank as an underscore. Only the start is
    // compared, so the name may carry a suffix, and the check below takes the full name from the
    // block itself.
    EXPECT_THAT(block.name.Text(), testing::StartsWith("DOOR_FRAME"));
    EXPECT_TRUE(SameGroups(Groups(insert), "5=h|100=AcDbEntity|8=2|100=AcDbBlockReference|2=" +
                                               std::string(block.name.Text()) + "|10=1|20=2|41=1|42=1|50=90"))
        << Groups(insert);
    // The block's entities come after the INSERT and take its layer, whatever their own.
    ASSERT_EQ(block.entities.count, 2);
    for (const CDXF_ENTITY* line : block.entities) {
        EXPECT_EQ(line->name, "LINE");
        EXPECT_EQ(Value(*line, 8), "2");
        EXPECT_GT(line->handle, insert.handle);
    }
}

TEST(ExportInsert, ModulePlacedTwiceFillsOneBlockOnce) {
    ExportRun run(ExchangeFile({Place(1, 3, 2, {"mx 1", "my 1"}), Place(2, 3, 5, {"mx 1", "my 1"})},
                               {BlockModule(3, "Door", {DoorLine(1, 3)})}));
    ASSERT_EQ(run.document->entities.count, 2);
    const auto blocks = ModuleBlocks(*run.document);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->entities.count, 1);
    // The block is filled while the first placement is converted, so its line has that placement's
    // layer 2. The second INSERT refers to the same block and still keeps its own layer 5.
    EXPECT_EQ(Value(*blocks[0]->entities[0], 8), "2");
    EXPECT_EQ(Value(*run.document->entities[1], 8), "5");
    EXPECT_EQ(Value(*run.document->entities[0], 2), Value(*run.document->entities[1], 2));
}

TEST(ExportInsert, MirroredInstanceNegatesTheXScaleAndTurnsHalfARound) {
    // Negating x and then turning by 180 degrees mirrors about the x axis: with scales 2 and 3 the
    // point (1, 1) goes to (-2, 3) and then to (2, -3).
    ExportRun run(ExchangeFile({Place(1, 3, 2, {"xy 0", "mx 2", "my 3", "VS 1"})},
                               {BlockModule(3, "Door", {DoorLine(1, 3)})}));
    const CDXF_ENTITY& insert = *run.document->entities[0];
    EXPECT_EQ(Value(insert, 41), "-2");
    EXPECT_EQ(Value(insert, 42), "3");
    EXPECT_EQ(Value(insert, 50), "180");
}

TEST(ExportInsert, NestedInstanceGoesIntoTheOuterBlockWithItsLayer) {
    ExportRun run(ExchangeFile({Place(1, 3, 2, {"mx 1", "my 1"})},
                               {BlockModule(3, "Outer", {Place(1, 4, 7, {"mx 1", "my 1"}, 3)}),
                                BlockModule(4, "Inner", {DoorLine(1, 4)})}));
    const auto blocks = ModuleBlocks(*run.document);
    ASSERT_EQ(blocks.size(), 2u);
    // The outer block is listed first although its INSERT needs the inner block's name, so a block
    // joins the list before the blocks nested in it.
    const CDXF_BLOCK& outer = *blocks[0];
    const CDXF_BLOCK& inner = *blocks[1];
    EXPECT_THAT(outer.name.Text(), testing::StartsWith("OUTER"));
    EXPECT_THAT(inner.name.Text(), testing::StartsWith("INNER"));
    ASSERT_EQ(outer.entities.count, 1);
    EXPECT_EQ(outer.entities[0]->name, "INSERT");
    // The nested placement asks for layer 7, yet it and the line inside the inner block both get
    // 2, the layer of the outermost placement.
    EXPECT_EQ(Value(*outer.entities[0], 8), "2");
    EXPECT_EQ(Value(*outer.entities[0], 2), inner.name.Text());
    ASSERT_EQ(inner.entities.count, 1);
    EXPECT_EQ(Value(*inner.entities[0], 8), "2");
    // The stack is in the global run state and outlives this export, so each block entered must
    // also have been left.
    EXPECT_EQ(runState.blockStack.count, 0);
}

TEST(ExportInsert, PlacementsThatCannotBeWrittenLeaveNoInsert) {
    {
        // A module that places itself would make a block that contains itself.
        ExportRun run(
            ExchangeFile({Place(1, 3, 2, {"mx 1", "my 1"})},
                         {BlockModule(3, "Loop", {DoorLine(1, 3), Place(2, 3, 2, {"mx 1", "my 1"}, 3)})}));
        const auto blocks = ModuleBlocks(*run.document);
        ASSERT_EQ(blocks.size(), 1u);
        // The refused placement still takes up a record, but one without a name. The count is
        // therefore 2, and the line before it is unaffected.
        ASSERT_EQ(blocks[0]->entities.count, 2);
        EXPECT_EQ(blocks[0]->entities[0]->name, "LINE");
        EXPECT_TRUE(blocks[0]->entities[1]->name.IsEmpty());
        EXPECT_EQ(run.document->entities[0]->name, "INSERT");
    }
    {
        // No module numbered 8 is passed in, so the placement has nothing to refer to: its record
        // stays unnamed and no block is made.
        ExportRun run(ExchangeFile({Place(1, 8, 2, {"mx 1", "my 1"})}));
        EXPECT_TRUE(run.document->entities[0]->name.IsEmpty());
        EXPECT_TRUE(ModuleBlocks(*run.document).empty());
    }
}

TEST(ExportDispatch, EveryObjectGetsOneRecordInOrderWithItsNumber) {
    ExportRun run(
        ExchangeFile({Object("LINE", 11, {"HL 3", "x2 1"}), Object("CIRCLEARC", 12, {"HL 3", "rc 1", "aa 1"}),
                      Place(13, 3, 2, {"mx 1", "my 1"}), Object("POINT", 14, {"xo 1"})},
                     {BlockModule(3, "Door", {DoorLine(1, 3)})}));
    // The last name is empty because this point yields a record without a kind. Keeping that
    // record lets position i always match object number 11 + i, and the line inside the placed
    // module adds nothing to this list.
    const char* names[] = {"LINE", "ARC", "INSERT", ""};
    ASSERT_EQ(run.document->entities.count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(run.document->entities[i]->name, names[i]);
        EXPECT_EQ(run.document->entities[i]->objectNumber, 11 + i);
    }
}

TEST(ExportDispatch, ExportWritesTheDrawingsLayersNamedByNumber) {
    ExportRun run(ExchangeFile({}));
    // FindOrAddTable gives an index into the document's tables, not the table itself. The drawing
    // has no objects, so the layer entry must come from the layer list alone.
    const CDXF_TABLE& layers = *run.document->tables[FindOrAddTable(run.document->tables, kTableLayer)];
    bool found = false;
    for (const CDXF_TableEntry* entry : layers.entries)
        found = found || entry->name == "2";
    EXPECT_TRUE(found);
    EXPECT_EQ(run.document->entities.count, 0);
}

TEST(ExportDispatch, ModelWithoutMarkedModuleConvertsNothing) {
    std::string exchange = ExchangeFile({Object("LINE", 1, {"HL 3"})});
    // Both texts have four characters, so the rest of the file stays as it was. If the mark were
    // absent, find would give npos and replace would throw, so the test cannot pass on an
    // unchanged file.
    exchange.replace(exchange.find("LM 1"), 4, "LM 0");
    ExportRun run(exchange);
    EXPECT_EQ(run.document->entities.count, 0);
}

namespace {

// The sender is a plain function pointer and cannot capture anything, so the recorded steps go
// into a global that the test must clear first.
std::vector<std::pair<intptr_t, intptr_t>> g_progress;
void RecordProgress(void*, uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == kProgressMessage) g_progress.emplace_back(wParam, lParam);
}

} // namespace

TEST(ExportDispatch, ReportsOneProgressStepPerObjectOfTheDrawing) {
    auto model = ReadModel(ExchangeFile(
        {Object("LINE", 1, {"HL 3"}), Object("POINT", 2, {}), Object("CIRCLE", 3, {"HL 3", "rc 1"})}));
    int window = 0;
    // Only the address matters here: RecordProgress ignores its window argument.
    model->progressWindow = &window;
    // The sender is shared by the whole process and is put back after the export, or later tests
    // would go on writing to g_progress.
    const MessageSender previous = runState.sender;
    runState.sender = &RecordProgress;
    g_progress.clear();
    {
        CDXFFile document;
        document.CreateTemplate();
        document.FromExchange(*model);
    }
    runState.sender = previous;
    // The first pair announces the total of 3, the pairs starting with 1 count the objects done,
    // and {2, 0} closes the run. The point without any rows counts as a step like the others.
    const std::vector<std::pair<intptr_t, intptr_t>> expected = {{0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 0}};
    EXPECT_EQ(g_progress, expected);
}

} // namespace

} // namespace export_insert_tests
