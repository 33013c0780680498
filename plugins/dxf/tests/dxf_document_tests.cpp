/*
 * Drives the DXF document through real files in a temporary folder: it reads small drawings built
 * from code and value pairs, checks the records they become, and writes documents out again. The
 * read tests cover line ends, blanks, NUL bytes, chunk borders and the result code of malformed
 * files. The write tests compare files read back after writing, and use the run state's
 * unsupported lists, which outlive a document and so are cleared round each test. A last test
 * covers how block names are made valid and unique.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/run_state.h"
#include "testsupport/dxf_test_files.h"

namespace dxf_document_tests {

namespace {

// A DXF text from pairs, each row ended by end.
std::string Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs, const char* end = "\r\n") {
    // Each pair becomes two rows: 0 and EOF give "0\r\nEOF\r\n" with the default line end.
    std::string text;
    for (const auto& [code, value] : pairs)
        text += std::string(code) + end + value + end;
    return text;
}

// A small drawing with every section the reader keeps: one header variable, one class, a LAYER
// and an unknown table, one block with an entity, two entities and the root dictionary with one
// named dictionary.
const std::string kDrawing =
    Pairs({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1015"}, {"9", "$INSBASE"},
           {"10", "0.0"}, {"20", "0.0"}, {"0", "ENDSEC"},
           {"0", "SECTION"}, {"2", "CLASSES"}, {"0", "CLASS"}, {"1", "HATCH"}, {"2", "AcDbHatch"}, {"0", "ENDSEC"},
           {"0", "SECTION"}, {"2", "TABLES"},
           {"0", "TABLE"}, {"2", "LAYER"}, {"5", "2"}, {"70", "1"}, {"0", "LAYER"}, {"2", "Walls"}, {"62", "3"},
           {"0", "ENDTAB"},
           {"0", "TABLE"}, {"999", "a comment between the table and its name"}, {"2", "ODDTABLE"}, {"70", "1"},
           {"0", "ODD"}, {"0", "ENDTAB"},
           {"0", "ENDSEC"},
           {"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "BLOCK"}, {"2", "first"}, {"8", "0"}, {"2", "DOOR"},
           {"0", "LINE"}, {"10", "1"}, {"0", "ENDBLK"}, {"5", "1F"}, {"0", "ENDSEC"},
           {"0", "SECTION"}, {"2", "THUMBNAILIMAGE"}, {"90", "3"}, {"310", "ABCDEF"}, {"0", "ENDSEC"},
           {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}, {"5", "2F"}, {"8", "Walls"}, {"10", "1.0"},
           {"0", "CIRCLE"}, {"8", "0"}, {"40", "2.5"}, {"0", "ENDSEC"},
           {"0", "SECTION"}, {"2", "OBJECTS"}, {"0", "DICTIONARY"}, {"5", "C"}, {"3", "ACAD_GROUP"}, {"350", "D"},
           {"0", "LAYOUT"}, {"5", "E"}, {"1", "x"},
           {"0", "DICTIONARY"}, {"5", "D"}, {"330", "C"}, {"3", "G1"}, {"350", "1A"}, {"0", "ENDSEC"},
           {"0", "EOF"}});

// Gives each read test a folder of its own, so that a test only has to supply the text of the
// file.
class DxfDocumentRead : public ::testing::Test {
  protected:
    // Writes the text as bytes, so line ends and NUL bytes reach the reader unchanged. Each call
    // replaces the same in.dxf, and the caller supplies the document, normally a new one for each
    // text.
    int32_t Read(const std::string& text, CDXFFile& document) {
        std::string path = folder_.File("in.dxf");
        dxftest::WriteBytes(path, text);
        void* progress = nullptr;
        return document.Read(CCADString(path.c_str()), &progress);
    }
    dxftest::TempFolder folder_;
};

// States what kDrawing must become, both when read directly and when read back after writing. An
// ASSERT that fails here leaves only this function; the calling test goes on, but is still marked
// as failed.
void ExpectDrawing(const CDXFFile& document) {
    ASSERT_EQ(document.header.variables.count, 2);
    EXPECT_EQ(document.header.variables[1]->name, "$INSBASE");
    // The row with code 9 becomes the variable's name and is not among its codes, which leaves the
    // two coordinates 10 and 20.
    EXPECT_EQ(document.header.variables[1]->codes.count, 2);
    ASSERT_EQ(document.classes.count, 1);
    EXPECT_EQ(document.classes[0]->codes.count, 2);
    // The unknown table is passed over; the comment inside it does not disturb the next name.
    ASSERT_EQ(document.tables.count, 1);
    EXPECT_EQ(document.tables[0]->kind, kTableLayer);
    ASSERT_EQ(document.tables[0]->entries.count, 1);
    EXPECT_EQ(document.tables[0]->entries[0]->name, "Walls");
    ASSERT_EQ(document.blocks.count, 1);
    const CDXF_BLOCK& block = *document.blocks[0];
    EXPECT_EQ(block.name, "DOOR"); // the last name wins; both stay in the groups
    // The three groups are 2 "first", 8 "0" and 2 "DOOR". The groups behind ENDBLK are kept apart
    // from them, here the single handle 1F.
    EXPECT_EQ(block.blockGroups.count, 3);
    ASSERT_EQ(block.entities.count, 1);
    EXPECT_EQ(block.entities[0]->name, "LINE");
    EXPECT_EQ(block.endGroups.count, 1);
    ASSERT_EQ(document.entities.count, 2);
    EXPECT_EQ(document.entities[0]->name, "LINE");
    // Handles are read as hexadecimal, so "2F" is 47. The handle's row also stays among the
    // groups, which makes three with codes 8 and 10, while the row with code 0 only gives the
    // name.
    EXPECT_EQ(document.entities[0]->handle, 0x2F);
    EXPECT_EQ(document.entities[0]->groups.count, 3);
    EXPECT_EQ(document.entities[1]->name, "CIRCLE");
    // The root dictionary C is not in the list itself. Its pair of 3 and 350 gives the one listed
    // dictionary its name ACAD_GROUP and its handle D, and the later record with handle D gives
    // the entries. The LAYOUT object E, which the root does not name, adds none.
    ASSERT_EQ(document.dictionaries.count, 1);
    const CDXF_DICTIONARY& dictionary = *document.dictionaries[0];
    EXPECT_EQ(dictionary.name, "ACAD_GROUP");
    EXPECT_EQ(dictionary.handle, 0xD);
    ASSERT_EQ(dictionary.entries.count, 1);
    EXPECT_EQ(dictionary.entries[0]->name, "G1");
    EXPECT_EQ(dictionary.entries[0]->handle, 0x1A); // the object the dictionary names
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because find would then match at every
// position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(DxfDocumentRead, ReadsEverySectionWhateverTheLineEnds) {
    const std::string lineFeedOnly = Replace(kDrawing, "\r\n", "\n");
    // A file may end with 0 / EOF without a line end.
    const std::string cases[] = {kDrawing, lineFeedOnly, kDrawing.substr(0, kDrawing.size() - 2),
                                 lineFeedOnly.substr(0, lineFeedOnly.size() - 1)};
    // Each text gets a new document, so no records of the case before can make up for records that
    // were not read. On failure the last 12 bytes are shown, which tell the line end and whether
    // the file ends without one.
    for (const std::string& text : cases) {
        CDXFFile document;
        ASSERT_EQ(Read(text, document), kDxfOk) << text.substr(text.size() - 12);
        ExpectDrawing(document);
    }
}

TEST_F(DxfDocumentRead, KeepsBlanksInValuesAndSkipsThemBeforeCodes) {
    // "  0" is code 0; "SECTION " with a blank is no section start and is passed over.
    CDXFFile document;
    // Since "SECTION " starts nothing, the ENTITIES name and the LINE after it lie outside any
    // section and are passed over too. Only the POINT of the second, proper section counts, and
    // its layer keeps both blanks.
    EXPECT_EQ(Read(Pairs({{"  0", "SECTION "}, {"2", "ENTITIES"}, {"0", "LINE"}, {"0", "SECTION"},
                          {"2", "ENTITIES"}, {" 0", "POINT"}, {"8", " lay "}, {"0", "ENDSEC"}, {"0", "EOF"}}),
                   document),
              kDxfOk);
    ASSERT_EQ(document.entities.count, 1);
    EXPECT_EQ(document.entities[0]->name, "POINT");
    EXPECT_EQ(document.entities[0]->groups[0]->value, " lay ");
}

TEST_F(DxfDocumentRead, AValueEndsAtItsFirstNulByteKeptOrPacked) {
    // A NUL byte inside a row ends its value, whether the entities are kept as records or packed
    // for an import, and the rows after it are read as before.
    const std::string text = Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}}, "\n") + "8\nlay" +
                             std::string(1, '\0') + "er\n" +
                             Pairs({{"10", "1.5"}, {"0", "ENDSEC"}, {"0", "EOF"}}, "\n");
    for (const bool packed : {false, true}) {
        CDXFFile document;
        // Must be set before Read, as it decides whether entities land in document.entities or in
        // packedEntities.
        document.packEntities = packed;
        ASSERT_EQ(Read(text, document), kDxfOk) << packed;
        const CDXF_ENTITY* entity = nullptr;
        // The cursor is built in both rounds but moved only in the packed one. It is declared
        // outside the branch, so it still exists while the entity obtained from Unpack is checked.
        PackedEntityCursor cursor(document.packedEntities, 0, nullptr);
        if (packed) {
            ASSERT_TRUE(cursor.Next());
            entity = &cursor.Unpack();
        } else {
            ASSERT_EQ(document.entities.count, 1);
            entity = document.entities[0];
        }
        ASSERT_EQ(entity->groups.count, 2) << packed;
        EXPECT_EQ(entity->groups[0]->value, "lay") << packed;
        // The length is checked as well as the text, because a comparison that stops at a NUL byte
        // would also accept "lay" with the rest of the row behind it.
        EXPECT_EQ(entity->groups[0]->value.Length(), 3) << packed;
        EXPECT_EQ(entity->groups[1]->value, "1.5") << packed;
    }
}

TEST_F(DxfDocumentRead, GivesResultCodesForFilesItCannotRead) {
    struct Case {
        const char* what;
        std::string text;
        int32_t result;
    };
    // The cuts differ in kind. The one before "AcDbHatch" leaves a code row without its value,
    // while those after "CIRCLE" and "Walls" add the name's length and its line end and so stop
    // after a whole pair, with the record still open. In "a lost row" the value 3 becomes a code
    // with the value 0, and ENDTAB then stands where a code must be. The binary text is given its
    // length, as it would otherwise end at its first NUL byte.
    const Case cases[] = {
        {"only EOF", Pairs({{"0", "EOF"}}), kDxfOk},
        {"empty file", "", kDxfSyntaxError},
        {"no EOF", Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "ENDSEC"}}), kDxfSyntaxError},
        {"section without name", Pairs({{"0", "SECTION"}, {"5", "ENTITIES"}, {"0", "EOF"}}), kDxfSyntaxError},
        {"table name with another code",
         Pairs({{"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"5", "LAYER"}, {"0", "ENDTAB"}, {"0", "ENDSEC"},
                {"0", "EOF"}}),
         kDxfSyntaxError},
        {"objects without the root dictionary",
         Pairs({{"0", "SECTION"}, {"2", "OBJECTS"}, {"0", "LAYOUT"}, {"5", "A"}, {"0", "ENDSEC"}, {"0", "EOF"}}),
         kDxfSyntaxError},
        {"object without handle",
         Pairs({{"0", "SECTION"}, {"2", "OBJECTS"}, {"0", "DICTIONARY"}, {"5", "C"}, {"0", "LAYOUT"}, {"8", "A"},
                {"0", "ENDSEC"}, {"0", "EOF"}}),
         kDxfSyntaxError},
        {"truncated in a pair", kDrawing.substr(0, kDrawing.find("AcDbHatch")), kDxfSyntaxError},
        {"truncated in a block", kDrawing.substr(0, kDrawing.find("ENDBLK")), kDxfSyntaxError},
        {"truncated in an entity", kDrawing.substr(0, kDrawing.find("CIRCLE") + 8), kDxfSyntaxError},
        {"truncated in a table", kDrawing.substr(0, kDrawing.find("Walls") + 7), kDxfSyntaxError},
        {"a block never ended",
         Pairs({{"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "BLOCK"}, {"2", "B"}, {"0", "ENDSEC"}, {"0", "EOF"}}),
         kDxfSyntaxError},
        {"a code row that is no number", Replace(kDrawing, "\r\n62\r\n", "\r\nx62\r\n"), kDxfSyntaxError},
        {"a lost row", Replace(kDrawing, "\r\n62\r\n", "\r\n"), kDxfSyntaxError},
        {"an empty code row", Replace(kDrawing, "\r\n62\r\n", "\r\n\r\n"), kDxfSyntaxError},
        {"binary bytes", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\x02\0SECTION\0", 30), kDxfSyntaxError},
    };
    // The description is printed with a failure, and EXPECT lets the remaining cases run.
    for (const Case& c : cases) {
        CDXFFile document;
        EXPECT_EQ(Read(c.text, document), c.result) << c.what;
    }
}

TEST_F(DxfDocumentRead, AFileThatCannotBeOpenedGivesOne) {
    CDXFFile document;
    void* progress = nullptr;
    EXPECT_EQ(document.Read(CCADString(folder_.File("missing.dxf").c_str()), &progress), kDxfCannotOpen);
}

TEST_F(DxfDocumentRead, AppendsTheTablesOfASecondTablesSection) {
    std::string tables = Pairs({{"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"2", "LTYPE"}, {"0", "ENDTAB"},
                                {"0", "ENDSEC"}});
    CDXFFile document;
    // The same section stands twice in the file. Tables of one kind are not merged, so two LTYPE
    // tables remain.
    ASSERT_EQ(Read(tables + tables + Pairs({{"0", "EOF"}}), document), kDxfOk);
    EXPECT_EQ(document.tables.count, 2);
}

TEST_F(DxfDocumentRead, ReadsLongFilesAcrossChunkBorders) {
    // Many entities with LF rows, so that pairs straddle the borders of the reader's chunks.
    std::string text = Pairs({{"0", "SECTION"}, {"2", "ENTITIES"}}, "\n");
    // Line ends alternate from entity to entity, so the reader must recognise them row by row
    // rather than settle on one for the file. The number in each value shows at the end that no
    // entity was lost or shifted.
    for (int i = 0; i < 20000; ++i)
        text += Pairs({{"0", "POINT"}, {"10", std::to_string(i).c_str()}}, i % 2 == 0 ? "\n" : "\r\n");
    text += Pairs({{"0", "ENDSEC"}, {"0", "EOF"}}, "\n");
    // Removes the last line feed, so this long file also ends in EOF without a line end.
    text.pop_back();
    CDXFFile document;
    ASSERT_EQ(Read(text, document), kDxfOk);
    ASSERT_EQ(document.entities.count, 20000);
    EXPECT_EQ(document.entities[19999]->groups[0]->value, "19999");
}

class DxfDocumentWrite : public ::testing::Test {
  protected:
    // Write counts the records it leaves out in the process-wide run state. Clearing before and
    // after each test keeps counts from passing between tests in either direction.
    void SetUp() override { ClearUnsupported(); }
    void TearDown() override { ClearUnsupported(); }
    dxftest::TempFolder folder_;
};

// The written file need not equal the input byte for byte; it must read back as the same records.
TEST_F(DxfDocumentWrite, WritesWhatItReadAndReadsItBack) {
    std::string in = folder_.File("in.dxf");
    std::string out = folder_.File("out.dxf");
    dxftest::WriteBytes(in, kDrawing);
    CDXFFile document;
    void* progress = nullptr;
    ASSERT_EQ(document.Read(CCADString(in.c_str()), &progress), kDxfOk);
    ASSERT_EQ(document.Write(CCADString(out.c_str()), nullptr), kDxfOk);
    CDXFFile again;
    ASSERT_EQ(again.Read(CCADString(out.c_str()), &progress), kDxfOk) << dxftest::ReadBytes(out);
    ExpectDrawing(again);
    // Every row ends with CR LF.
    std::string written = dxftest::ReadBytes(out);
    // Once each CR LF pair is taken out, a line feed that is left would belong to a row ended by
    // LF alone.
    EXPECT_EQ(Replace(written, "\r\n", "").find('\n'), std::string::npos);
    // The last 10 bytes are the line end of the row before, then 0 and EOF with their own line
    // ends: 2 + 3 + 5.
    EXPECT_EQ(written.substr(written.size() - 10), "\r\n0\r\nEOF\r\n");
}

TEST_F(DxfDocumentWrite, AnEntryNamingAListedDictionaryIsPassedOverSoTheFileReadsBackTheSame) {
    // The dictionary D lists an entry "dictionary" under E, the handle of the second dictionary
    // the root lists; written back as a record of its own, the entry would become E's body.
    // Handles that are no hexadecimal numbers ("G", "-x") count as 0 and clash the same way.
    const std::string cases[] = {
        Pairs({{"0", "SECTION"}, {"2", "OBJECTS"}, {"0", "DICTIONARY"}, {"5", "C"}, {"3", "ACAD_GROUP"},
               {"350", "D"}, {"3", "OTHER"}, {"350", "E"}, {"0", "DICTIONARY"}, {"5", "D"},
               {"3", "dictionary"}, {"350", "E"}, {"3", "G1"}, {"350", "1A"}, {"0", "DICTIONARY"},
               {"5", "E"}, {"2", "x"}, {"0", "ENDSEC"}, {"0", "EOF"}}),
        Pairs({{"0", "SECTION"}, {"2", "OBJECTS"}, {"0", "DICTIONARY"}, {"5", "G"}, {"350", "-x"},
               {"350", "-y"}, {"0", "DICTIONARY"}, {"5", "G"}, {"3", "DICTIONARY"}, {"350", "-z"},
               {"0", "DICTIONARY"}, {"5", "G"}, {"2", "x"}, {"0", "ENDSEC"}, {"0", "EOF"}}),
    };
    // Each text goes through in.dxf, out.dxf and again.dxf: read, written, read back and written
    // once more.
    for (const std::string& text : cases) {
        std::string in = folder_.File("in.dxf");
        std::string out = folder_.File("out.dxf");
        std::string again = folder_.File("again.dxf");
        dxftest::WriteBytes(in, text);
        void* progress = nullptr;
        {
            CDXFFile document;
            ASSERT_EQ(document.Read(CCADString(in.c_str()), &progress), kDxfOk);
            // The root names two dictionaries in both cases. In the second case both have handle
            // 0, as "-x" and "-y" are no hexadecimal numbers, so they must be told apart by their
            // order.
            ASSERT_EQ(document.dictionaries.count, 2);
            for (const CDXF_DICTIONARY* dictionary : document.dictionaries) {
                for (const CDXF_OBJECTS* entry : dictionary->entries)
                    EXPECT_NE(entry->name, "DICTIONARY");
            }
            ASSERT_EQ(document.Write(CCADString(out.c_str()), nullptr), kDxfOk);
        }
        CDXFFile document;
        ASSERT_EQ(document.Read(CCADString(out.c_str()), &progress), kDxfOk);
        ASSERT_EQ(document.Write(CCADString(again.c_str()), nullptr), kDxfOk);
        // Equal bytes show that a written file is stable: reading it and writing it again changes
        // nothing.
        EXPECT_EQ(dxftest::ReadBytes(again), dxftest::ReadBytes(out));
        // The second dictionary keeps its own body, and no entry record takes its place.
        ASSERT_EQ(document.dictionaries.count, 2);
        const CDXF_DICTIONARY& second = *document.dictionaries[1];
        // The two groups are the handle with code 5 and the body's own 2 "x". Had the entry taken
        // the dictionary's place, the "x" would be gone.
        ASSERT_EQ(second.groups.count, 2);
        EXPECT_EQ(second.groups[1]->code, 2);
        EXPECT_EQ(second.groups[1]->value, "x");
    }
}

TEST_F(DxfDocumentWrite, AnEntryNamingADictionaryOfALaterObjectsSectionIsPassedOverAsWell) {
    // The written file has one root list holding the dictionaries of both sections, so D's entry
    // under 1A, the handle the second section's root lists, would become 1A's body on reading back.
    std::string in = folder_.File("in.dxf");
    std::string out = folder_.File("out.dxf");
    std::string again = folder_.File("again.dxf");
    dxftest::WriteBytes(
        in, Pairs({{"0", "SECTION"},    {"2", "OBJECTS"}, {"0", "DICTIONARY"}, {"5", "C"},
                   {"3", "ACAD_GROUP"}, {"350", "D"},     {"0", "DICTIONARY"}, {"5", "D"},
                   {"3", "G1"},         {"350", "1A"},    {"3", "G2"},         {"350", "2B"},
                   {"0", "ENDSEC"},     {"0", "SECTION"}, {"2", "OBJECTS"},    {"0", "DICTIONARY"},
                   {"5", "C"},          {"3", "LATER"},   {"350", "1A"},       {"0", "DICTIONARY"},
                   {"5", "1A"},         {"2", "x"},       {"0", "ENDSEC"},     {"0", "EOF"}}));
    void* progress = nullptr;
    {
        CDXFFile document;
        ASSERT_EQ(document.Read(CCADString(in.c_str()), &progress), kDxfOk);
        ASSERT_EQ(document.dictionaries.count, 2);
        const CDXF_DICTIONARY& first = *document.dictionaries[0];
        // Of D's two entries G1 is dropped, because its handle 1A is the dictionary LATER. G2
        // stays, as no listed dictionary has the handle 2B. D is read before the second root list,
        // so this can be settled only once the later section is known.
        ASSERT_EQ(first.entries.count, 1);
        EXPECT_EQ(first.entries[0]->name, "G2");
        ASSERT_EQ(document.Write(CCADString(out.c_str()), nullptr), kDxfOk);
    }
    CDXFFile document;
    ASSERT_EQ(document.Read(CCADString(out.c_str()), &progress), kDxfOk);
    ASSERT_EQ(document.Write(CCADString(again.c_str()), nullptr), kDxfOk);
    EXPECT_EQ(dxftest::ReadBytes(again), dxftest::ReadBytes(out));
    ASSERT_EQ(document.dictionaries.count, 2);
    // LATER comes second because the dictionaries of both sections form one list in file order.
    // Its groups are again the handle and the "x" of its own body.
    const CDXF_DICTIONARY& later = *document.dictionaries[1];
    ASSERT_EQ(later.groups.count, 2);
    EXPECT_EQ(later.groups[1]->value, "x");
}

// The HEADER section is written even without variables, whereas the other sections do not appear
// when they have nothing to hold.
TEST_F(DxfDocumentWrite, AnEmptyDocumentIsAHeaderAndTheEndOfFile) {
    CDXFFile document;
    std::string out = folder_.File("empty.dxf");
    ASSERT_EQ(document.Write(CCADString(out.c_str()), nullptr), kDxfOk);
    EXPECT_EQ(dxftest::ReadBytes(out), Pairs({{"0", "SECTION"}, {"2", "HEADER"}, {"0", "ENDSEC"}, {"0", "EOF"}}));
}

TEST_F(DxfDocumentWrite, LeavesOutAndCountsRecordsNoConversionFilled) {
    CDXFFile document;
    for (const char* name : {"LINE", "", "CIRCLE", ""}) {
        auto* entity = new CDXF_ENTITY();
        entity->name = CCADString(name);
        // The unnamed entities get a group too, so it is the empty name, not a lack of groups,
        // that makes Write leave a record out.
        AddGroupCode(entity->groups, 8, "0");
        PointerArrayAdd(document.entities, entity);
    }
    document.AddBlock("Door", "0", 7, 0, 0, 0.0, 0.0);
    // An unfilled record inside a block is left out and counted in the same way as one among the
    // drawing's entities.
    PointerArrayAdd(document.blocks[0]->entities, new CDXF_ENTITY());
    std::string out = folder_.File("skipped.dxf");
    ASSERT_EQ(document.Write(CCADString(out.c_str()), nullptr), kDxfOk);
    std::string written = dxftest::ReadBytes(out);
    // An entity written without a name would show as a code row 0 followed by an empty value row.
    EXPECT_EQ(written.find("0\r\n\r\n"), std::string::npos) << "an entity without a type was written";
    EXPECT_NE(written.find("0\r\nCIRCLE\r\n"), std::string::npos);
    ASSERT_EQ(runState.unsupportedKinds.count, 1);
    EXPECT_EQ(runState.unsupportedKinds[0], kUnfilledRecordLabel);
    // The count is the two unnamed entities of the drawing plus the one in the block, under a
    // single label.
    EXPECT_EQ(runState.unsupportedCounts[0], 3);

    // Without any filled entity there is no ENTITIES section at all.
    CDXFFile unfilled;
    PointerArrayAdd(unfilled.entities, new CDXF_ENTITY());
    ASSERT_EQ(unfilled.Write(CCADString(out.c_str()), nullptr), kDxfOk);
    EXPECT_EQ(dxftest::ReadBytes(out).find("ENTITIES"), std::string::npos);
    // Write adds to the lists without clearing them, so the 3 of the first document becomes 4. A
    // caller that wants the count of one conversion has to call ClearUnsupported first.
    EXPECT_EQ(runState.unsupportedCounts[0], 4);
}

// The folders on the path do not exist, and Write does not create them.
TEST_F(DxfDocumentWrite, AFileThatCannotBeCreatedGivesTwo) {
    CDXFFile document;
    EXPECT_EQ(document.Write(CCADString(folder_.File("no/such/folder.dxf").c_str()), nullptr), kDxfCannotCreate);
}

TEST(DxfBlockNames, AreValidAndUniqueWithoutRegardToCase) {
    struct Case {
        const char* name;
        uint32_t handle;
        const char* expected;
    };
    // Names are put in capitals by the ANSI code page, so byte e0 becomes c0, and characters a
    // name may not hold become one underscore each: the blank and "<" in "Porta <1>" give two. A
    // leading star survives only in the layout names. An escape such as \U+043B stays as it is,
    // backslash included. An empty name takes the handle in decimal, 12 and not C.
    const Case cases[] = {
        {"Door", 23, "DOOR"},
        {"*MODEL_SPACE", 5, "*MODEL_SPACE"},
        {"*Paper_Space", 5, "*PAPER_SPACE"},
        {"*U1", 6, "_U1"},
        {"Porta <1>: vetro/legno", 7, "PORTA__1___VETRO_LEGNO"},
        {"Citt\xe0", 9, "CITT\xc0"},
        {"\\U+0411\\U+043B\\U+043E\\U+043A", 10, "\\U+0411\\U+043B\\U+043E\\U+043A"},
        {"", 12, "12"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", 123, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MakeBlockName(c.name, c.handle).Text(), c.expected) << c.name;
    // A name longer than a name of the version holds keeps its first 255 characters, an escaped
    // one counting once.
    const std::string letters = std::string(200, 'K') + std::string(60, 'j');
    // The name has 260 letters; the cut at 255 keeps the 200 K and 55 of the 60 j, in capitals.
    EXPECT_EQ(MakeBlockName(letters.c_str(), 1).Text(), std::string(200, 'K') + std::string(55, 'J'));
    std::string escaped;
    for (int i = 0; i < 300; ++i)
        escaped += "\\U+0416";
    // Each escape is 7 bytes long but counts as one character, so 255 of the 300 remain, or 1785
    // bytes. A cut by bytes could split an escape in the middle.
    EXPECT_EQ(MakeBlockName(escaped.c_str(), 1).Text(), escaped.substr(0, 255 * 7));

    // "A1" and "a1" name two modules (of two kinds) alike.
    CDXFFile document;
    // The two calls differ in their number keys as well as in case, so they make two blocks. Both
    // names become A1 in capitals, and the second one takes the suffix _1.
    document.AddBlock("A1", "0", 1, 1, 0, 0.0, 0.0);
    document.AddBlock("a1", "0", 0, 1, 0, 0.0, 0.0);
    ASSERT_EQ(document.blocks.count, 2);
    EXPECT_EQ(document.blocks[0]->name, "A1");
    EXPECT_EQ(document.blocks[1]->name, "A1_1");
    // The same keys give the same block and no second BLOCK_RECORD entry.
    EXPECT_EQ(document.AddBlock("A1", "0", 1, 1, 0, 0.0, 0.0), 0);
    EXPECT_EQ(document.tables[0]->entries.count, 2);
    // A module named like a layout block does not take its name; a long name that is taken is
    // cut for its number.
    document.AddBlock("*Model_Space", "0", 0, 0, 0, 0.0, 0.0);
    // The keys differ from those of the layout block, so this is another module and its star
    // becomes an underscore. The name is then free and needs no number.
    document.AddBlock("*model_space", "0", 3, 1, 0, 0.0, 0.0);
    const std::string longName = std::string(130, 'M') + std::string(130, 'N');
    const std::string longSmall = std::string(130, 'm') + std::string(130, 'n');
    document.AddBlock(longName.c_str(), "0", 4, 1, 0, 0.0, 0.0);
    document.AddBlock(longSmall.c_str(), "0", 5, 1, 0, 0.0, 0.0);
    EXPECT_EQ(document.blocks[2]->name, "*MODEL_SPACE");
    EXPECT_EQ(document.blocks[3]->name, "_MODEL_SPACE");
    EXPECT_EQ(document.blocks[4]->name, longName.substr(0, 255).c_str());
    // Both long names are equal once in capitals and cut to 255. The suffix _1 needs two
    // characters, so 253 of the name stay and the total is 255 again.
    EXPECT_EQ(document.blocks[5]->name, (longName.substr(0, 253) + "_1").c_str());
    // One entry for each of the six blocks; the repeated call added none.
    EXPECT_EQ(document.tables[0]->entries.count, 6);
}

} // namespace

} // namespace dxf_document_tests
