// The data check before an analysis: one list per group with the headings of what follows them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "platform/core/codepage.h"

namespace data_check_test {

namespace {

using calctest::Rectangle;

// Fixture that runs the check against a real session file and reads the result back from it. The
// list window is replaced by a hook that only counts calls and keeps the title, so Run can tell a
// shown list from silence.
class DataCheck : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The engine reaches this file through GV().sessionFile, and Run reads the same path back,
        // so both must be in place before the first check.
        OpenFile(session_, Path("session.txt").c_str(), kCreateAlways, kAccessReadWrite);
        GV().sessionFile = session_;
        previousShow_ = pxr::shell::SetShowErrorFileHook([this](int32_t, int32_t title) {
            ++listsShown;
            shownTitle = title;
        });
        CleanProject();
    }
    void TearDown() override {
        // The hook captures this, so it has to be taken out while the fixture still exists.
        pxr::shell::SetShowErrorFileHook(previousShow_);
        CloseFile(session_, "", 0);
        EngineTest::TearDown();
    }

    // A concrete rectangle with a bar group inside, its boundary, thermal and static data.
    static void CleanProject() {
        auto section = std::make_unique<SezGeoRecord>();
        section->materialKind = 1;
        section->element.shapeType = 1001;
        section->element.vertexCount = 4;
        const std::vector<double> polygon = Rectangle(0, 0, 0.4, 0.3);
        // The polygon is copied as raw doubles, so vertexCount above must agree with the number of
        // corners Rectangle returns.
        std::memcpy(section->element.vertices, polygon.data(), polygon.size() * sizeof(double));
        InitMatCls(reinterpret_cast<uint8_t*>(&section->material) + 268, 6); // the strengths
        DefaultConcreteThermalTables(*section);
        DefaultConcreteStaticTables(*section, 1, 0);
        // The last argument is the on/off state. Later tests store key 1001 again with 0 to switch
        // this section off.
        PutBoxPacket(section.get(), sizeof(SezGeoRecord), 0, 1001, 1);
        // One code for each of the four edges. A shorter list counts as an incomplete boundary.
        calctest::PutBoundary({101, 102, 103, 102});
        RecordDOC& doc = DOC();
        doc.meshSize[0] = doc.meshSize[1] = 0.02;
        doc.fireCurve = 1;
        doc.exposureTime = 3600;
        doc.domainType = 4;
        doc.shearKind = 1;
        InitPTFro();
    }

    // Runs a group; the lines of the list it showed (empty when it showed none or a single box).
    std::vector<std::string> Run(int32_t group, int32_t& refused) {
        // The session file may still hold the text of an earlier run, so it is read only when the
        // counter has moved during this call.
        const int32_t before = listsShown;
        ControlloDati(group, refused);
        if (listsShown == before) return {};
        std::vector<std::string> lines;
        std::istringstream in(pxrtest::ReadBytes(root_ / "session.txt"));
        for (std::string line; std::getline(in, line);) {
            // getline splits at the line feed only. With the carriage return left on, a blank line
            // would have length 1 and the loop would run on into the summary.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) break; // the summary follows
            // The file holds ANSI text; it goes through UTF-16 to UTF-8 so that it can be compared
            // with the literals of the tests.
            lines.push_back(platform::Utf16ToUtf8(platform::AnsiToUtf16(line)));
        }
        return lines;
    }

    // Raised by the hook once for each list shown; Run compares it before and after a check.
    int32_t listsShown = 0;
    // Title id of the last list shown, 0 until there is one.
    int32_t shownTitle = 0;

  private:
    EngineFile session_ = 0;
    pxr::shell::ShowErrorFileHook previousShow_;
};

TEST_F(DataCheck, ACleanProjectShowsNothingInAnyGroup) {
    for (int32_t group = 0; group <= 6; ++group) {
        // Starts at 1, so the test also proves that the check writes 0. The boxes are not cleared
        // between groups, so a box from an earlier group fails the later ones too.
        int32_t refused = 1;
        const auto lines = Run(group, refused);
        EXPECT_EQ(refused, 0) << group;
        EXPECT_TRUE(lines.empty()) << group << ": " << (lines.empty() ? "" : lines.back());
        EXPECT_TRUE(boxes.empty()) << group << ": " << (boxes.empty() ? "" : boxes.back().text);
    }
    // The width 0.4 over the mesh size 0.02 gives 20 elements; the grid has two columns more.
    EXPECT_EQ(DOC().meshColumns, 22); // the mesh group computed the grid
}

TEST_F(DataCheck, ComponentErrorsAreListedUnderTheirHeadingsAndRefuseTheAnalysis) {
    // A bar outside the concrete, section 2 switched off, and the boundary short of an edge.
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 1;
    // x, y and area. The x of 0.5 lies beyond the section's width of 0.4, while the area is
    // positive so that no zero-area warning joins the list.
    const double bar[3] = {0.5, 0.1, 2e-4};
    std::memcpy(bars->element.bars, bar, sizeof bar);
    InitMatArm(reinterpret_cast<uint8_t*>(&bars->material) + 268, 1);
    PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, 1);
    calctest::PutSection(2, 5, Rectangle(0.5, 0.5, 0.6, 0.6));
    // Key 1002 is section 2. Once it is off, the expected list has no heading for it.
    PutBoxPacket(nullptr, 0, 0, 1002, 0);
    // Three codes for four edges, which gives the boundary finding.
    calctest::PutBoundary({101, 102, 103});
    int32_t refused = 0;
    const auto lines = Run(kCheckComponents, refused);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(shownTitle, 18111);
    // Each heading follows a line holding one space. That line is not empty, so Run does not take
    // it for the end of the list. Comparing the whole list also catches findings that should not
    // be there.
    const std::vector<std::string> expected = {
        " ",
        "ARMATURE GRUPPO 1",
        "Riga 1: armatura esterna alla sezione",
        " ",
        "FRONTIERA",
        "Codici tipi fronte sulla frontiera della sezione non assegnati o incompleti o sovrabbondanti"};
    EXPECT_EQ(lines, expected);
}

TEST_F(DataCheck, BarsAndTendonsOfZeroAreaAreWarnedAboutAndTheAnalysisGoesOn) {
    // A bar list whose second bar has no area, and a tendon field of two tendons without area.
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 2;
    // Triples of x, y and area. The second triple ends in 0 and becomes "Riga 2".
    const double list[6] = {0.1, 0.1, 2e-4, 0.2, 0.1, 0};
    std::memcpy(bars->element.bars, list, sizeof list);
    PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, 1);
    auto tendons = std::make_unique<SezCavRecord>();
    tendons->element.arrangementType = 3002;
    tendons->element.layoutCount = 1;
    // Members not set below stay zero, which leaves the tendons without area. The field describes
    // two tendons but gives one warning, because findings count the rows of the table and not the
    // tendons.
    CampoCav field{};
    field.Tipo = 1;
    field.NumCavi = 2;
    field.Xo = 0.1;
    field.Yo = 0.2;
    field.DX = 0.1;
    std::memcpy(tendons->element.layouts[0], &field, sizeof field);
    PutBoxPacket(tendons.get(), sizeof(SezCavRecord), 0, 3001, 1);
    // Starts at 1: warnings are listed, yet the check must still reset this to 0.
    int32_t refused = 1;
    const auto lines = Run(kCheckComponents, refused);
    EXPECT_EQ(refused, 0);
    const std::vector<std::string> expected = {" ", "ARMATURE GRUPPO 1",       "Riga 2: area armatura nulla",
                                               " ", "CAVI DI PRECOMPRESSIONE", "Riga 1: area cavo nulla"};
    EXPECT_EQ(lines, expected);
}

TEST_F(DataCheck, TheBaseSectionIsCheckedEvenWhenSwitchedOff) {
    int32_t size = 0, a = 0, b = 0;
    uint8_t* data = GetBoxPacket(size, a, 1001, b);
    // The packet is edited in a copy, so the buffer passed to PutBoxPacket is independent of the
    // stored packet it replaces.
    std::vector<uint8_t> bytes(data, data + size);
    // A base section of two vertices, switched off.
    SezGeoRecord* record = reinterpret_cast<SezGeoRecord*>(bytes.data());
    record->element.vertexCount = 2;
    PutBoxPacket(bytes.data(), size, 0, 1001, 0);
    int32_t refused = 0;
    const auto lines = Run(kCheckComponents, refused);
    EXPECT_EQ(refused, 1);
    // Separator, heading and at least one finding; the assertion also guards the index used next.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "SEZIONE GEOMETRICA 1 (BASE)");
}

TEST_F(DataCheck, MeshAndThermalErrorsOfTheirGroups) {
    // In metres: 0.0005 is half a millimetre, under the minimum of 1 mm.
    DOC().meshSize[0] = 0.0005;
    DOC().exposureTime = 0;
    // Only this temperature is changed, so it no longer agrees with the other initial temperature
    // it is compared with.
    DOC().boundaryThermal[kColdFaceTemperature] = 300;
    int32_t refused = 0;
    auto lines = Run(kCheckMesh, refused);
    EXPECT_EQ(refused, 1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "MESH");
    EXPECT_EQ(lines[2], "Dimensione elemento di mesh troppo piccola (minimo 1 mm)");

    // The mesh size is still wrong here, but the exact comparison below shows that the thermal
    // group reports its own errors only.
    lines = Run(kCheckThermal, refused);
    EXPECT_EQ(refused, 1);
    const std::vector<std::string> expected = {
        " ", "PARAMETRI TERMICI FRONTIERA",   "Temperatura iniziale fronte freddo non coerente (TiFF<>TiFC)",
        " ", "TEMPO DI ESPOSIZIONE AL FUOCO", "Tempo di esposizione al fuoco negativo o nullo"};
    EXPECT_EQ(lines, expected);
}

TEST_F(DataCheck, ShearMethodErrorIsListedUnderItsHeading) {
    int32_t refused = 0;
    std::vector<std::string> lines;
    DOC().shearOption = 2;
    lines = Run(kCheckShear, refused);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{" ", "OPZIONI PER LA VERIFICA A TAGLIO",
                                               "Metodo di verifica a taglio oltre i limiti"}));
}

} // namespace

} // namespace data_check_test
