/*
 * Tests how CCIF_ExportClass reads and writes the exchange file. Input texts are put together row
 * by row, saved to a temporary folder and read into a model; models built in code are written out
 * and then compared as bytes or read back. The result codes seen here are 0 for success, 1 for a
 * missing input, 2 for a target that cannot be written, 3 for broken framing and 5 for a data file
 * version other than zero. Serial counters, message window and sender live in the shared runState,
 * which the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"
#include "testsupport/dxf_test_files.h"

namespace exchange_io_tests {

namespace {

// Builds an exchange file the way the CAD program writes it: an empty row and "<>" before every
// block.
class ExchangeText {
  public:
    ExchangeText& Header() { return Block({"Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE"}); }
    ExchangeText& Trailer() { return Block({"Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"}); }
    ExchangeText& Block(std::initializer_list<std::string> rows) {
        text_ += "\r\n<>\r\n";
        for (const std::string& row : rows)
            text_ += row + "\r\n";
        return *this;
    }
    // Adds text as it is, with neither marker nor line ends, so the caller supplies each "\r\n".
    // This is what lets a test break the framing on purpose.
    ExchangeText& Raw(const std::string& rows) {
        text_ += rows;
        return *this;
    }
    // HM carries the module number that later blocks repeat to say where they belong; LM is the
    // mark that a write restricted to marked modules looks at.
    ExchangeText& Drawing(int32_t number, int32_t marked = 1) {
        return Block({"MODULE", "DISEGNO", "NM Disegno", "HM " + std::to_string(number),
                      "LM " + std::to_string(marked)});
    }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// The sender is a plain function pointer without an object of its own, so the messages go into a
// static list. That list outlives a test, and whoever checks it must clear it first. Only the two
// value arguments are kept; window and message number are dropped.
struct ProgressLog {
    static std::vector<std::pair<intptr_t, intptr_t>>& Messages() {
        static std::vector<std::pair<intptr_t, intptr_t>> messages;
        return messages;
    }
    static void Send(void*, uint32_t, intptr_t w, intptr_t l) { Messages().emplace_back(w, l); }
};

class ExchangeIO : public ::testing::Test {
  protected:
    void SetUp() override {
        runState.objectSerial = 0;
        runState.styleSerial = 0;
        runState.messageWindow = nullptr;
    }
    // Tests point the window at a local variable, which is gone once the test body returns, so the
    // pointer must not stay in runState.
    void TearDown() override {
        runState.messageWindow = nullptr;
        runState.sender = nullptr;
    }
    // Read takes a path, so the text goes through a real file. Each call overwrites the same
    // in.gif, which is fine because the file is read before the next call.
    int32_t ReadText(const std::string& text, CCIF_ExportClass& model) {
        std::string path = folder_.File("in.gif");
        dxftest::WriteBytes(path, text);
        return model.Read(path.c_str());
    }
    int32_t ReadText(const std::string& text) {
        CCIF_ExportClass model;
        return ReadText(text, model);
    }
    dxftest::TempFolder folder_;
};

TEST_F(ExchangeIO, HeaderOnlyAndEmptyFilesReadAsEmptyModels) {
    CCIF_ExportClass model;
    EXPECT_EQ(ReadText(ExchangeText().Header().Text(), model), 0);
    EXPECT_TRUE(model.modules.empty());
    EXPECT_EQ(ReadText(""), 0);
    // Empty rows after the trailer are accepted, while a row with text there gives 3 in the
    // framing test below.
    EXPECT_EQ(ReadText(ExchangeText().Header().Trailer().Raw("\r\n\r\n").Text()), 0);
}

TEST_F(ExchangeIO, MissingFileGivesOne) {
    CCIF_ExportClass model;
    EXPECT_EQ(model.Read(folder_.File("none.gif").c_str()), 1);
}

TEST_F(ExchangeIO, FramingErrorsGiveThree) {
    struct Case {
        const char* what;
        std::string text;
    };
    // A module must come before the blocks that name it: the layer case has the right number, 1,
    // but stands ahead of its drawing. In the last case a new "<>" arrives while the "<<" of the
    // fill is still open.
    Case cases[] = {
        {"no block marker", ExchangeText().Header().Raw("MODULE\r\n").Text()},
        {"wrong product word", ExchangeText().Block({"Other", "START_GRAPHIC_INTERMEDIATE_FILE"}).Text()},
        {"no start row", ExchangeText().Block({"Torvelimax", "START"}).Text()},
        {"block before header", ExchangeText().Drawing(1).Text()},
        {"second header", ExchangeText().Header().Header().Text()},
        {"row after trailer", ExchangeText().Header().Trailer().Raw("x\r\n").Text()},
        {"block after trailer", ExchangeText().Header().Trailer().Drawing(1).Text()},
        {"unknown block", ExchangeText().Header().Block({"SURFACE", "HM 1"}).Text()},
        {"unknown module kind", ExchangeText().Header().Block({"MODULE", "PROCESSO", "HM 1"}).Text()},
        {"missing module kind", ExchangeText().Header().Block({"MODULE"}).Text()},
        {"unknown style kind", ExchangeText().Header().Drawing(1).Block({"STYLE", "HATCH", "HM 1"}).Text()},
        {"layer before module", ExchangeText().Header().Block({"LAYER", "HM 1"}).Drawing(1).Text()},
        {"object of unknown module",
         ExchangeText().Header().Drawing(1).Block({"LINE", "HM 2", "x1 0"}).Text()},
        {"style of unknown module",
         ExchangeText().Header().Drawing(1).Block({"STYLE", "COLOR", "HM 3"}).Text()},
        {"unclosed sub-block",
         ExchangeText().Header().Drawing(1).Block({"FILL", "HM 1", "<<", "Line", "x1 0"}).Drawing(2).Text()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(c.text), 3) << c.what;
}

TEST_F(ExchangeIO, TruncatedFileEndsWithoutError) {
    // A file that simply ends (no trailer) is complete as far as it goes.
    std::string text = ExchangeText().Header().Drawing(1).Block({"LINE", "HM 1", "x1 0"}).Text();
    CCIF_ExportClass model;
    // The text also ends in a marker with no block after it. That is no error either, and the LINE
    // before it is kept.
    EXPECT_EQ(ReadText(text + "\r\n<>\r\n", model), 0);
    ASSERT_EQ(model.modules.size(), 1u);
    EXPECT_EQ(model.modules[0]->objects.size(), 1u);
}

TEST_F(ExchangeIO, DataFileVersionMustBeZeroOrAbsent) {
    struct Case {
        std::vector<std::string> rows;
        int32_t result;
    };
    // The version is taken from the first V1 row: with "V1 1" followed by "V1 0" the result is
    // still 5. A block without any V1 row counts as version zero.
    Case cases[] = {{{"DATAFILE", "NP DXF", "V1 0"}, 0},
                    {{"DATAFILE", "NP DXF"}, 0},
                    {{"DATAFILE", "V1 2"}, 5},
                    {{"DATAFILE", "V1 1", "V1 0"}, 5}};
    for (const Case& c : cases) {
        // Block takes an initializer list, which cannot be made from the vector of a case, so the
        // marker and rows are joined by hand.
        std::string block = "\r\n<>\r\n";
        for (const std::string& row : c.rows)
            block += row + "\r\n";
        EXPECT_EQ(ReadText(ExchangeText().Header().Raw(block).Trailer().Text()), c.result);
    }
}

TEST_F(ExchangeIO, ReadsModulesLayersStylesAndObjectsWithTheirKeys) {
    // The blocks are mixed on purpose: the FILL name is followed by a comment, its three
    // sub-blocks are of different sorts, and "HC 0" comes after them yet still belongs to the
    // fill. HM 4 and HM 9 send the two objects to different modules.
    std::string text = ExchangeText()
                           .Header()
                           .Block({"DATAFILE", "NP Torvelimax", "V1 0"})
                           .Drawing(4)
                           .Block({"MODULE", "BLOCK", "NM Vite", "HM 9"})
                           .Block({"LAYER", "HM 4", "HL 3", "LF 1", "LC 255", "LN Muri"})
                           .Block({"STYLE", "TEXT", "HM 4", "HS 2", "NS Testo", "<<", "ST", "TY 1", ">>"})
                           .Block({"FILL  !!! comment", "HM 4", "HO 7", "FT 1", "<<", "SF", "dm 1", ">>",
                                   "<<", "BL", "HK 1", ">>", "<<", "Line", "x1 0", ">>", "HC 0"})
                           .Block({"CIRCLEARC", "HM 9", "HO 1", "xc 1", "yc 2", "rc 3"})
                           .Trailer()
                           .Text();
    CCIF_ExportClass model;
    ASSERT_EQ(ReadText(text, model), 0);
    EXPECT_STREQ(model.dataFile.GetText("NP", 0).Text(), "Torvelimax");
    ASSERT_EQ(model.modules.size(), 2u);
    const CCIF_Module& drawing = *model.modules[0];
    EXPECT_EQ(drawing.kind, 0);
    EXPECT_EQ(drawing.number, 4);
    EXPECT_EQ(drawing.marked, 1);
    EXPECT_EQ(model.modules[1]->kind, 1);
    ASSERT_EQ(drawing.layers.size(), 1u);
    EXPECT_EQ(drawing.layers[0]->number, 4);
    EXPECT_STREQ(drawing.layers[0]->GetText("LN", 0).Text(), "Muri");
    ASSERT_EQ(drawing.styles[kStyleText].size(), 1u);
    const CCIF_Style& style = *drawing.styles[kStyleText][0];
    // For a style, HS 2 ends up in serial as well as in the keys.
    EXPECT_EQ(style.serial, 2);
    EXPECT_EQ(style.moduleNumber, 4);
    EXPECT_EQ(style.parts.size(), 1u);
    ASSERT_EQ(drawing.objects.size(), 1u);
    const CCIF_Object& fill = *drawing.objects[0];
    EXPECT_EQ(fill.kind, kBlockFill);
    // For an object, reading does not carry HO 7 over into serial, which stays 0. Numbers are
    // given to objects by AddObject or by copying, not by reading.
    EXPECT_EQ(fill.serial, 0);
    // Each sub-block goes to a list by its sort: SF to the style parts, BL to the hatch lines and
    // Line to the geometry.
    EXPECT_EQ(fill.styleParts.size(), 1u);
    EXPECT_EQ(fill.hatchLines.size(), 1u);
    EXPECT_EQ(fill.geometric.size(), 1u);
    EXPECT_TRUE(fill.HasKey("HC"));
    EXPECT_EQ(model.modules[1]->objects[0]->kind, kBlockCircleArc);
}

TEST_F(ExchangeIO, UnknownSubBlockKindSpillsItsRowsIntoTheEnclosingBlock) {
    // "Spline" is no known sub-block, so no level is opened for it. Its rows, the closing ">>"
    // included, become plain keys of the LINE, and "x1 2" after them is read as usual.
    std::string text = ExchangeText()
                           .Header()
                           .Drawing(1)
                           .Block({"LINE", "HM 1", "<<", "Spline", "zz 1", ">>", "x1 2"})
                           .Text();
    CCIF_ExportClass model;
    ASSERT_EQ(ReadText(text, model), 0);
    const CCIF_Object& line = *model.modules[0]->objects[0];
    EXPECT_TRUE(line.geometric.empty());
    EXPECT_TRUE(line.HasKey("zz"));
    EXPECT_TRUE(line.HasKey(">>"));
    EXPECT_EQ(line.GetReal("x1"), 2.0);
}

TEST_F(ExchangeIO, FillTiesBecomeBoundarySubBlocksInTieOrder) {
    // The first fill names its boundaries by object number. TI 6 comes first and so gives the
    // first boundary although the circle stands earlier in the file, and TI 99, which matches
    // nothing, is skipped. The second fill has a tie too, but with FM 1 it gets no boundary.
    std::string text = ExchangeText()
                           .Header()
                           .Drawing(1)
                           .Block({"CIRCLE", "HM 1", "HO 5", "xc 1", "yc 2", "rc 3"})
                           .Block({"POLYLINE", "HM 1", "HO 6", "CH 1", "<<", "Line", "x1 0", ">>", "<<",
                                   "CircleArc", "xc 0", ">>"})
                           .Block({"FILL", "HM 1", "HO 7", "FM 3", "TI 6", "TI 5", "TI 99"})
                           .Block({"FILL", "HM 1", "HO 8", "FM 1", "TI 5"})
                           .Text();
    CCIF_ExportClass model;
    ASSERT_EQ(ReadText(text, model), 0);
    const CCIF_Object& fill = *model.modules[0]->objects[2];
    ASSERT_EQ(fill.geometric.size(), 2u);
    const CCIF_SubParagraph& polyline = *fill.geometric[0];
    EXPECT_EQ(polyline.kind, kSubPolyline);
    // The copy starts with its tie number, so a boundary can be traced back to the object it came
    // from.
    EXPECT_EQ(polyline.KeyAt(0), CCIF_MakeKey("TI"));
    EXPECT_STREQ(polyline.ValueAt(0), "6");
    EXPECT_STREQ(polyline.GetText("CH", 0).Text(), "1");
    ASSERT_EQ(polyline.children.size(), 2u);
    EXPECT_EQ(polyline.children[1]->kind, kSubCircleArc);
    const CCIF_SubParagraph& circle = *fill.geometric[1];
    EXPECT_EQ(circle.kind, kSubCircle);
    // The circle had five rows. HM and HO are left behind, TI is added, and that makes four.
    EXPECT_EQ(circle.KeyCount(), 4); // TI, xc, yc, rc
    EXPECT_EQ(circle.GetReal("rc"), 3.0);
    EXPECT_TRUE(model.modules[0]->objects[3]->geometric.empty());
}

TEST_F(ExchangeIO, HostileNestingAndTieFloodsAreRefused) {
    // Opens 100000 levels and closes none. An unclosed sub-block gives 3 at any depth, so what
    // this adds is that the reader has to get through such input and return at all.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<<\r\nSG\r\n";
    std::string deep = ExchangeText().Header().Drawing(1).Raw("\r\n<>\r\nLINE\r\nHM 1\r\n" + nested).Text();
    EXPECT_EQ(ReadText(deep), 3);

    // One polyline of 2000 segments tied 4000 times would copy eight million sub-blocks.
    ExchangeText flood;
    // The builder changes itself and returns a reference, so the result can be ignored here and
    // the later Raw calls continue the same text.
    flood.Header().Drawing(1);
    std::string polyline = "\r\n<>\r\nPOLYLINE\r\nHM 1\r\nHO 1\r\n";
    for (int i = 0; i < 2000; ++i)
        polyline += "<<\r\nLine\r\nx1 0\r\n>>\r\n";
    std::string fill = "\r\n<>\r\nFILL\r\nHM 1\r\nHO 2\r\nFM 2\r\n";
    for (int i = 0; i < 4000; ++i)
        fill += "TI 1\r\n";
    EXPECT_EQ(ReadText(flood.Raw(polyline).Raw(fill).Text()), 3);
}

TEST_F(ExchangeIO, ReadingReportsProgressOnlyForLargeFilesWithAWindow) {
    // Any non-null address will do as a window, because Send ignores it.
    int window = 0;
    runState.sender = &ProgressLog::Send;
    runState.messageWindow = &window;
    ExchangeText text;
    text.Header().Drawing(1);
    for (int i = 0; i < 2000; ++i)
        text.Block({"LINE", "HM 1", "x1 0.000000000000", "y1 0.000000000000"});
    // Makes sure the text really counts as large. The 2000 blocks come to more than 100000 bytes,
    // so small changes to the rows do not upset the test.
    ASSERT_GT(text.Text().size(), 50000u);

    ProgressLog::Messages().clear();
    CCIF_ExportClass large;
    ASSERT_EQ(ReadText(text.Text(), large), 0);
    auto& messages = ProgressLog::Messages();
    // One opening message, one closing message and 2000 in between, as many as there are LINE
    // blocks.
    ASSERT_EQ(messages.size(), 2002u);
    // The first value tells the stage: 0 opens and brings the total, here the file size in bytes,
    // 1 is a step on the way, and 2 closes.
    EXPECT_EQ(messages.front(),
              (std::pair<intptr_t, intptr_t>(0, static_cast<intptr_t>(text.Text().size()))));
    EXPECT_EQ(messages[1].first, 1);
    EXPECT_EQ(messages.back(), (std::pair<intptr_t, intptr_t>(2, 0)));

    // The window is still set at this point, so it is the small size alone that keeps the reader
    // silent.
    ProgressLog::Messages().clear();
    EXPECT_EQ(ReadText(ExchangeText().Header().Drawing(1).Text()), 0);
    EXPECT_TRUE(ProgressLog::Messages().empty());
}

namespace {

// Builds a module straight in the model, which owns it; the returned pointer is good only as long
// as the model lives. The number has to be set before the loop, since AddObject copies it into the
// HM key of each object.
CCIF_Module* AddModule(CCIF_ExportClass& model, int32_t number, int32_t kind, int32_t marked,
                       int32_t references, int32_t objects) {
    auto* module = new CCIF_Module();
    module->kind = kind;
    module->number = number;
    module->marked = marked;
    module->referenceCount = references;
    module->AddKeyInt("HM", number);
    model.modules.emplace_back(module);
    for (int32_t i = 0; i < objects; ++i) {
        auto* object = new CCIF_Object(kBlockLine);
        object->AddKey("x1", "0");
        module->AddObject(object);
    }
    return module;
}

TEST_F(ExchangeIO, OnlyMarkedWritesMarkedAndReferencedModulesWithTheirProgress) {
    int window = 0;
    runState.sender = &ProgressLog::Send;
    CCIF_ExportClass model;
    // Writing reports to the window held by the model, whereas reading uses the one in runState.
    // The sender is the same for both.
    model.progressWindow = &window;
    model.dataFile.AddKey("NP", "DXF");
    model.dataFile.AddKeyInt("V1", 0);
    // Module 1 is marked, module 2 is neither marked nor referenced, and module 3 is unmarked but
    // has two references. A write with 1 as its second argument must therefore keep 1 and 3.
    AddModule(model, 1, 0, 1, 0, 2);
    AddModule(model, 2, 1, 0, 0, 5);
    AddModule(model, 3, 1, 0, 2, 1);
    ProgressLog::Messages().clear();
    std::string path = folder_.File("out.gif");
    ASSERT_EQ(model.Write(path.c_str(), 1), 0);
    // The total of 3 counts only objects that will be written, two from module 1 and one from
    // module 3; the five of module 2 are not in it. The steps run on across modules rather than
    // starting again at 1.
    std::vector<std::pair<intptr_t, intptr_t>> expected{{0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 0}};
    EXPECT_EQ(ProgressLog::Messages(), expected);

    CCIF_ExportClass back;
    ASSERT_EQ(back.Read(path.c_str()), 0);
    ASSERT_EQ(back.modules.size(), 2u);
    EXPECT_EQ(back.modules[0]->number, 1);
    EXPECT_EQ(back.modules[1]->number, 3);
    EXPECT_STREQ(back.dataFile.GetText("NP", 0).Text(), "DXF");
}

TEST_F(ExchangeIO, WritesTheExactRowsOfEachBlock) {
    runState.objectSerial = 0;
    CCIF_ExportClass model;
    model.dataFile.AddKey("NP", "DXF");
    model.dataFile.AddKeyInt("V1", 0);
    CCIF_Module* drawing = AddModule(model, 1, 0, 1, 0, 0);
    // With a use count of zero this layer must not be written, so no "HL 2" row appears among the
    // expected rows.
    auto* unused = new CCIF_Layer();
    unused->AddKey("HL", "2");
    drawing->layers.emplace_back(unused);
    auto* layer = new CCIF_Layer();
    layer->AddKey("HM", "1");
    layer->AddKey("HL", "1");
    layer->useCount = 1;
    drawing->layers.emplace_back(layer);
    // The text style is added before the colour but is expected after it: styles are written kind
    // by kind, not in the order they were added. The module number and serial of a style follow
    // its own keys as HM and HS rows, as in "C1 255", "HM 1", "HS 7".
    auto* text = new CCIF_Style(kStyleText);
    text->moduleNumber = 1;
    text->serial = 3;
    text->useCount = 1;
    text->AddKey("NF", "Arial");
    drawing->AddStyle(text);
    auto* colour = new CCIF_Style(kStyleColor);
    colour->moduleNumber = 1;
    colour->serial = 7;
    colour->useCount = 1;
    colour->AddKey("C1", "255");
    drawing->AddStyle(colour);
    // An object is written with its own keys first, then style parts, then geometry, so SL comes
    // before CircleArc although it was added later. The BL hatch line of this polyline does not
    // reach the file.
    auto* polyline = new CCIF_Object(kBlockPolyline);
    polyline->AddKey("CH", "0");
    auto* segment = new CCIF_SubParagraph(kSubCircleArc);
    segment->AddKey("xc", "1");
    polyline->AddChild(segment);
    polyline->styleParts.emplace_back(new CCIF_SubParagraph(kSubSL));
    polyline->hatchLines.emplace_back(new CCIF_SubParagraph(kSubBL));
    drawing->AddObject(polyline);

    std::string path = folder_.File("rows.gif");
    ASSERT_EQ(model.Write(path.c_str(), 0), 0);
    // The rows are one flat list, and two to a line is only layout; a block may start in either
    // column. Serial counting starts at 0, which makes the polyline HO 1.
    std::string expected = dxftest::Rows({"",           "<>",
                                          "Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE",
                                          "",           "<>",
                                          "DATAFILE",   "NP DXF",
                                          "V1 0",       "",
                                          "<>",         "MODULE",
                                          "DISEGNO",    "HM 1",
                                          "",           "<>",
                                          "LAYER",      "HM 1",
                                          "HL 1",       "",
                                          "<>",         "STYLE",
                                          "COLOR",      "C1 255",
                                          "HM 1",       "HS 7",
                                          "NS Color7",  "",
                                          "<>",         "STYLE",
                                          "TEXT",       "NF Arial",
                                          "HM 1",       "HS 3",
                                          "NS Color3",  "hc 1",
                                          "BC 100",     "",
                                          "<>",         "POLYLINE",
                                          "HO 1",       "HM 1",
                                          "CH 0",       "<<",
                                          "SL",         ">>",
                                          "<<",         "CircleArc",
                                          "xc 1",       ">>",
                                          "",           "<>",
                                          "Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"});
    EXPECT_EQ(dxftest::ReadBytes(path), expected);
}

TEST_F(ExchangeIO, NestedSubBlocksAreWrittenBeforeTheKeys) {
    CCIF_ExportClass model;
    CCIF_Module* drawing = AddModule(model, 1, 0, 1, 0, 0);
    auto* fill = new CCIF_Object(kBlockFill);
    // Inside a sub-block the order is the reverse of that in a block: children come first and the
    // keys after them, so "CH 1" stands behind the nested Line.
    auto* boundary = new CCIF_SubParagraph(kSubPolyline);
    boundary->AddKey("CH", "1");
    boundary->AddChild(new CCIF_SubParagraph(kSubLine));
    fill->AddChild(boundary);
    drawing->AddObject(fill);
    std::string path = folder_.File("nested.gif");
    ASSERT_EQ(model.Write(path.c_str(), 0), 0);
    std::string written = dxftest::ReadBytes(path);
    EXPECT_NE(written.find("<<\r\nPolyline\r\n<<\r\nLine\r\n>>\r\nCH 1\r\n>>\r\n"), std::string::npos);

    CCIF_ExportClass back;
    ASSERT_EQ(back.Read(path.c_str()), 0);
    // The reader accepts keys after a nested sub-block and puts the Line back under its Polyline,
    // not directly under the fill.
    const CCIF_Object& read = *back.modules[0]->objects[0];
    ASSERT_EQ(read.geometric.size(), 1u);
    EXPECT_EQ(read.geometric[0]->children.size(), 1u);
}

TEST_F(ExchangeIO, UncreatableTargetGivesTwo) {
    CCIF_ExportClass model;
    EXPECT_EQ(model.Write(folder_.File("no/such/folder/out.gif").c_str(), 0), 2);
}

TEST_F(ExchangeIO, TargetThatCannotBeWrittenWholeGivesTwo) {
    CCIF_ExportClass model;
    // Each object takes at least 30 bytes with its marker, name, HO, HM and x1 rows, so 3000 of
    // them come to 90000 bytes or more, far past the limit set below.
    AddModule(model, 1, 0, 1, 0, 3000);
    // A file-size limit makes the system refuse writes past it, as a full disk does.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write call fails with an error
    // instead, which is what the writer is to notice.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be
    // restored without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after limit and signal handler are back, because both
    // apply to the whole process, including the test output.
    int32_t result = model.Write(folder_.File("limited.gif").c_str(), 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 2);
}

TEST_F(ExchangeIO, BlocksBelongToTheFirstModuleWithTheirNumber) {
    // Two modules of different kinds share the number 3. The point names only the number, so it
    // goes to the first one in file order.
    std::string text = ExchangeText()
                           .Header()
                           .Drawing(3)
                           .Block({"MODULE", "BLOCK", "HM 3"})
                           .Block({"POINT", "HM 3", "xo 1"})
                           .Text();
    CCIF_ExportClass model;
    ASSERT_EQ(ReadText(text, model), 0);
    ASSERT_EQ(model.modules.size(), 2u);
    EXPECT_EQ(model.modules[0]->objects.size(), 1u);
    EXPECT_TRUE(model.modules[1]->objects.empty());
}

TEST_F(ExchangeIO, WrittenFilesReadBackToTheSameRows) {
    // Holds values that are easily lost on the way: a negative layer number, a byte above 127, an
    // empty TX between two filled ones, and values with commas.
    std::string text =
        ExchangeText()
            .Header()
            .Block({"DATAFILE", "NP DXF", "V1 0"})
            .Drawing(1)
            .Block({"LAYER", "HM 1", "HL -3", "LN Quote \xE8"})
            .Block({"STYLE", "FILL", "HM 1", "HS 4", "NS Retino", "dm 1", "<<", "LF", "HK 1", "c1 0.5", ">>"})
            .Block({"TTEXT", "HM 1", "HO 2", "TX prima riga", "TX ", "TX terza"})
            .Block({"FILL", "HM 1", "HO 3", "FM 0", "<<", "RTextBorder", "pt 1,2.5,3.5", ">>"})
            .Trailer()
            .Text();
    CCIF_ExportClass first;
    ASSERT_EQ(ReadText(text, first), 0);
    // Unused layers and styles are not written. Without these counts both files could lack the
    // same blocks and still compare equal.
    for (const auto& module : first.modules) {
        for (const auto& layer : module->layers)
            layer->useCount = 1;
        for (const auto& list : module->styles)
            for (const auto& style : list)
                style->useCount = 1;
    }
    std::string pathA = folder_.File("a.gif");
    std::string pathB = folder_.File("b.gif");
    ASSERT_EQ(first.Write(pathA.c_str(), 1), 0);
    CCIF_ExportClass second;
    ASSERT_EQ(second.Read(pathA.c_str()), 0);
    // The counts were set on the first model only, so the model read from its file needs them
    // again before it is written.
    for (const auto& module : second.modules) {
        for (const auto& layer : module->layers)
            layer->useCount = 1;
        for (const auto& list : module->styles)
            for (const auto& style : list)
                style->useCount = 1;
    }
    ASSERT_EQ(second.Write(pathB.c_str(), 1), 0);
    std::string a = dxftest::ReadBytes(pathA);
    // The two written files are compared with each other, not with the input, since the writer has
    // its own order of rows. The searches below then show that the delicate rows are really there
    // and were not dropped both times.
    EXPECT_EQ(a, dxftest::ReadBytes(pathB));
    EXPECT_NE(a.find("TX \r\nTX terza\r\n"), std::string::npos);
    EXPECT_NE(a.find("LN Quote \xE8\r\n"), std::string::npos);
}

} // namespace

} // namespace

} // namespace exchange_io_tests
