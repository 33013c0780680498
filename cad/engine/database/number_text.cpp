/*
 * Converts numbers between text fields and binary values. Both readers first try a single pass for
 * the plain form, and only when that fails do they run the syntax check and a slower scan. The
 * check's result then sets how far the scan goes: a bad character at position r leaves the r - 1
 * characters before it to be converted, so the caller gets both the error position and the value
 * of the valid start. Both real paths build their result through Mantissa, so the same digits give
 * the same double either way. Writing is done here for integers, while reals go through
 * FormatNumberForEngine.
 */
#include "cad/engine/database/number_text.h"

#include <algorithm>
#include <cmath>

#include "cad/services/engine_services.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSign(char c) {
    return c == '+' || c == '-';
}
bool IsExponentLetter(char c) {
    return c == 'D' || c == 'E' || c == 'd' || c == 'e';
}

// First and last non-blank positions (1-based); false when the field is all blanks.
bool Bounds(const char* text, int32_t n, int32_t& first, int32_t& last) {
    last = n;
    while (last >= 1 && text[last - 1] == ' ')
        --last;
    if (last < 1) return false;
    first = 1;
    // This loop needs no upper limit because the backward scan has already found a non-blank at
    // last, where it must stop.
    while (text[first - 1] == ' ')
        ++first;
    return true;
}

// CheckDigits over positions from..to (1-based, may be empty), as a position in the field.
int32_t DigitsBetween(const char* text, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) {
        // A range with from past to falls through to 0, which the real check relies on for numbers
        // such as "5." and ".5".
        if (!IsDigit(text[i - 1])) return i;
    }
    return 0;
}

// Largest power of ten held exactly by a double.
constexpr int32_t kExactPowers = 22;

double PowerOfTen(int32_t e) {
    static constexpr double kPowers[kExactPowers + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // e must not be negative, since it indexes the table directly. Above 22 the result of pow may
    // be inexact.
    return e <= kExactPowers ? kPowers[e] : std::pow(10.0, e);
}

// Longest text the number formatter produces.
constexpr int32_t kMaxNumberText = 401;

} // namespace

// Blanks are not skipped here, so "12 " gives 3.
int32_t CheckDigits(const char* text, int32_t n) {
    if (n < 1) return -1;
    return DigitsBetween(text, 1, n);
}

// Checks the form only, not the range: "3000000000" gives 0, and StringToInt4 does the limiting.
int32_t CheckInt4Syntax(const char* text, int32_t n) {
    if (n < 1) return -1;
    int32_t f = 0, l = 0;
    if (!Bounds(text, n, f, l)) return 1;
    if (IsSign(text[f - 1])) {
        ++f;
        // A sign with nothing after it is reported at its own position.
        if (f > l) return l;
    }
    return DigitsBetween(text, f, l);
}

int32_t CheckReal8Syntax(const char* text, int32_t n) {
    if (n < 1) return -1;
    int32_t f = 0, l = 0;
    if (!Bounds(text, n, f, l)) return 1;
    int32_t x = 0;
    for (int32_t i = f; i <= l; ++i) {
        if (IsExponentLetter(text[i - 1])) {
            x = i;
            break;
        }
    }
    // An exponent letter with no mantissa before it, as in "E5", is itself the bad character.
    if (x == f) return f;
    const int32_t mantissaEnd = x ? x - 1 : l;
    if (IsSign(text[f - 1])) {
        ++f;
        if (f > mantissaEnd) return mantissaEnd;
    }
    int32_t point = 0;
    // Only the first point is looked for. A second one fails the digit check below, so "1.2.3"
    // gives 4.
    for (int32_t i = f; i <= mantissaEnd; ++i) {
        if (text[i - 1] == '.') {
            point = i;
            break;
        }
    }
    // A point needs a digit on at least one side; "-." gives 2.
    if (point && f == mantissaEnd) return point;
    if (point) {
        if (const int32_t bad = DigitsBetween(text, f, point - 1)) return bad;
        if (const int32_t bad = DigitsBetween(text, point + 1, mantissaEnd)) return bad;
    } else if (const int32_t bad = DigitsBetween(text, f, mantissaEnd)) {
        return bad;
    }
    if (!x) return 0;
    // An exponent without digits is reported at its letter, not at the end, so that the reader
    // keeps the whole mantissa: "1.5E+" gives 4 and StringToReal8 still reads 1.5 from the first
    // three characters.
    if (x == l) return x;
    int32_t e = x + 1;
    if (IsSign(text[e - 1])) {
        if (e == l) return x;
        ++e;
    }
    if (!IsDigit(text[e - 1])) return x;
    return DigitsBetween(text, e, l);
}

int32_t StringToInt4(int32_t& value, const char* text, int32_t n) {
    // A plain integer of up to nine digits (an optional sign, no blank), which cannot overflow,
    // read in one look; anything else takes the full reading.
    const bool sign = n >= 1 && IsSign(text[0]);
    const int32_t digits = sign ? n - 1 : n;
    if (digits >= 1 && digits <= 9) {
        int32_t m = 0;
        int32_t i = sign ? 1 : 0;
        for (; i < n && IsDigit(text[i]); ++i)
            m = 10 * m + (text[i] - '0');
        if (i == n) {
            value = sign && text[0] == '-' ? -m : m;
            return 0;
        }
    }
    const int32_t r = CheckInt4Syntax(text, n);
    // An empty or blank field, or one whose first character is already bad, leaves value
    // untouched.
    if (r == -1 || r == 1) return r;
    // For "12A" r is 3, so the first two characters are converted and value becomes 12.
    const int32_t count = r == 0 ? n : r - 1;
    // The lowest value is matched as text because the loop below limits the magnitude to
    // 2147483647, one short of what it needs.
    constexpr char kMin[] = "-2147483648";
    constexpr int32_t kMinLength = sizeof kMin - 1;
    if (count >= kMinLength && std::equal(kMin, kMin + kMinLength, text) &&
        std::all_of(text + kMinLength, text + count, [](char c) { return c == ' '; })) {
        value = INT32_MIN;
        return r;
    }
    int64_t m = 0;
    bool negative = false;
    bool started = false;
    for (int32_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (!started && c == ' ') continue;
        if (!started && IsSign(c)) {
            negative = c == '-';
            started = true;
            continue;
        }
        // After the first digit or sign a blank also ends the number, which is how trailing
        // padding is passed over.
        if (!IsDigit(c)) break;
        started = true;
        m = 10 * m + (c - '0');
        // Testing after each digit keeps m far inside 64 bits. A larger number is held at the
        // limit without an error: "3000000000" gives 2147483647.
        if (m > INT32_MAX) {
            m = INT32_MAX;
            break;
        }
    }
    value = static_cast<int32_t>(negative ? -m : m);
    return r;
}

namespace {

// The mantissa as StringToReal8 builds it: up to 16 significant digits in m, the power of ten
// that q moves them by.
struct Mantissa {
    static constexpr int32_t kMaxSignificant = 16;
    double m = 0;
    int32_t significant = 0;
    int32_t q = 0;
    // For "0.0025" the zero before the point is ignored, the two after it take q to -2, and 2 and
    // 5 make m 25 and q -4, so the value is 25 / 10^4.
    void Digit(int d, bool afterPoint) {
        if (significant == 0 && d == 0) {
            if (afterPoint) --q; // a leading zero after the point still moves the point
            return;
        }
        // Digits past the sixteenth are dropped without rounding, but those before the point still
        // raise q to keep the scale: 17 digits before the point give q = 1.
        if (significant < kMaxSignificant) {
            m = 10 * m + d;
            ++significant;
            if (afterPoint) --q;
        } else if (!afterPoint) {
            ++q;
        }
    }
    double Value(bool negative, int32_t e) const {
        // Zero returns early whatever the exponent, and "-0" gives a positive zero.
        if (significant == 0) return 0;
        const int32_t exponent = q + e;
        constexpr double kLargest = 1e300;
        constexpr int32_t kLargestExponent = 300;
        double magnitude;
        // The sum is the count of digits before the decimal point, so "9E299" (1 + 299) is
        // computed and "1E999" becomes 1e300. Negative exponents divide by a positive power,
        // because 10^22 and below are exact while 0.1 is not; beyond that the division is split in
        // two, so pow gets a smaller exponent.
        if (significant + exponent > kLargestExponent)
            magnitude = kLargest;
        else if (exponent >= 0)
            magnitude = m * PowerOfTen(exponent);
        else if (-exponent <= kExactPowers)
            magnitude = m / PowerOfTen(-exponent);
        else
            magnitude = m / PowerOfTen(kExactPowers) / std::pow(10.0, -exponent - kExactPowers);
        return negative ? -magnitude : magnitude;
    }
};

// A plain decimal (an optional sign, digits with at most one point, no blank and no exponent),
// as the exchange files and most fields carry them, read in one look; false, value untouched,
// for anything else, which the full reading then takes.
bool PlainReal(double& value, const char* text, int32_t n) {
    int32_t i = 0;
    bool negative = false;
    if (n > 0 && IsSign(text[0])) {
        negative = text[0] == '-';
        i = 1;
    }
    Mantissa mantissa;
    bool afterPoint = false;
    bool digits = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            mantissa.Digit(c - '0', afterPoint);
            digits = true;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else {
            return false;
        }
    }
    // Without a digit, "", "-" and "." go to the full check, which supplies the error code.
    if (!digits) return false;
    value = mantissa.Value(negative, 0);
    return true;
}

} // namespace

int32_t StringToReal8(double& value, const char* text, int32_t n) {
    if (PlainReal(value, text, n)) return 0;
    const int32_t r = CheckReal8Syntax(text, n);
    if (r == -1 || r == 1) return r;
    const int32_t count = r == 0 ? n : r - 1;
    enum { kStart, kBeforePoint, kAfterPoint, kExponentStart, kExponent } state = kStart;
    constexpr int32_t kMaxExponentDigits = 3;
    Mantissa mantissa;
    bool negative = false;
    int32_t e = 0;
    int32_t exponentDigits = 0;
    bool exponentNegative = false;
    for (int32_t i = 0; i < count; ++i) {
        const char c = text[i];
        // A break inside the switch leaves only the switch, so this flag carries the decision to
        // end the loop.
        bool accepted = true;
        switch (state) {
        case kStart:
            if (c == ' ') break;
            if (IsSign(c)) {
                negative = c == '-';
                state = kBeforePoint;
            } else if (IsDigit(c)) {
                mantissa.Digit(c - '0', false);
                state = kBeforePoint;
            } else if (c == '.') {
                state = kAfterPoint;
            } else {
                accepted = false;
            }
            break;
        case kBeforePoint:
        case kAfterPoint:
            if (IsDigit(c))
                mantissa.Digit(c - '0', state == kAfterPoint);
            else if (c == '.' && state == kBeforePoint)
                state = kAfterPoint;
            else if (IsExponentLetter(c))
                state = kExponentStart;
            else
                accepted = false;
            break;
        case kExponentStart:
        case kExponent:
            if (state == kExponentStart && IsSign(c)) {
                exponentNegative = c == '-';
                state = kExponent;
            } else if (IsDigit(c)) {
                state = kExponent;
                // Leading zeros do not count towards the three exponent digits, so "1E0005" still
                // reads as 10^5.
                if (exponentDigits > 0 || c != '0') {
                    e = 10 * e + (c - '0');
                    ++exponentDigits;
                }
            } else {
                accepted = false;
            }
            break;
        }
        if (!accepted || exponentDigits >= kMaxExponentDigits) break;
    }
    value = mantissa.Value(negative, exponentNegative ? -e : e);
    return r;
}

int32_t Int4ToString(int32_t value, char* text, int32_t width, int32_t alignment) {
    if (width < 1) {
        CADFatalError("Int4ToString");
        return 0;
    }
    std::fill(text, text + width, ' ');
    // The magnitude as unsigned, so that -2147483648 keeps its last digit 8.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[10];
    int32_t count = 0;
    // The body runs at least once, so 0 is written as "0". Digits come out lowest first and are
    // placed from the right end.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int32_t needed = count + (value < 0 ? 1 : 0);
    // A number that does not fit is never cut short: the whole field becomes question marks and
    // the full width is returned.
    if (needed > width) {
        std::fill(text, text + width, '?');
        return width;
    }
    for (int32_t i = 0; i < count; ++i)
        text[width - 1 - i] = digits[i];
    if (value < 0) text[width - 1 - count] = '-';
    if (alignment == 0) return width;
    if (alignment != 1) return 0;
    std::copy(text + width - needed, text + width, text);
    // The shift left leaves old characters behind: -42 in width 6 is "   -42", then "-42-42", and
    // this fill makes it "-42   " with result 3.
    std::fill(text + needed, text + width, ' ');
    return needed;
}

int32_t Real8ToString(double value, char* text, int32_t width, int32_t style, int32_t decimals,
                      int32_t sign) {
    if (width > 0) std::fill(text, text + width, ' ');
    // The formatter writes UTF-16, so the text is built here and then narrowed one character at a
    // time; the width passed on is limited to this array's size.
    char16_t buffer[kMaxNumberText];
    int32_t length = 0;
    if (width > 0)
        FormatNumberForEngine(buffer, length, std::min(width, kMaxNumberText), value, style, decimals, sign);
    // length starts at 0, so a width below 1 ends here too, without the formatter being called.
    if (length < 1) {
        CADFatalError("Real8ToString");
        return length;
    }
    for (int32_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(buffer[i]);
    return length;
}

int32_t Real8ToUCString(double value, char16_t* text, int32_t width, int32_t style, int32_t decimals,
                        int32_t sign) {
    int32_t length = 0;
    // The formatter writes straight into the caller's array, which must hold width characters and
    // is not filled with blanks first.
    if (width > 0) FormatNumberForEngine(text, length, width, value, style, decimals, sign);
    if (length < 1) {
        CADFatalError("Real8ToUCString");
        return length;
    }
    return length;
}
