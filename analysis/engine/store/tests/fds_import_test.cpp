/*
 * Checks that exchange texts read back into the project they came from, and that damaged ones are
 * refused with the right line and reason. Most tests fill the project with BuildProject, export
 * it, change the text at one place with the Replaced helpers and pass it to Open or Merge. Both
 * write the text to target, from which Open loads it as a document and Merge takes it in through
 * the data command and the file dialog. The messages come back through log and boxes, and the
 * project itself is read through DOC() and the packet store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/fds_export.h"
#include "analysis/engine/store/fds_import.h"
#include "analysis/engine/store/project_record.h"
#include "engine_fixture.h"

namespace fds_import_test {

namespace {

// The 1-based number of the first line of text holding needle; 0 when none does.
int32_t LineOf(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    if (at == std::string::npos) return 0;
    int32_t line = 1;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

int32_t LineCount(const std::string& text) {
    int32_t lines = 0;
    for (char c : text)
        if (c == '\n') ++lines;
    return lines;
}

// text with the first from replaced by to; the test fails when from is missing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Changes the first match and no other, so from has to be long enough to be unique up to the
    // place meant. A missing from fails the test, because the text would otherwise go on unchanged
    // and the case would check nothing.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// text with the first from after the first after replaced by to.
std::string ReplacedAfter(const std::string& text, const std::string& after, const std::string& from,
                          const std::string& to) {
    // The search begins at the start of after itself, so from may overlap it. This reaches a row
    // or label that also occurs in an earlier block.
    const size_t at = text.find(after);
    EXPECT_NE(at, std::string::npos) << after;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + Replaced(text.substr(at), from, to);
}

// The whole block of text that starts with the head keyword, its empty closing line included.
std::string BlockOf(const std::string& text, const std::string& keyword) {
    // The keyword is searched from the start of the text, so the first block of that name is
    // returned. Including the empty closing line lets a test insert or repeat the block without
    // disturbing the separation of its neighbours.
    const size_t start = text.find(keyword);
    EXPECT_NE(start, std::string::npos) << keyword;
    const std::string end = "\xA7\xA7_End_Block\r\n\r\n";
    const size_t stop = text.find(end, start);
    return text.substr(start, stop + end.size() - start);
}

const std::string kSettings = "\xA7\xA7 PXR_Impostazioni";
const std::string kOptions = "\xA7\xA7 PXR_OpzioniDiCalcolo";
const std::string kBars = "\xA7\xA7 PXR_ArmatureOrdinarie";

// Copies the bytes instead of assigning doubles, since some targets, such as the shear packet at
// offset 124, are not on an 8-byte boundary. The caller answers for the room: values run on from
// the given field into those behind it.
void PutReals(double* field, std::initializer_list<double> values) {
    for (double v : values)
        std::memcpy(field++, &v, 8);
}

// Fills 13 points, 100 K apart, from 293.15 to 1493.15. Values fall evenly from scale * (t + 1) to
// a thirteenth of it: with scale 1.5 the second table runs from 3 down to about 0.23. Different
// values in each table make a swapped table or row visible.
void FillTables(TemperatureTable* tables, int32_t count, double scale) {
    for (int32_t t = 0; t < count; ++t)
        for (int32_t p = 0; p < 13; ++p) {
            const double kelvin = 293.15 + 100.0 * p;
            const double value = scale * (t + 1) * (13 - p) / 13.0;
            std::memcpy(&tables[t].temperature[p], &kelvin, 8);
            std::memcpy(&tables[t].value[p], &value, 8);
        }
}

// The field holds 64 characters of two bytes. It is cleared first, because the copy brings no
// closing zero; a text may therefore have 63 characters at most if the zero is to remain.
void SetDescription(char16_t* field, const std::u16string& text) {
    std::memset(field, 0, 128);
    std::memcpy(field, text.data(), text.size() * 2);
}

// Runs the reader against a file dialog, a session file and an error window that belong to the
// test. Export, Open and Merge share the path in target, so each Open or Merge overwrites the text
// exported before it; tests keep that text in a string.
class FdsImport : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        target = Path("Progetto.FdS");
        previousDialog_ =
            pxr::shell::SetFileDialogHook([this](const pxr::shell::FileDialogRequest& r, std::string& p) {
                dialogTitles.push_back(r.title);
                p = target;
                return true;
            });
        // Created empty for each test and made known to the engine as its session file, in which
        // the messages of a reading are collected.
        OpenFile(session_, Path("session.txt").c_str(), kCreateAlways, kAccessReadWrite);
        GV().sessionFile = session_;
        previousShow_ = pxr::shell::SetShowErrorFileHook([this](int32_t file, int32_t) {
            // The log as the window shows it: the session file's text.
            int32_t size = 0;
            // The whole text is copied while the window is being shown, so the tests need not read
            // the session file afterwards. A later showing replaces log, and logsShown counts
            // them.
            GetFileSize(file, size);
            std::string text(static_cast<size_t>(size), '\0');
            if (size > 0) ReadFile(file, 1, text.data(), size);
            log = text;
            ++logsShown;
        });
    }
    // The hooks capture this object and are removed first. The session file is closed before the
    // base fixture is taken down.
    void TearDown() override {
        pxr::shell::SetShowErrorFileHook(previousShow_);
        pxr::shell::SetFileDialogHook(previousDialog_);
        CloseFile(session_, "", 0);
        pxrtest::EngineTest::TearDown();
    }

    std::string Export() {
        CommandResult result{};
        EsportaFile(1, result);
        return pxrtest::ReadBytes(target);
    }

    // Opens text as a document: the check and the load, whose status is kept in openStatus.
    void Open(const std::string& text) {
        // The log and boxes of a former reading are cleared, so that a test opening several texts
        // sees the messages of the last one.
        pxrtest::WriteBytes(target, text);
        log.clear();
        boxes.clear();
        EngineFile file = 0;
        OpenFile(file, target.c_str(), kOpenExisting, kAccessRead);
        ASSERT_NE(file, 0);
        // Starts as refused, so the check has to clear it. A failing ASSERT leaves this helper but
        // not the calling test.
        int32_t refused = 1;
        CheckDOCFile(file, target.c_str(), 1, refused);
        ASSERT_EQ(refused, 0);
        // Set to a value that stands for no result, so a load that assigns nothing cannot pass for
        // one that ended with 0 or 1.
        openStatus = -1;
        LoadDOC(file, openStatus);
        CloseFile(file, "", 0);
    }

    // Merges text into the open project through the data command.
    void Merge(const std::string& text) {
        // Takes the path a user's command takes, including the dialog that returns target.
        // InstallFdSImportCommand has to be called beforehand, as both merge tests do.
        pxrtest::WriteBytes(target, text);
        log.clear();
        boxes.clear();
        MenuNode node{10231, 16027, 10231, 0, 0};
        CommandResult result{};
        Input(node, result);
    }

    // The box after a merge that found errors, or the one of a refused open: the file, the line
    // and reason of each error, then the same summary.
    bool ErrorBoxShown() const {
        // Accepts two forms: the summary alone, as after a merge, or the file name on the first
        // line and the summary on the last, as after a refused opening. The length is compared
        // before the subtraction, which would otherwise wrap round for a short text.
        const std::string summary = "Sono stati riscontrati errori nel file dati";
        for (const auto& box : boxes)
            if (box.text == summary ||
                (box.text.rfind(target + "\n", 0) == 0 && box.text.size() > summary.size() &&
                 box.text.compare(box.text.size() - summary.size() - 1, std::string::npos, "\n" + summary) ==
                     0))
                return true;
        return false;
    }

    // A project other than the file's, open when a file is opened over it.
    static void OpenOtherProject() {
        // Everything here differs from BuildProject: the title, domain type 4 instead of 6, and a
        // section at 1005, a code BuildProject leaves free. Anything a refused file brought in can
        // thus be told apart.
        NewDOC();
        SetName(u"Pilastro");
        DOC().domainType = 4;
        SezGeoRecord own{};
        own.materialKind = 4;
        own.element.shapeType = 1003;
        PutBoxPacket(&own, sizeof own, 0, 1005, 1);
        DOC().savedFlag = 1;
    }
    // The project OpenOtherProject made, whole.
    static void ExpectOtherProject() {
        // Codes 1001 and 2001 are the first section and the bars of BuildProject; finding either
        // would mean that part of a refused file was taken.
        EXPECT_EQ(std::u16string(DOC().documentName), u"Pilastro");
        EXPECT_EQ(DOC().domainType, 4);
        EXPECT_EQ(DOC().savedFlag, 1);
        int32_t size = 0, a = 0, b = 0;
        EXPECT_NE(GetBoxPacket(size, a, 1005, b), nullptr);
        EXPECT_EQ(GetBoxPacket(size, a, 1001, b), nullptr);
        EXPECT_EQ(GetBoxPacket(size, a, 2001, b), nullptr);
    }

    // Status of the last LoadDOC: 0 when the text was opened, 1 when it was refused, -1 as long as
    // the load has given none.
    int32_t openStatus = -1;

    static void SetName(const std::u16string& name) {
        std::memset(DOC().documentName, 0, sizeof DOC().documentName);
        std::memcpy(DOC().documentName, name.data(), name.size() * 2);
    }

    // A section of each material kind and shape family, a bar group, the tendons, the boundary
    // and every table of actions.
    static void BuildProject() {
        // Many tests search the exported text for values set here, such as "0.01 !!! dx mesh",
        // "0.1,6" or "0.000201". A value changed here has to be changed in those searches too, or
        // Replaced fails on the missing text.
        SetName(u"Trave di bordo");
        RecordDOC& doc = DOC();
        doc.domainType = 6;
        doc.meshSize[0] = 0.01;
        doc.meshSize[1] = 0.015;
        doc.exposureTime = 5400;
        doc.fireCurve = 2;
        doc.concreteLaw = 102;
        double* thermal = doc.boundaryThermal;
        thermal[kHotFaceCc] = 50;
        thermal[kHotFaceCi] = 0.7;
        thermal[kInitialTemperature] = 300.15; // 27 °C
        thermal[kColdFaceTemperature] = 300.15;
        thermal[kTemperatureRatio] = 1;
        thermal[kColdFaceCc] = 4;
        thermal[kColdFaceCi] = 0.7;
        thermal[kSecondHotFaceCc] = 25;
        thermal[kSecondHotFaceCi] = 0.5;
        doc.shearParameters[0] = 2.5;
        doc.shearParameters[1] = 0.7854;

        // A static record is zeroed once and keeps its contents between calls. Calling
        // BuildProject again is still sound, since the same fields receive the same values.
        static SezGeoRecord concrete{};
        concrete.materialKind = 1;
        concrete.element.shapeType = 1001;
        concrete.element.vertexCount = 4;
        PutReals(&concrete.element.vertices[0][0], {0, 0, 0.4, 0, 0.4, 0.6, 0, 0.6});
        SetDescription(concrete.element.description, u"Trave");
        SetDescription(concrete.material.description, u"C30/37");
        PutReals(concrete.material.parameters, {37e6, 0, 3.3e10, 1.0, 0, 0, 0.002, 0.0035, 0.00175, 0.0035});
        PutReals(&concrete.freeWater, {45.0});
        PutReals(concrete.initialStrain, {-0.0002, 0.001, 0});
        FillTables(concrete.tables, 9, 1.5);
        PutBoxPacket(&concrete, sizeof concrete, 0, 1001, 1);

        static SezGeoRecord steel{};
        steel.materialKind = 2;
        steel.element.shapeType = 1008;
        steel.element.dimensionCount = 4;
        PutReals(steel.element.dimensions, {0.2, 0.3, 0.1});
        // The number of sides is a 32-bit integer kept in the first four bytes of the fourth
        // dimension, which is otherwise a real. The export writes it behind the reals as "0.1,6".
        const int32_t sides = 6;
        std::memcpy(&steel.element.dimensions[3], &sides, 4);
        steel.element.vertexCount = 6;
        SetDescription(steel.material.description, u"S355");
        PutReals(steel.material.parameters, {355e6, 510e6, 2.1e11, 1.0, 0.02, 0.15, 0.02, 0.15, 0.2});
        FillTables(steel.tables, 9, 0.75);
        PutBoxPacket(&steel, sizeof steel, 0, 1002, 0);

        static SezGeoRecord air{};
        air.materialKind = 5;
        air.element.shapeType = 1009;
        air.element.dimensionCount = 3;
        PutReals(air.element.dimensions, {0.2, 0.2, 0.08});
        // Fills three reals in a row, beginning at cavityCc and running into the two fields behind
        // it.
        PutReals(&air.cavityCc, {25, 0.7, 0.8});
        PutBoxPacket(&air, sizeof air, 0, 1003, 1);

        static SezGeoRecord generic{};
        generic.materialKind = 3;
        generic.element.shapeType = 1002;
        generic.element.dimensionCount = 4;
        PutReals(generic.element.dimensions, {0, 0.6, 0.3, 0.05});
        PutReals(generic.material.parameters,
                 {0, 0, 0.001, 10e6, 0.002, 15e6, 0.003, 16e6, 0.004, 16e6, 0.005, 0});
        FillTables(generic.tables, 9, 2);
        PutBoxPacket(&generic, sizeof generic, 0, 1004, 1);

        static SezArmRecord bars{};
        bars.element.arrangementType = 2001;
        bars.element.barCount = 3;
        // Three values for each bar. The last one of the last bar is written as 0.000201, by which
        // a test finds the end of the table; the 0.000314 of the first two marks the rows before
        // it.
        PutReals(&bars.element.bars[0][0], {0.05, 0.05, 3.14e-4, 0.2, 0.05, 3.14e-4, 0.35, 0.05, 2.01e-4});
        SetDescription(bars.element.description, u"Inferiori");
        SetDescription(bars.material.description, u"B450C");
        PutReals(bars.material.parameters, {450e6, 540e6, 2e11, 1.0, 0.0675, 0.075, 0.02, 0.15, 0.2});
        PutReals(bars.initialStrain, {0.0001, 0, 0});
        FillTables(bars.tables, 4, 1);
        PutBoxPacket(&bars, sizeof bars, 0, 2001, 1);

        static SezCavRecord tendons{};
        // The exchange text has no form of its own for this arrangement: it reads back as 3001,
        // which the round trip checks.
        tendons.element.arrangementType = 3002;
        tendons.element.tendonCount = 2;
        PutReals(&tendons.element.tendons[0][0],
                 {0.1, 0.1, 1.39e-4, 0.01, 1.2e9, 0.3, 0.1, 1.39e-4, 0, 1.2e9});
        SetDescription(tendons.material.description, u"Trefoli");
        PutReals(tendons.material.parameters, {1860e6, 1670e6, 1500e6, 1550e6, 1600e6, 1650e6, 1.95e11, 1.0,
                                               0.02, 0.035, 0.01, 0, 0, 0.9});
        FillTables(tendons.tables, 6, 3);
        PutBoxPacket(&tendons, sizeof tendons, 0, 3001, 1);

        // One kind for each of the four edges of section 1001. All four kinds occur once, so the
        // export holds one line with 3, the closed front, for the tests to change.
        const int32_t edges[4] = {101, 102, 103, 104};
        PutBoxPacket(edges, sizeof edges, 4, kBoundaryCode, 0);
        const double axial = -1.5e5;
        PutBoxPacket(&axial, 8, 0, 4010, 0);
        // Rows of 152 bytes, of which the first 24 hold the three actions and the rest stays zero.
        // Code 4011 gets both rows, 4012 the first one again.
        std::vector<uint8_t> rows(2 * 152, 0);
        PutReals(reinterpret_cast<double*>(rows.data()), {-1e5, 2e4, 0});
        PutReals(reinterpret_cast<double*>(rows.data() + 152), {-2e5, 0, 3e4});
        PutBoxPacket(rows.data(), 2 * 152, 2, 4011, 0);
        PutBoxPacket(rows.data(), 152, 1, 4012, 0);
        // Fifteen reals fill the first 120 bytes, a 32-bit flag follows at 120, and five more
        // reals begin at 124. The bytes from 164 on stay zero.
        uint8_t shear[296] = {};
        PutReals(reinterpret_cast<double*>(shear),
                 {30e6, 17e6, 1.2e6, 1.0, 0.5, 450e6, 391e6, 0.05, 0.05, 0.03, 0.03, 0.55, 0.55, 0.5, 0.5});
        const int32_t flag = 1;
        std::memcpy(shear + 120, &flag, 4);
        PutReals(reinterpret_cast<double*>(shear + 124), {0.008, 0.2, 0, 0, 1.5708});
        PutBoxPacket(shear, sizeof shear, 0, 4101, 0);
    }

    std::string target;
    // Text of the session file when the error window was last shown. Messages tied to a line begin
    // with "Rigo", so its absence means that no line was refused.
    std::string log;
    int32_t logsShown = 0;
    std::vector<std::string> dialogTitles;

  private:
    EngineFile session_ = 0;
    pxr::shell::FileDialogHook previousDialog_;
    pxr::shell::ShowErrorFileHook previousShow_;
};

TEST_F(FdsImport, AnExportedProjectReadsBackCleanAndExportsIdentically) {
    // The strongest check is the last one: the second export has to equal the first byte for byte,
    // so a value lost or rounded on the way in shows even where no other check looks at it.
    BuildProject();
    const std::string first = Export();
    Open(first);
    EXPECT_EQ(openStatus, 0);
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;
    EXPECT_NE(log.find("Riscontrati 0 errori nei dati"), std::string::npos) << log;
    EXPECT_FALSE(ErrorBoxShown());
    // The hot face's temperature is the file's, and the cold face starts from it.
    EXPECT_NEAR(DOC().boundaryThermal[kInitialTemperature], 300.15, 1e-9);
    EXPECT_NEAR(DOC().boundaryThermal[kColdFaceTemperature], 300.15, 1e-9);
    EXPECT_EQ(DOC().savedFlag, 0);
    // A 2002 arrangement comes back as the generic one it is written as.
    SezCavRecord tendons{};
    int32_t present = 0;
    LoadSezCav(tendons, 3001, present);
    EXPECT_EQ(tendons.element.arrangementType, 3001);
    EXPECT_EQ(Export(), first);
}

// A file written when the rolled I's outline had 44 vertices gives its boundary for those: it
// reads back clean onto the 20 edges of the outline drawn now, each edge with the kind of the
// first former edge it stands for.
TEST_F(FdsImport, ARolledSectionsBoundaryOfTheFormerOutlineFitsTheOutlineOfNow) {
    BuildProject();
    SezGeoRecord base{};
    int32_t present = 0;
    LoadSezGeo(base, 1001, present);
    base.materialKind = 2;
    base.element.shapeType = 1013;
    base.element.dimensionCount = 7;
    PutReals(base.element.dimensions, {0, 0, 0.2, 0.009, 0.2, 0.015, 0.018});
    // The record is stored with the former count of 44, and reading the text back has to bring it
    // to 20 and fit the edge kinds to it.
    base.element.vertexCount = 44;
    PutBoxPacket(&base, sizeof base, 0, 1001, 1);
    // The kinds go round 101 to 104, so neighbouring edges differ and a mapping shifted by one
    // edge is noticed.
    std::vector<int32_t> former(44);
    for (size_t i = 0; i < former.size(); ++i)
        former[i] = 101 + static_cast<int32_t>(i % 4);
    PutBoxPacket(former.data(), 4 * 44, 44, kBoundaryCode, 0);
    Open(Export());
    EXPECT_NE(log.find("Riscontrati 0 errori nei dati"), std::string::npos) << log;
    LoadSezGeo(base, 1001, present);
    EXPECT_EQ(base.element.vertexCount, 20);
    int32_t size = 0, edges = 0, b = 0;
    const auto* kinds = reinterpret_cast<const int32_t*>(GetBoxPacket(size, edges, kBoundaryCode, b));
    ASSERT_EQ(edges, 20);
    // Where each vertex of now stood in the former outline.
    const int formerVertex[20] = {0, 4, 8, 9, 10, 11, 12, 13, 17, 21, 22, 26, 30, 31, 32, 33, 34, 35, 39, 43};
    for (int j = 0; j < 20; ++j)
        EXPECT_EQ(kinds[j], former[static_cast<size_t>(formerVertex[j])]) << "edge " << j + 1;
}

TEST_F(FdsImport, AnEmptyProjectReadsBackCleanAndExportsIdentically) {
    const std::string first = Export();
    Open(first);
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;
    EXPECT_EQ(Export(), first);
}

TEST_F(FdsImport, ValuesTooWideForTheirFieldsStillReadBack) {
    BuildProject();
    SezArmRecord bars{};
    int32_t present = 0;
    LoadSezArm(bars, 2001, present);
    // Replaces the first two values of the first bar, one at the limit of the range and one with
    // nine digits. The comparisons below are exact, so being written wider than the usual column
    // must not cost a digit.
    PutReals(&bars.element.bars[0][0], {-1e300, 123456789.0});
    PutBoxPacket(&bars, sizeof bars, 0, 2001, present);
    DOC().boundaryThermal[kHotFaceCc] = -2.5e15;
    DOC().meshSize[0] = 1e300;
    Open(Export());
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;
    LoadSezArm(bars, 2001, present);
    double read[2] = {};
    std::memcpy(read, &bars.element.bars[0][0], sizeof read);
    EXPECT_EQ(read[0], -1e300);
    EXPECT_EQ(read[1], 123456789.0);
    EXPECT_EQ(DOC().boundaryThermal[kHotFaceCc], -2.5e15);
    EXPECT_EQ(DOC().meshSize[0], 1e300);
}

// Values that are no number (left in a project by an older program) are written as the reader
// takes them: an infinity as the largest value it keeps, anything else as 0. The text opens clean.
TEST_F(FdsImport, ValuesThatAreNoNumberAreWrittenAsTheReaderTakesThem) {
    BuildProject();
    uint8_t rows[2 * 152] = {};
    // The first row holds the two infinities and a value that is no number. In the second, 1.7e308
    // is finite but above the limit of 1e300 and is brought down to it, while -2.5e-300 is merely
    // small and has to survive.
    PutReals(reinterpret_cast<double*>(rows), {HUGE_VAL, -HUGE_VAL, std::nan("")});
    PutReals(reinterpret_cast<double*>(rows + 152), {1.7e308, -2.5e-300, 3.0});
    PutBoxPacket(rows, sizeof rows, 2, 4011, 0);
    const std::string text = Export();
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    Open(text);
    EXPECT_EQ(openStatus, 0);
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* read = GetBoxPacket(size, count, 4011, b);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(count, 2);
    double values[2][3] = {};
    std::memcpy(values[0], read, 24);
    std::memcpy(values[1], read + 152, 24);
    EXPECT_EQ(values[0][0], 1e300);
    EXPECT_EQ(values[0][1], -1e300);
    EXPECT_EQ(values[0][2], 0.0);
    EXPECT_EQ(values[1][0], 1e300);
    EXPECT_DOUBLE_EQ(values[1][1], -2.5e-300);
    EXPECT_EQ(values[1][2], 3.0);
}

TEST_F(FdsImport, RealValuesTakeExponentLettersButNoDecimalComma) {
    BuildProject();
    const std::string base = Export();
    // D is taken as an exponent letter like E, so 2.5D-3 reads as 0.0025. The refused text further
    // down has to leave this value, not the 0.01 of BuildProject, in the open project.
    Open(Replaced(base, "0.01 !!! dx mesh", "2.5D-3 !!! dx mesh"));
    EXPECT_DOUBLE_EQ(DOC().meshSize[0], 0.0025);
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;

    const std::string comma = Replaced(base, "0.01 !!! dx mesh", "2,5 !!! dx mesh");
    Open(comma);
    const std::string reason = "Rigo " + std::to_string(LineOf(comma, "2,5 !!!")) + ": valore reale errato";
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_EQ(openStatus, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, target + "\n" + reason + "\nSono stati riscontrati errori nel file dati");
    EXPECT_DOUBLE_EQ(DOC().meshSize[0], 0.0025) << "the open project stays";
}

// A reading that stops or finds errors opens nothing of the file: the open project stays whole.
TEST_F(FdsImport, AFileEndingAfterTheOptionsOpensNothing) {
    BuildProject();
    const std::string base = Export();
    const std::string options = BlockOf(base, kOptions);
    // Cuts the text right after the empty line that closes the options, so the missing text is
    // reported on the line after the last one, LineCount + 1.
    const std::string cut = base.substr(0, base.find(options) + options.size());
    // Has to come after the export, since it replaces the open project. Opening the damaged text
    // then meets a project with different contents, which must come through unchanged.
    OpenOtherProject();
    Open(cut);
    const std::string reason =
        "Rigo " + std::to_string(LineCount(cut) + 1) + ": incontrato la fine del file in anticipo";
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_EQ(openStatus, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, target + "\n" + reason + "\nSono stati riscontrati errori nel file dati");
    ExpectOtherProject();
}

TEST_F(FdsImport, ASecondBlockOfTheSameItemIsReportedAndOpensNothing) {
    BuildProject();
    const std::string base = Export();
    const std::string settings = BlockOf(base, kSettings);
    // The second block carries 5 instead of 6, so it is no mere copy of the first. The box names
    // the duplicate without a line number, unlike the errors in a value.
    const std::string twice =
        Replaced(base, settings, settings + Replaced(settings, "6 !!! (4)", "5 !!! (4)"));
    OpenOtherProject();
    Open(twice);
    EXPECT_NE(log.find("Blocco duplicato"), std::string::npos) << log;
    EXPECT_EQ(openStatus, 1);
    ExpectOtherProject();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, target + "\nBlocco duplicato\nSono stati riscontrati errori nel file dati");
}

TEST_F(FdsImport, BlankLinesAndUnknownBlocksAreStepped) {
    BuildProject();
    const std::string base = Export();
    const std::string options = BlockOf(base, kOptions);
    // The literal is split because a hex escape takes in the hex digits that follow it: written in
    // one piece, the 7 would become part of the escape.
    const std::string unknown = "\xA7\xA7 PXR_BloccoFuturo [\xA7"
                                "7] !!! Blocco 9\r\nvalore\r\n\xA7\xA7_End_Block\r\n\r\n";
    // An unknown block, then blank lines before the options, whose value is then refused: the
    // line numbers after the unknown block are the file's.
    std::string text = Replaced(base, options, unknown + "\r\n   \r\n" + options);
    text = Replaced(text, "102 !!! Tipo curva calcestruzzo", "105 !!! Tipo curva calcestruzzo");
    Open(text);
    EXPECT_NE(log.find("Blocco sconosciuto"), std::string::npos) << log;
    EXPECT_NE(log.find("OPZIONI"), std::string::npos) << log;
    EXPECT_NE(log.find("Rigo " + std::to_string(LineOf(text, "105 !!!")) + ": valore intero errato"),
              std::string::npos)
        << log;

    // With sound options the unknown block alone is no error: no line is refused, no box appears,
    // and the options behind it are read.
    Open(Replaced(base, options, unknown + "\r\n" + options));
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;
    EXPECT_FALSE(ErrorBoxShown());
    EXPECT_EQ(DOC().concreteLaw, 102);
}

// The sides of the regular polygon of the project, 0 without one.
int32_t PolygonSides() {
    // Looks through the ten section codes and takes the first polygon found. A code without a
    // packet gives null and is passed over.
    for (int32_t code = 1001; code <= 1010; ++code) {
        int32_t size = 0, a = 0, b = 0;
        const auto* record = reinterpret_cast<const SezGeoRecord*>(GetBoxPacket(size, a, code, b));
        if (!record || record->element.shapeType != 1008) continue;
        int32_t sides = 0;
        std::memcpy(&sides, &record->element.dimensions[3], 4);
        return sides;
    }
    return 0;
}

// A code line holding 0, the value of a mask not filled yet, is read as it is, for the data check
// to name; the export writes it so.
TEST_F(FdsImport, ACodeOfAMaskNotFilledIsReadAsItIs) {
    BuildProject();
    const std::string base = Export();
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        int32_t (*held)();
        int32_t expected;
    };
    // The edge kind is stored as a base plus the number in the text, so a 0 comes back as the base
    // alone; the third edge is read at byte 8. BuildProject does not set the tendon law, so its
    // case builds on the 504 a new document holds.
    const Case cases[] = {
        {"edge kind", "3 !!! Fronte chiuso", "0 !!! Fronte chiuso",
         [] {
             int32_t size = 0, a = 0, b = 0;
             const uint8_t* edges = GetBoxPacket(size, a, kBoundaryCode, b);
             int32_t third = -1;
             if (edges && size >= 12) std::memcpy(&third, edges + 8, 4);
             return third;
         },
         kEdgeKindBase},
        {"concrete law", "102 !!! Tipo curva", "0 !!! Tipo curva", [] { return DOC().concreteLaw; }, 0},
        {"tendon law", "504 !!! Tipo curva", "0 !!! Tipo curva", [] { return DOC().tendonLaw; }, 0},
        {"polygon sides", "0.1,6\r\n", "0.1,0\r\n", &PolygonSides, 0},
    };
    for (const Case& c : cases) {
        Open(Replaced(base, c.from, c.to));
        EXPECT_EQ(log.find("Rigo"), std::string::npos) << c.what << "\n" << log;
        EXPECT_FALSE(ErrorBoxShown()) << c.what;
        EXPECT_EQ(c.held(), c.expected) << c.what;
    }
}

TEST_F(FdsImport, ValuesOutsideTheirRangeAreRefusedAtTheirLine) {
    BuildProject();
    const std::string base = Export();
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::string reported; // the text of the line the message names
        std::string message;
    };
    // One character more than the 63 that a description may have beside its closing zero.
    const std::string longDescription(64, 'd');
    // Each case spoils one value and names the text by which its line is found again. In the table
    // case the blanks drop from 22 to 19 because "-1e301" is three characters longer than "0.4",
    // so the number still ends in the same column. The section number 11 is one beyond the ten
    // codes 1001 to 1010.
    const Case cases[] = {
        {"edge kind", "3 !!! Fronte chiuso", "5 !!! Fronte chiuso", "5 !!! Fronte", ": valore intero errato"},
        {"concrete law", "102 !!! Tipo curva", "201 !!! Tipo curva", "201 !!!", ": valore intero errato"},
        {"tendon law", "504 !!! Tipo curva", "505 !!! Tipo curva", "505 !!!", ": valore intero errato"},
        {"polygon sides", "0.1,6\r\n", "0.1,200\r\n", "0.1,200", ": valore intero errato"},
        {"section number", "4 !!! Numero sezione", "11 !!! Numero sezione", "11 !!!",
         ": valore intero errato"},
        {"description of 64", "Trave !!! Descrizione", longDescription + " !!! Descrizione", longDescription,
         ": stringa errata o out of range"},
        {"vertex numbered 3 after 1", "\r\n   2 ", "\r\n   3 ", "   3 ", ": numero progressivo errato"},
        {"row too short", "\r\n   2  ", "\r\n   2\r\n", "   2\r\n", ": incontrato fine riga in anticipo"},
        {"unknown shape", "SezioneCircolare\r\n", "SezioneTonda\r\n", "SezioneTonda",
         ": tipo geometria sezione sconosciuto"},
        {"list too long", "-0.0002,0.001,0\r\n", "-0.0002,0.001,0,1\r\n", "0.001,0,1",
         ": riga dei numeri: numero colonne oltre i limiti"},
        // A number beyond the reals a project keeps is refused at its line, with its column.
        {"value beyond the reals", "0.01 !!! dx mesh", "1.0000E+400 !!! dx mesh", "1.0000E+400 !!!",
         ": valore reale oltre i limiti (da -1E+300 a 1E+300)"},
        {"list value beyond the reals", "\r\n0,0.6,0.3,0.05\r\n", "\r\n0,0.6,1.0000E+400,0.05\r\n",
         "0,0.6,1.0000E+400", ": colonna 3, valore reale oltre i limiti (da -1E+300 a 1E+300)"},
        {"table value beyond the reals", "\r\n   2" + std::string(22, ' ') + "0.4 ",
         "\r\n   2" + std::string(19, ' ') + "-1e301 ", "-1e301",
         ": colonna 2, valore reale oltre i limiti (da -1E+300 a 1E+300)"},
    };
    for (const Case& c : cases) {
        const std::string text = Replaced(base, c.from, c.to);
        Open(text);
        // The line number is worked out from the changed text, so the cases hold no fixed numbers
        // that would shift with the export.
        const std::string expected = "Rigo " + std::to_string(LineOf(text, c.reported)) + c.message;
        EXPECT_NE(log.find(expected), std::string::npos) << c.what << ": " << expected << "\n" << log;
        EXPECT_TRUE(ErrorBoxShown()) << c.what;
    }
}

// PXR's own block, written by hand or by a later program: a line that cannot be taken stops the
// opening at its line, a name it does not know is passed over, and bytes for a packet whose size the
// text's other blocks changed are left out.
TEST_F(FdsImport, PxrsOwnBlockRefusesADamagedLineAtItsLineAndPassesOverWhatItDoesNotKnow) {
    BuildProject();
    // The export without the block of its own, which the cases give.
    std::string base = Export();
    const size_t own = base.find("\xA7\xA7 PXR_DatiAggiuntivi");
    ASSERT_NE(own, std::string::npos);
    const std::string end = "\xA7\xA7_End_Block\r\n\r\n";
    // Removes the block together with its empty closing line, so that each case can put in its own
    // block as the only one of that name.
    base.erase(own, base.find(end, own) + end.size() - own);
    const std::string last = "\xA7\xA7_Last_Block__";
    struct Case {
        const char* what;
        std::string line;
        const char* message; // empty: the text opens
    };
    // The bytes are hex pairs, lowest byte first: 02000000 is 2 and E9030000 is 1001, more bars
    // than are accepted. Table 4011 has two rows of 152 bytes, so a change meant for 999 bytes
    // does not fit and is passed over. A Byte line needs a packet named before it.
    const Case cases[] = {
        {"a name of a later program", "Futuro=1,2,3", ""},
        {"the kind of shear analysis", "Documento=248,02000000", ""},
        {"bytes for a table of another size", "Modifica=4011,999\r\nByte=0,FF", ""},
        {"no equals sign", "Documento 248", ": riga dei numeri errata"},
        {"odd hex digits", "Documento=248,020", ": riga dei numeri errata"},
        {"not hex", "Titolo=0,4G00", ": riga dei numeri errata"},
        {"beyond the document block", "Documento=503,0000", ": valore intero errato"},
        {"beyond the title", "Titolo=253,000000", ": valore intero errato"},
        {"no such unit", "Unita=1999,0,00", ": valore intero errato"},
        {"unit symbol too long", "Unita=1100,14,FF", ": valore intero errato"},
        {"bytes before a packet", "Byte=0,00", ": riga dei numeri errata"},
        {"no such packet code", "Pacchetto=4999,0,0,8", ": valore intero errato"},
        {"rows the bytes do not hold", "Pacchetto=4011,5,0,152", ": valore intero errato"},
        {"too many bars", "Modifica=2001,30376\r\nByte=260,E9030000", ": valore intero errato"},
    };
    for (const Case& c : cases) {
        // The size 0 and the number 99 do not match the block, yet the cases without a message
        // open, so the reader does not depend on them.
        const std::string block = "\xA7\xA7 PXR_DatiAggiuntivi [\xA7"
                                  "0] !!! Blocco 99\r\n" +
                                  c.line + "\r\n\xA7\xA7_End_Block\r\n\r\n";
        std::string text = base;
        text.insert(text.find(last), block);
        Open(text);
        // In a case of two lines the error belongs to the first, the one that names the packet,
        // even where the bytes on the second make it wrong.
        const std::string firstLine = c.line.substr(0, c.line.find("\r\n"));
        if (std::string(c.message).empty()) {
            EXPECT_EQ(openStatus, 0) << c.what << "\n" << log;
            EXPECT_FALSE(ErrorBoxShown()) << c.what;
            continue;
        }
        EXPECT_EQ(openStatus, 1) << c.what;
        const std::string expected = "Rigo " + std::to_string(LineOf(text, firstLine)) + c.message;
        EXPECT_NE(log.find(expected), std::string::npos) << c.what << ": " << expected << "\n" << log;
    }
    // The kind of shear analysis was taken, the table of actions kept its rows.
    Open(Replaced(base, last,
                  "\xA7\xA7 PXR_DatiAggiuntivi\r\nDocumento=248,02000000\r\n\xA7\xA7_End_Block\r\n\r\n" +
                      last));
    // Bytes at offset 248 of the document block land in shearKind, so the hex text 02000000 has to
    // read as 2.
    EXPECT_EQ(DOC().shearKind, 2);
}

// What the format's blocks do not write comes back from PXR's own block: a packet of a code they
// have no block for, a section without a shape kept in a packet shorter than its record, a bar
// group without an arrangement, and the fields of the document block without a line.
TEST_F(FdsImport, PacketsAndFieldsTheBlocksDoNotWriteComeBackFromPxrsOwnBlock) {
    struct Case {
        const char* what;
        int32_t code;
        std::vector<uint8_t> bytes;
        int32_t a;
        int32_t b;
    };
    std::vector<uint8_t> axial(2 * 136, 0);
    // The second value is a third, which no short decimal can hold: it comes back equal only if
    // its bytes or enough digits are written. The label behind the first value checks that text in
    // a row survives too.
    const double n[2] = {-8.0e5, 1.0 / 3.0};
    std::memcpy(axial.data(), &n[0], 8);
    std::memcpy(axial.data() + 136, &n[1], 8);
    const std::u16string label = u"Piano terra";
    std::memcpy(axial.data() + 8, label.data(), label.size() * 2);
    std::vector<uint8_t> unshaped(12, 0);
    unshaped[0] = 4; // a non-resisting material, no shape yet
    std::vector<uint8_t> bars(sizeof(SezArmRecord), 0);
    const double fyk = 450e6;
    // Sets one material parameter and leaves the arrangement at 0, so the group has something
    // worth keeping but no shape for the ordinary bar block to write.
    std::memcpy(bars.data() + offsetof(SezArmRecord, material) + offsetof(MaterialElement, parameters), &fyk,
                8);
    const Case cases[] = {
        {"list of axial actions", 4004, axial, 2, 0},
        {"section without a shape", 1004, unshaped, 0, 1},
        {"bar group without an arrangement", 2002, bars, 0, 0},
    };
    for (const Case& c : cases) {
        NewDOC();
        BuildProject();
        DOC().shearKind = 3;
        DOC().materialModes[4] = 2;
        PutBoxPacket(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.a, c.code, c.b);
        const std::string text = Export();
        // The project is emptied between writing and reading, so what is found afterwards can have
        // come from the text alone.
        NewDOC();
        Open(text);
        EXPECT_EQ(openStatus, 0) << c.what << "\n" << log;
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, c.code, b);
        ASSERT_NE(data, nullptr) << c.what;
        // A component comes back as its whole record.
        std::vector<uint8_t> expected = c.bytes;
        // Sections and bars, with codes below 4000, are read back at full record length. The 12
        // bytes of the section without a shape are therefore compared after being filled up with
        // zeros.
        if (c.code < 4000) expected.resize(static_cast<size_t>(size), 0);
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), expected) << c.what;
        EXPECT_EQ(a, c.a) << c.what;
        EXPECT_EQ(b, c.b) << c.what;
        EXPECT_EQ(DOC().shearKind, 3) << c.what;
        EXPECT_EQ(DOC().materialModes[4], 2) << c.what;
        EXPECT_EQ(Export(), text) << c.what;
    }
}

TEST_F(FdsImport, AMaterialThatDisagreesWithItsSectionStopsTheReading) {
    BuildProject();
    const std::string section2 = "2 !!! Numero sezione geometrica\r\n";
    // The line giving section 2 may stand in earlier blocks too, so the search begins at the block
    // of thermal parameters. Section 1002 is of kind 2, and the block now claims 1.
    const std::string text = ReplacedAfter(Export(), "PXR_ParametriTermiciMateriali", section2 + "2 !!! Tipo",
                                           section2 + "1 !!! Tipo");
    Open(text);
    // The reading stops after the line with the wrong kind, and the message falls on the next
    // line, where the last block is looked for.
    const int32_t line = LineOf(text, section2 + "1 !!! Tipo") + 1;
    EXPECT_NE(log.find("Rigo " + std::to_string(line) + ": LastBlock non trovato"), std::string::npos) << log;
    // The section keeps the material of its geometry block.
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* section = GetBoxPacket(size, a, 1002, b);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section[0], 2);
}

TEST_F(FdsImport, ATableEndsAtAContinuationMarkWhichTheBlockEndRefuses) {
    BuildProject();
    const std::string lastBar = "0.000201\r\n";
    // Put right behind the row of the last bar, whose area ends its line. The mark closes the
    // table, and the message about the block's end falls on the line after it.
    const std::string text = Replaced(Export(), lastBar, lastBar + "[+\xA7] seguito\r\n");
    Open(text);
    const int32_t line = LineOf(text, "[+\xA7] seguito") + 1;
    EXPECT_NE(log.find("Rigo " + std::to_string(line) + ": EndBlock errato"), std::string::npos) << log;
}

TEST_F(FdsImport, ADescriptionOf63CharactersIsRead) {
    BuildProject();
    const std::string text =
        Replaced(Export(), "Trave !!! Descrizione", std::string(63, 'd') + " !!! Descrizione");
    Open(text);
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;
    SezGeoRecord section{};
    int32_t present = 0;
    LoadSezGeo(section, 1001, present);
    // Building the string from the field relies on the closing zero, so the comparison also shows
    // that 63 characters leave room for it.
    EXPECT_EQ(std::u16string(section.element.description), std::u16string(63, u'd'));
}

TEST_F(FdsImport, ABarTableWithAWrongRowNumberOpensNothing) {
    BuildProject();
    // The search starts at the block of bars, because the vertex table of the first section has a
    // row numbered 2 as well.
    const std::string text = ReplacedAfter(Export(), kBars, "\r\n   2 ", "\r\n   3 ");
    OpenOtherProject();
    Open(text);
    // The needle starts on the line of the first bar and runs into the spoilt row, hence the 1
    // added.
    const int32_t row = LineOf(text, "0.000314\r\n   3 ") + 1;
    // The row is told once, with its reason; no line about the number of bars follows it.
    EXPECT_NE(log.find("Rigo " + std::to_string(row) + ": numero progressivo errato"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("numero armature non trovato o errato"), std::string::npos) << log;
    // Not even the sections before the bars are taken.
    EXPECT_EQ(openStatus, 1);
    ExpectOtherProject();
}

TEST_F(FdsImport, AMergeTakesACleanFileWholeAndLeavesTheProjectAloneOtherwise) {
    InstallFdSImportCommand();
    BuildProject();
    // The text has to be taken before NewDOC empties the project it describes.
    const std::string full = Export();
    // The project to merge into: its own title, a section 5 and results.
    NewDOC();
    SetName(u"Pilastro");
    SezGeoRecord own{};
    own.materialKind = 4;
    own.element.shapeType = 1003;
    PutBoxPacket(&own, sizeof own, 0, 1005, 1);
    DOC().analysisBits = 3;
    DOC().savedFlag = 1;

    const std::string broken = ReplacedAfter(full, kBars, "\r\n   2 ", "\r\n   3 ");
    // The sections stand before the spoilt bar row and are sound, but a merge takes the whole file
    // or nothing: the title, the results and the saved state must stay.
    Merge(broken);
    EXPECT_NE(log.find("numero progressivo errato"), std::string::npos) << log;
    EXPECT_TRUE(ErrorBoxShown());
    EXPECT_EQ(std::u16string(DOC().documentName), u"Pilastro");
    int32_t size = 0, a = 0, b = 0;
    EXPECT_EQ(GetBoxPacket(size, a, 1001, b), nullptr);
    EXPECT_EQ(DOC().analysisBits, 3);
    EXPECT_EQ(DOC().savedFlag, 1);

    Merge(full);
    EXPECT_EQ(log.find("Rigo"), std::string::npos) << log;
    // The title comes from the file and its sections join the project, while section 1005, which
    // the file does not have, stays. The former results no longer fit the merged data, so
    // analysisBits goes back to 0.
    EXPECT_EQ(std::u16string(DOC().documentName), u"Trave di bordo");
    EXPECT_NE(GetBoxPacket(size, a, 1001, b), nullptr);
    EXPECT_NE(GetBoxPacket(size, a, 1005, b), nullptr);
    EXPECT_EQ(DOC().analysisBits, 0);
    EXPECT_EQ(DOC().savedFlag, 0);
    ASSERT_FALSE(dialogTitles.empty());
    EXPECT_EQ(dialogTitles.back(), "IMPORTA DATI FILE DI SCAMBIO");
}

TEST_F(FdsImport, AMergeRefusesAFileThatIsNotAnExchangeText) {
    InstallFdSImportCommand();
    SetName(u"Pilastro");
    // The first byte is a semicolon where a section sign is expected. The file is refused before
    // any reading, so one box appears and no log is shown.
    Merge(";\xA7_First_Block__[\xA7"
          "1] !!! Blocco 1\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File incompatibile");
    EXPECT_EQ(logsShown, 0);
    EXPECT_EQ(std::u16string(DOC().documentName), u"Pilastro");
}

TEST(FdsRealSyntax, NumbersOfTheExchangeText) {
    struct Case {
        const char* text;
        int32_t status; // 0 read, 1 no number, kRealBeyondRange beyond the reals a project keeps
        double value;
    };
    // The limit of 1E+300 is included: 1e300 is read and 1.00001e300 refused, although a double
    // could hold it. Too small a number is no error, 1e-400 becoming 0, while 5e-324, the smallest
    // a double can hold, is kept. The comparison is exact, so the digits must round to the nearest
    // double.
    const Case cases[] = {
        {"2.5D-3", 0, 0.0025},
        {" -1.5e+2 ", 0, -150},
        {"1.2345E+03", 0, 1234.5},
        {".5", 0, 0.5},
        {"5.", 0, 5},
        {"+7", 0, 7},
        {"0.000", 0, 0},
        {"1234567890123456789", 0, 1234567890123456789.0},
        {"0.30123456", 0, 0.30123456},
        {"0.30000000000000004", 0, 0.1 + 0.2},
        {"0.3333333333333333", 0, 1.0 / 3.0},
        {"1e300", 0, 1e300},
        {"-1E+300", 0, -1e300},
        {"1e-400", 0, 0},
        {"5e-324", 0, 5e-324},
        {"1e400", kRealBeyondRange, 0},
        {"1.0000E+400", kRealBeyondRange, 0},
        {"-9.9d+301", kRealBeyondRange, 0},
        {"1.7976931348623157e308", kRealBeyondRange, 0},
        {"1.00001e300", kRealBeyondRange, 0},
        {"", 1, 0},
        {"   ", 1, 0},
        {"2,5", 1, 0},
        {"1.2.3", 1, 0},
        {"e5", 1, 0},
        {"1e", 1, 0},
        {"+", 1, 0},
        {"1 2", 1, 0},
        {"inf", 1, 0},
        {"nan", 1, 0},
        {"1.5x", 1, 0},
    };
    for (const Case& c : cases) {
        // A value none of the cases contains, so a refused text that writes to the result is
        // noticed.
        double value = -42;
        const int32_t status = StringToReal8(value, c.text, static_cast<int32_t>(std::strlen(c.text)));
        if (c.status == 0) {
            EXPECT_EQ(status, 0) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_NE(status, 0) << c.text;
            // Any status other than 0 will do for a text that is no number, but it must not be the
            // one for a number beyond the range, since the two lead to different messages.
            EXPECT_EQ(status == kRealBeyondRange, c.status == kRealBeyondRange) << c.text;
            EXPECT_EQ(value, -42) << c.text << ": a refused text leaves the value";
        }
    }
}

} // namespace

} // namespace fds_import_test
