/*
 * Tests saving, checking and loading whole documents on real files. BuildProject fills a project,
 * Save and Load make the calls in the order the program uses, and Parse finds the packets in the
 * saved bytes so that tests can check or damage chosen fields. Intact documents must come back
 * with the same project and the same bytes. Damaged or shortened ones must be refused with the
 * open project left alone. The last tests cover backups, leftovers of ended saves and the sorting
 * of files by content.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/file_primitives.h"
#include "engine_fixture.h"
#include "platform/core/staged_file.h"
#include "testsupport/fatal_recorder.h"

namespace document_file_test {

namespace {

// Writes no terminator, so the field has to be zero behind the name. A name of 64 units fills its
// field and leaves no zero at all, which some tests rely on.
void SetName(char16_t* field, const std::u16string& name) {
    std::memcpy(field, name.data(), name.size() * 2);
}

// Copies the bytes because a field can stand at any offset, aligned or not.
int32_t Int(const std::string& bytes, size_t at) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void SetInt(std::string& bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// File offsets of a format-104 document: the packet list, and each packet's head by code.
struct Layout {
    size_t packets = 0; // the count N
    std::vector<std::pair<int32_t, size_t>> heads;
};

// Walks the file as it is laid out: 528 fixed bytes, the title behind its byte length, 60 bytes of
// font, the unit records, then the packets. With the title "Trave" the unit count stands at 528 +
// 4 + 10 + 60 = 602. Lengths are taken as they are, so only intact files may be passed in.
Layout Parse(const std::string& bytes) {
    Layout layout;
    size_t at = 528;
    at += 4 + static_cast<size_t>(Int(bytes, at)); // title
    at += 60;                                      // print font
    const int32_t units = Int(bytes, at);
    at += 4;
    for (int32_t i = 0; i < units; ++i)
        at += 8 + static_cast<size_t>(Int(bytes, at + 4));
    layout.packets = at;
    const int32_t n = Int(bytes, at);
    at += 4;
    for (int32_t i = 0; i < n; ++i) {
        layout.heads.emplace_back(Int(bytes, at + 4), at);
        // The head takes 16 bytes and starts with the data size, so the next head lies 16 + size
        // further on.
        at += 16 + static_cast<size_t>(Int(bytes, at));
    }
    return layout;
}

// Gives the offset of the packet's head; its data begin 16 bytes later. A missing code is recorded
// as a failure and gives 0, so the test runs on with offsets that mean nothing.
size_t Head(const std::string& bytes, int32_t code) {
    for (const auto& [c, at] : Parse(bytes).heads)
        if (c == code) return at;
    ADD_FAILURE() << "no packet " << code;
    return 0;
}

std::vector<int32_t> StoreCodes() {
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < DocumentStore().count; ++i)
        codes.push_back(DocumentStore().entries[i].code);
    return codes;
}

class DocumentFile : public pxrtest::EngineTest {
  protected:
    std::string Doc(const char* name = "Trave.pxr") const { return Path(name); }

    // The shell's save: check the target (mode 2 over an existing file, 0 for a new one), then save.
    int32_t Save(const std::string& path) {
        // Asked before the open, because opening with kCreateAlways makes the file exist.
        const bool exists = std::filesystem::exists(path);
        EngineFile file = 0;
        OpenFile(file, path.c_str(), exists ? kOpenExisting : kCreateAlways, kAccessReadWrite);
        int32_t refused = -1;
        CheckDOCFile(file, path.c_str(), exists ? 2 : 0, refused);
        // Tells the outcomes apart: -2 when the check refused the file, -1 when SaveDOC left the
        // status alone, otherwise what SaveDOC reported, 0 for success.
        int32_t status = refused == 0 ? -1 : -2;
        if (refused == 0) SaveDOC(file, status);
        CloseFile(file, path.c_str(), 0);
        return status;
    }

    // The shell's open: check (mode 1), start a new project when asked, load.
    int32_t Load(const std::string& path, bool fresh = true) {
        EngineFile file = 0;
        OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
        int32_t refused = -1;
        CheckDOCFile(file, path.c_str(), 1, refused);
        // Stays at -2 when the check refuses the file, so a test can tell that from a refusal by
        // LoadDOC, which gives 1.
        int32_t status = -2;
        if (refused == 0) {
            // With fresh set to false the open project stays in place, which lets a test see
            // whether the load replaced it or left it alone.
            if (fresh) NewDOC();
            LoadDOC(file, status);
        }
        CloseFile(file, path.c_str(), 0);
        return status;
    }

    // A project with every kind of saved packet, a result packet and changed document values.
    void BuildProject() {
        RecordDOC& doc = DOC();
        SetName(doc.documentName, u"Trave");
        doc.domainType = 6;
        doc.fireCurve = 1;
        doc.shearKind = 2;
        doc.meshSize[0] = 0.01;
        doc.meshSize[1] = 0.02;
        doc.exposureTime = 5400;
        for (int i = 0; i < 9; ++i)
            doc.boundaryThermal[i] = 1.5 * i;
        doc.shearParameters[1] = 45;
        doc.resultOptions[3] = 1;
        doc.materialModes[10] = 3;

        // The block comes zeroed from the store and is filled in place, so fields not set here are
        // 0. The pointer is not used again once the next packet has been made.
        auto* section = reinterpret_cast<SezGeoRecord*>(NewBoxPacket(sizeof(SezGeoRecord), 0, 1001, 1));
        section->materialKind = 1;
        SetName(section->element.name, u"Sezione base");
        section->element.shapeType = 1002;
        section->element.vertexCount = 4;
        section->element.dimensionCount = 2;
        section->element.dimensions[0] = 0.3;
        section->element.dimensions[1] = 0.5;
        const double vertices[4][2] = {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}};
        std::memcpy(section->element.vertices, vertices, sizeof vertices);
        section->initialStrain[2] = 1e-4;
        SetName(section->material.name, u"C25/30");
        section->material.parameters[0] = 30e6;
        section->freeWater = 1.5;
        section->tables[8].value[12] = 0.02;
        auto* off = reinterpret_cast<SezGeoRecord*>(NewBoxPacket(sizeof(SezGeoRecord), 0, 1003, 0));
        off->materialKind = 5; // kept while switched off

        auto* bars = reinterpret_cast<SezArmRecord*>(NewBoxPacket(sizeof(SezArmRecord), 0, 2001, 1));
        bars->element.arrangementType = 2001;
        bars->element.barCount = 3;
        for (int i = 0; i < 3; ++i) {
            bars->element.bars[i][0] = 0.05 + 0.1 * i;
            bars->element.bars[i][2] = 2e-4;
        }
        bars->tables[3].temperature[0] = 293.15;
        auto* tendons = reinterpret_cast<SezCavRecord*>(NewBoxPacket(sizeof(SezCavRecord), 0, 3001, 1));
        tendons->element.tendonCount = 1;
        tendons->element.layoutCount = 1;
        tendons->element.layouts[0][0] = 1;
        tendons->element.tendons[0][3] = 0.1;
        tendons->material.parameters[15] = 0.9;

        // Attribute A carries the number of edges, 4 here, as it carries the number of rows in the
        // packets below.
        const int32_t edges[4] = {1, 2, 3, 4};
        PutBoxPacket(edges, sizeof edges, 4, 4001, 0);
        // Each row has 24 bytes of values and a label field of 64 UTF-16 units.
        uint8_t rows[2][24 + 128] = {};
        const double value = 1.2e6;
        std::memcpy(rows[0], &value, 8);
        SetName(reinterpret_cast<char16_t*>(rows[0] + 24), u"Combinazione 1");
        SetName(reinterpret_cast<char16_t*>(rows[1] + 24), u"C2");
        PutBoxPacket(rows, sizeof rows, 2, 4011, 0);
        // Rows of this packet have only 8 bytes of values before the label.
        uint8_t action[8 + 128] = {};
        SetName(reinterpret_cast<char16_t*>(action + 8), u"N rif");
        PutBoxPacket(action, sizeof action, 1, 4004, 0);
        NewBoxPacket(64, 0, 6101, 0); // a mesh: results are never saved
        UpdateFckSez();               // as after every data command
    }

    // Gives an empty vector both for an absent code and for a packet of size 0; a test that needs
    // the difference has to ask the store.
    std::vector<uint8_t> Packet(int32_t code) {
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, code, b);
        return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
    }
};

TEST_F(DocumentFile, SaveLoadSaveGivesTheSameBytesAndTheSameProject) {
    BuildProject();
    // The codes a document keeps. The mesh packet 6101 is left out and checked separately, since
    // it must not come back.
    const std::vector<int32_t> codes = {1001, 1003, 2001, 3001, 4001, 4004, 4011};
    std::vector<std::vector<uint8_t>> before;
    for (int32_t code : codes)
        before.push_back(Packet(code));
    // A copy, because the document record itself is emptied by CloseDOC and filled again by the
    // load.
    const RecordDOC saved = DOC();
    // Cleared first, so the 1 expected after the save must have been set by SaveDOC.
    DOC().savedFlag = 0;
    ASSERT_EQ(Save(Doc()), 0);
    EXPECT_EQ(DOC().savedFlag, 1);
    const std::string first = pxrtest::ReadBytes(Doc());

    // Closes the project, so the values checked from here on must have come from the file.
    CloseDOC();
    ASSERT_EQ(Load(Doc()), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(DOC().savedFlag, 1);
    EXPECT_EQ(DOC().analysisBits, 0);
    EXPECT_EQ(std::u16string(DOC().documentName), u"Trave");
    EXPECT_EQ(DOC().domainType, 6);
    EXPECT_EQ(DOC().shearKind, 2);
    EXPECT_EQ(std::memcmp(DOC().boundaryThermal, saved.boundaryThermal, sizeof saved.boundaryThermal), 0);
    EXPECT_EQ(DOC().meshSize[1], 0.02);
    EXPECT_EQ(DOC().shearParameters[1], 45);
    EXPECT_EQ(DOC().materialModes[10], 3);
    for (size_t i = 0; i < codes.size(); ++i)
        EXPECT_TRUE(Packet(codes[i]) == before[i]) << codes[i];
    int32_t present = -1;
    // Starts at -1, so the 0 shows that the switched-off state of 1003 was read back with its
    // record.
    GetBoxAttrB(present, 1003);
    EXPECT_EQ(present, 0);
    int32_t rows = 0;
    GetBoxAttrA(rows, 4011);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(Packet(6101).empty());
    // Packet returned an empty vector, which an empty packet would give too; the null pointer
    // shows that 6101 is really absent.
    int32_t size = -1, a = -1, b = -1;
    EXPECT_EQ(GetBoxPacket(size, a, 6101, b), nullptr);

    // Saving the loaded project under another name must repeat the file byte for byte, which
    // catches a field that is lost or changed on the way and that the checks above do not name.
    ASSERT_EQ(Save(Doc("Copia.pxr")), 0);
    EXPECT_TRUE(pxrtest::ReadBytes(Doc("Copia.pxr")) == first);
}

// Fixes the offsets of the file with plain numbers. The round trip would still pass if writer and
// reader moved a field together, but documents already saved could then no longer be read.
TEST_F(DocumentFile, TheFileKeepsItsLayout) {
    BuildProject();
    ASSERT_EQ(Save(Doc()), 0);
    const std::string bytes = pxrtest::ReadBytes(Doc());
    EXPECT_EQ(Int(bytes, 0), 0x06050403);
    EXPECT_EQ(Int(bytes, 12), 1600);
    EXPECT_EQ(Int(bytes, 16), 104);
    EXPECT_EQ(Int(bytes, 216), 6);   // domain type
    EXPECT_EQ(Int(bytes, 236), 104); // concrete law
    EXPECT_EQ(Int(bytes, 264), 1);   // fire curve
    EXPECT_EQ(Int(bytes, 272), 2);   // shear kind
    double exposure = 0;
    std::memcpy(&exposure, bytes.data() + 304, 8);
    EXPECT_EQ(exposure, 5400);
    // The title length counts bytes: five units give 10, and no terminator is written.
    EXPECT_EQ(Int(bytes, 528), 10);
    EXPECT_EQ(bytes.substr(532, 10), std::string("T\0r\0a\0v\0e\0", 10));
    // Packets in store order, saved codes only; the components packed with attribute A 0.
    const Layout layout = Parse(bytes);
    std::vector<int32_t> codes;
    for (const auto& [code, at] : layout.heads)
        codes.push_back(code);
    EXPECT_EQ(Int(bytes, layout.packets), 7);
    EXPECT_EQ(codes.size(), 7u);
    // A section is written packed instead of as its full record: texts and arrays take only the
    // room they use. The parts listed below add up to 2216 bytes.
    const size_t section = Head(bytes, 1001);
    EXPECT_EQ(Int(bytes, section + 8), 0);
    EXPECT_EQ(Int(bytes, section + 12), 1);
    // int32 kind, name (12 units), empty description, 12 bytes of counts, 2 dimensions, 4 vertices,
    // then 24 + (material: 4 + 12 + 4 + 12 + 128) + 32 + 1872.
    EXPECT_EQ(Int(bytes, section), 4 + 4 + 24 + 4 + 12 + 16 + 64 + 24 + 160 + 32 + 1872);
    const size_t actions = Head(bytes, 4011);
    // Each row has 24 bytes of values and a 4-byte label length. The labels have 14 and 2 units,
    // so the packet takes 56 + 28 + 4 = 88 bytes, against 304 in the store.
    EXPECT_EQ(Int(bytes, actions), 2 * (24 + 4) + 2 * 14 + 2 * 2);
    EXPECT_EQ(Int(bytes, actions + 8), 2);
    // Nothing follows the last packet.
    const auto& [lastCode, last] = layout.heads.back();
    // The last head plus its 16 bytes and data must reach exactly the end of the file.
    EXPECT_EQ(bytes.size(), last + 16 + static_cast<size_t>(Int(bytes, last))) << lastCode;
}

TEST_F(DocumentFile, AnEmptyProjectEndsWithNoPackets) {
    ASSERT_EQ(Save(Doc()), 0);
    const std::string bytes = pxrtest::ReadBytes(Doc());
    // The packet count is the last field, so an empty project ends with those four bytes, and they
    // hold 0.
    EXPECT_EQ(Parse(bytes).packets + 4, bytes.size());
    EXPECT_EQ(Int(bytes, bytes.size() - 4), 0);
    EXPECT_EQ(Int(bytes, 528), 0);
    // Put in after the save, so this packet is not in the file and has to be gone after the load.
    NewBoxPacket(8, 0, 4010, 0);
    ASSERT_EQ(Load(Doc(), false), 0); // the packets read replace those of the project
    EXPECT_TRUE(StoreCodes().empty());
}

TEST_F(DocumentFile, ALongestTitleIsWrittenWholeAndReadBack) {
    const std::u16string title(127, u'T');
    SetName(DOC().documentName, title);
    ASSERT_EQ(Save(Doc()), 0);
    // 127 units of two bytes each give 254; the length must not be cut short or include a
    // terminator.
    EXPECT_EQ(Int(pxrtest::ReadBytes(Doc()), 528), 254);
    ASSERT_EQ(Load(Doc()), 0);
    EXPECT_EQ(std::u16string(DOC().documentName), title);
}

// The laws and the standard written in a file do not count: loading sets them to fixed values.
TEST_F(DocumentFile, LoadingSetsTheFixedLawsAndStandard) {
    ASSERT_EQ(Save(Doc()), 0);
    std::string bytes = pxrtest::ReadBytes(Doc());
    // Together with the loop this puts 5 at offset 220 and 101, 201, 301 and 401 at 236 to 248.
    // None of the laws expected below equals the value written for it, so each must have been set
    // by the load.
    SetInt(bytes, 220, 5);
    for (int i = 0; i < 4; ++i)
        SetInt(bytes, 236 + 4 * static_cast<size_t>(i), 101 + 100 * i);
    pxrtest::WriteBytes(Doc(), bytes);
    ASSERT_EQ(Load(Doc()), 0);
    EXPECT_EQ(DOC().concreteLaw, 104);
    EXPECT_EQ(DOC().structuralSteelLaw, 203);
    EXPECT_EQ(DOC().reinforcingSteelLaw, 403);
    EXPECT_EQ(DOC().tendonLaw, 504);
    EXPECT_EQ(DOC().referenceStandard, 1);
}

// A name of 64 units fills its field without a terminator. The load keeps 63 units, which leaves
// room for the closing zero; shorter names come back whole.
TEST_F(DocumentFile, NamesAndLabelsThatFillTheirFieldComeBackWithTheirFirst63Units) {
    struct Case {
        size_t units;
        size_t kept;
    };
    for (const Case c : {Case{64, 63}, Case{63, 63}, Case{1, 1}}) {
        // Each length starts from a new project, so packets of the previous pass play no part.
        NewDOC();
        auto* section = reinterpret_cast<SezGeoRecord*>(NewBoxPacket(sizeof(SezGeoRecord), 0, 1002, 1));
        SetName(section->element.name, std::u16string(c.units, u'S'));
        uint8_t row[8 + 128] = {};
        SetName(reinterpret_cast<char16_t*>(row + 8), std::u16string(c.units, u'L'));
        PutBoxPacket(row, sizeof row, 1, 4004, 0);
        ASSERT_EQ(Save(Doc()), 0);
        ASSERT_EQ(Load(Doc()), 0);
        const std::vector<uint8_t> geo = Packet(1002);
        const std::vector<uint8_t> label = Packet(4004);
        // The packed forms in the file are shorter; the load has to build the full record and the
        // full row again.
        ASSERT_EQ(geo.size(), sizeof(SezGeoRecord));
        ASSERT_EQ(label.size(), sizeof row);
        // The name follows the 4 bytes of the material kind. The string is read up to the first
        // zero, so a missing terminator would give more than the kept units.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(geo.data() + 4)),
                  std::u16string(c.kept, u'S'));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(label.data() + 8)),
                  std::u16string(c.kept, u'L'));
    }
}

// An action row's label filling its 64 units with a character of two units as its last: the
// first 63 units kept came back with the character's first half; the character now goes whole.
TEST_F(DocumentFile, ALabelCutToItsFirst63UnitsKeepsNoHalfOfACharacter) {
    // The last character lies outside the basic plane and takes two units, so 62 + 2 fill the
    // field. A plain cut at 63 would fall between its halves, so 62 units are kept.
    const std::u16string label = std::u16string(62, u'L') + u"\U0001D400";
    ASSERT_EQ(label.size(), 64u);
    uint8_t row[8 + 128] = {};
    SetName(reinterpret_cast<char16_t*>(row + 8), label);
    PutBoxPacket(row, sizeof row, 1, 4004, 0);
    ASSERT_EQ(Save(Doc()), 0);
    ASSERT_EQ(Load(Doc()), 0);
    const std::vector<uint8_t> read = Packet(4004);
    ASSERT_EQ(read.size(), sizeof row);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(read.data() + 8)), std::u16string(62, u'L'));
}

TEST_F(DocumentFile, DamagedFilesAreRefusedAndLeaveTheProjectAsItWas) {
    BuildProject();
    ASSERT_EQ(Save(Doc()), 0);
    const std::string good = pxrtest::ReadBytes(Doc());
    const Layout layout = Parse(good);
    // Adding 16 steps over the packet head to the data, so the offsets in the table below count
    // from the start of the packed record.
    const size_t section = Head(good, 1001) + 16;
    const size_t bars = Head(good, 2001) + 16;
    const size_t tendons = Head(good, 3001) + 16;
    const size_t actions = Head(good, 4011) + 16;
    const size_t nameBytes = 24; // "Sezione base"
    // One int32 of a good file is overwritten: at gives the offset, value the new content, and
    // message the part of the text the user must see.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        const char* message;
    };
    // The vertex count, for example, lies behind the material kind, the name length, the 24 bytes
    // of the name, the description length and one further count: 4 + 4 + 24 + 4 + 4 = 40 bytes
    // into the section's data.
    const Case cases[] = {
        {"format 105", 16, 105, "versione successiva"},
        {"format 99", 16, 99, "versione precedente"},
        {"negative title", 528, -2, "incompatibile"},
        {"title past the end", 528, 1 << 30, "incompatibile"},
        {"unknown packet code", Head(good, 4001) + 4, 9999, "incompatibile"},
        {"packet past the end", Head(good, 4001), 1 << 30, "incompatibile"},
        {"negative packet size", Head(good, 4001), -16, "incompatibile"},
        {"packet count", layout.packets, 1000, "incompatibile"},
        {"163 vertices", section + 4 + 4 + nameBytes + 4 + 4, 163, "incompatibile"},
        {"section name past its packet", section + 4, 100000, "incompatibile"},
        {"1001 bars", bars + 4 + 4 + 4, 1001, "incompatibile"},
        {"121 tendons", tendons + 4 + 4 + 4, 121, "incompatibile"},
        {"label past its packet", actions + 24, 5000, "incompatibile"},
        {"negative label", actions + 24, -1, "incompatibile"},
        {"rows beyond the packet", Head(good, 4011) + 8, 400, "incompatibile"},
    };
    for (const Case& c : cases) {
        // Starts from the good bytes again, so each file has exactly one damaged field.
        std::string bytes = good;
        SetInt(bytes, c.at, c.value);
        pxrtest::WriteBytes(Doc("Danni.pxr"), bytes);
        // The open project gets a name, a domain type and a packet that the file does not have, so
        // a load that stores even part of the file before refusing it is noticed.
        NewDOC();
        SetName(DOC().documentName, u"Aperto");
        DOC().domainType = 77;
        NewBoxPacket(8, 0, 4010, 0);
        boxes.clear();
        testsupport::FatalErrorRecorder recorder;
        // A result of 1 and not -2 means that CheckDOCFile let the file pass and LoadDOC refused
        // it; that holds for the two wrong format numbers too.
        EXPECT_EQ(Load(Doc("Danni.pxr"), false), 1) << c.what;
        EXPECT_TRUE(recorder.empty()) << c.what << " " << recorder.last();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << c.what << ": " << boxes[0].text;
        EXPECT_EQ(std::u16string(DOC().documentName), u"Aperto") << c.what;
        EXPECT_EQ(DOC().domainType, 77) << c.what;
        EXPECT_EQ(StoreCodes(), std::vector<int32_t>{4010}) << c.what;
    }
}

TEST_F(DocumentFile, EveryShortenedFileIsRefused) {
    // A small project keeps the file short, yet it has both a component record and a packet of
    // labelled rows to cut through.
    auto* section = reinterpret_cast<SezGeoRecord*>(NewBoxPacket(sizeof(SezGeoRecord), 0, 1001, 1));
    section->element.vertexCount = 3;
    uint8_t row[8 + 128] = {};
    SetName(reinterpret_cast<char16_t*>(row + 8), u"N");
    PutBoxPacket(row, sizeof row, 1, 4004, 0);
    ASSERT_EQ(Save(Doc()), 0);
    const std::string good = pxrtest::ReadBytes(Doc());
    testsupport::FatalErrorRecorder recorder;
    // Shorter than the header: the check refuses; longer: the load does. Every field of the file is
    // cut somewhere by a stride of 13 bytes, and the end is cut byte by byte.
    for (size_t length = 0; length < good.size(); length += length + 24 < good.size() ? 13 : 1) {
        pxrtest::WriteBytes(Doc("Corto.pxr"), good.substr(0, length));
        // Either refusal will do here: -2 from the check for the shortest files, 1 from the load
        // for the longer ones.
        EXPECT_NE(Load(Doc("Corto.pxr"), false), 0) << length;
    }
    // One recorder spans the whole loop, so a fatal error at any length tried would show here.
    EXPECT_TRUE(recorder.empty()) << recorder.last();
}

TEST_F(DocumentFile, AFailedWriteReportsItAndKeepsTheProjectUnsaved) {
    BuildProject();
    // Kept to show that a save that fails half-way leaves the stored record as it was.
    const std::vector<uint8_t> section = Packet(1001);
    DOC().savedFlag = 0;
    pxrtest::WriteBytes(Doc(), "old");
    EngineFile file = 0;
    OpenFile(file, Doc().c_str(), kOpenExisting, kAccessRead); // writes fail on this handle
    int32_t refused = -1;
    CheckDOCFile(file, Doc().c_str(), 0, refused);
    int32_t status = -1;
    {
        testsupport::FatalErrorRecorder recorder;
        SaveDOC(file, status);
        EXPECT_TRUE(recorder.empty()) << recorder.last();
    }
    CloseFile(file, "", 0);
    EXPECT_EQ(status, 1);
    // The flag must stay 0 after a failed write, or the project would count as saved while the
    // file does not hold it.
    EXPECT_EQ(DOC().savedFlag, 0);
    EXPECT_TRUE(Packet(1001) == section);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Errore di scrittura"), std::string::npos);
}

// Follows the whole sequence of the program: write a new file, keep the old one as backup, rename
// the new one over it. Until the rename, the document under its own name must stay complete.
TEST_F(DocumentFile, TwoSavesKeepOneBackupOfTheFirst) {
    const std::string path = Doc();
    EXPECT_FALSE(KeepDocumentBackup(path.c_str())); // a new name: nothing to keep
    SetName(DOC().documentName, u"Prima");
    ASSERT_EQ(Save(path), 0);
    const std::string first = pxrtest::ReadBytes(path);
    // The program's save: a new file, the backup kept, then the new file takes the name.
    SetName(DOC().documentName, u"Dopo");
    ASSERT_EQ(Save(Doc("nuovo")), 0);
    EXPECT_TRUE(KeepDocumentBackup(path.c_str()));
    EXPECT_TRUE(pxrtest::ReadBytes(path) == first) << "keeping a backup leaves the document as it was";
    // The rename replaces the existing document in one step, which is why the new file is first
    // saved under another name.
    std::filesystem::rename(Doc("nuovo"), path);
    const std::string second = pxrtest::ReadBytes(path);
    EXPECT_NE(first, second);
    EXPECT_TRUE(pxrtest::ReadBytes(path + ".Backup") == first);
    // Counted over the whole folder, so a second backup under a different name would be noticed
    // too.
    int backups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        backups += entry.path().extension() == ".Backup" ? 1 : 0;
    EXPECT_EQ(backups, 1);
    // A later backup replaces the earlier one.
    EXPECT_TRUE(KeepDocumentBackup(path.c_str()));
    EXPECT_TRUE(pxrtest::ReadBytes(path) == second);
    // The backup now holds the second save, so the content of the first is gone: only one earlier
    // state is kept.
    EXPECT_TRUE(pxrtest::ReadBytes(path + ".Backup") == second);
}

// What saves ended half-way left beside a document (their new files and backup copies under the
// hidden staged names) goes; a save still running keeps its file, and every other name stays.
TEST_F(DocumentFile, TheLeftoversOfEndedSavesGoAndNothingElse) {
    const std::string path = Doc();
    ASSERT_EQ(Save(path), 0);
    // The pattern for leftovers is a dot, the document name, optionally ".Backup", and a dot with
    // six letters or digits.
    const std::vector<std::string> left{".Trave.pxr.Ab12Cd", ".Trave.pxr.Backup.Zz9yX8"};
    // Each name misses the pattern in one way: the first two have no leading dot, the third has
    // only five characters at the end, the fourth belongs to another document, and the last has a
    // hyphen in its ending.
    const std::vector<std::string> kept{"Trave.pxr.Backup", "Trave.pxr.Ab12Cd", ".Trave.pxr.Ab12C",
                                        ".Altra.pxr.Ab12Cd", ".Trave.pxr.Backup.Ab-2Cd"};
    for (const std::string& name : left)
        pxrtest::WriteBytes(Doc(name.c_str()), "left");
    for (const std::string& name : kept)
        pxrtest::WriteBytes(Doc(name.c_str()), "kept");
    std::string running;
    // The open descriptor stands for a save still running; the file has to survive the cleanup as
    // long as it is held.
    const int held = platform::CreateStagedFile(path, running);
    ASSERT_GE(held, 0);

    RemoveDocumentSaveLeftovers(path.c_str());
    for (const std::string& name : left)
        EXPECT_FALSE(std::filesystem::exists(Doc(name.c_str()))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(pxrtest::ReadBytes(Doc(name.c_str())), "kept") << name;
    EXPECT_TRUE(std::filesystem::exists(running)) << "a save under way keeps its file";
    EXPECT_TRUE(std::filesystem::exists(path));
    ::close(held);
    // Once the descriptor is closed, the same file counts as a leftover and the second cleanup
    // removes it.
    RemoveDocumentSaveLeftovers(path.c_str());
    EXPECT_FALSE(std::filesystem::exists(running));
}

TEST_F(DocumentFile, TheCheckSortsDocumentsFdsTextsAndOtherFiles) {
    ASSERT_EQ(Save(Doc()), 0);
    // The two texts differ in their first byte only. With the 0xA7 sign the file passes modes 1
    // and 3; with a semicolon it passes mode 3 but not mode 1.
    pxrtest::WriteBytes(Doc("Scambio.FdS"), "\xA7\xA7_First_Block__[\xA7 resto del file di scambio");
    pxrtest::WriteBytes(Doc("Altro.FdS"), ";\xA7_First_Block__[\xA7 resto del file di scambio");
    pxrtest::WriteBytes(Doc("Vuoto"), "");
    // For one file and one mode this gives the kind reported by DocFileKind, the refused flag, and
    // whether the message about an incompatible file appears.
    struct Case {
        const char* file;
        int32_t mode;
        int32_t kind;
        int32_t refused;
        bool incompatible;
    };
    const Case cases[] = {
        {"Trave.pxr", 1, kDocBinary, 0, false},    {"Trave.pxr", 2, kDocBinary, 0, false},
        {"Trave.pxr", 3, kDocRefused, 1, true},    {"Scambio.FdS", 1, kDocFdsText, 0, false},
        {"Scambio.FdS", 3, kDocFdsText, 0, false}, {"Scambio.FdS", 2, kDocRefused, 1, true},
        {"Altro.FdS", 1, kDocRefused, 1, true},    {"Altro.FdS", 3, kDocFdsText, 0, false},
        {"Vuoto", 3, kDocRefused, 1, true},        {"Vuoto", 0, kDocNewFile, 0, false},
    };
    for (const Case& c : cases) {
        EngineFile file = 0;
        OpenFile(file, Doc(c.file).c_str(), kOpenExisting, kAccessRead);
        // Emptied before each check, so a message from the previous file cannot count for this
        // one.
        boxes.clear();
        int32_t refused = -1;
        CheckDOCFile(file, Doc(c.file).c_str(), c.mode, refused);
        CloseFile(file, "", 0);
        EXPECT_EQ(DocFileKind(), c.kind) << c.file << " " << c.mode;
        EXPECT_EQ(refused, c.refused) << c.file << " " << c.mode;
        EXPECT_EQ(!boxes.empty() && boxes[0].text.find("File incompatibile.") != std::string::npos,
                  c.incompatible)
            << c.file << " " << c.mode;
    }
    // Without a handle only a new file (mode 0, a name that does not exist yet) passes.
    for (int32_t mode = 1; mode <= 3; ++mode) {
        // Starts at the opposite of the expected value, so the check must have set it; the mode 0
        // case below starts at 1 for the same reason.
        int32_t refused = 0;
        CheckDOCFile(0, Doc("Nuovo.pxr").c_str(), mode, refused);
        EXPECT_EQ(refused, 1) << mode;
    }
    int32_t refused = 1;
    CheckDOCFile(0, Doc("Nuovo.pxr").c_str(), 0, refused);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(DocFileKind(), kDocNewFile);
}

} // namespace

} // namespace document_file_test
