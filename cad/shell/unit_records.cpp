#include "cad/shell/unit_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cad/services/string_table.h"
#include "platform/core/codepage.h"

namespace {

// String ids of the unit texts: the name of linear kind k is kLinearNameBase + k, and so on.
constexpr int32_t kLinearNameBase = 228;   // 229 "metri"
constexpr int32_t kLinearAbbrevBase = 232; // 233 "m"
constexpr int32_t kAngleNameBase = 253;    // 254 "radianti"
constexpr int32_t kAngleAbbrevBase = 334;  // 335 "rad"

QString Text(int32_t id) {
    const char* text = cad::FindString(id);
    return text ? QString::fromUtf8(text) : QString();
}

QString ReadField(const char16_t* field, uint8_t length, int32_t capacity) {
    const int32_t n = std::min<int32_t>(length, capacity);
    return QString::fromUtf16(field, n);
}

void WriteField(char16_t* field, uint8_t& length, int32_t capacity, const QString& text) {
    // Through the single-byte code page, as every text of the records has always been kept.
    const std::u16string kept = platform::AnsiToUtf16(platform::Utf16ToAnsi(text.toStdU16String()));
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(kept.size()), capacity);
    std::fill(field, field + capacity, u'\0');
    std::copy(kept.begin(), kept.begin() + n, field);
    length = static_cast<uint8_t>(n);
}

} // namespace

AngleUnit* g_pCurrentAngleUnit = &ApplicationUnits().m_unitAngle;

CurrentUnits& ApplicationUnits() {
    static CurrentUnits units{};
    return units;
}

QString UnitAbbrev(const LinearUnit& unit) {
    return ReadField(unit.m_szAbbrev, unit.m_nAbbrevLen, kMaxUnitAbbrev);
}
QString UnitAbbrev(const AngleUnit& unit) {
    return ReadField(unit.m_szAbbrev, unit.m_nAbbrevLen, kMaxUnitAbbrev);
}
QString UnitName(const LinearUnit& unit) {
    return ReadField(unit.m_szName, unit.m_nNameLen, kMaxUnitName);
}
QString UnitName(const AngleUnit& unit) {
    return ReadField(unit.m_szName, unit.m_nNameLen, kMaxUnitName);
}

void SetUnitAbbrev(LinearUnit& unit, const QString& text) {
    WriteField(unit.m_szAbbrev, unit.m_nAbbrevLen, kMaxUnitAbbrev, text);
}
void SetUnitAbbrev(AngleUnit& unit, const QString& text) {
    WriteField(unit.m_szAbbrev, unit.m_nAbbrevLen, kMaxUnitAbbrev, text);
}
void SetUnitName(LinearUnit& unit, const QString& text) {
    WriteField(unit.m_szName, unit.m_nNameLen, kMaxUnitName, text);
}
void SetUnitName(AngleUnit& unit, const QString& text) {
    WriteField(unit.m_szName, unit.m_nNameLen, kMaxUnitName, text);
}

void InitUnitSettings() {
    CurrentUnits& units = ApplicationUnits();

    LinearUnit& linear = units.m_unitLinear;
    std::memset(&linear, 0, sizeof linear);
    linear.m_dFactor = 1.0;
    linear.m_nKind = kLinearMetres;
    linear.m_nFormat = 1;
    linear.m_nDecimals = 3;
    SetUnitName(linear, Text(kLinearNameBase + linear.m_nKind));
    SetUnitAbbrev(linear, Text(kLinearAbbrevBase + linear.m_nKind));

    AngleUnit& angle = units.m_unitAngle;
    std::memset(&angle, 0, sizeof angle);
    angle.m_dFactor = 1.0;
    angle.m_dZeroDirection = 0.0;
    angle.m_nKind = kAngleRadians;
    angle.m_nZeroCode = kZeroEast;
    angle.m_nDecimals = 3;
    SetUnitName(angle, Text(kAngleNameBase + angle.m_nKind));
    SetUnitAbbrev(angle, Text(kAngleAbbrevBase + angle.m_nKind));

    g_pCurrentAngleUnit = &angle;
}
