/*
 * Exercises the two shared records, GV for the program and DOC for the document, on top of a
 * fixture that sets up the engine and its folders. The tests read the records directly and also
 * through GetValueGV and PutValueGV, which select a field by number and go through
 * LoadStoreValueGV. Others rerun GetDirectoryInstall after changing the folders or the GifData
 * file and look at what it stored. Fatal errors and message boxes are recorded, so a test can tell
 * a stop from a mere refusal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/units.h"
#include "engine_fixture.h"

namespace project_record_test {

namespace {

using pxrtest::EngineTest;

TEST_F(EngineTest, ProgramRecordStartsWithItsConstantsAndFolders) {
    const RecordGV& gv = GV();
    EXPECT_EQ(gv.programVersion, 1600);
    EXPECT_EQ(gv.documentFormat, 104);
    EXPECT_EQ(gv.headerExtra, 100);
    EXPECT_STREQ(gv.programCode, "PXR");
    EXPECT_STREQ(gv.programFolderName, "/Prog");
    EXPECT_EQ(std::string(gv.installRoot), root_.string());
    // "/opt/cad/Torvelimax/" less its last 12 characters.
    EXPECT_STREQ(gv.cadBase, "/opt/cad");
    EXPECT_NE(gv.banner[0], u'\0');
}

TEST_F(EngineTest, DocumentRecordTakesItsDefaults) {
    // Two fields are given other values first, so that the zeros checked below prove a reset and
    // not just an untouched record.
    DOC().analysisBits = 7;
    DOC().fireCurve = 3;
    InitDOCData();
    const RecordDOC& doc = DOC();
    EXPECT_EQ(doc.analysisBits, 0);
    EXPECT_EQ(doc.savedFlag, 1);
    EXPECT_EQ(doc.referenceSystem, 2);
    EXPECT_EQ(doc.secondReference, 0);
    EXPECT_EQ(doc.domainType, 0);
    EXPECT_EQ(doc.referenceStandard, 1);
    EXPECT_EQ(doc.concreteLaw, 104);
    EXPECT_EQ(doc.structuralSteelLaw, 203);
    EXPECT_EQ(doc.reinforcingSteelLaw, 403);
    EXPECT_EQ(doc.tendonLaw, 504);
    EXPECT_EQ(doc.shearOption, 1);
    EXPECT_EQ(doc.domainPrecision, 2);
    EXPECT_EQ(doc.fireCurve, 0);
    EXPECT_EQ(doc.printLanguage, 16571);
    EXPECT_DOUBLE_EQ(doc.concreteFactor, 1.0);
    EXPECT_DOUBLE_EQ(doc.cubeCylinderFactor, 0.83);
    EXPECT_DOUBLE_EQ(doc.evaporationTemperature, 373.15);
    EXPECT_DOUBLE_EQ(doc.evaporationHeat, 2255000.0);
    EXPECT_DOUBLE_EQ(doc.radiationConstant, 5.67e-8);
    EXPECT_EQ(doc.textLanguageMode, 0);
    EXPECT_DOUBLE_EQ(doc.drawingFactor, 1.0);
    EXPECT_EQ(doc.documentHeader.format, 104);
    EXPECT_EQ(doc.documentHeader.version, 1600);
    EXPECT_EQ(doc.documentName[0], u'\0');
}

TEST_F(EngineTest, StartStatusIsOne) {
    int32_t status = 0;
    GetStartStatus(status);
    EXPECT_EQ(status, 1);
}

TEST_F(EngineTest, FetchesTakeTheAbsoluteCodeAndStoresItsPositive) {
    int32_t value = 0;
    GetValueGV(&value, 3);
    EXPECT_EQ(value, 1);
    DOC().savedFlag = 0;
    // The sign of the code makes no difference to a fetch: -3 reads the same saved flag as 3.
    GetValueGV(&value, -3);
    EXPECT_EQ(value, 0);
    GetValueGV(&value, 2);
    EXPECT_EQ(value, 8);
    DOC().analysisBits = 5;
    GetValueGV(&value, 4);
    EXPECT_EQ(value, 5);

    PrintFontRecord font{};
    font.height = 120;
    // A store drops the sign in the same way, so the font written under -12 is found again under
    // 12.
    PutValueGV(&font, -12);
    PrintFontRecord back{};
    GetValueGV(&back, 12);
    EXPECT_EQ(back.height, 120);
}

// Codes 12 and 1100 clear savedFlag because they change what belongs to the document; codes 1 and
// 13 must leave it at 1.
TEST_F(EngineTest, StoresOfFontAndUnitsMarkTheDocumentChangedButWindowAndSessionDoNot) {
    int32_t window = 42;
    PutValueGV(&window, 1);
    int32_t session = 9;
    PutValueGV(&session, 13);
    EXPECT_EQ(GV().mainWindow, 42);
    EXPECT_EQ(GV().sessionFile, 9);
    EXPECT_EQ(DOC().savedFlag, 1);

    UnitRecord length{};
    // Fetched first, so that the store changes the value and gives the rest of the record back as
    // it was.
    GetValueGV(&length, 1100);
    length.value = 0.01;
    PutValueGV(&length, 1100);
    EXPECT_DOUBLE_EQ(GV().unitLength.value, 0.01);
    EXPECT_EQ(DOC().savedFlag, 0);

    // Set again, because the unit store above has already cleared it and would hide the effect of
    // the font store.
    DOC().savedFlag = 1;
    PrintFontRecord font = GV().printFont;
    // The font is the one already in the record: storing equal data still counts as a change.
    PutValueGV(&font, 12);
    EXPECT_EQ(DOC().savedFlag, 0);
}

TEST_F(EngineTest, WideUnitRecordsMoveAllTheirBytes) {
    UnitRecordWide force{};
    GetValueGV(&force, 1400);
    // Fields from different parts of the record are checked, so a move sized for the shorter
    // UnitRecord would show.
    EXPECT_DOUBLE_EQ(force.second, 9.81);
    force.value = 1000.0;
    force.name[0] = u'k';
    PutValueGV(&force, 1400);
    EXPECT_DOUBLE_EQ(GV().unitForce.value, 1000.0);
    EXPECT_EQ(GV().unitForce.name[0], u'k');
}

TEST_F(EngineTest, StoredPrintLanguageIsKeptWhenItsFileIsMissing) {
    GV().languageMode = 1;
    int32_t code = 16572;
    // The code is kept even though no language file is found; the table stays empty and the
    // document is not marked as changed.
    PutValueGV(&code, 21);
    int32_t back = 0;
    GetValueGV(&back, 21);
    EXPECT_EQ(back, 16572);
    EXPECT_EQ(GV().languageTable[0], 0);
    EXPECT_EQ(DOC().savedFlag, 1);
}

TEST_F(EngineTest, UnknownValueCodesAreFatal) {
    // LoadStoreValueGV takes a positive code as a store and a negative one as a fetch, so 2, which
    // can only be fetched, and -1 and -13, which can only be stored, are fatal here. INT32_MIN has
    // no positive counterpart in int32_t, so it must be refused without negating it.
    for (int32_t code : {2, -1, -13, 5, 11, 1106, -1106, 2000, INT32_MIN}) {
        // A fresh recorder each round, so that last() cannot return the name left by an earlier
        // code.
        testsupport::FatalErrorRecorder recorder;
        int32_t buffer[32] = {};
        LoadStoreValueGV(buffer, code);
        EXPECT_EQ(recorder.last(), "LoadStoreValueGV") << code;
    }
    testsupport::FatalErrorRecorder recorder;
    int32_t buffer = 0;
    PutValueGV(&buffer, 3); // the saved flag has no store
    EXPECT_EQ(recorder.last(), "LoadStoreValueGV");
}

TEST_F(EngineTest, ExecutableInASystemFolderGivesItsParentAsProgramFolder) {
    std::filesystem::create_directories(program_ / "system");
    // GetDirectoryInstall works from the executable's folder, so that has to be set before it is
    // run again. A folder called system is skipped in favour of its parent, which gives the same
    // names as a start from the program folder itself.
    pxr::shell::SetExecutableFolder((program_ / "system").string());
    GetDirectoryInstall();
    EXPECT_STREQ(GV().programFolderName, "/Prog");
    EXPECT_EQ(std::string(GV().installRoot), root_.string());
}

TEST_F(EngineTest, MissingCadDataFileIsFatal) {
    std::filesystem::remove(root_ / "Torvelimax" / "GifData");
    testsupport::FatalErrorRecorder recorder;
    GetDirectoryInstall();
    // A missing file ends the program, unlike an unusable one, which the next test shows to give
    // only a message.
    EXPECT_EQ(recorder.last(), "GetDirectoryInstall");
}

TEST_F(EngineTest, UnusableCadDataFileIsRefusedWithAMessage) {
    // One content is shorter than the 12 characters to be cut off, one is 400 characters with no
    // folder in it, and one has a zero byte inside. The explicit length 17 keeps the text after
    // that zero; without it the string would end at "/a".
    for (const std::string& content :
         {std::string("short"), std::string(400, 'x'), std::string("/a\0b/Torvelimax/", 17)}) {
        pxrtest::WriteBytes(root_ / "Torvelimax" / "GifData", content);
        boxes.clear();
        testsupport::FatalErrorRecorder recorder;
        GetDirectoryInstall();
        EXPECT_TRUE(recorder.empty());
        // After a refusal the base must be empty, not left at the folder read before.
        EXPECT_STREQ(GV().cadBase, "");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("File incompatibile."), std::string::npos);
    }
    // The line end is dropped before the last 12 characters are cut, which leaves "/srv/cad".
    pxrtest::WriteBytes(root_ / "Torvelimax" / "GifData", "/srv/cad/Torvelimax/\r\n");
    GetDirectoryInstall();
    EXPECT_STREQ(GV().cadBase, "/srv/cad");
}

TEST_F(EngineTest, StartMakesTheExamplesFolderCurrent) {
    std::filesystem::create_directories(program_ / "Esempi");
    InitProgram(nullptr);
    // The current folder belongs to the whole process, so InitProgram changes how relative paths
    // resolve from here on.
    EXPECT_EQ(std::filesystem::current_path(), program_ / "Esempi");
}

} // namespace

} // namespace project_record_test
