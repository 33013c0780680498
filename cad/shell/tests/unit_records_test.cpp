/*
 * Checks the records that hold the current length and angle units: the defaults a start gives them
 * and the short texts stored inside them. The tests write through the setters and read back
 * through UnitName and UnitAbbrev, so both directions of the conversion are covered. The first
 * test works on the application-wide record and on g_pCurrentAngleUnit and leaves the defaults in
 * place; the others use local records.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cad/shell/unit_records.h"

namespace unit_records_test {

namespace {

TEST(UnitRecords, InitUnitSettingsGivesMetresAndRadiansFromEast) {
    // Filling the record with 0x5A first makes a field that InitUnitSettings leaves unset show up
    // as a wrong value instead of passing as a lucky zero.
    std::memset(&ApplicationUnits(), 0x5A, sizeof(CurrentUnits));
    g_pCurrentAngleUnit = nullptr;
    InitUnitSettings();

    const LinearUnit& linear = ApplicationUnits().m_unitLinear;
    EXPECT_EQ(linear.m_dFactor, 1.0);
    EXPECT_EQ(linear.m_nKind, 1);
    EXPECT_EQ(linear.m_nFormat, 1);
    EXPECT_EQ(linear.m_nDecimals, 3);
    EXPECT_EQ(linear.m_nFlags, 0);
    EXPECT_EQ(UnitName(linear), QStringLiteral("metri"));
    EXPECT_EQ(UnitAbbrev(linear), QStringLiteral("m"));

    const AngleUnit& angle = ApplicationUnits().m_unitAngle;
    EXPECT_EQ(angle.m_dFactor, 1.0);
    EXPECT_EQ(angle.m_dZeroDirection, 0.0);
    EXPECT_EQ(angle.m_nKind, 1);
    EXPECT_EQ(angle.m_nZeroCode, 1);
    EXPECT_EQ(angle.m_nDecimals, 3);
    EXPECT_EQ(angle.m_nFlags, 0);
    EXPECT_EQ(angle.m_nRange, 0);
    EXPECT_EQ(UnitName(angle), QStringLiteral("radianti"));
    EXPECT_EQ(UnitAbbrev(angle), QStringLiteral("rad"));
    EXPECT_EQ(g_pCurrentAngleUnit, &angle);

    // The stored bytes beyond the texts are zero, so two starts write identical documents.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&linear);
    for (size_t i = offsetof(LinearUnit, m_szAbbrev) + 2; i < offsetof(LinearUnit, m_szName); ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(linear.m_reserved[0] | linear.m_reserved[1] | angle.m_reserved, 0);
}

TEST(UnitRecords, TextsAreCutToTheFieldAndKeptInTheSingleByteCodePage) {
    // The setters get the same text for both fields, but the fields differ in size: forty x's come
    // back as 8 from the abbreviation and 32 from the name.
    struct Case {
        QString text;
        QString abbrevBack;
        QString nameBack;
    };
    const Case cases[] = {
        {QStringLiteral("gon"), QStringLiteral("gon"), QStringLiteral("gon")},
        {QStringLiteral("abcdefghij"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefghij")},
        {QString(QChar(0xB0)), QString(QChar(0xB0)), QString(QChar(0xB0))},      // the degree sign
        {QStringLiteral("\u03b1m"), QStringLiteral("?m"), QStringLiteral("?m")}, // not in the code page
        {QString(40, QLatin1Char('x')), QString(8, QLatin1Char('x')), QString(32, QLatin1Char('x'))},
    };
    for (const Case& c : cases) {
        AngleUnit angle{};
        SetUnitAbbrev(angle, c.text);
        SetUnitName(angle, c.text);
        EXPECT_EQ(UnitAbbrev(angle), c.abbrevBack) << c.text.toStdString();
        EXPECT_EQ(UnitName(angle), c.nameBack) << c.text.toStdString();
        // The length byte counts what was stored after the cut, so "abcdefghij" gives 8 and not
        // 10.
        EXPECT_EQ(angle.m_nAbbrevLen, c.abbrevBack.size());
        LinearUnit linear{};
        SetUnitAbbrev(linear, c.text);
        EXPECT_EQ(UnitAbbrev(linear), c.abbrevBack);
    }
}

TEST(UnitRecords, ALengthByteBeyondTheFieldReadsTheFieldOnly) {
    LinearUnit linear{};
    SetUnitAbbrev(linear, QStringLiteral("mm"));
    linear.m_nAbbrevLen = 200; // as a damaged file may hold it
    // The reader goes by the length byte and not by a terminator, so the zero bytes after "mm"
    // count too and the size is exactly the field's.
    EXPECT_EQ(UnitAbbrev(linear).size(), kMaxUnitAbbrev);
}

} // namespace

} // namespace unit_records_test
