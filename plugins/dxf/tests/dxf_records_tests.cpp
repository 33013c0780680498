/*
 * Exercises the DXF record layer from text rows up to whole tables: group pairs are read through a
 * text file, header variables and classes are built, and table entries are made from layer, line
 * and text styles, then found again or written out. The code under test keeps its current pair,
 * row and handle counters, number format and refusal in the shared runState, so the fixture sets
 * the counters and the format before each test. Expected handles and generated names follow from
 * how many records a test has made so far, so adding or reordering a Make or FindOrAdd call shifts
 * them. Reading tests put rows in a temporary file and open a reader on it; writing tests compare
 * the bytes written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"
#include "testsupport/dxf_test_files.h"

namespace dxf_records_tests {

namespace {

class DxfRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        // Handles are counted up from here, so the first record made in a test gets handle 1.
        // Without the reset, the handles expected below would depend on which tests ran before.
        runState.handleCounter = 0;
        runState.rowCounter = 0;
        savedFormat_ = runState.numberFormat;
        // With "%g" reals come out short and unpadded, such as 0.005, which the expected strings
        // rely on.
        runState.numberFormat = CCADString("%g");
    }
    // Only the format is put back; the counters are left as they are because SetUp zeroes them for
    // the next test.
    void TearDown() override { runState.numberFormat = savedFormat_; }

    // Opens a reader over rows.
    void OpenRows(CCIF_TextFile& reader, const std::string& text) {
        std::string path = folder_.File("in.dxf");
        dxftest::WriteBytes(path, text);
        // The second argument picks the direction: 1 opens for reading, 0 for writing. A failed
        // ASSERT leaves only this helper, so the calling test still runs on. The row counter is
        // not touched here.
        ASSERT_NE(reader.Open(path.c_str(), 1), 0);
    }
    // Writes with the writer and returns the bytes.
    template <typename Write> std::string Written(Write write) {
        std::string path = folder_.File("out.dxf");
        CCIF_TextFile writer;
        EXPECT_NE(writer.Open(path.c_str(), 0), 0);
        write(writer);
        // Closing comes before reading back, so that the rows still held by the writer are in the
        // file.
        writer.Close();
        return dxftest::ReadBytes(path);
    }
    // Copies code and text in list order, so one comparison covers order, repeated codes and
    // count. Source rows are not compared.
    static std::vector<std::pair<int32_t, std::string>> Pairs(const GroupCodeList& list) {
        std::vector<std::pair<int32_t, std::string>> pairs;
        for (const CDXF_GroupCode* item : list)
            pairs.emplace_back(item->code, item->value.Text());
        return pairs;
    }

    dxftest::TempFolder folder_;
    CCADString savedFormat_;
};

using PairList = std::vector<std::pair<int32_t, std::string>>;

// Builds the line style the linetype tests share. The dash lengths expected from P1 to P4 are
// these numbers divided by 20000: 100 gives 0.005, 50 gives 0.0025, 20 gives 0.001 and 10 gives
// 0.0005.
CCIF_Style LineStyle(int32_t ty, const char* name) {
    CCIF_Style style(kStyleLine);
    style.AddKey("NS", name);
    style.AddKeyInt("TY", ty);
    style.AddKey("lc", "0.01");
    style.AddKeyInt("P1", 100);
    style.AddKeyInt("P2", 50);
    style.AddKeyInt("P3", 20);
    style.AddKeyInt("P4", 10);
    return style;
}

TEST_F(DxfRecords, ReadGroupPairSkipsCommentsAndCountsRows) {
    CCIF_TextFile reader;
    OpenRows(reader, dxftest::Rows({"  0", "SECTION", "999", "comment", "2", "", "10"}));
    // A reference into the shared state, so it shows the new pair after each read without being
    // fetched again.
    const CurrentGroupPair& pair = runState.currentPair;
    ASSERT_EQ(ReadGroupPair(reader), 1);
    EXPECT_EQ(pair.code, 0);
    EXPECT_STREQ(pair.value.Text(), "SECTION");
    // The source row is that of the code row, counted from zero.
    EXPECT_EQ(pair.sourceRow, 0);
    ASSERT_EQ(ReadGroupPair(reader), 1);
    EXPECT_EQ(pair.code, 2);
    EXPECT_TRUE(pair.value.IsEmpty());
    // The comment pair takes rows 2 and 3, so this code stands at row 4. An empty value row still
    // makes a valid pair.
    EXPECT_EQ(pair.sourceRow, 4);
    // Skipped comments count too: three pairs of two rows make 6.
    EXPECT_EQ(runState.rowCounter, 6);
    // The input ends after a code row: no pair, but that code is current.
    EXPECT_EQ(ReadGroupPair(reader), 0);
    EXPECT_EQ(pair.code, 10);
    EXPECT_EQ(ReadGroupPair(reader), 0);
    // When not even a code row is left, the current code becomes 999, so a stale code 10 can't be
    // taken for a new one.
    EXPECT_EQ(pair.code, 999);
}

// A real that is no finite number stops the reading at its own row, with the reason; texts,
// extended data and reals that merely have letters read on.
TEST_F(DxfRecords, ARealThatIsNoFiniteNumberStopsTheReadingAtItsRow) {
    struct Case {
        const char* code;
        const char* value;
        bool refused;
    } cases[] = {
        {"40", "nan", true}, {" 10", "-NaN", true},      {"20", "1e999", true},
        {"50", "inf", true}, {"210", "-Infinity", true}, {"40", "2.5E-3", false},
        {"1", "nan", false}, {"1040", "nan", false},     {"10", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        // Opening a file doesn't restart the row count, so each case has to do it for its value to
        // fall on the same row.
        runState.rowCounter = 0;
        runState.refusalRow = 0;
        runState.refusalReason = nullptr;
        CCIF_TextFile reader;
        OpenRows(reader, dxftest::Rows({"0", "TEXT", c.code, c.value, "0", "EOF"}));
        ASSERT_EQ(ReadGroupPair(reader), 1);
        EXPECT_EQ(ReadGroupPair(reader), c.refused ? 0 : 1);
        EXPECT_EQ(reader.Malformed(), c.refused);
        // This row is the value's own, counted from one: "0", "TEXT" and the code are rows 1 to 3,
        // the value is row 4. The source row of a pair counts from zero instead.
        EXPECT_EQ(runState.refusalRow, c.refused ? 4 : 0);
        // EXPECT_STREQ takes two null pointers as equal, so an accepted value must leave the
        // reason null.
        EXPECT_STREQ(runState.refusalReason, c.refused ? kRefusalNumber : nullptr);
    }
    // SetUp doesn't clear the refusal, so the last case is cleaned up here for the tests that
    // follow.
    runState.refusalRow = 0;
    runState.refusalReason = nullptr;
}

// Both a file opened for writing and one never opened must give no pair.
TEST_F(DxfRecords, ReadGroupPairNeedsAReader) {
    std::string path = folder_.File("w.dxf");
    CCIF_TextFile writer;
    ASSERT_NE(writer.Open(path.c_str(), 0), 0);
    EXPECT_EQ(ReadGroupPair(writer), 0);
    CCIF_TextFile closed;
    EXPECT_EQ(ReadGroupPair(closed), 0);
}

TEST_F(DxfRecords, GroupCodesWriteCodeAndValueRows) {
    CDXF_GroupCode code(62, "-1");
    EXPECT_EQ(Written([&](CCIF_TextFile& w) { code.Write(w); }), "62\r\n-1\r\n");
}

// The third argument is how many matches to skip, the fourth the index to start at. In a, b, c, d
// with code 10 on all but b, skipping one from 0 and skipping none from 1 both give "c". From
// index 1 only two matches remain, so skipping two finds nothing, and a start at the end of the
// list is allowed.
TEST_F(DxfRecords, FindGroupCodeCountsFromStart) {
    GroupCodeList list;
    AddGroupCode(list, 10, "a");
    AddGroupCode(list, 20, "b");
    AddGroupCode(list, 10, "c");
    AddGroupCode(list, 10, "d");
    EXPECT_STREQ(FindGroupCode(list, 10, 1, 0)->value.Text(), "c");
    EXPECT_STREQ(FindGroupCode(list, 10, 0, 1)->value.Text(), "c");
    EXPECT_EQ(FindGroupCode(list, 10, 2, 1), nullptr);
    EXPECT_EQ(FindGroupCode(list, 10, 0, 4), nullptr);
    EXPECT_EQ(FindGroupCode(list, 30, 0, 0), nullptr);
    DeleteGroupCodes(list);
}

TEST_F(DxfRecords, HeaderVariablesAreFoundSetAndWritten) {
    CDXF_HEADER_SECTION header;
    GroupCodeList codes;
    AddGroupCode(codes, 1, "AC1015");
    header.SetVariable("$ACADVER", codes);
    // SetVariable takes the codes out of the list it is given, which is why the same list can be
    // filled again for the next variable.
    EXPECT_EQ(codes.count, 0);
    AddGroupCode(codes, 5, "1F");
    header.SetVariable("$HANDSEED", codes);
    AddGroupCode(codes, 1, "AC1018");
    AddGroupCode(codes, 1, "extra");
    header.SetVariable("$ACADVER", codes);

    CCADString value;
    EXPECT_EQ(header.GetValue(value, "$ACADVER", 1), 1);
    EXPECT_STREQ(value.Text(), "AC1018");
    EXPECT_EQ(header.GetValue(value, "$acadver", 1), 0);
    // The last argument is the group code wanted. This variable exists but holds only code 5, so
    // asking for code 1 fails.
    EXPECT_EQ(header.GetValue(value, "$HANDSEED", 1), 0);
    EXPECT_EQ(header.variables.count, 2);
    // Setting a variable a second time replaces its codes but keeps its place, so $ACADVER is
    // still written ahead of $HANDSEED, with both of its codes.
    EXPECT_EQ(Written([&](CCIF_TextFile& w) { header.Write(w); }),
              dxftest::Rows({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1018", "1", "extra", "9",
                             "$HANDSEED", "5", "1F", "0", "ENDSEC"}));
}

TEST_F(DxfRecords, ClassIsMadeWithItsFixedCodes) {
    CDXF_CLASS record;
    record.Make("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault");
    EXPECT_EQ(Pairs(record.codes), (PairList{{1, "ACDBDICTIONARYWDFLT"},
                                             {2, "AcDbDictionaryWithDefault"},
                                             {3, "\"AutoCAD\""},
                                             {90, "0"},
                                             {280, "0"},
                                             {281, "1"}}));
}

// The result is the index of the table in the list. Asking again for a kind already there gives
// the same index and uses up no handle, so the two heads have handles 1 and 2.
TEST_F(DxfRecords, FindOrAddTableMakesOneHeadPerKind) {
    TableList tables;
    EXPECT_EQ(FindOrAddTable(tables, kTableLayer), 0);
    EXPECT_EQ(FindOrAddTable(tables, kTableDimStyle), 1);
    EXPECT_EQ(FindOrAddTable(tables, kTableLayer), 0);
    EXPECT_EQ(Pairs(tables[0]->ownCodes), (PairList{{5, "1"}, {100, "AcDbSymbolTable"}, {70, "0"}}));
    EXPECT_EQ(
        Pairs(tables[1]->ownCodes),
        (PairList{{5, "2"}, {100, "AcDbSymbolTable"}, {70, "0"}, {100, "AcDbDimStyleTable"}, {71, "0"}}));
    DeleteTables(tables);
}

TEST_F(DxfRecords, TableReadsItsHeadAndEntries) {
    CCIF_TextFile reader;
    OpenRows(reader,
             dxftest::Rows({"2",  "LAYER", "5", "2",     "70", "2", "0", "LAYER",  "2", "first", "2", "Walls",
                            "62", "7",     "0", "LAYER", "70", "0", "0", "ENDTAB", "0", "ENDSEC"}));
    // Read expects the pair with the table's name to be current already. It stops with ENDTAB as
    // the current pair, and the name pair is not among the table's own codes.
    ASSERT_EQ(ReadGroupPair(reader), 1);
    CDXF_TABLE table(kTableLayer);
    ASSERT_EQ(table.Read(reader), 1);
    EXPECT_STREQ(runState.currentPair.value.Text(), "ENDTAB");
    EXPECT_EQ(Pairs(table.ownCodes), (PairList{{5, "2"}, {70, "2"}}));
    ASSERT_EQ(table.entries.count, 2);
    // With two code 2 pairs in an entry the later one gives the name, while both stay in its
    // codes, hence the count of 3.
    EXPECT_STREQ(table.entries[0]->name.Text(), "Walls");
    EXPECT_EQ(table.entries[0]->codes.count, 3);
    EXPECT_EQ(table.entries[0]->codes[2]->sourceRow, 12);
    EXPECT_TRUE(table.entries[1]->name.IsEmpty());
    EXPECT_EQ(table.entries[0]->handle, 0);
}

TEST_F(DxfRecords, TableWithoutEndtabFailsToRead) {
    struct Case {
        std::string rows;
    };
    // The input ends in three places: in the table head, after a complete pair of an entry, and
    // between a code row and its value.
    Case cases[] = {{dxftest::Rows({"2", "LTYPE", "70", "1"})},
                    {dxftest::Rows({"2", "LTYPE", "0", "LTYPE", "2", "X"})},
                    {dxftest::Rows({"2", "LTYPE", "0", "LTYPE", "2"})}};
    for (const Case& c : cases) {
        CCIF_TextFile reader;
        OpenRows(reader, c.rows);
        ASSERT_EQ(ReadGroupPair(reader), 1);
        CDXF_TABLE table(kTableLinetype);
        EXPECT_EQ(table.Read(reader), 0);
    }
}

TEST_F(DxfRecords, TableWritesTheEntryCountAsCode70) {
    TableList tables;
    CDXF_TABLE& table = *tables[FindOrAddTable(tables, kTableLayer)];
    for (int32_t i = 1; i <= 2; ++i) {
        CCIF_Layer layer;
        layer.AddKeyInt("HL", i);
        table.AddEntry()->MakeLayer(layer);
    }
    std::string written = Written([&](CCIF_TextFile& w) { table.Write(w); });
    // The head holds 70 as "0" until writing puts the number of entries there. The first 60 bytes
    // cover that row and end two letters into the first entry's type, so the test doesn't depend
    // on the entry's contents.
    EXPECT_EQ(written.substr(0, 60), dxftest::Rows({"0", "TABLE", "2", "LAYER", "5", "1", "100",
                                                    "AcDbSymbolTable", "70", "2", "0", "LAYER"})
                                         .substr(0, 60));
    EXPECT_NE(written.find("0\r\nENDTAB\r\n"), std::string::npos);
    DeleteTables(tables);
}

TEST_F(DxfRecords, LayerEntryIsNamedByNumberAndCarriesVisibilityAndLock) {
    CCIF_Layer layer;
    layer.AddKey("HL", "-12");
    layer.AddKey("LF", "3");
    layer.AddKey("LC", "255");
    layer.name = CCADString("Muri");
    CDXF_TableEntry entry;
    entry.MakeLayer(layer);
    // MakeLayer also changes the layer passed in: its name "Muri" is replaced by the number from
    // HL.
    EXPECT_STREQ(layer.name.Text(), "-12");
    EXPECT_STREQ(entry.name.Text(), "-12");
    EXPECT_EQ(entry.handle, 1);
    // In DXF a negative colour switches a layer off and 4 in code 70 locks it. LF 3 gives both
    // here, and LC 255 gives colour 1. The layer without keys below gets 0 and 7.
    EXPECT_EQ(Pairs(entry.codes), (PairList{{5, "1"},
                                            {100, "AcDbSymbolTableRecord"},
                                            {100, "AcDbLayerTableRecord"},
                                            {2, "-12"},
                                            {70, "4"},
                                            {62, "-1"},
                                            {6, "CONTINUOUS"},
                                            {390, "0"}}));
    CCIF_Layer plain;
    CDXF_TableEntry second;
    second.MakeLayer(plain);
    EXPECT_EQ(second.codes[4]->value, "0");
    EXPECT_EQ(second.codes[5]->value, "7");
}

TEST_F(DxfRecords, LinetypePatternsFollowTheStyleType) {
    struct Case {
        int32_t ty;
        PairList tail;
    };
    Case cases[] = {
        {1, {{73, "0"}, {40, "0"}}},
        {2, {{73, "2"}, {40, "0.01"}, {49, "0.005"}, {74, "0"}, {49, "-0.0025"}, {74, "0"}}},
        {3,
         {{73, "4"},
          {40, "0.01"},
          {49, "0.005"},
          {74, "0"},
          {49, "-0.0025"},
          {74, "0"},
          {49, "0.001"},
          {74, "0"},
          {49, "-0.0025"},
          {74, "0"}}},
        {5,
         {{73, "4"},
          {40, "0.01"},
          {49, "0.005"},
          {74, "0"},
          {49, "-0.0025"},
          {74, "0"},
          {49, "0.001"},
          {74, "0"},
          {49, "-0.0005"},
          {74, "0"}}},
    };
    for (const Case& c : cases) {
        // Starting at 17 makes the next handle 18, which shows the two notations apart: code 5 is
        // hexadecimal, "12", while the generated name is decimal, "SL18".
        runState.handleCounter = 17;
        CDXF_TableEntry entry;
        entry.MakeLinetype(MakeLineStyleRecord(LineStyle(c.ty, "ignored")), nullptr);
        PairList pairs = Pairs(entry.codes);
        PairList head{{5, "12"},
                      {100, "AcDbSymbolTableRecord"},
                      {100, "AcDbLinetypeTableRecord"},
                      {2, "SL18"},
                      {3, "SL18"},
                      {70, "0"},
                      {72, "65"}};
        // Code 73 must equal the number of 49 rows that follow, each with its own 74. Positive
        // lengths are drawn and negative ones are gaps. Type 3 uses P2 for both gaps, type 5 uses
        // P4 for the second.
        head.insert(head.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(pairs, head) << "TY " << c.ty;
    }
    CDXF_TableEntry named;
    // A name passed in replaces the generated one and is stored in capitals.
    named.MakeLinetype(MakeLineStyleRecord(LineStyle(4, "x")), "Continuous");
    EXPECT_STREQ(named.name.Text(), "CONTINUOUS");
    EXPECT_EQ(FindGroupCode(named.codes, 73, 0, 0)->value, "6");
    EXPECT_EQ(FindGroupCode(named.codes, 49, 5, 0)->value, "-0.0025");
}

TEST_F(DxfRecords, EqualLineStylesShareOneLinetype) {
    TableList tables;
    CDXF_TABLE& ltypes = *tables[FindOrAddTable(tables, kTableLinetype)];
    CDXF_TableEntry* first = ltypes.FindOrAddLinetype(LineStyle(2, "Dash"));
    CDXF_TableEntry* renamed = ltypes.FindOrAddLinetype(LineStyle(2, "Other name"));
    CDXF_TableEntry* other = ltypes.FindOrAddLinetype(LineStyle(3, "Dash"));
    // The style's own name plays no part in the match; only a different pattern makes a new entry.
    // The table head took handle 1, so the first entry is "SL2".
    EXPECT_EQ(first, renamed);
    EXPECT_NE(first, other);
    EXPECT_EQ(ltypes.entries.count, 2);
    EXPECT_STREQ(first->name.Text(), "SL2");
    DeleteTables(tables);
}

TEST_F(DxfRecords, TextStylesDifferingOnlyInGenerationBitsShareAnEntry) {
    TableList tables;
    CDXF_TABLE& styles = *tables[FindOrAddTable(tables, kTableStyle)];
    CCIF_Style a(kStyleText);
    a.AddKey("TY", "3");
    a.AddKey("MD", "1");
    a.AddKey("NF", "Arial");
    CCIF_Style b(kStyleText);
    b.AddKey("TY", "3");
    // 25 is 1 + 8 + 16, so it differs from the first style's MD only in the two generation bits,
    // which must not lead to a second entry.
    b.AddKey("MD", "25");
    b.AddKey("NF", "Arial");
    CDXF_TableEntry* entry = styles.FindOrAddTextStyle(a);
    EXPECT_EQ(styles.FindOrAddTextStyle(b), entry);
    // The face goes into extended data, under 1001 and 1000, while the font file fields 3 and 4
    // stay empty. Code 1071 comes to 50331666.
    EXPECT_EQ(Pairs(entry->codes), (PairList{{5, "2"},
                                             {100, "AcDbSymbolTableRecord"},
                                             {100, "AcDbTextStyleTableRecord"},
                                             {2, "ST2"},
                                             {70, "0"},
                                             {40, "0"},
                                             {41, "1"},
                                             {50, "0"},
                                             {71, "0"},
                                             {42, "2.5"},
                                             {3, ""},
                                             {4, ""},
                                             {1001, "ACAD"},
                                             {1000, "Arial"},
                                             {1071, std::to_string(18 + 33554432 + 16777216)}}));
    DeleteTables(tables);
}

TEST_F(DxfRecords, NamedTextStyleUsesTheTxtFontAndGenerationFlags) {
    TextStyleRecord record{};
    record.md = 8 + 16;
    CDXF_TableEntry entry;
    entry.MakeTextStyle(record, "Standard");
    EXPECT_STREQ(entry.name.Text(), "STANDARD");
    // Bits 8 and 16 of md become bits 2 and 4 of code 71, so 24 gives 6. A named style gets a font
    // file instead of the extended data with a face.
    EXPECT_EQ(FindGroupCode(entry.codes, 71, 0, 0)->value, "6");
    EXPECT_EQ(FindGroupCode(entry.codes, 3, 0, 0)->value, "txt");
    EXPECT_EQ(FindGroupCode(entry.codes, 1001, 0, 0), nullptr);
}

// A face the program holds (64 characters at most, those of other scripts as escapes) fills the
// record's field whole; a longer one leaves it empty.
TEST_F(DxfRecords, FaceNamesTheProgramHoldsFillTheRecordFieldWhole) {
    // Each escape is 7 characters long, so this name takes 448 bytes for 64 characters.
    std::string cjk;
    for (int i = 0; i < 64; ++i)
        cjk += "\\U+6771";
    const std::string kept[] = {"Short", "A face name of thirty-two chars!", std::string(64, 'F'), cjk};
    CCIF_Style style(kStyleText);
    for (const std::string& face : kept) {
        style.SetKey("NF", face.c_str());
        EXPECT_STREQ(MakeTextStyleRecord(style).nf, face.c_str());
    }
    // The limit counts characters, with an escape as one: 65 plain letters are refused although
    // the 448 bytes above were accepted.
    for (const std::string& face : {std::string(65, 'F'), cjk + "x"}) {
        style.SetKey("NF", face.c_str());
        const TextStyleRecord record = MakeTextStyleRecord(style);
        // The whole field is checked, not just its first byte, so that no part of a refused name
        // stays behind the terminator.
        for (char c : record.nf)
            EXPECT_EQ(c, '\0');
    }
}

// A block named "AB" must not be taken for a block named "ABC" (or the other way round):
// entries are found by their whole record.
TEST_F(DxfRecords, FindEntryByRecordComparesWholeRecords) {
    TableEntryList entries;
    auto* ab = new CDXF_TableEntry();
    ab->MakeBlockRecord("ab");
    PointerArrayAdd(entries, ab);
    auto* abc = new CDXF_TableEntry();
    abc->MakeBlockRecord("ABC");
    PointerArrayAdd(entries, abc);
    PointerArrayAdd(entries, new CDXF_TableEntry());
    EXPECT_STREQ(ab->name.Text(), "AB");
    // The record is the name as it was given, though the entry's name is in capitals. So "ab" is
    // found, while "abc" doesn't match "ABC".
    EXPECT_EQ(FindEntryByRecord(entries, "ab", 2), 0);
    EXPECT_EQ(FindEntryByRecord(entries, "abc", 3), -1);
    EXPECT_EQ(FindEntryByRecord(entries, "ABC", 3), 1);
    EXPECT_EQ(FindEntryByRecord(entries, "A", 1), -1);
    EXPECT_EQ(FindEntryByRecord(entries, "", 0), -1);
    // These entries belong to no table, so the test has to delete them itself.
    for (CDXF_TableEntry* entry : entries)
        delete entry;
    GrowPointerArray(entries, 0);
}

TEST_F(DxfRecords, BlockRecordKeepsTheNameAsItsRecord) {
    CDXF_TableEntry entry;
    entry.MakeBlockRecord("*Model_Space");
    // The source length is that of the name without a terminator, 12 characters here, and the name
    // in the codes is in capitals.
    EXPECT_EQ(entry.sourceLength, 12);
    EXPECT_EQ(
        Pairs(entry.codes),
        (PairList{
            {5, "1"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"}, {2, "*MODEL_SPACE"}}));
}

TEST_F(DxfRecords, FindLayerEntryIgnoresCaseAndNeedsAWholeName) {
    TableList tables;
    EXPECT_EQ(FindLayerEntry(tables, "0"), nullptr);
    CDXF_TABLE& layers = *tables[FindOrAddTable(tables, kTableLayer)];
    EXPECT_EQ(FindLayerEntry(tables, nullptr), nullptr);
    CDXF_TableEntry* unnamed = layers.AddEntry();
    CDXF_TableEntry* walls = layers.AddEntry();
    walls->name = CCADString("Muri\xE8");
    // A null name stands for the entry that has no name; before one was added, the same call found
    // nothing.
    EXPECT_EQ(FindLayerEntry(tables, nullptr), unnamed);
    // The bytes E8 and C8 are the small and capital form of one accented letter in the Western
    // Windows code page, so ignoring case has to reach beyond ASCII.
    EXPECT_EQ(FindLayerEntry(tables, "MURI\xC8"), walls);
    EXPECT_EQ(FindLayerEntry(tables, "Mur"), nullptr);
    EXPECT_EQ(FindLayerEntry(tables, ""), nullptr);
    DeleteTables(tables);
}

TEST_F(DxfRecords, TableNamesAndKindsCorrespond) {
    // Kinds run from 0 without gaps, so a new kind needs its name known to both functions.
    for (int32_t kind = 0; kind < kTableKindCount; ++kind)
        EXPECT_EQ(DxfTableKindOf(DxfTableName(kind)), kind);
    // "BLOCK" is only the beginning of "BLOCK_RECORD", so names have to match in full.
    EXPECT_EQ(DxfTableKindOf("BLOCK"), -1);
    EXPECT_STREQ(DxfTableName(kTableBlockRecord), "BLOCK_RECORD");
}

TEST_F(DxfRecords, RealValuesOfEntriesRoundTripAtFieldWidth16) {
    // Replaces the fixture's format for this test alone; TearDown restores the saved one.
    runState.numberFormat.Format("%%%d.%dg", 16, 8);
    CCIF_Style style = LineStyle(2, "x");
    style.SetKey("lc", "123456.78901");
    CDXF_TableEntry entry;
    entry.MakeLinetype(MakeLineStyleRecord(style), nullptr);
    const CCADString& text = FindGroupCode(entry.codes, 40, 0, 0)->value;
    EXPECT_EQ(text.Length(), 16);
    EXPECT_STREQ(text.Text(), "    123456.78901");
}

} // namespace

} // namespace dxf_records_tests
