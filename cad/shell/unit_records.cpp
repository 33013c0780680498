/*
 * Holds the process-wide current units and builds, checks and edits the fixed-size records they
 * consist of. Names and abbreviations pass through one pair of field helpers that keep the
 * characters and the length byte in step. The soundness checks compare a record's factor and zero
 * direction with the tables for its kind, except for user-defined values, which only have to lie
 * in an accepted range. InitUnitSettings must run before units are used, because until then the
 * records are all zero.
 */
#include "cad/shell/unit_records.h"

#include <algorithm>
#include <cmath>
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

// An id without a string gives an empty text, which leaves the record's field with length 0.
QString Text(int32_t id) {
    const char* text = cad::FindString(id);
    return text ? QString::fromUtf8(text) : QString();
}

QString ReadField(const char16_t* field, uint8_t length, int32_t capacity) {
    // The fields have no terminator, so the length byte decides where the text ends; the clamp
    // keeps a larger byte from reading past the field.
    const int32_t n = std::min<int32_t>(length, capacity);
    return QString::fromUtf16(field, n);
}

void WriteField(char16_t* field, uint8_t& length, int32_t capacity, const QString& text) {
    // Through the single-byte code page, as every text of the records has always been kept.
    const std::u16string kept = platform::AnsiToUtf16(platform::Utf16ToAnsi(text.toStdU16String()));
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(kept.size()), capacity);
    // Records are stored byte for byte, so the unused tail is cleared; otherwise the end of a
    // longer earlier name would stay behind a shorter one.
    std::fill(field, field + capacity, u'\0');
    std::copy(kept.begin(), kept.begin() + n, field);
    length = static_cast<uint8_t>(n);
}

} // namespace

// The static inside ApplicationUnits is created on its first call, so this initializer gets a
// valid address whatever the start-up order.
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

namespace {

constexpr double kRecordPi = 3.141592653589793;
constexpr double kFixedLinearFactors[] = {1.0, 0.01, 0.001, 0.0254};
// Indexed by kind minus 1. Degrees-minutes-seconds has factor 1 because the text code converts
// degrees to radians itself; pi/180 here would apply the conversion twice.
constexpr double kAngleFactors[] = {1.0, kRecordPi / 180, kRecordPi / 200, 1.0, 1.0};

// A stored factor or direction written as the dialog computes it; a few units in the last place
// apart still are the same value.
bool SameStoredValue(double a, double b) {
    // The tolerance is absolute up to 1 and relative above it: 1e-12 for the inch factor 0.0254,
    // about 4.7e-12 for South at 4.712. A NaN in a compares false and is refused.
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

} // namespace

double FixedLinearFactor(int32_t kind) {
    return kind >= 1 && kind <= 4 ? kFixedLinearFactors[kind - 1] : 0.0;
}

double AngleKindFactor(int32_t kind) {
    return kind >= 1 && kind <= kNumUnitKinds ? kAngleFactors[kind - 1] : 0.0;
}

// The lower bound also shuts out zero and negative sizes; FormatLength divides by this factor.
bool IsLinearFactorAccepted(double metres) {
    return std::isfinite(metres) && metres >= kMinLinearFactor && metres <= kMaxLinearFactor;
}

bool IsAngleDirectionAccepted(double radians) {
    return std::isfinite(radians);
}

bool IsLinearUnitSound(const LinearUnit& unit) {
    if (unit.m_nKind < kLinearMetres || unit.m_nKind > kLinearUser || unit.m_nDecimals > kMaxUnitDecimals)
        return false;
    // Has to come before the table comparison, since FixedLinearFactor gives 0 for a user unit.
    if (unit.m_nKind == kLinearUser) return IsLinearFactorAccepted(unit.m_dFactor);
    return SameStoredValue(unit.m_dFactor, FixedLinearFactor(unit.m_nKind));
}

bool IsAngleUnitSound(const AngleUnit& unit) {
    if (unit.m_nKind < kAngleRadians || unit.m_nKind > kAngleTopographic ||
        unit.m_nDecimals > kMaxUnitDecimals || unit.m_nRange > kRangeHalfTurn ||
        unit.m_nZeroCode < kZeroEast || unit.m_nZeroCode > kZeroUser)
        return false;
    if (!SameStoredValue(unit.m_dFactor, AngleKindFactor(unit.m_nKind))) return false;
    if (unit.m_nZeroCode == kZeroUser) return IsAngleDirectionAccepted(unit.m_dZeroDirection);
    // Codes 1 to 4 are quarter turns anticlockwise from East, so South, code 4, must hold 3 *
    // pi/2.
    return SameStoredValue(unit.m_dZeroDirection, (unit.m_nZeroCode - 1) * (kRecordPi / 2));
}

bool IsDimensionAngleUnitSound(const AngleUnit& unit) {
    // Relies on the order of the kind numbers: topographic, 5, is the one sound kind above
    // degrees-minutes-seconds, 4.
    return IsAngleUnitSound(unit) && unit.m_nKind <= kAngleDegMinSec;
}

LinearUnit DefaultLinearUnit() {
    LinearUnit linear;
    // Clears the reserved bytes and flags too, so every default record has the same defined bytes
    // when stored.
    std::memset(&linear, 0, sizeof linear);
    linear.m_dFactor = 1.0;
    linear.m_nKind = kLinearMetres;
    linear.m_nFormat = 1;
    linear.m_nDecimals = 3;
    // The kind must be set by now, as it selects the string: 228 + 1 gives id 229.
    SetUnitName(linear, Text(kLinearNameBase + linear.m_nKind));
    SetUnitAbbrev(linear, Text(kLinearAbbrevBase + linear.m_nKind));
    return linear;
}

AngleUnit DefaultAngleUnit() {
    AngleUnit angle;
    // The zeroed flags and range mean anticlockwise, no plus sign and no reduction.
    std::memset(&angle, 0, sizeof angle);
    angle.m_dFactor = 1.0;
    angle.m_dZeroDirection = 0.0;
    angle.m_nKind = kAngleRadians;
    angle.m_nZeroCode = kZeroEast;
    angle.m_nDecimals = 3;
    SetUnitName(angle, Text(kAngleNameBase + angle.m_nKind));
    SetUnitAbbrev(angle, Text(kAngleAbbrevBase + angle.m_nKind));
    return angle;
}

void InitUnitSettings() {
    CurrentUnits& units = ApplicationUnits();
    // The records are overwritten in place, so references obtained from ApplicationUnits stay
    // valid and see the new values.
    units.m_unitLinear = DefaultLinearUnit();
    units.m_unitAngle = DefaultAngleUnit();
    g_pCurrentAngleUnit = &units.m_unitAngle;
}
