#include "cad/shell/unit_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/c_number.h"

int32_t LengthPower = 1;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Past this size an angle is brought near the range in one step: subtracting turns one at a time
// would never end for a huge value.
constexpr double kManyTurns = 1e6;
// Remainders below this are rounding noise, not a difference worth showing.
constexpr double kRemainderStep = 1e-9;

QString Number(double value, char conversion, int precision, bool plusSign) {
    std::string text = platform::FormatCNumber(value, conversion, precision, plusSign);
    // A value that rounds to zero is shown without a minus sign ("-0.000" for a tiny negative
    // angle or length would read as a value of its own).
    const size_t mantissaEnd = std::min(text.find_first_of("eE"), text.size());
    const bool zero = text.find('0') < mantissaEnd && text.find_first_of("123456789") >= mantissaEnd;
    if (zero && !text.empty() && text[0] == '-') {
        if (plusSign)
            text[0] = '+';
        else
            text.erase(0, 1);
    }
    return QString::fromStdString(text);
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reduces an angle to 0 ... 2pi (range 1) or -pi ... pi (range 2).
double Reduce(double radians, uint8_t range) {
    if (range != kRangeFullTurn && range != kRangeHalfTurn) return radians;
    if (!std::isfinite(radians)) return radians;
    if (std::fabs(radians) > kManyTurns) radians = std::fmod(radians, kTwoPi);
    const double low = range == kRangeFullTurn ? 0.0 : -kPi;
    const double high = range == kRangeFullTurn ? kTwoPi : kPi;
    while (radians < low)
        radians += kTwoPi;
    while (radians > high)
        radians -= kTwoPi;
    return radians;
}

// A scanner for "<deg><abbrev> <min>' <sec>\"" that matches the way the C library's formatted
// input reads such a pattern: numbers may follow blanks, a blank of the pattern takes any run of
// blanks (also none), other characters must match. Counts the numbers read.
class DegreesReader {
  public:
    explicit DegreesReader(const QString& text) : text_(text.toStdU16String()) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == u' ' || text_[pos_] == u'\t' || text_[pos_] == u'\n'))
            ++pos_;
    }
    bool Literal(const QString& pattern) {
        for (QChar c : pattern) {
            if (c.isSpace()) {
                SkipBlanks();
                continue;
            }
            if (pos_ >= text_.size() || text_[pos_] != c.unicode()) return false;
            ++pos_;
        }
        return true;
    }
    // An integer; negative is set when it was written with a minus sign (also "-0").
    bool Integer(double& value, bool& negative) {
        SkipBlanks();
        size_t p = pos_;
        negative = false;
        if (p < text_.size() && (text_[p] == u'+' || text_[p] == u'-')) negative = text_[p++] == u'-';
        const size_t digits = p;
        double number = 0;
        while (p < text_.size() && text_[p] >= u'0' && text_[p] <= u'9')
            number = number * 10 + (text_[p++] - u'0');
        if (p == digits) return false;
        pos_ = p;
        value = negative ? -number : number;
        return true;
    }
    bool Real(double& value) {
        SkipBlanks();
        std::string ascii;
        for (size_t p = pos_; p < text_.size() && text_[p] < 0x80; ++p)
            ascii += static_cast<char>(text_[p]);
        const size_t n = platform::ReadCNumber(ascii, value);
        pos_ += n;
        return n > 0;
    }

  private:
    std::u16string text_;
    size_t pos_ = 0;
};

// Degrees, minutes and seconds as typed, in degrees; false when fewer than the three numbers
// are there.
bool ReadDegreesMinutesSeconds(const AngleUnit& unit, const QString& text, double& degrees) {
    DegreesReader in(text);
    double d = 0, m = 0, s = 0;
    bool negative = false, ignored = false;
    if (!in.Integer(d, negative) || !in.Literal(UnitAbbrev(unit) + QLatin1Char(' '))) return false;
    if (!in.Integer(m, ignored) || !in.Literal(QStringLiteral("' "))) return false;
    if (!in.Real(s)) return false;
    // The sign written before the degrees belongs to the whole angle: -10° 30' is -10.5°.
    const double total = std::fabs(d) + m / 60 + s / 3600;
    degrees = negative ? -total : total;
    return true;
}

QString FormatDegreesMinutesSeconds(const AngleUnit& unit, const QString& unitText, double degrees) {
    const int decimals = unit.m_nDecimals;
    // Seconds are rounded to the decimals shown, so a carry reaches minutes and degrees and a
    // value never prints 60 seconds or 60 minutes.
    const double total = RoundTo(std::fabs(degrees) * 3600, std::pow(10.0, -decimals));
    const double seconds = std::fmod(total, 60);
    const double minutesInAll = (total - seconds) / 60;
    const double minutes = RoundTo(std::fmod(minutesInAll, 60), 0.01);
    double wholeDegrees = RoundTo((minutesInAll - minutes) / 60, 0.01);
    // The degrees carry the sign of the whole angle, also below one degree (-0° 30'), unless the
    // whole angle rounds to nothing.
    if (degrees < 0 && total > 0) wholeDegrees = -wholeDegrees;
    const QString degreesText =
        QString::fromStdString(platform::FormatCNumber(wholeDegrees, 'f', 0, unit.m_nFlags & kUnitPlusSign));
    return degreesText + unitText + QLatin1Char(' ') + Number(minutes, 'f', 0, false) + QStringLiteral("' ") +
           Number(seconds, 'f', decimals, false) + QLatin1Char('"');
}

} // namespace

QString FormatLength(int32_t power, bool withUnit, bool withRemainder, double value) {
    const LinearUnit& unit = ApplicationUnits().m_unitLinear;
    const char conversion = unit.m_nFormat == 1 ? 'f' : unit.m_nFormat == 2 ? 'e' : 'g';
    const int decimals = power == 0 ? std::max<int>(unit.m_nDecimals, 2) : unit.m_nDecimals;
    const double divisor = power >= 1 && power <= 3 ? std::pow(unit.m_dFactor, power) : 1.0;
    const double number = value / divisor;

    const QString printed = Number(number, conversion, decimals, unit.m_nFlags & kUnitPlusSign);
    QString text = printed + QLatin1Char(' ');
    if (power > 0 && withUnit) {
        text += UnitAbbrev(unit);
        if (power == 2) text += QChar(0xB2);
        if (power == 3) text += QChar(0xB3);
    }
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);

    if (withRemainder) {
        const double rounded = RoundTo(number, kRemainderStep);
        double shown = 0;
        platform::ReadCNumber(printed.toStdString(), shown);
        if (RoundTo(shown, kRemainderStep) != rounded)
            text += QStringLiteral(" [") + Number(rounded - shown, 'g', 6, false) + QLatin1Char(']');
    }
    return text;
}

BOOL ParseNumber(const QString& text, double& value) {
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    if (first == last) {
        value = 0;
        return TRUE;
    }
    const QString body = text.mid(first, last - first);
    // Only ASCII can be a number; anything else makes the text no number.
    for (QChar c : body)
        if (c.unicode() >= 0x80) return FALSE;
    const std::string ascii = body.toStdString();
    double number = 0;
    // A value that is no finite number would reach drawings and files as infinity or "nan".
    if (platform::ReadCNumber(ascii, number) != ascii.size() || !std::isfinite(number)) return FALSE;
    value = number;
    return TRUE;
}

double RoundTo(double value, double step) {
    const double q = value / step;
    return q < 0 ? std::ceil(q - 0.5) * step : std::floor(q + 0.5) * step;
}

BOOL ParseAngle(const AngleUnit& unit, const QString& text, double& radians, bool relative) {
    double value = 0;
    if (unit.m_nKind == kAngleDegMinSec) {
        double degrees = 0;
        if (!ReadDegreesMinutesSeconds(unit, text, degrees) || !std::isfinite(degrees)) return FALSE;
        value = degrees * kRadiansPerDegree;
    } else if (!ParseNumber(text, value)) {
        return FALSE;
    }
    value *= unit.m_dFactor;
    if (unit.m_nFlags & kAngleClockwise) value = kTwoPi - value;
    if (relative) value += unit.m_dZeroDirection;
    radians = Reduce(value, unit.m_nRange);
    return TRUE;
}

QString FormatAngleUnit(const AngleUnit& unit, bool withUnit, bool relative, double radians) {
    const QString unitText = withUnit ? UnitAbbrev(unit) : QString();
    double value = radians;
    if (relative) value -= unit.m_dZeroDirection;
    if (unit.m_nFlags & kAngleClockwise) value = kTwoPi - value;
    value = Reduce(value, unit.m_nRange) / unit.m_dFactor;

    if (unit.m_nKind == kAngleDegMinSec)
        return FormatDegreesMinutesSeconds(unit, unitText, value / kRadiansPerDegree);
    QString text = Number(value, 'f', unit.m_nDecimals, unit.m_nFlags & kUnitPlusSign);
    if (!unitText.isEmpty()) text += QLatin1Char(' ') + unitText;
    return text;
}

QString FormatAngle(bool withUnit, bool relative, double radians) {
    return FormatAngleUnit(*g_pCurrentAngleUnit, withUnit, relative, radians);
}
