// Values with units in drawing texts: unit parameters, value texts and rows with placeholders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "analysis/engine/output/drawing_units.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace drawing_units_test {

namespace {

// Fixture whose three unit records are chosen so that the expected numbers can be worked out by
// hand. One centimetre is 0.01 and one kilonewton is 1000 base units, so a stored force of 12500
// reads 12.50 kN. Changing a factor, a symbol or the decimals here changes the literals expected
// in the tests below.
class DrawingUnits : public drawtest::DrawingTest {
  protected:
    // The base set-up runs first, so that the values set here are the ones that stand when a test
    // begins.
    void SetUp() override {
        DrawingTest::SetUp();
        // Centimetres, kilonewtons with two fixed decimals, degrees.
        Set(GV().unitLength, 0.01, u"cm");
        Set(GV().unitForce, 1000.0, u"kN");
        GV().unitForce.numberType = 1;
        GV().unitForce.decimals = 2;
        GV().unitForce.signFlag = 0;
        Set(GV().unitAngle, std::numbers::pi / 180, u"deg");
        // Number type 3 differs on purpose from the fixed form 1 that the category test expects
        // for angles: a lookup that merely passed on this field would be noticed.
        GV().unitAngle.numberType = 3;
    }
    // Through the record, not references to its fields: the packed record's double may lie off
    // its alignment.
    template <typename Record> static void Set(Record& record, double factor, std::u16string_view text) {
        // The symbol field holds 16 units and nothing here checks the length, so the text must not
        // be longer. Clearing all 16 first leaves zeros behind a shorter text; symbolLength counts
        // the characters without them.
        record.value = factor;
        std::fill(record.symbol, record.symbol + 16, u'\0');
        std::copy(text.begin(), text.end(), record.symbol);
        record.symbolLength = static_cast<uint8_t>(text.size());
    }
    static std::u16string Row(const std::u16string_view& text) { return std::u16string(text); }
};

// In the literal codes the thousands digit is the format, the hundreds digit the decimals and the
// last two digits the combination of units. So -2342 gives format 2, three decimals and
// combination 42, force over length squared: 1000 / (0.01 * 0.01) = 1e7.
TEST_F(DrawingUnits, ComposedCodesTakeFormatDecimalsAndAFactorOfTheBaseUnits) {
    struct Case {
        int32_t code;
        int32_t format, decimals;
        double factor;
    } cases[] = {
        {-2342, 2, 3, 1000.0 / (0.01 * 0.01)},             // stress
        {ComposedUnitCode(1, 2, 31), 1, 2, 1000.0 * 0.01}, // moment
        {-1011, 1, 0, 0.01},
        {-3020, 3, 0, 1.0},
        {-1551, 1, 5, (std::numbers::pi / 180) / 0.01},
    };
    for (const Case& c : cases) {
        double factor = 0;
        // The starting values differ from every expected result, so an output that the call leaves
        // alone fails the comparison; zero decimals and a zero sign are real answers here.
        int32_t format = 0, decimals = -1, sign = -1;
        ParametriUdM(c.code, factor, format, decimals, sign);
        EXPECT_EQ(format, c.format) << c.code;
        EXPECT_EQ(decimals, c.decimals) << c.code;
        EXPECT_EQ(sign, 0) << c.code;
        // The tolerance is relative because the factors run from 0.01 to 1e7; one absolute bound
        // could not serve both ends.
        EXPECT_NEAR(factor, c.factor, 1e-9 * c.factor) << c.code;
    }
}

TEST_F(DrawingUnits, CategoriesTakeTheirRecordAndAnglesAlwaysFixedForm) {
    double factor = 0;
    int32_t format = 0, decimals = 0, sign = 0;
    ParametriUdM(1400, factor, format, decimals, sign);
    EXPECT_EQ(factor, 1000.0);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(decimals, 2);
    ParametriUdM(1000, factor, format, decimals, sign);
    EXPECT_EQ(format, 1);
    char16_t symbol[16];
    int32_t length = -1;
    SimboloUdM(1100, symbol, length);
    // The reported length excludes the terminator, which must still be there: "cm" has length 2
    // and a zero at index 2.
    EXPECT_EQ(std::u16string(symbol, static_cast<size_t>(length)), u"cm");
    EXPECT_EQ(symbol[2], u'\0');
}

// With the recorder in place a fatal error is noted by name and control comes back, so one test
// can go through many bad codes. The recorded name need not be that of the function called: 1999
// and 999 are both reported as ValuesUdM, though they enter through ParametriUdM and SimboloUdM.
// The negative codes spoil one part each: combination 99, format 4, and format 0 in -11.
TEST_F(DrawingUnits, UnknownCodesFormatsAndKindsAreFatal) {
    testsupport::FatalErrorRecorder fatal;
    struct Case {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "ParametriUdM"},     {1999, "ValuesUdM"},     {1106, "ParametriUdM"},
        {-1099, "ParametriUdM"}, {-4011, "ParametriUdM"}, {-11, "ParametriUdM"},
    };
    for (const Case& c : cases) {
        // Without this, a case that reports nothing would pass on the name left by the case before
        // it.
        fatal.clear();
        double factor = 0;
        int32_t format = 0, decimals = 0, sign = 0;
        ParametriUdM(c.code, factor, format, decimals, sign);
        EXPECT_EQ(fatal.last(), c.name) << c.code;
    }
    fatal.clear();
    char16_t symbol[16];
    int32_t length = 0;
    SimboloUdM(999, symbol, length);
    EXPECT_EQ(fatal.last(), "ValuesUdM");
}

// The result fills all eight units, right-aligned, and the array has no room for a terminator,
// hence the strings built with an explicit count. Zero counts as neither positive nor negative and
// stays unsigned.
TEST_F(DrawingUnits, APositiveValueWithTheSignFlagGetsAPlusBeforeItsFirstDigit) {
    char16_t text[8];
    ValoreUdMToUCString(5.0, text, 8, 1, 2, 1);
    EXPECT_EQ(std::u16string(text, 8), u"   +5.00");
    ValoreUdMToUCString(-5.0, text, 8, 1, 2, 1);
    EXPECT_EQ(std::u16string(text, 8), u"   -5.00");
    ValoreUdMToUCString(0.0, text, 8, 1, 2, 1);
    EXPECT_EQ(std::u16string(text, 8), u"    0.00");
    // A number that fills the field gets no sign.
    ValoreUdMToUCString(12345.0, text, 8, 1, 2, 1);
    EXPECT_EQ(std::u16string(text, 8), u"12345.00");
}

// Rows of the string table "Nz  = [§V] [§UdM]": one value and one unit placeholder.
TEST_F(DrawingUnits, RowsTakeTheirValuesAndUnitsInPlaceOfThePlaceholders) {
    const int32_t kRow = 11203;
    struct Field {
        // Unit 0 means that the field has no unit, and trim 1 drops the blanks that pad the number
        // to its width.
        int32_t width, kind, size, unit, trim;
    };
    struct Case {
        const char* what;
        std::vector<Field> fields;
        std::vector<uint8_t> values;
        std::u16string row;
    };
    // Packs the values end to end without padding, as the row writer reads them: an int32_t
    // followed by a double takes 12 bytes, the double starting at offset 4. The size of each field
    // is what leads to the next value.
    auto bytes = [](auto... v) {
        std::vector<uint8_t> out;
        (
            [&out](auto x) {
                const auto* p = reinterpret_cast<const uint8_t*>(&x);
                out.insert(out.end(), p, p + sizeof x);
            }(v),
            ...);
        return out;
    };
    // 12500 / 1000 gives 12.50, which untrimmed in width 8 keeps three leading blanks. Without a
    // unit the unit placeholder stays in the text, and a second field that finds no value
    // placeholder does not fill it either.
    const Case cases[] = {
        {"a force", {{10, kFieldReal, 8, 1400, 1}}, bytes(12500.0), u"Nz  = 12.50 kN"},
        {"untrimmed", {{8, kFieldReal, 8, 1400, 0}}, bytes(12500.0), u"Nz  =    12.50 kN"},
        {"an integer without unit", {{4, kFieldInteger, 4, 0, 1}}, bytes(int32_t{7}), u"Nz  = 7 [\u00A7UdM]"},
        {"a second field without placeholder",
         {{4, kFieldInteger, 4, 0, 1}, {10, kFieldReal, 8, 1400, 1}},
         bytes(int32_t{7}, 12500.0),
         u"Nz  = 7 [\u00A7UdM]"},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> widths, kinds, sizes, units, trims;
        for (const Field& f : c.fields) {
            widths.push_back(f.width);
            kinds.push_back(f.kind);
            sizes.push_back(f.size);
            units.push_back(f.unit);
            trims.push_back(f.trim);
        }
        char16_t row[80];
        // Filled with a visible character so that the comparison, which reads up to the first
        // zero, depends on the terminator written by the call.
        std::fill(row, row + 80, u'x');
        MKRowToUCString(row, 80, kRow, c.values.data(), widths.data(), kinds.data(), sizes.data(),
                        units.data(), trims.data(), static_cast<int32_t>(c.fields.size()));
        EXPECT_EQ(std::u16string(row), c.row) << c.what;
    }
}

// Twelve units hold eleven characters and the terminator: the six of "Nz  = " and the five of
// "12.50". The unit is lost, but the row still ends properly.
TEST_F(DrawingUnits, ARowIsCutAtTheEndOfItsBuffer) {
    const int32_t width = 10, kind = kFieldReal, size = 8, unit = 1400, trim = 1;
    const double value = 12500.0;
    char16_t row[12];
    MKRowToUCString(row, 12, 11203, &value, &width, &kind, &size, &unit, &trim, 1);
    EXPECT_EQ(std::u16string(row), u"Nz  = 12.50");
}

TEST_F(DrawingUnits, BadFieldsAreFatal) {
    testsupport::FatalErrorRecorder fatal;
    // Each call has its own fault: the first a width of 80 with a valid kind, the second a kind of
    // 12 with a small width.
    const int32_t wide = 80, narrow = 6, kind = kFieldReal, other = 12, size = 8, unit = 1400, trim = 0;
    const double value = 1.0;
    char16_t row[80];
    MKRowToUCString(row, 80, 11203, &value, &wide, &kind, &size, &unit, &trim, 1);
    EXPECT_EQ(fatal.last(), "MKRowToUCString");
    fatal.clear();
    MKRowToUCString(row, 80, 11203, &value, &narrow, &other, &size, &unit, &trim, 1);
    EXPECT_EQ(fatal.last(), "MKRowToUCString");
}

} // namespace

} // namespace drawing_units_test
