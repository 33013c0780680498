/*
 * Exercises the unit records of the store: their visiting order, defaults, packed form,
 * conversions, and the units file in which they are saved. The fixture turns the whole set of
 * records into one byte snapshot, so a test can change global records, save or load, and compare
 * everything at once. Tests that load first reset or alter the records, since otherwise a load
 * that did nothing would go unnoticed. Files with unusual or damaged content are assembled by hand
 * from a valid header, a count and entries of code, size and packed bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/units.h"
#include "engine_fixture.h"

namespace units_test {

namespace {

using pxrtest::ReadBytes;
using pxrtest::WriteBytes;

// Codes in the order the engine visits them, the base categories first and the derived ones after
// them. Snapshot relies on this list to reach all the records, so a new category must be added
// here too.
constexpr int32_t kOrder[] = {1000, 1100, 1200, 1300, 1400, 1500, 1001, 1101, 1102,
                              1103, 1104, 1105, 1401, 1403, 1406, 1410, 1601, 1602};

// The four bytes as they lie in memory, the same form in which the units file holds its integers.
std::string Int(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// Codes 1000 and 1400 have a header of 24 bytes, the others one of 16. The last two header bytes
// hold the lengths of symbol and name in characters, and the symbol follows directly.
std::u16string Symbol(const uint8_t* record, int32_t code) {
    const int h = code == 1000 || code == 1400 ? 24 : 16;
    return std::u16string(reinterpret_cast<const char16_t*>(record + h), record[h - 2]);
}
// The name starts 32 bytes after the symbol, because the symbol has a fixed room of 16 two-byte
// characters whatever its length.
std::u16string Name(const uint8_t* record, int32_t code) {
    const int h = code == 1000 || code == 1400 ? 24 : 16;
    return std::u16string(reinterpret_cast<const char16_t*>(record + h + 32), record[h - 1]);
}

class Units : public pxrtest::EngineTest {
  protected:
    // Joins the full records in visiting order. Two snapshots are equal only if no byte of any
    // listed record differs.
    std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> all;
        for (int32_t code : kOrder) {
            uint8_t* record = nullptr;
            GetUnitRecord(code, record);
            all.insert(all.end(), record, record + UnitRecordSize(code));
        }
        return all;
    }
    // Opens without emptying an existing file, so that SaveUnitsFile meets the old content and can
    // check its version. The assertion leaves only this helper when it fails, not the calling
    // test.
    void Save(const std::string& name) {
        EngineFile file = 0;
        OpenFile(file, Path(name).c_str(), kOpenAlways, kAccessReadWrite);
        ASSERT_NE(file, 0);
        SaveUnitsFile(file, Path(name).c_str());
        CloseFile(file, "", 0);
    }
    // Opens for reading only and requires the file to exist; the result shows in the global
    // records and in the recorded boxes.
    void Load(const std::string& name) {
        EngineFile file = 0;
        OpenFile(file, Path(name).c_str(), kOpenExisting, kAccessRead);
        ASSERT_NE(file, 0);
        LoadUnitsFile(file, Path(name).c_str());
        CloseFile(file, "", 0);
    }
    // A units file with the given entries after a valid header.
    std::string UnitsFile(const std::string& entries, int32_t count) {
        // The count is written as given, even when it disagrees with the entries, which lets tests
        // build files that lie about their length.
        FileHeader24 header{};
        UnitsFileHeader(header);
        return std::string(reinterpret_cast<const char*>(&header), 24) + Int(count) + entries;
    }
    // One file entry: code, packed size, then the packed bytes of the record as it stands in
    // memory now. Change the records before calling it.
    std::string Entry(int32_t code) {
        uint8_t* record = nullptr;
        GetUnitRecord(code, record);
        uint8_t packed[120];
        int32_t size = 0;
        PackUnitRecord(record, packed, code, size);
        return Int(code) + Int(size) +
               std::string(reinterpret_cast<char*>(packed), static_cast<size_t>(size));
    }
};

TEST_F(Units, VisitingOrderHasTheEighteenCategories) {
    std::vector<int32_t> seen;
    // Code 0 both starts the walk and marks its end.
    for (int32_t code = 0;;) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        seen.push_back(code);
    }
    EXPECT_EQ(seen, std::vector<int32_t>(std::begin(kOrder), std::end(kOrder)));
    // A code that is not in the order comes back unchanged, so a walk must start from 0 or from a
    // known code.
    int32_t code = 1106;
    GetNextUnitCategory(code);
    EXPECT_EQ(code, 1106);
    EXPECT_EQ(IsBaseUnitCategory(1500), 1);
    EXPECT_EQ(IsBaseUnitCategory(1401), 0);
    // A code without a category yields a null record, which callers have to test for before
    // reading.
    uint8_t* record = nullptr;
    GetUnitRecord(1106, record);
    EXPECT_EQ(record, nullptr);
}

TEST_F(Units, DefaultsOfEachCategory) {
    struct Case {
        // The number type, decimals and lengths are read at offsets counted back from the end of
        // the header, as this works for both header sizes.
        int32_t code;
        double value;
        int kind, numberType, decimals;
        const char16_t* symbol;
        const char16_t* name;
    } cases[] = {{1000, 1.0, 1, 0, 4, u"rad", u"radianti"},
                 {1100, 1.0, 1, 1, 2, u"m", u"metri"},
                 {1200, 1.0, 1, 1, 2, u"s", u"secondi"},
                 {1300, 1.0, 1, 1, 2, u"kg", u"kilogrammo"},
                 {1400, 1.0, 1, 1, 2, u"N", u"Newton"},
                 {1500, 273.15, 2, 1, 2, u"°C", u"° centigradi"},
                 {1001, 1.0, 2, 1, 2, u"rad", u"Rotazioni"},
                 {1101, 1.0, 2, 1, 2, u"m", u"Lunghezze"},
                 {1102, 1.0, 2, 1, 2, u"m²", u"Aree"},
                 {1103, 1.0, 2, 1, 2, u"m³", u"Volumi"},
                 {1104, 1.0, 2, 1, 2, u"m³", u"Momenti statici"},
                 {1105, 1.0, 2, 1, 2, u"m4", u"Momenti d'inerzia"},
                 {1401, 1.0, 2, 1, 2, u"N", u"Forze concentrate"},
                 {1403, 1.0, 2, 1, 2, u"N·m", u"Momenti concentrati"},
                 {1406, 1.0, 2, 1, 2, u"N/m²", u"Moduli elastici"},
                 {1410, 1.0, 2, 1, 2, u"N/m²", u"Tensioni"},
                 {1601, 1.0, 2, 1, 2, u"J", u"Energia"},
                 {1602, 1.0, 2, 1, 2, u"W", u"Potenza"}};
    for (const Case& c : cases) {
        uint8_t* record = nullptr;
        GetUnitRecord(c.code, record);
        ASSERT_NE(record, nullptr);
        const int h = c.code == 1000 || c.code == 1400 ? 24 : 16;
        double value = 0;
        // The value sits at offset 0 in both layouts and is copied out, which avoids reading a
        // double through a byte pointer.
        std::memcpy(&value, record, 8);
        EXPECT_DOUBLE_EQ(value, c.value) << c.code;
        EXPECT_EQ(record[h - 8], c.kind) << c.code;
        EXPECT_EQ(record[h - 7], c.numberType) << c.code;
        EXPECT_EQ(record[h - 6], c.decimals) << c.code;
        EXPECT_EQ(record[h - 5], 0) << c.code;
        EXPECT_EQ(Symbol(record, c.code), c.symbol) << c.code;
        EXPECT_EQ(Name(record, c.code), c.name) << c.code;
    }
    EXPECT_DOUBLE_EQ(GV().unitForce.second, 9.81);
    EXPECT_DOUBLE_EQ(GV().unitAngle.second, 0.0);
}

TEST_F(Units, PrintFontDefaultIsTenPointCourierNew) {
    const PrintFontRecord& font = GV().printFont;
    EXPECT_EQ(font.height, 100);
    EXPECT_EQ(font.weight, 400);
    EXPECT_EQ(font.charSet, 1);
    EXPECT_EQ(font.italic + font.underline + font.strikeOut + font.quality, 0);
    // The face name fills its 32 bytes with the 11 letters, one null and 20 spaces, so the part
    // after the null counts in the comparison.
    EXPECT_EQ(std::string(font.faceName, 32), std::string("Courier New\0", 12) + std::string(20, ' '));
}

TEST_F(Units, PackingKeepsTheRecordInMemoryAndUnpackingRestoresIt) {
    uint8_t packed[120];
    int32_t size = 0;
    PackUnitRecord(reinterpret_cast<uint8_t*>(&GV().unitDerived[6]), packed, 1401, size);
    // A packed record keeps the header and only the characters in use: 1 for the symbol N and 17
    // for the name, two bytes each, after 16 header bytes.
    EXPECT_EQ(size, 16 + 2 * 18);
    // Packing writes to the other buffer, so the name in the source record must still be readable.
    EXPECT_EQ(Name(reinterpret_cast<uint8_t*>(&GV().unitDerived[6]), 1401), u"Forze concentrate");
    for (int32_t code : kOrder) {
        uint8_t* record = nullptr;
        GetUnitRecord(code, record);
        uint8_t copy[120] = {};
        PackUnitRecord(record, copy, code, size);
        // Unpacking works in place and spreads the record to its full size, so the buffer needs
        // room for the full record and not just for the packed bytes.
        UnpackUnitRecord(copy, code);
        EXPECT_EQ(std::memcmp(copy, record, static_cast<size_t>(UnitRecordSize(code))), 0) << code;
    }
    testsupport::FatalErrorRecorder recorder;
    // Neither 1107 nor 999 has a category, and both directions report the same name.
    PackUnitRecord(packed, packed, 1107, size);
    UnpackUnitRecord(packed, 999);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"UdM", "UdM"}));
}

// Each conversion computed by hand from the unit the user chose.
TEST_F(Units, ConversionsBetweenInternalAndShownUnits) {
    // Sets value and kind together, since the conversions depend on both.
    auto set = [](UnitRecord& r, double value, uint8_t kind) {
        r.value = value;
        r.kind = kind;
    };
    set(GV().unitLength, 0.01, 2);       // centimetres
    set(GV().unitDerived[2], 1e-4, 3);   // areas in cm²
    set(GV().unitDerived[6], 1000.0, 3); // concentrated forces in kN
    set(GV().unitDerived[9], 1e6, 3);    // stresses in MPa
    set(GV().unitDerived[8], 1000.0, 3); // elastic moduli in kN/m²
    set(GV().unitTime, 60.0, 2);         // minutes
    // The shown value is the internal one divided by the unit value: 0.0025 / 0.0001 = 25 for
    // areas. Temperatures subtract instead: 293.15 - 273.15 = 20. Category 1101 has its own
    // record, so it stays at 3 although the base length is in centimetres.
    struct Case {
        int32_t code;
        double internal;
        double shown;
    } cases[] = {{1100, 1.0, 100.0},   {1102, 0.0025, 25.0}, {1401, 5000.0, 5.0},
                 {1410, 2.5e7, 25.0},  {1406, 1e6, 1000.0},  {1200, 1800.0, 30.0},
                 {1500, 293.15, 20.0}, {1500, 0.0, -273.15}, {1101, 3.0, 3.0}};
    for (const Case& c : cases) {
        // The tolerance grows with the expected number but never drops below 1e-9, which keeps
        // expected values near zero usable.
        EXPECT_NEAR(ToShownUnit(c.code, c.internal), c.shown, 1e-9 * std::max(1.0, std::fabs(c.shown)))
            << c.code;
        EXPECT_NEAR(FromShownUnit(c.code, c.shown), c.internal, 1e-9 * std::max(1.0, std::fabs(c.internal)))
            << c.code;
    }
    // Kelvin: the temperature stays as it is.
    GV().unitTemperature.value = 0.0;
    EXPECT_DOUBLE_EQ(ToShownUnit(1500, 293.15), 293.15);
    // Forces of the technical system: a kilogram-force is 9.81 N, a tonne-force 9810 N.
    GV().unitForce.kind = 11;
    GV().unitForce.value = 1.0;
    // For kind 11 the unit is 1.0 times 9.81, and 98.1 / 9.81 = 10.
    EXPECT_DOUBLE_EQ(ToShownUnit(1400, 98.1), 10.0);
    GV().unitForce.kind = 12;
    GV().unitForce.value = 1000.0;
    // For kind 12 the factor applies on top of the value: 2 * 1000 * 9.81 = 19620.
    EXPECT_DOUBLE_EQ(FromShownUnit(1400, 2.0), 19620.0);
    GV().unitForce.kind = 2; // kilonewtons
    // With kind 2 the factor 9.81 no longer takes part, although the value is still 1000: 5000 /
    // 1000 = 5.
    EXPECT_DOUBLE_EQ(ToShownUnit(1400, 5000.0), 5.0);
}

TEST_F(Units, UnitsFileRoundTrip) {
    GV().unitLength.value = 0.01;
    GV().unitLength.kind = 2;
    GV().unitLength.symbolLength = 2;
    GV().unitLength.symbol[0] = u'c';
    GV().unitLength.symbol[1] = u'm';
    const std::vector<uint8_t> saved = Snapshot();
    boxes.clear();
    Save("mine.UdM");
    EXPECT_TRUE(boxes.empty()); // an empty new file is written without asking
    // The packed sizes depend on the lengths of symbols and names, so the expected file size is
    // summed up from the records rather than written as a constant.
    int32_t packed = 0;
    for (int32_t code : kOrder) {
        uint8_t* record = nullptr;
        GetUnitRecord(code, record);
        uint8_t buffer[120];
        int32_t size = 0;
        PackUnitRecord(record, buffer, code, size);
        packed += size;
    }
    // 24 bytes of header, 4 of count, then for each of the 18 entries 8 bytes of code and size
    // before the packed record.
    EXPECT_EQ(ReadBytes(root_ / "mine.UdM").size(), static_cast<size_t>(24 + 4 + 18 * 8 + packed));

    // Going back to the defaults first makes the comparison prove that the load restored the
    // records.
    InitUnitDefaults();
    DOC().savedFlag = 1;
    Load("mine.UdM");
    EXPECT_EQ(Snapshot(), saved);
    // A successful load clears the flag, which was set to 1 just before.
    EXPECT_EQ(DOC().savedFlag, 0);

    const std::string first = ReadBytes(root_ / "mine.UdM");
    Save("mine.UdM");
    // Saving what was just loaded over the same file has to reproduce it byte for byte.
    EXPECT_EQ(ReadBytes(root_ / "mine.UdM"), first);
}

TEST_F(Units, SavingOverALongerFileLeavesNoTrailingBytes) {
    Save("long.UdM");
    const std::string exact = ReadBytes(root_ / "long.UdM");
    // The extra bytes make the old file longer than the new content, so a save that only
    // overwrites the beginning would leave some of them behind.
    WriteBytes(root_ / "long.UdM", exact + std::string(500, 'z'));
    Save("long.UdM");
    EXPECT_EQ(ReadBytes(root_ / "long.UdM"), exact);
}

TEST_F(Units, SavingOverAnotherVersionChecksFirst) {
    Save("v.UdM");
    std::string bytes = ReadBytes(root_ / "v.UdM");
    // Byte 12 of the header carries the version, and files written now have 100 there. A higher
    // number is refused with a message and the file stays as it was.
    bytes[12] = 101; // a newer version
    WriteBytes(root_ / "v.UdM", bytes);
    Save("v.UdM");
    EXPECT_EQ(ReadBytes(root_ / "v.UdM"), bytes);
    EXPECT_NE(boxes.back().text.find("versione successiva"), std::string::npos);

    bytes[12] = 99; // older: asks, and No writes nothing
    WriteBytes(root_ / "v.UdM", bytes);
    answers = {kIdNo};
    Save("v.UdM");
    EXPECT_EQ(ReadBytes(root_ / "v.UdM"), bytes);
    answers = {kIdYes};
    Save("v.UdM");
    // After Yes the file is rewritten with the current version number.
    EXPECT_EQ(ReadBytes(root_ / "v.UdM")[12], 100);
}

TEST_F(Units, BlocksInAnotherOrderOrWithUnknownCodesLoad) {
    GV().unitMass.value = 1000.0;
    GV().unitMass.kind = 2; // tonnes
    GV().unitDerived[11].value = 1000.0;
    // The entry 1106 has no category and is skipped by its size of 5, and 77 is skipped with size
    // 0. If the skipping were off by a byte, the entry 1300 between them would not be found.
    const std::string entries = Entry(1602) + Int(1106) + Int(5) + "abcde" + Entry(1300) + Int(77) + Int(0);
    WriteBytes(root_ / "other.UdM", UnitsFile(entries, 4));
    InitUnitDefaults();
    Load("other.UdM");
    EXPECT_DOUBLE_EQ(GV().unitMass.value, 1000.0);
    EXPECT_DOUBLE_EQ(GV().unitDerived[11].value, 1000.0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Units, DamagedUnitsFilesChangeNothing) {
    // The intact entry carries the default length value 1.0, which differs from the 0.001 set
    // before the loads.
    const std::string good = Entry(1100);
    std::string longLength = good;
    // The packed record begins after 8 bytes of code and size, and its symbol length is header
    // byte 14.
    longLength[8 + 14] = 17; // symbol length beyond 16
    // The lengths of "m" and "metri" call for 16 + 2 * 6 = 28 bytes. The entry claims 30 and
    // really supplies them, so only the disagreement with its own lengths is at fault.
    std::string sizeMismatch =
        Int(1100) + Int(30) + good.substr(8) + std::string(30 - (good.size() - 8), '\0');
    // All 200 bytes are present, so the refusal must come from the size itself and not from the
    // end of the file.
    std::string tooBig = Int(1100) + Int(200) + std::string(200, 'x');
    std::string negative = Int(1100) + Int(-4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"ten bytes", "0123456789", "File incompatibile."},
        {"newer", UnitsFile(good, 1).replace(12, 1, 1, '\x65'), "versione successiva"},
        {"older", UnitsFile(good, 1).replace(12, 1, 1, '\x63'), "versione precedente"},
        {"count beyond the file", UnitsFile(good, 5), "File incompatibile."},
        {"negative count", UnitsFile(good, -1), "File incompatibile."},
        {"truncated record", UnitsFile(good.substr(0, good.size() - 3), 1), "File incompatibile."},
        {"symbol too long", UnitsFile(longLength, 1), "File incompatibile."},
        {"size not its lengths", UnitsFile(sizeMismatch, 1), "File incompatibile."},
        {"record too big", UnitsFile(tooBig, 1), "File incompatibile."},
        {"negative size", UnitsFile(negative, 1), "File incompatibile."},
    };
    GV().unitLength.value = 0.001;
    const std::vector<uint8_t> before = Snapshot();
    for (const Case& c : cases) {
        WriteBytes(root_ / "bad.UdM", c.bytes);
        boxes.clear();
        DOC().savedFlag = 1;
        Load("bad.UdM");
        // The records are compared as a whole, because a refused file may not leave part of its
        // content behind.
        EXPECT_EQ(Snapshot(), before) << c.what;
        EXPECT_EQ(DOC().savedFlag, 1) << c.what;
        // Exactly one box per file, which names both the reason and the file.
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << c.what;
        EXPECT_NE(boxes[0].text.find("bad.UdM"), std::string::npos) << c.what;
    }
}

TEST_F(Units, BlockInsideADocumentLeavesThePointerAfterIt) {
    EngineFile file = 0;
    OpenFile(file, Path("doc.bin").c_str(), kCreateAlways, kAccessReadWrite);
    // The position argument counts from 1, and 0 goes on from where the pointer stands. The
    // records therefore start at position 5, right after "head".
    WriteFile(file, 1, "head", 4);
    WriteUnitRecords(file);
    const int32_t end = FilePosition(file);
    WriteFile(file, 0, "tail", 4);
    // Changed after writing, so that the 1.0 checked below can only come from the file.
    GV().unitLength.value = 0.5;
    SetFilePosition(file, 5);
    ReadUnitRecords(file);
    EXPECT_DOUBLE_EQ(GV().unitLength.value, 1.0);
    // A document goes on reading its next part from here, so the pointer must stand exactly after
    // the last record.
    EXPECT_EQ(FilePosition(file), end);
    char tail[4];
    ReadFile(file, 0, tail, 4);
    EXPECT_EQ(std::string(tail, 4), "tail");
    CloseFile(file, "", 0);
}

TEST_F(Units, EveryNewDocumentLoadsTheAutomaticUnitsFile) {
    GV().unitLength.value = 0.01;
    GV().unitLength.kind = 2; // centimetres
    Save("Prog/AutoLoad-PXR.UdM");
    InitUnitDefaults();
    InitDOCData();
    EXPECT_DOUBLE_EQ(GV().unitLength.value, 0.01);
    // Loading a units file directly clears this flag, but a new document ends up with it set.
    EXPECT_EQ(DOC().savedFlag, 1);

    // Without the file the records stay those of the previous document.
    std::filesystem::remove(program_ / "AutoLoad-PXR.UdM");
    GV().unitLength.value = 0.001;
    // The missing file is no error here: the value set just before has to survive the call.
    InitDOCData();
    EXPECT_DOUBLE_EQ(GV().unitLength.value, 0.001);
}

} // namespace

} // namespace units_test
