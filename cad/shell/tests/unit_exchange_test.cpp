/*
 * Checks the exchange routines that move lengths, angles and percentages between numbers and
 * dialog edits. RoundTrip shows a value in edit 100, replaces the text and reads it back, and the
 * tables list the shown text, the value read and the message for a refusal. Lengths depend on the
 * program's linear unit and the global LengthPower, angles on the record g_pCurrentAngleUnit
 * points at. The fixture sets an Italian locale, whose comma must not reach the texts, and puts
 * the shared state back after each test.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>

#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"
#include "testsupport/dialog_test_support.h"

namespace unit_exchange_test {

namespace {

using dialogtest::ExchangeDialog;
using dialogtest::MessageRecorder;

constexpr double kPiRadians = 3.141592653589793;
const std::string kBadNumber = "ATTENZIONE! Numero non valido.";
const std::string kBadAngle = "ATTENZIONE! Angolo non valido.";
// The second line quotes the typed number with its comma turned into a point: "1,5" gives "1.5",
// and the angle row "4,5" gives "4.5".
const std::string kBadDecimalComma = kBadNumber + "\nIl separatore decimale \xc3\xa8 il punto: \"1.5\".";

// The units a user in an Italian locale works in; the texts must still use a decimal point.
class UnitExchange : public ::testing::Test {
  protected:
    // The units and the angle pointer are saved before InitUnitSettings() resets them. setlocale
    // governs C functions such as strtod and QLocale::setDefault those of Qt, so both are switched
    // to catch a comma from either side.
    void SetUp() override {
        saved_ = ApplicationUnits();
        savedAngle_ = g_pCurrentAngleUnit;
        InitUnitSettings();
        std::setlocale(LC_ALL, "it_IT.utf8");
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }
    // Units, angle pointer, length power and locale are shared by the whole process; left changed,
    // they would alter the results of later tests.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        ApplicationUnits() = saved_;
        g_pCurrentAngleUnit = savedAngle_;
        LengthPower = 1;
    }
    static void UseLinear(double factor, const char* abbrev, uint8_t decimals) {
        LinearUnit& unit = ApplicationUnits().m_unitLinear;
        unit.m_dFactor = factor;
        unit.m_nDecimals = decimals;
        SetUnitAbbrev(unit, QString::fromUtf8(abbrev));
    }
    static void UseAngle(uint8_t kind, double factor, const char* abbrev, uint8_t decimals) {
        AngleUnit& unit = ApplicationUnits().m_unitAngle;
        unit.m_nKind = kind;
        unit.m_dFactor = factor;
        unit.m_nDecimals = decimals;
        SetUnitAbbrev(unit, QString::fromUtf8(abbrev));
    }
    MessageRecorder messages_;
    CurrentUnits saved_;
    AngleUnit* savedAngle_ = nullptr;
};

// One exchange of a value through edit 100: shown, then the typed text read back.
struct Outcome {
    QString shown;
    bool read;
    double value;
};
template <class T, class Exchange>
Outcome RoundTrip(Exchange exchange, T start, const QString& typed, bool enabled = true) {
    // The lambda holds this variable by reference: Create() shows it in the edit, and
    // UpdateData(TRUE) writes the number read into it. After a refused read it must still equal
    // start.
    T value = start;
    ExchangeDialog dialog([&](CDataExchange* pDX) { exchange(pDX, 100, value); });
    EXPECT_TRUE(dialog.Create());
    // The shown text is taken before setText replaces it.
    const QString shown = dialog.Edit(100)->text();
    dialog.Edit(100)->setText(typed);
    dialog.Edit(100)->setEnabled(enabled);
    const bool read = dialog.UpdateData(TRUE);
    return {shown, read, static_cast<double>(value)};
}

TEST_F(UnitExchange, LengthsAreShownWithTheUnitAndReadWithOrWithoutIt) {
    struct Case {
        double factor;
        const char* abbrev;
        uint8_t decimals;
        int32_t power;
        double start;
        const char* shown;
        const char* typed;
        bool ok;
        double value;
        const char* message;
    };
    // Lengths are stored in metres and shown divided by the factor raised to the power: 1 square
    // metre in centimetres is 1 / 0.01² = 10000, and 5000 reads back as 0.5. When rounding loses
    // something, the rest follows in brackets: 1.2346 shows as 1.235 with -0.0004, and reading
    // ignores that part, giving 1.235. An empty edit reads as 0, and another unit's abbreviation
    // is refused.
    const Case cases[] = {
        {1, "m", 3, 1, 1.2346, "1.235 m [-0.0004]", "1.235 m [-0.0004]", true, 1.235, ""},
        {0.001, "mm", 1, 1, 0.0125, "12.5 mm", "20 mm", true, 0.02, ""},
        {0.001, "mm", 1, 1, 0.0125, "12.5 mm", " -20 ", true, -0.02, ""},
        {0.001, "mm", 1, 1, 0.0125, "12.5 mm", "", true, 0, ""},
        {0.01, "cm", 0, 2, 1, "10000 cm\xc2\xb2", "5000 cm\xc2\xb2", true, 0.5, ""},
        {0.01, "cm", 0, 3, 1, "1000000 cm\xc2\xb3", "2e6", true, 2, ""},
        {0.01, "cm", 2, 0, 7, "7.00", "8", true, 8, ""}, // a plain number: no unit either way
        // A decimal comma is named as the reason.
        {1, "m", 3, 1, 2, "2.000 m", "1,5", false, 2, kBadDecimalComma.c_str()},
        {1, "m", 3, 1, 2, "2.000 m", "1.5 km", false, 2, kBadNumber.c_str()},
        {1, "m", 3, 1, 2, "2.000 m", "abc", false, 2, kBadNumber.c_str()},
        {1, "", 2, 1, 2, "2.00", "3.5 [0.001]", true, 3.5,
         ""}, // no abbreviation: nothing cut but the remainder
    };
    for (const Case& c : cases) {
        UseLinear(c.factor, c.abbrev, c.decimals);
        // The power is global and is not passed to the exchange, so it must be set before the
        // round trip.
        LengthPower = c.power;
        MessageRecorder::Texts().clear();
        const Outcome out = RoundTrip<double>(DDX_UnitLength, c.start, QString::fromUtf8(c.typed));
        EXPECT_EQ(out.shown, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(out.read, c.ok) << c.typed;
        // Scaling by the factor rounds, so a tiny difference is allowed.
        EXPECT_NEAR(out.value, c.value, 1e-12) << c.typed;
        if (*c.message)
            EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{c.message}) << c.typed;
        else
            EXPECT_TRUE(MessageRecorder::Texts().empty()) << c.typed;
    }
}

TEST_F(UnitExchange, ADisabledControlIsNotReadAndKeepsTheValue) {
    // "zz" would be refused if it were read; a disabled edit counts as success and leaves 2.0
    // alone.
    const Outcome out = RoundTrip<double>(DDX_UnitLength, 2.0, QStringLiteral("zz"), false);
    EXPECT_TRUE(out.read);
    EXPECT_EQ(out.value, 2.0);
    EXPECT_TRUE(MessageRecorder::Texts().empty());
}

TEST_F(UnitExchange, AnglesAreShownAndReadInTheCurrentAngleRecord) {
    struct Case {
        uint8_t kind;
        double factor;
        const char* abbrev;
        uint8_t decimals;
        double start;
        const char* shown;
        const char* typed;
        bool ok;
        double value;
        // Rows that succeed can leave this out, since it is compared just when the read should
        // fail.
        const char* message = "";
    };
    // Values are radians: 200 gon is pi, so 50 gon reads as pi / 4. In degrees, minutes and
    // seconds 45.5 degrees shows as 45, 30 and 0, and a minus sign covers all parts, so -10
    // degrees 30 minutes is -10.5. That form needs its parts, so a bare "45" is refused. "9O" ends
    // in a letter, not a zero.
    const Case cases[] = {
        {kAngleRadians, 1, "rad", 3, kPiRadians / 2, "1.571 rad", "1.571 rad", true, 1.571},
        {kAngleSexagesimal, kPiRadians / 180, "GssD", 3, kPiRadians / 2, "90.000 GssD", "45", true,
         kPiRadians / 4},
        {kAngleSexagesimal, kPiRadians / 180, "GssD", 3, kPiRadians / 2, "90.000 GssD", "-45 GssD", true,
         -kPiRadians / 4},
        {kAngleCentesimal, kPiRadians / 200, "gon", 1, kPiRadians, "200.0 gon", "50gon", true,
         kPiRadians / 4},
        {kAngleDegMinSec, 1, "\xc2\xb0", 0, 45.5 * kPiRadians / 180, "45\xc2\xb0 30' 0\"",
         "-10\xc2\xb0 30' 0\"", true, -10.5 * kPiRadians / 180},
        {kAngleDegMinSec, 1, "\xc2\xb0", 1, 45.5 * kPiRadians / 180, "45\xc2\xb0 30' 0.0\"",
         "45\xc2\xb0 30' 0.0\"", true, 45.5 * kPiRadians / 180},
        {kAngleSexagesimal, kPiRadians / 180, "GssD", 3, 1, "57.296 GssD", "9O", false, 1, kBadAngle.c_str()},
        {kAngleSexagesimal, kPiRadians / 180, "GssD", 3, 1, "57.296 GssD", "4,5", false, 1,
         "ATTENZIONE! Angolo non valido.\nIl separatore decimale \xc3\xa8 il punto: \"4.5\"."},
        {kAngleDegMinSec, 1, "\xc2\xb0", 0, 1, "57\xc2\xb0 17' 45\"", "45", false, 1, kBadAngle.c_str()},
    };
    for (const Case& c : cases) {
        UseAngle(c.kind, c.factor, c.abbrev, c.decimals);
        MessageRecorder::Texts().clear();
        const Outcome out = RoundTrip<double>(DDX_UnitAngle, c.start, QString::fromUtf8(c.typed));
        EXPECT_EQ(out.shown, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(out.read, c.ok) << c.typed;
        EXPECT_NEAR(out.value, c.value, 1e-12) << c.typed;
        EXPECT_EQ(MessageRecorder::Texts(),
                  c.ok ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.typed;
    }
}

TEST_F(UnitExchange, AnAngleIsReadInTheRecordItIsShownIn) {
    // An angle-unit dialog points the current record at its own copy, in another unit than the
    // program's; what it shows must read back.
    AngleUnit working = ApplicationUnits().m_unitAngle;
    working.m_nKind = kAngleSexagesimal;
    working.m_dFactor = kPiRadians / 180;
    SetUnitAbbrev(working, QStringLiteral("GssD"));
    // This points at a local variable, which is gone after the test body; TearDown puts the saved
    // pointer back.
    g_pCurrentAngleUnit = &working;
    const Outcome out = RoundTrip<double>(DDX_UnitAngle, kPiRadians / 2, QStringLiteral("30.000 GssD"));
    EXPECT_EQ(out.shown, QStringLiteral("90.000 GssD"));
    EXPECT_TRUE(out.read);
    // 30 degrees is pi / 6, so the copy's unit was used for reading as well as for showing.
    EXPECT_NEAR(out.value, kPiRadians / 6, 1e-12);
}

TEST_F(UnitExchange, PercentagesAreShownWithTheSignAndReadWithOrWithoutIt) {
    struct Case {
        double start;
        const char* shown;
        const char* typed;
        bool ok;
        double value;
    };
    // The number stays a percentage and is not divided by 100. One third shows 15 significant
    // digits, while 0.1 stays short. A decimal comma is refused here too.
    const Case cases[] = {
        {12.5, "12.5 %", "7 %", true, 7},
        {12.5, "12.5 %", "7.25", true, 7.25},
        {0.1, "0.1 %", "x %", false, 0.1},
        {1.0 / 3, "0.333333333333333 %", "1,5%", false, 1.0 / 3},
    };
    for (const Case& c : cases) {
        MessageRecorder::Texts().clear();
        const Outcome out = RoundTrip<double>(DDX_Percent, c.start, QString::fromUtf8(c.typed));
        EXPECT_EQ(out.shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(out.read, c.ok) << c.typed;
        // No factor is applied, so the values can be compared exactly.
        EXPECT_EQ(out.value, c.value) << c.typed;
        EXPECT_EQ(MessageRecorder::Texts().size(), c.ok ? 0u : 1u) << c.typed;
    }
    struct IntCase {
        const char* typed;
        int32_t value;
    };
    // The integer exchange refuses none of these: text without a number gives 0, and one too large
    // for 32 bits stops at INT32_MAX.
    const IntCase ints[] = {{"7 %", 7}, {" -3%", -3}, {"abc", 0}, {"99999999999", INT32_MAX}};
    for (const IntCase& c : ints) {
        const Outcome out = RoundTrip<int32_t>(DDX_PercentInt, 12, QString::fromUtf8(c.typed));
        EXPECT_EQ(out.shown, QStringLiteral("12 %"));
        EXPECT_TRUE(out.read);
        EXPECT_EQ(out.value, c.value) << c.typed;
    }
}

TEST_F(UnitExchange, AValueBelowTheMinimumIsRefusedWithTheMinimumInTheMessage) {
    double value = 0.25;
    ExchangeDialog dialog([&](CDataExchange* pDX) {
        DDX_UnitLength(pDX, 100, value);
        // The check comes after the exchange because it tests the number just read; on failure the
        // focus goes to the edit exchanged before it.
        DDV_MinDouble(pDX, value, 0.5);
    });
    // The dialog opens although 0.25 is below the minimum, since the limit is enforced when
    // reading and not when showing.
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(MessageRecorder::Texts(),
              std::vector<std::string>{"ATTENZIONE! Inserire un numero maggiore o uguale a 0.5."});
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit(100));
    // The minimum itself is accepted, as the message says "greater than or equal".
    dialog.Edit(100)->setText(QStringLiteral("0.5"));
    EXPECT_TRUE(dialog.UpdateData(TRUE));
}

} // namespace

} // namespace unit_exchange_test
