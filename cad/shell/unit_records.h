// The program's units of measure: the linear and angle unit records, stored byte for byte in
// document files and in dimension styles, and the process-wide current units that lengths and
// angles are shown and typed in. Opening, importing or pasting a document that carries unit
// records switches the current units to the document's.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct LinearUnit {
    double m_dFactor;    // size of one unit in metres
    uint8_t m_nKind;     // 1 metres, 2 centimetres, 3 millimetres, 4 inches, 5 user unit
    uint8_t m_nFormat;   // 1 decimal, 2 exponential, 3 mixed
    uint8_t m_nDecimals; // 0-8
    uint8_t m_nFlags;    // bit 0: show a plus sign on positive values
    uint8_t m_reserved[2];
    uint8_t m_nAbbrevLen;   // characters used in m_szAbbrev
    uint8_t m_nNameLen;     // characters used in m_szName
    char16_t m_szAbbrev[8]; // not terminated
    char16_t m_szName[32];  // not terminated
};
struct AngleUnit {
    double m_dFactor;        // size of one unit in radians
    double m_dZeroDirection; // direction read as zero, radians anticlockwise from East
    uint8_t m_nKind;     // 1 radians, 2 sexagesimal, 3 centesimal, 4 degrees-minutes-seconds, 5 topographic
    uint8_t m_nZeroCode; // 1 East, 2 North, 3 West, 4 South, 5 user direction
    uint8_t m_nDecimals; // 0-8
    uint8_t m_nFlags;    // bit 0: show a plus sign; bit 1: angles run clockwise
    uint8_t m_nRange;    // 0 not reduced, 1 to 0 ... 2pi, 2 to -pi ... +pi
    uint8_t m_reserved;
    uint8_t m_nAbbrevLen;
    uint8_t m_nNameLen;
    char16_t m_szAbbrev[8];
    char16_t m_szName[32];
};
#pragma pack(pop)
static_assert(sizeof(LinearUnit) == 96);
static_assert(offsetof(LinearUnit, m_nKind) == 8 && offsetof(LinearUnit, m_nAbbrevLen) == 14);
static_assert(offsetof(LinearUnit, m_szAbbrev) == 16 && offsetof(LinearUnit, m_szName) == 32);
static_assert(sizeof(AngleUnit) == 104);
static_assert(offsetof(AngleUnit, m_nKind) == 16 && offsetof(AngleUnit, m_nRange) == 20);
static_assert(offsetof(AngleUnit, m_nAbbrevLen) == 22 && offsetof(AngleUnit, m_szAbbrev) == 24);
static_assert(offsetof(AngleUnit, m_szName) == 40);

inline constexpr int32_t kMaxUnitAbbrev = 8;
inline constexpr int32_t kMaxUnitName = 32;

// Unit kinds and zero directions as the records store them.
inline constexpr uint8_t kLinearMetres = 1;
inline constexpr uint8_t kLinearUser = 5;
inline constexpr uint8_t kAngleRadians = 1;
inline constexpr uint8_t kAngleSexagesimal = 2;
inline constexpr uint8_t kAngleCentesimal = 3;
inline constexpr uint8_t kAngleDegMinSec = 4;
inline constexpr uint8_t kAngleTopographic = 5;
inline constexpr uint8_t kZeroEast = 1;
inline constexpr uint8_t kZeroUser = 5;
// Flag bits.
inline constexpr uint8_t kUnitPlusSign = 0x01;
inline constexpr uint8_t kAngleClockwise = 0x02;
// Reductions of shown and typed angles.
inline constexpr uint8_t kRangeNone = 0;
inline constexpr uint8_t kRangeFullTurn = 1; // 0 ... 2pi
inline constexpr uint8_t kRangeHalfTurn = 2; // -pi ... +pi

// What a unit record may hold, the same where a unit dialog makes a record and where a
// document's records are read (a record that fails is not taken: the document gets the default
// record instead). A linear unit: kind 1-5; a fixed kind (metres to inches) has its own factor, a
// user unit a number of metres between kMinLinearFactor and kMaxLinearFactor; 0-8 decimals. An
// angle unit: kind 1-5 with the kind's factor; zero code 1-5, East to South at their quarter
// turns, a user direction any finite number; 0-8 decimals; reduction 0-2.
// A user unit may be any size that leaves the program's figures finite and nonzero: lengths,
// areas and volumes are shown and typed through the factor's first, second and third power, so
// the cube of the factor and of its reciprocal must both stay finite normal numbers (about
// 2.8e-103 to 5.6e102 m); the bounds are the round powers of ten inside that.
inline constexpr double kMinLinearFactor = 1e-100;
inline constexpr double kMaxLinearFactor = 1e100;
inline constexpr int32_t kMaxUnitDecimals = 8;
inline constexpr int32_t kNumUnitKinds = 5;
// The factor of a linear kind 1-4 (metres, centimetres, millimetres, inches); 0 for the others.
double FixedLinearFactor(int32_t kind);
// The factor of an angle kind 1-5 in radians; 0 for the others.
double AngleKindFactor(int32_t kind);
// A user unit's size in metres as the linear-unit dialog takes it.
bool IsLinearFactorAccepted(double metres);
// A user zero direction as the angle-unit dialog takes it.
bool IsAngleDirectionAccepted(double radians);
bool IsLinearUnitSound(const LinearUnit& unit);
bool IsAngleUnitSound(const AngleUnit& unit);
// The angle record of a dimension style: sound as above and of a kind a dimension's text shows
// (radians to degrees-minutes-seconds; the dialog offers no topographic unit).
bool IsDimensionAngleUnitSound(const AngleUnit& unit);
// The records a program starts with (InitUnitSettings).
LinearUnit DefaultLinearUnit();
AngleUnit DefaultAngleUnit();

// The texts of a record. Writing goes through the single-byte code page (characters it lacks
// become '?') and stops at the field's size; the length byte gets the characters written.
// Reading takes the number of characters the length byte gives, at most the field's size.
QString UnitAbbrev(const LinearUnit& unit);
QString UnitAbbrev(const AngleUnit& unit);
QString UnitName(const LinearUnit& unit);
QString UnitName(const AngleUnit& unit);
void SetUnitAbbrev(LinearUnit& unit, const QString& text);
void SetUnitAbbrev(AngleUnit& unit, const QString& text);
void SetUnitName(LinearUnit& unit, const QString& text);
void SetUnitName(AngleUnit& unit, const QString& text);

// The current units of the program. They belong to the application object; until it exists
// they live here, and the application object will take them over unchanged.
struct CurrentUnits {
    LinearUnit m_unitLinear;
    AngleUnit m_unitAngle;
};
CurrentUnits& ApplicationUnits();

// The angle record that angle texts are shown and read in: the current angle unit, or the
// working record of an angle-unit dialog while it runs (its caller points it there and back).
extern AngleUnit* g_pCurrentAngleUnit;

// Sets both current units to their defaults (metres with 3 decimals; radians from East,
// anticlockwise, 3 decimals, not reduced) and points g_pCurrentAngleUnit at the angle unit.
// Called once at start-up, before any length or angle is shown.
void InitUnitSettings();
