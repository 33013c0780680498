/*
 * Writes documents in older formats, loads them and checks how their contents arrive in the
 * current records. Rectangle, Bars and Tendons give the parts, a test sets the format and what it
 * wants changed, and Load turns the whole into a file and passes it to CheckDOCFile and LoadDOC.
 * The results are then read from the global document and the packet store, so tests that load
 * several documents call NewDOC before each. Formats 3, 4 and 100 to 103 must load; others, and
 * damaged ones, must leave the open project untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/older_document.h"
#include "engine_fixture.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/older_documents.h"

namespace older_document_test {

namespace {

using testsupport::OldBarGroup;
using testsupport::OldDocument;
using testsupport::OldSection;
using testsupport::OldTendons;

// The cavity factors and the water content differ from what an older format gives by default, so a
// test can tell whether they were read: cavityCe is 0.9 here and 1.0 where the format has none.
OldSection Rectangle(int32_t number, int32_t kind) {
    OldSection s;
    s.number = number;
    s.materialKind = kind;
    s.name = u"Pilastro";
    s.description = u"Sezione 30x50";
    s.shapeType = 1002;
    s.dimensions = {0.3, 0.5, 0.0, 0.0};
    s.vertices = {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}};
    s.strains = {1e-4, 0, 0};
    s.material = {u"C25/30", u"calcestruzzo", {200201, 0, 0}};
    // Value i is 10 + i, so a number found in a record tells which value it came from: 12.0 is
    // value 2.
    for (int i = 0; i < 12; ++i)
        s.values[i] = 10.0 + i;
    s.cavityCc = 25;
    s.cavityCi = 0.7;
    s.cavityCe = 0.9;
    s.freeWater = 15;
    return s;
}

// The group has two bars, whatever its description says, and the tests expect a barCount of 2. The
// values 100 to 400 tell their index in the same way as in Rectangle: 300 is value 2.
OldBarGroup Bars(int32_t number) {
    OldBarGroup g;
    g.number = number;
    g.name = u"Ferri";
    g.description = u"4 ferri";
    g.bars = {{0.05, 0.05, 2e-4}, {0.25, 0.05, 2e-4}};
    g.material = {u"B450C", u"acciaio", {}};
    g.values = {100, 200, 300, 400};
    return g;
}

OldTendons Tendons() {
    OldTendons t;
    t.description = u"trefoli";
    t.tendons = {{0.1, 0.1, 1.4e-4, 0, 1e9}};
    t.material = {u"Y1860", u"trefolo", {}};
    // Value i is i + 1, so a 4.0 in the record comes from value 3.
    t.values = {1, 2, 3, 4, 5};
    return t;
}

class OlderDocument : public pxrtest::EngineTest {
  protected:
    // Returns the status of LoadDOC: 0 when loaded, 1 when refused. It returns -2 if CheckDOCFile
    // already refused the file and LoadDOC was not called, so a test can tell the two refusals
    // apart.
    int32_t Load(const OldDocument& document) {
        const std::string path = Path("Vecchio.pxr");
        pxrtest::WriteBytes(path, testsupport::OldDocumentBytes(document));
        EngineFile file = 0;
        OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
        // Any value but 0 counts as refused, also when the check leaves it untouched.
        int32_t refused = -1;
        CheckDOCFile(file, path.c_str(), 1, refused);
        int32_t status = -2;
        if (refused == 0) LoadDOC(file, status);
        CloseFile(file, path.c_str(), 0);
        return status;
    }

    // The code is 1000 plus the section number: section 1 is 1001 and section 3 is 1003. Pass
    // present to learn whether the section exists, as the record alone is returned either way.
    static SezGeoRecord Section(int32_t code, int32_t* present = nullptr) {
        SezGeoRecord record{};
        int32_t b = 0;
        LoadSezGeo(record, code, b);
        if (present) *present = b;
        return record;
    }
};

TEST_F(OlderDocument, EveryOlderFormatLoadsWithTheDefaultFactors) {
    for (const int32_t format : {3, 4, 100, 101, 102, 103}) {
        NewDOC();
        OldDocument d;
        d.format = format;
        d.title = u"Trave vecchia";
        // Both factors are set to values other than the defaults, so the 1.0 and 0.83 expected
        // below show that the file's own factors are not taken over.
        d.concreteFactor = 2.0;
        d.cubeCylinderFactor = 0.5;
        d.sections = {Rectangle(1, 1)};
        testsupport::FatalErrorRecorder recorder;
        ASSERT_EQ(Load(d), 0) << format;
        EXPECT_TRUE(recorder.empty()) << format << recorder.last();
        EXPECT_EQ(std::u16string(DOC().documentName), u"Trave vecchia") << format;
        EXPECT_DOUBLE_EQ(DOC().concreteFactor, 1.0) << format;
        EXPECT_DOUBLE_EQ(DOC().cubeCylinderFactor, 0.83) << format;
        const SezGeoRecord s = Section(1001);
        EXPECT_EQ(s.element.vertexCount, 4) << format;
        EXPECT_EQ(std::u16string(s.element.description), u"Sezione 30x50") << format;
        // Formats before 4 wrote no name.
        EXPECT_EQ(std::u16string(s.element.name), format >= 4 ? u"Pilastro" : u"") << format;
        EXPECT_EQ(std::u16string(s.material.description), format >= 4 ? u"calcestruzzo" : u"") << format;
    }
}

TEST_F(OlderDocument, OnlyFormat103KeepsItsFireCurve) {
    // Format 100 runs after 103, so a fire curve left over from the load before would be noticed.
    for (const auto& [format, expected] : {std::pair{102, 0}, std::pair{103, 2}, std::pair{100, 0}}) {
        NewDOC();
        OldDocument d;
        d.format = format;
        d.fireCurve = 2;
        ASSERT_EQ(Load(d), 0) << format;
        EXPECT_EQ(DOC().fireCurve, expected) << format;
    }
}

TEST_F(OlderDocument, OldSectionValuesGoWhereTheirMaterialKindSays) {
    struct Case {
        int32_t format;
        int32_t kind;
        double firstParameter;
        double cavityCe;
    };
    // The values are 10 + index, so the first parameter shows the source: 11.0 is value 1 and 12.0
    // is value 2. For material kind 2 the source depends on the format, while kinds 1 and 3 start
    // from value 0.
    const Case cases[] = {
        {3, 2, 11.0, 1.0},   // value 1
        {4, 2, 12.0, 1.0},   // value 2
        {100, 2, 12.0, 0.9}, // value 2, and value 14 read
        {100, 1, 10.0, 0.9}, {3, 3, 10.0, 1.0},
    };
    for (const Case& c : cases) {
        NewDOC();
        OldDocument d;
        d.format = c.format;
        d.sections = {Rectangle(3, c.kind)};
        ASSERT_EQ(Load(d), 0) << c.format;
        const SezGeoRecord s = Section(1003);
        double first = 0, ce = 0, water = 0, last = 0;
        // memcpy reads the doubles without asking that their place in the record be aligned.
        std::memcpy(&first, &s.material.parameters[0], 8);
        std::memcpy(&last, &s.material.parameters[11], 8);
        std::memcpy(&ce, &s.cavityCe, 8);
        std::memcpy(&water, &s.freeWater, 8);
        EXPECT_DOUBLE_EQ(first, c.firstParameter) << c.format << " kind " << c.kind;
        // Kind 3 fills the parameters up to the last, where value 11 gives 10 + 11 = 21; for the
        // other two kinds the last one stays 0.
        EXPECT_DOUBLE_EQ(last, c.kind == 3 ? 21.0 : 0.0) << c.format << " kind " << c.kind;
        EXPECT_DOUBLE_EQ(ce, c.cavityCe) << c.format;
        EXPECT_DOUBLE_EQ(water, 15.0) << c.format;
        // The material name is never taken over.
        EXPECT_EQ(s.material.name[0], u'\0');
    }
}

TEST_F(OlderDocument, DimensionsBeyondTwentyAreSkippedAndTheVerticesStillFound) {
    OldDocument d;
    d.format = 100;
    OldSection s = Rectangle(1, 1);
    s.shapeType = 1001;
    // The file has 25 dimensions, numbered 1.0 to 25.0, and the record takes 20. The other five
    // must still be passed over, or the vertices would be read from the wrong place and the checks
    // on x2 and y3 would fail.
    s.dimensions.assign(25, 0.0);
    for (int i = 0; i < 25; ++i)
        s.dimensions[i] = i + 1.0;
    // With the sign set to -1 the loaded record must still hold the plain count of 4.
    s.vertexCountSign = -1;
    d.sections = {s};
    ASSERT_EQ(Load(d), 0);
    const SezGeoRecord r = Section(1001);
    EXPECT_EQ(r.element.dimensionCount, 20);
    double dim20 = 0, x2 = 0, y3 = 0;
    std::memcpy(&dim20, &r.element.dimensions[19], 8);
    std::memcpy(&x2, &r.element.vertices[1][0], 8);
    std::memcpy(&y3, &r.element.vertices[2][1], 8);
    EXPECT_DOUBLE_EQ(dim20, 20.0);
    EXPECT_EQ(r.element.vertexCount, 4);
    EXPECT_DOUBLE_EQ(x2, 0.3);
    EXPECT_DOUBLE_EQ(y3, 0.5);
}

TEST_F(OlderDocument, AbsentComponentsAndRetiredPacketsAreDropped) {
    OldDocument d;
    d.format = 4;
    d.sections = {Rectangle(1, 1)};
    d.barGroups = {Bars(1), Bars(2)};
    // The group stays in the list but is marked absent, which is not the same as a group the
    // document does not mention.
    d.barGroups[1].present = 0;
    d.tendons = {Tendons()};
    d.packets = {{4021, std::vector<uint8_t>(16, 1)}, {7001, std::vector<uint8_t>(8, 2)}};
    ASSERT_EQ(Load(d), 0);
    int32_t size = 0, a = 0, b = 0;
    EXPECT_EQ(GetBoxPacket(size, a, 4021, b), nullptr);
    EXPECT_EQ(GetBoxPacket(size, a, 7001, b), nullptr);

    SezArmRecord bars{};
    int32_t present = -1;
    // Bar groups have the codes 2000 plus their number, and tendons start at 3001.
    LoadSezArm(bars, 2001, present);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(bars.element.barCount, 2);
    EXPECT_EQ(std::u16string(bars.element.name), u"Ferri");
    double fyk = 0;
    std::memcpy(&fyk, &bars.material.parameters[0], 8);
    EXPECT_DOUBLE_EQ(fyk, 300.0); // value 2 of a format-4 list

    // Group 2 was absent: a zero record that is not present; every component has a packet.
    ASSERT_NE(GetBoxPacket(size, a, 2002, b), nullptr);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(size, static_cast<int32_t>(sizeof(SezArmRecord)));
    // The document has no section 10, yet a packet for it must exist, with b at 0 to mark it as
    // not present.
    ASSERT_NE(GetBoxPacket(size, a, 1010, b), nullptr);
    EXPECT_EQ(b, 0);

    SezCavRecord tendons{};
    LoadSezCav(tendons, 3001, present);
    EXPECT_EQ(tendons.element.tendonCount, 1);
    double fptk = 0;
    std::memcpy(&fptk, &tendons.material.parameters[0], 8);
    EXPECT_DOUBLE_EQ(fptk, 4.0); // value 3 of a format-4 list
}

TEST_F(OlderDocument, ShearDataTakesTheCurrentLayout) {
    // The fill patterns never give 0 and repeat only after 251 and 249 bytes, so a byte moved to a
    // wrong place, or lost, shows up against the expected one.
    std::vector<uint8_t> old(272);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<uint8_t>(i % 251 + 1);
    std::vector<uint8_t> v103(296);
    for (size_t i = 0; i < v103.size(); ++i)
        v103[i] = static_cast<uint8_t>(i % 249 + 1);
    for (const auto& [format, bytes] : {std::pair{100, old}, std::pair{103, v103}}) {
        NewDOC();
        OldDocument d;
        d.format = format;
        d.packets = {{4101, bytes}};
        ASSERT_EQ(Load(d), 0);
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, 4101, b);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(size, 296);
        // Where each current byte comes from in the 101-103 layout (-1: zero).
        uint8_t middle[296] = {};
        // Both cases are compared in the 101-103 layout. Format 100 has only 272 bytes and is
        // converted first; 103 is already in that layout.
        if (format == 100)
            ShearLayoutFromVersion100(bytes.data(), static_cast<int32_t>(bytes.size()), middle);
        else
            std::memcpy(middle, bytes.data(), 296);
        // Gives the source of current byte i. For example, byte 20 comes from 272 + 20 - 16 = 276,
        // byte 45 from 21, byte 60 from 52 and the last, 295, from 271. Bytes 88 to 103 have no
        // source and are zero, while source bytes 40 to 47 and 288 to 295 are not carried over, so
        // both layouts are 296 bytes long.
        const auto from = [](int32_t i) {
            if (i < 16) return i;
            if (i < 32) return 272 + i - 16;
            if (i < 40) return i;
            if (i < 56) return 16 + i - 40;
            if (i < 88) return 48 + i - 56;
            if (i < 104) return -1;
            if (i < 120) return 80 + i - 104;
            return 96 + i - 120;
        };
        for (int32_t i = 0; i < 296; ++i)
            ASSERT_EQ(data[i], from(i) < 0 ? 0 : middle[from(i)]) << format << " byte " << i;
        // The loop above takes its expected bytes from ShearLayoutFromVersion100 itself, so it
        // could not notice a mistake there. These fixed places check the conversion on its own.
        if (format == 100) {
            EXPECT_EQ(middle[56], old[64]);
            EXPECT_EQ(middle[120], old[96]);
            EXPECT_EQ(middle[0], 0);
        }
    }
}

TEST_F(OlderDocument, ALoadedOlderDocumentSavesAsFormat104) {
    OldDocument d;
    d.format = 3;
    d.sections = {Rectangle(1, 1)};
    ASSERT_EQ(Load(d), 0);
    const std::string path = Path("Nuovo.pxr");
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kCreateAlways, kAccessReadWrite);
    int32_t refused = -1, status = -1;
    // The third argument is 0 for this newly created file, where Load passes 1 for one that is to
    // be read.
    CheckDOCFile(file, path.c_str(), 0, refused);
    SaveDOC(file, status);
    CloseFile(file, path.c_str(), 0);
    ASSERT_EQ(status, 0);
    const std::string bytes = pxrtest::ReadBytes(path);
    int32_t format = 0;
    // The format number stands at byte 16 of the file header.
    std::memcpy(&format, bytes.data() + 16, 4);
    EXPECT_EQ(format, 104);
}

TEST_F(OlderDocument, DamagedOrUnknownOlderDocumentsAreRefusedWhole) {
    struct Case {
        const char* what;
        OldDocument document;
        const char* message;
    };
    // Starts from a document that has one section, one bar group and one tendon set and applies a
    // single change, so that the refusal can be put down to that change.
    const auto with = [](int32_t format, auto change) {
        OldDocument d;
        d.format = format;
        d.sections = {Rectangle(1, 1)};
        d.barGroups = {Bars(1)};
        d.tendons = {Tendons()};
        change(d);
        return d;
    };
    std::vector<Case> cases = {
        {"format 5", with(5, [](OldDocument&) {}), "versione precedente"},
        {"format 99", with(99, [](OldDocument&) {}), "versione precedente"},
        {"format 1", with(1, [](OldDocument&) {}), "versione precedente"},
        {"163 vertices", with(100, [](OldDocument& d) { d.sections[0].vertices.resize(163); }),
         "incompatibile"},
        {"1001 bars", with(4, [](OldDocument& d) { d.barGroups[0].bars.resize(1001); }), "incompatibile"},
        {"121 tendons", with(3, [](OldDocument& d) { d.tendons[0].tendons.resize(121); }), "incompatibile"},
        {"section cut short",
         with(100,
              [](OldDocument& d) {
                  auto bytes = testsupport::OldSectionPacket(d.sections[0], 100);
                  bytes.resize(bytes.size() - 4);
                  // The section is removed from the list, so that only the damaged packet stands
                  // for it in the file.
                  d.sections.clear();
                  d.packets = {{1002, bytes, 0, 1}};
              }),
         "incompatibile"},
        {"description past the packet",
         with(3,
              [](OldDocument& d) {
                  auto bytes = testsupport::OldSectionPacket(d.sections[0], 3);
                  // 268435456 lies far past the end of the packet but is still positive in 32
                  // bits, so a check for negative lengths alone would let it through.
                  const int32_t huge = 1 << 28;
                  std::memcpy(bytes.data() + 4, &huge, 4);
                  d.sections.clear();
                  d.packets = {{1002, bytes, 0, 1}};
              }),
         "incompatibile"},
    };
    for (const Case& c : cases) {
        NewDOC();
        // Sets up an open project with a name and one packet, which must both survive the refusal.
        // The 14 bytes are the six letters and the terminator, two bytes each.
        std::memcpy(DOC().documentName, u"Aperto", 14);
        NewBoxPacket(8, 0, 4010, 0);
        boxes.clear();
        testsupport::FatalErrorRecorder recorder;
        // A status of 1 comes from LoadDOC, as a refusal in CheckDOCFile would give -2. So the
        // unknown formats too pass the first check and are turned down in LoadDOC.
        EXPECT_EQ(Load(c.document), 1) << c.what;
        EXPECT_TRUE(recorder.empty()) << c.what << " " << recorder.last();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << c.what << ": " << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Vecchio.pxr"), std::string::npos) << c.what;
        EXPECT_EQ(std::u16string(DOC().documentName), u"Aperto") << c.what;
        // ASSERT and not EXPECT, because the next line reads the first entry and needs it to
        // exist.
        ASSERT_EQ(DocumentStore().count, 1) << c.what;
        EXPECT_EQ(DocumentStore().entries[0].code, 4010) << c.what;
    }
}

} // namespace

} // namespace older_document_test
