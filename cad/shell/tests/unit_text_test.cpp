/*
 * Checks the conversion between stored values, in metres and radians, and the texts shown for them
 * in a chosen unit. Tables of cases drive FormatLength, ParseNumber, RoundTo, FormatAngleUnit and
 * ParseAngle, and a last group feeds formatted angles back to the parser. FormatLength takes its
 * unit from the application-wide record, which the fixture saves and restores, while the angle
 * functions mostly get their unit as an argument. FormatAngle instead follows g_pCurrentAngleUnit,
 * which its test swaps and puts back itself.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "cad/shell/unit_text.h"

namespace unit_text_test {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

// Builds a user-defined length unit, where factor is the metres in one unit: 0.001 for
// millimetres. The abbreviation is given as UTF-8, and fields not set here stay zero. As the cases
// show, format 1 is fixed point, 2 is exponent form, and 3 takes decimals as significant digits,
// so 1500 with 3 gives "1.5e+03".
LinearUnit Linear(double factor, const char* abbrev, uint8_t format, uint8_t decimals, uint8_t flags = 0) {
    LinearUnit unit{};
    unit.m_dFactor = factor;
    unit.m_nKind = kLinearUser;
    unit.m_nFormat = format;
    unit.m_nDecimals = decimals;
    unit.m_nFlags = flags;
    SetUnitAbbrev(unit, QString::fromUtf8(abbrev));
    return unit;
}

// Builds an angle unit of the given kind with its usual factor and abbreviation. Both tables are
// indexed by kind - 1, so kind must lie between 1 and 5. The zero code follows from the zero
// direction: 0 means East, another value a user direction.
AngleUnit Angle(uint8_t kind, uint8_t decimals, uint8_t flags = 0, uint8_t range = kRangeNone,
                double zero = 0) {
    static const double factors[] = {1.0, kDeg, kPi / 200, 1.0, 1.0};
    static const char* abbrevs[] = {"rad", "GssD", "gon", "\xc2\xb0", ""};
    AngleUnit unit{};
    // The factor is the radians in one unit. Degrees, minutes and seconds have 1.0 here although
    // they show degrees, so their conversion does not come from this field.
    unit.m_dFactor = factors[kind - 1];
    unit.m_nKind = kind;
    unit.m_nDecimals = decimals;
    unit.m_nFlags = flags;
    unit.m_nRange = range;
    unit.m_dZeroDirection = zero;
    unit.m_nZeroCode = zero == 0 ? kZeroEast : kZeroUser;
    SetUnitAbbrev(unit, QString::fromUtf8(abbrevs[kind - 1]));
    return unit;
}

// Every text here is exchanged with the engine and files, so a locale with a decimal comma
// must change none of them.
class UnitText : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ApplicationUnits();
        std::setlocale(LC_ALL, "it_IT.utf8");
    }
    // The locale, the unit record and LengthPower are global to the process, so they are put back
    // after each test; otherwise one test's settings would decide the results of the next.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        ApplicationUnits() = saved_;
        LengthPower = 1;
    }
    CurrentUnits saved_;
};

TEST_F(UnitText, FormatLengthFollowsTheLinearUnit) {
    struct Case {
        LinearUnit unit;
        int32_t power;
        bool withUnit, withRemainder;
        double metres;
        const char* text;
    };
    // The power raises the unit as well as the mark: 1 square metre in centimetres is 1 / 0.01² =
    // 10000 cm². The remainder in brackets is the true value minus the shown one, 1.2346 - 1.235 =
    // -0.0004, and is left out when the shown text is exact, as for 1.25.
    const Case cases[] = {
        {Linear(1, "m", 1, 3), 1, true, true, 1.2346, "1.235 m [-0.0004]"},
        {Linear(1, "m", 1, 3), 1, true, true, 1.25, "1.250 m"},
        {Linear(1, "m", 1, 3), 1, true, false, -2.5, "-2.500 m"},
        {Linear(1, "m", 1, 3), 1, false, false, 2.5, "2.500"},
        {Linear(1, "m", 1, 3, kUnitPlusSign), 1, true, false, 2.5, "+2.500 m"},
        {Linear(1, "m", 1, 3, kUnitPlusSign), 1, true, false, -2.5, "-2.500 m"},
        {Linear(0.001, "mm", 1, 1), 1, true, false, 0.0125, "12.5 mm"},
        {Linear(0.01, "cm", 1, 0), 2, true, false, 1.0, "10000 cm\xc2\xb2"},
        {Linear(0.01, "cm", 1, 0), 3, true, false, 1.0, "1000000 cm\xc2\xb3"},
        {Linear(1, "m", 1, 1), 0, true, false, 2.5, "2.50"},        // a plain number: 2 decimals at least
        {Linear(0.001, "mm", 1, 4), 0, true, false, 2.5, "2.5000"}, // and not divided by the unit
        {Linear(1, "m", 2, 2), 1, true, false, 1500, "1.50e+03 m"},
        {Linear(1, "m", 3, 3), 1, true, false, 1500, "1.5e+03 m"},
        {Linear(0.0254, "'", 1, 2), 1, true, false, 0.0508, "2.00 '"},
        {Linear(1, "a%sb", 1, 1), 1, true, false, 1, "1.0 a%sb"}, // an abbreviation is text, not a format
        {Linear(1, "", 1, 2), 1, true, true, 0.123, "0.12 [0.003]"},
        // A value that rounds to zero has no minus sign.
        {Linear(1, "m", 1, 3), 1, true, false, -0.0, "0.000 m"},
        {Linear(1, "m", 1, 3), 1, true, false, -1e-12, "0.000 m"},
        {Linear(1, "m", 1, 3, kUnitPlusSign), 1, true, false, -1e-12, "+0.000 m"},
        {Linear(1, "m", 2, 2), 1, true, false, -1e-12, "-1.00e-12 m"},
        {Linear(1, "m", 1, 3), 1, true, false, -0.0004, "0.000 m"},
    };
    for (const Case& c : cases) {
        ApplicationUnits().m_unitLinear = c.unit;
        EXPECT_EQ(FormatLength(c.power, c.withUnit, c.withRemainder, c.metres), QString::fromUtf8(c.text))
            << c.text;
    }
}

TEST_F(UnitText, ParseNumberTakesOneWholeNumberBetweenBlanks) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // An empty or blank text is accepted as 0. The decimal sign is a point whatever the locale,
    // and a number too large for a double, such as 1e999, is refused like "inf" and "nan" rather
    // than stored as infinity.
    const Case cases[] = {
        {" 2.5 ", true, 2.5}, {"\t-3e2\t", true, -300}, {"+2", true, 2},         {"", true, 0},
        {"   ", true, 0},     {".5", true, 0.5},        {"2.5 m", false, 0},     {"1,5", false, 0},
        {"abc", false, 0},    {"2.5.1", false, 0},      {"- 2", false, 0},       {"inf", false, 0},
        {"nan", false, 0},    {"1e999", false, 0},      {"2\xc2\xb0", false, 0},
    };
    for (const Case& c : cases) {
        // The start value 42 equals no expected result, so it shows both that an accepted text was
        // stored and that a refused one left the variable alone.
        double value = 42;
        EXPECT_EQ(ParseNumber(QString::fromUtf8(c.text), value), c.ok ? TRUE : FALSE) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 42) << c.text;
    }
}

TEST_F(UnitText, RoundToRoundsHalvesAwayFromZero) {
    struct Case {
        double value, step, expected;
    };
    // The value is divided by the step, rounded to a whole number and multiplied back: 7.5 / 5 =
    // 1.5 becomes 2 and gives 10, and -0.26 / 0.5 = -0.52 becomes -1 and gives -0.5.
    const Case cases[] = {{2.5, 1, 3}, {-2.5, 1, -3}, {2.49, 1, 2},
                          {7, 5, 5},   {7.5, 5, 10},  {-0.26, 0.5, -0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.step), c.expected) << c.value << " / " << c.step;
}

TEST_F(UnitText, FormatAngleUnitFollowsKindSenseZeroAndRange) {
    struct Case {
        AngleUnit unit;
        bool withUnit, relative;
        double radians;
        const char* text;
    };
    // The half-turn range shows 270 degrees as -90, the full-turn range shows -90 as 270, and no
    // range keeps 900 as it is. In degrees, minutes and seconds the sign stands before the whole
    // text, so -0.5 degrees keeps its minus although the degrees are 0. The carry case has 0.99999
    // degrees, which is 59' 59.964"; the seconds round to 60 and must move up to 1 degree instead
    // of showing as 60".
    const Case cases[] = {
        {Angle(kAngleRadians, 3), true, true, kPi / 2, "1.571 rad"},
        {Angle(kAngleRadians, 3), false, true, -kPi / 2, "-1.571"},
        {Angle(kAngleSexagesimal, 3), true, true, kPi / 2, "90.000 GssD"},
        {Angle(kAngleSexagesimal, 1, kUnitPlusSign), true, true, kPi / 2, "+90.0 GssD"},
        {Angle(kAngleSexagesimal, 1, kUnitPlusSign), true, true, -kPi / 4, "-45.0 GssD"},
        {Angle(kAngleCentesimal, 2), true, true, kPi / 2, "100.00 gon"},
        {Angle(kAngleSexagesimal, 3, 0, kRangeHalfTurn), true, true, 2 * kPi, "0.000 GssD"},
        {Angle(kAngleSexagesimal, 0, 0, kRangeHalfTurn), true, true, 1.5 * kPi, "-90 GssD"},
        {Angle(kAngleSexagesimal, 0, 0, kRangeFullTurn), true, true, -kPi / 2, "270 GssD"},
        {Angle(kAngleSexagesimal, 0, 0, kRangeFullTurn), true, true, 5 * kPi, "180 GssD"},
        {Angle(kAngleSexagesimal, 0, 0, kRangeNone), true, true, 5 * kPi, "900 GssD"},
        {Angle(kAngleSexagesimal, 0, 0, kRangeFullTurn), true, true, 1e300, "" /* any, but an answer */},
        // Zero at North: West is 90 degrees anticlockwise, 270 clockwise; not relative: 180.
        {Angle(kAngleSexagesimal, 0, 0, kRangeNone, kPi / 2), true, true, kPi, "90 GssD"},
        {Angle(kAngleSexagesimal, 0, kAngleClockwise, kRangeNone, kPi / 2), true, true, kPi, "270 GssD"},
        {Angle(kAngleSexagesimal, 0, 0, kRangeNone, kPi / 2), true, false, kPi, "180 GssD"},
        {Angle(kAngleDegMinSec, 0), true, true, 45.5 * kDeg, "45\xc2\xb0 30' 0\""},
        {Angle(kAngleDegMinSec, 0), false, true, 45.5 * kDeg, "45 30' 0\""},
        {Angle(kAngleDegMinSec, 0), true, true, -10.5 * kDeg, "-10\xc2\xb0 30' 0\""},
        {Angle(kAngleDegMinSec, 0), true, true, -0.5 * kDeg, "-0\xc2\xb0 30' 0\""},
        {Angle(kAngleDegMinSec, 2), true, true, 12.3456789 * kDeg, "12\xc2\xb0 20' 44.44\""},
        {Angle(kAngleDegMinSec, 0), true, true, 0.99999 * kDeg, "1\xc2\xb0 0' 0\""}, // the carry
        {Angle(kAngleDegMinSec, 0, kUnitPlusSign), true, true, 10 * kDeg, "+10\xc2\xb0 0' 0\""},
        // A tiny negative angle is no negative zero.
        {Angle(kAngleRadians, 3), true, true, -1e-17, "0.000 rad"},
        {Angle(kAngleRadians, 3, 0, kRangeNone), true, true, -0.0, "0.000 rad"},
        {Angle(kAngleDegMinSec, 0, 0, kRangeNone), true, true, -1e-9, "0\xc2\xb0 0' 0\""},
    };
    for (const Case& c : cases) {
        const QString text = FormatAngleUnit(c.unit, c.withUnit, c.relative, c.radians);
        // An empty expected text means that the call only has to return: bringing 1e300 into one
        // turn by repeated subtraction would never end, since taking a turn from such a number
        // does not change it.
        if (*c.text) EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.text;
    }
}

TEST_F(UnitText, ParseAngleReadsWhatTheUnitShows) {
    struct Case {
        AngleUnit unit;
        const char* text;
        bool relative;
        bool ok;
        double radians;
    };
    // With a clockwise sense, 270 is 360 - 270 = 90 degrees anticlockwise; counted from a zero at
    // North that is 90 + 90 = 180, or pi. When relative is false the zero direction is not added
    // and the result stays pi / 2. The degrees-minutes-seconds form needs its degree mark and all
    // three parts, but the blanks between them and the closing quote may be missing. The other
    // kinds take a bare number and refuse one followed by its abbreviation.
    const Case cases[] = {
        {Angle(kAngleRadians, 3), "1.5", true, true, 1.5},
        {Angle(kAngleSexagesimal, 3), " 90 ", true, true, kPi / 2},
        {Angle(kAngleSexagesimal, 3), "-45", true, true, -kPi / 4},
        {Angle(kAngleCentesimal, 3), "100", true, true, kPi / 2},
        {Angle(kAngleSexagesimal, 3, 0, kRangeHalfTurn), "270", true, true, -kPi / 2},
        {Angle(kAngleSexagesimal, 3, 0, kRangeFullTurn), "-90", true, true, 1.5 * kPi},
        {Angle(kAngleSexagesimal, 3, kAngleClockwise, kRangeNone, kPi / 2), "270", true, true, kPi},
        {Angle(kAngleSexagesimal, 3, kAngleClockwise, kRangeNone, kPi / 2), "270", false, true, kPi / 2},
        {Angle(kAngleDegMinSec, 0), "10\xc2\xb0 30' 15\"", true, true, (10 + 30 / 60.0 + 15 / 3600.0) * kDeg},
        {Angle(kAngleDegMinSec, 0),
         "10\xc2\xb0"
         "30'15.5",
         true, true, (10 + 30 / 60.0 + 15.5 / 3600.0) * kDeg},
        {Angle(kAngleDegMinSec, 0), "-10\xc2\xb0 30' 0\"", true, true, -10.5 * kDeg},
        {Angle(kAngleDegMinSec, 0), "-0\xc2\xb0 30' 0\"", true, true, -0.5 * kDeg},
        {Angle(kAngleDegMinSec, 0), "45", true, false, 0},
        {Angle(kAngleDegMinSec, 0), "45\xc2\xb0 30'", true, false, 0},
        {Angle(kAngleDegMinSec, 0), "45 30' 0\"", true, false, 0},
        {Angle(kAngleSexagesimal, 3), "90 GssD", true, false, 0},
        {Angle(kAngleSexagesimal, 3), "9O", true, false, 0},
        {Angle(kAngleSexagesimal, 3), "1,5", true, false, 0},
    };
    for (const Case& c : cases) {
        double radians = 7;
        EXPECT_EQ(ParseAngle(c.unit, QString::fromUtf8(c.text), radians, c.relative), c.ok ? TRUE : FALSE)
            << c.text;
        if (c.ok)
            EXPECT_NEAR(radians, c.radians, 1e-12) << c.text;
        else
            EXPECT_EQ(radians, 7) << "a refused text keeps the old value: " << c.text;
    }
}

TEST_F(UnitText, EveryAngleUnitReadsBackWhatItShows) {
    // The units mix sense, zero direction, range and plus sign, so a step that the formatter
    // applies and the parser fails to reverse shows up as a different direction.
    const AngleUnit units[] = {
        Angle(kAngleRadians, 6),
        Angle(kAngleSexagesimal, 6, kUnitPlusSign, kRangeHalfTurn),
        Angle(kAngleCentesimal, 6, kAngleClockwise, kRangeFullTurn, kPi / 2),
        Angle(kAngleDegMinSec, 4, 0, kRangeNone, kPi),
        Angle(kAngleDegMinSec, 4, kAngleClockwise | kUnitPlusSign, kRangeHalfTurn),
    };
    // Texts are rounded, so the values read back are only close: six decimals of a radian can be
    // off by 0.0000005, which the tolerance of 1e-6 still covers. Fewer decimals in the units
    // above would need a wider one.
    const double angles[] = {0.0, 0.3, -0.3, 2.0, -2.9, 3.0};
    for (const AngleUnit& unit : units) {
        for (double radians : angles) {
            // The degrees-minutes-seconds pattern holds the abbreviation; a number reads bare.
            const QString text = FormatAngleUnit(unit, unit.m_nKind == kAngleDegMinSec, true, radians);
            double back = 99;
            ASSERT_TRUE(ParseAngle(unit, text, back, true)) << text.toStdString();
            // Equal as directions (the unit's range may show another turn).
            EXPECT_NEAR(std::remainder(back - radians, 2 * kPi), 0, 1e-6) << text.toStdString();
        }
    }
}

TEST_F(UnitText, FormatAngleUsesTheCurrentAngleRecord) {
    AngleUnit working = Angle(kAngleSexagesimal, 1);
    AngleUnit* saved = g_pCurrentAngleUnit;
    // The pointer now refers to a local record, so it must be put back before the test returns.
    // The check in between is an EXPECT, which goes on after a failure; an ASSERT would leave the
    // function and skip the restoring line.
    g_pCurrentAngleUnit = &working;
    EXPECT_EQ(FormatAngle(true, true, kPi), QStringLiteral("180.0 GssD"));
    g_pCurrentAngleUnit = saved;
}

} // namespace

} // namespace unit_text_test
