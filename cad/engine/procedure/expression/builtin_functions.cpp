// The built-in functions: mathematics, trigonometry, texts and the geometric quantities of
// drawing objects. Numbers become texts in the C locale whatever the user's locale is.
#include "cad/engine/procedure/expression/builtin_functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/variable_quantities.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "platform/core/whole_chars.h"

namespace {

// Computes each built-in function from arguments that EvaluateFunction has already counted and
// converted. ComputeFunction switches on the function's row in kFunctionTable, hands texts,
// geometry and number formatting to the helpers here, and writes its outcome into one EvalFnParam,
// whose valid member follows from the result type. Failures come back as run-time error numbers.
// The text helpers cap what they build or cut at kMaxTextValue units and rely on the whole_chars
// functions to keep two-unit characters together. Row order in the table and case numbers in the
// switch must stay in step.
constexpr double kPi = 3.141592653589793;
// Degrees to radians, computed the way the language always has.
const double kGradiRadianti = std::acos(0.0) / 90.0;
constexpr int32_t kMaxDecimals = 8;
constexpr int32_t kMaxCount = 255;

// Widens each char to one UTF-16 unit, which is right only for ASCII such as to_chars produces.
std::u16string AsciiToText(const char* begin, const char* end) {
    std::u16string text(begin, end);
    text.resize(platform::WholeCharsPrefix(text, kMaxTextValue));
    return text;
}

// Takes 64-bit input so that a caller can do its arithmetic before clamping without overflowing 32
// bits.
int32_t Clamp(int64_t v, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::clamp(v, low, high));
}

// The 16 chars hold the longest case, the 11 characters of -2147483648. Zero gets no plus sign
// even when sign is set: 5 gives +5, 0 gives 0.
std::u16string StringInt(int32_t number, int32_t sign) {
    char buffer[16];
    char* at = buffer;
    if (sign != 0 && number > 0) *at++ = '+';
    const auto end = std::to_chars(at, buffer + sizeof buffer, number).ptr;
    return AsciiToText(buffer, end);
}

// The real with dec decimals (0-8) in fixed (format 1), exponent (2) or general notation,
// signed when sign is not 0. A fixed 1e300 needs some 320 characters: the buffer holds any
// double and the text is cut to the longest text value.
std::u16string StringReal(double number, int32_t format, int32_t decimals, int32_t sign) {
    // In general notation this precision counts significant digits, not decimals: 1234.5 with 2
    // becomes 1.2e+03.
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    const std::chars_format style = format == 1   ? std::chars_format::fixed
                                    : format == 2 ? std::chars_format::scientific
                                                  : std::chars_format::general;
    char buffer[400];
    // The first char of the buffer stays free so that a plus sign can be put in front afterwards
    // without moving the digits.
    char* at = buffer + 1;
    auto [end, ec] = std::to_chars(at, buffer + sizeof buffer, number, style, decimals);
    if (ec != std::errc()) return {};
    // A minus is already written by to_chars, so only the other numbers get a sign. Unlike
    // StringInt, this also gives zero a plus.
    if (sign != 0 && *at != '-') *--at = '+';
    return AsciiToText(at, end);
}

// LEFT, RIGHT and MID count UTF-16 units, as LEN does; a cut that would fall inside a character of
// two units leaves that character out whole.
std::u16string Left(const std::u16string& s, int32_t n) {
    // A negative count is clamped to 0 and gives an empty text; the clamp must come before the
    // cast, which would turn -1 into a huge size.
    return std::u16string(platform::WholeCharsLeft(s, static_cast<size_t>(std::clamp(n, 0, kMaxCount))));
}

std::u16string Right(const std::u16string& s, int32_t n) {
    // The count is limited to the text length first, because s.size() - count below is unsigned
    // and would wrap.
    const size_t count = std::min(s.size(), static_cast<size_t>(std::clamp(n, 0, kMaxCount)));
    return s.substr(platform::WholeCharsStart(s, s.size() - count));
}

std::u16string Mid(const std::u16string& s, int32_t k1, int32_t n) {
    // k1 counts from 1, so 2 starts at unit 1; zero and negative positions start at the beginning.
    // Widening before the subtraction keeps the lowest int32 from overflowing.
    const size_t start = static_cast<size_t>(Clamp(static_cast<int64_t>(k1) - 1, 0, kMaxCount));
    if (start >= s.size()) return {};
    const size_t whole = platform::WholeCharsStart(s, start);
    // The end is measured from the requested start, not from the adjusted one, so a character left
    // out at the front shortens the result instead of pulling in more text. Mid of ABCDE with 2
    // and 3 has start 1 and end 4, giving BCD.
    const size_t end = std::min(s.size(), start + static_cast<size_t>(std::clamp(n, 0, kMaxCount)));
    if (whole >= end) return {};
    return std::u16string(platform::WholeCharsLeft(std::u16string_view(s).substr(whole), end - whole));
}

int32_t FindString(const std::u16string& s, const std::u16string& wanted) {
    // An empty text is never found: a search stored with one argument looks for it.
    if (wanted.empty()) return 0;
    // Positions are handed back counted from 1, so 0 is free to mean not found: C in ABCABC gives
    // 3.
    const size_t at = s.find(wanted);
    return at == std::u16string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

void AppendCut(std::u16string& out, std::u16string_view part) {
    // Needs out to hold no more than kMaxTextValue units, since the subtraction is unsigned.
    // Appending at most the remaining room keeps that true for the next call.
    out.append(platform::WholeCharsLeft(part, kMaxTextValue - out.size()));
}

std::u16string Replace(const std::u16string& s, const std::u16string& find, const std::u16string& put) {
    // Nothing to look for: every place would match and the scan would never move on.
    if (find.empty()) return std::u16string(platform::WholeCharsLeft(s, kMaxTextValue));
    std::u16string out;
    std::u16string_view rest(s);
    while (out.size() < kMaxTextValue) {
        const size_t at = rest.find(find);
        if (at == std::u16string_view::npos) {
            AppendCut(out, rest);
            break;
        }
        AppendCut(out, rest.substr(0, at));
        // The search goes on behind the match in the source text, never in the inserted text, so
        // replacing a by aa turns aa into aaaa and still ends. Each pass removes at least one unit
        // because find is not empty.
        rest.remove_prefix(at + find.size());
        AppendCut(out, put);
    }
    return out;
}

std::u16string Trim(const std::u16string& s, bool front, bool back) {
    // Both loops stop where begin and end meet, so a text of nothing but white space becomes
    // empty.
    size_t begin = 0, end = s.size();
    if (front)
        while (begin < end && IsSpaceUnit(s[begin]))
            ++begin;
    if (back)
        while (end > begin && IsSpaceUnit(s[end - 1]))
            --end;
    return s.substr(begin, end - begin);
}

int32_t Geometric(int32_t pos, int32_t code, RecordModulo& module, double& value) {
    // The table's ids from 300 up run parallel to the quantity codes from kGrandezzaNodoX: row 34
    // has id 304 and asks for kGrandezzaNodoX + 4.
    const int32_t quantity = kGrandezzaNodoX + (kFunctionTable[pos].id - 300);
    value = 0.0;
    int32_t status = 0;
    ValoreGeometricoOggetto(module, code, quantity, value, status);
    // Tested ahead of the general positive status so that a quantity that could not be computed
    // keeps its own error.
    if (status == kMessaggioGrandezzaNonCalcolata) return kRunErroreOggetto;
    return status > 0 ? kRunOggettoInesistente : kRunOk;
}

} // namespace

// Maps one unit to one unit, so a text never changes length. Letters without a single-unit capital
// in these ranges, such as 0xDF, come back unchanged.
char16_t UpperUnit(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0x80) return c;
    // 0xF7 is the division sign sitting among the letters; subtracting 0x20 would turn it into the
    // multiplication sign 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: capitals even, except in the runs 0x139-0x148 and 0x179-0x17E.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : static_cast<char16_t>(c - 1);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    }
    // Final sigma 0x3C2 is left alone because 0x3A2, the place 0x20 below it, holds no letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    return c;
}

char16_t LowerUnit(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    // Must come before the Latin Extended-A range, where the even 0x178 would be paired with
    // 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        // 0x130 is kept because its neighbour 0x131 is the dotless i, not its small form; 0x138
        // would otherwise turn into 0x139.
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    return c;
}

bool IsSpaceUnit(char16_t c) {
    // The no-break spaces 0xA0, 0x2007 and 0x202F are not in the list, so trimming keeps them.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x205F || c == 0x3000;
}

int32_t ComputeFunction(int32_t pos, int32_t type, const std::vector<EvalFnParam>& args, RecordModulo& module,
                        EvalFnParam& result) {
    // The result is cleared first, so it must not be one of the arguments. A caller finds unused
    // members at zero or empty.
    result = EvalFnParam{};
    const double x = args.empty() ? 0.0 : args[0].realValue;
    const double y = args.size() > 1 ? args[1].realValue : 0.0;
    double& r = result.realValue;
    const bool integer = type == kTipoIntero;
    switch (pos) {
    case 0:
        if (x < 0) return kRunSqrtNegativo;
        r = std::sqrt(x);
        break;
    case 1:
        // The exponential leaves the range of a double a little above 709.78, so the error is
        // raised here before infinity can arise.
        if (x > 709.0) return kRunOverflowReale;
        r = std::exp(x);
        break;
    case 2:
    case 3:
        if (x <= 0) return kRunLogaritmo;
        r = pos == 2 ? std::log(x) : std::log10(x);
        break;
    case 4:
        r = std::sin(x);
        break;
    case 5:
        r = std::cos(x);
        break;
    case 6:
        r = std::tan(x);
        break;
    case 7:
        // Outside -1 to 1 this gives NaN, as acos does; Evaluate then reports it as
        // kRunOverflowReale.
        r = std::asin(x);
        break;
    case 8:
        r = std::acos(x);
        break;
    case 9:
        r = std::atan(x);
        break;
    case 10:
        r = std::sinh(x);
        break;
    case 11:
        r = std::cosh(x);
        break;
    case 12:
        r = std::tanh(x);
        break;
    case 13:
        r = x * kGradiRadianti;
        break;
    case 14:
        r = x / kGradiRadianti;
        break;
    case 15:
        r = kPi;
        break;
    case 16: {
        // Dividing by the larger side keeps the squares from overflowing: for 3 and 4, s / m is
        // 0.75, the root of 1.5625 is 1.25, and 4 times that is 5. A zero m is caught below, where
        // it would mean 0 / 0.
        const double m = std::max(std::fabs(x), std::fabs(y)), s = std::min(std::fabs(x), std::fabs(y));
        r = m == 0 ? 0.0 : static_cast<double>(static_cast<float>(m * std::sqrt((s / m) * (s / m) + 1)));
        break;
    }
    case 17:
        // The first argument is the abscissa here, while case 25 takes the ordinate first:
        // arguments 0 and 1 give a right angle here and 0 there.
        r = std::atan2(y, x);
        break;
    case 18:
        r = x * std::cos(y);
        break;
    case 19:
        r = x * std::sin(y);
        break;
    case 20:
        if (integer) {
            const int32_t v = args[0].intValue;
            // The lowest int32 has no positive counterpart, so it is returned as it is rather than
            // negated into an overflow.
            result.intValue = v < 0 && v != INT32_MIN ? -v : v;
        } else {
            r = std::fabs(x);
        }
        break;
    case 21:
        if (integer)
            result.intValue = std::min(args[0].intValue, args[1].intValue);
        else
            r = x < y ? x : y;
        break;
    case 22:
        if (integer)
            result.intValue = std::max(args[0].intValue, args[1].intValue);
        else
            r = x > y ? x : y;
        break;
    case 23:
    case 24:
        if (integer)
            result.intValue = args[0].intValue;
        else
            r = pos == 23 ? std::ceil(x) : std::floor(x);
        break;
    case 25:
        r = std::atan2(x, y);
        break;
    case 26:
        result.text = StringInt(args[0].intValue, args[1].intValue);
        break;
    case 27:
        result.text = StringReal(x, args[1].intValue, args[2].intValue, args[3].intValue);
        break;
    case 28:
    case 29:
        result.text = args[0].text;
        for (char16_t& c : result.text)
            c = pos == 28 ? UpperUnit(c) : LowerUnit(c);
        break;
    case 30:
        result.intValue = static_cast<int32_t>(args[0].text.size());
        break;
    case 31:
        result.text = Left(args[0].text, args[1].intValue);
        break;
    case 32:
        result.text = Right(args[0].text, args[1].intValue);
        break;
    case 33:
        result.text = Mid(args[0].text, args[1].intValue, args[2].intValue);
        break;
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
        // Hands back Geometric's own error; the quantity goes straight into the result's real
        // member through r.
        return Geometric(pos, args[0].intValue, module, r);
    case 39:
        result.intValue = FindString(args[0].text, args[1].text);
        break;
    case 40:
        result.text = Replace(args[0].text, args[1].text, args[2].text);
        break;
    case 41:
        result.text.assign(args[0].text.rbegin(), args[0].text.rend());
        break;
    case 42:
        result.text = Trim(args[0].text, true, false);
        break;
    case 43:
        result.text = Trim(args[0].text, false, true);
        break;
    case 44:
        // Drops white space inside the text as well, where cases 42 and 43 touch only the ends.
        for (char16_t c : args[0].text)
            if (!IsSpaceUnit(c)) result.text.push_back(c);
        break;
    default:
        return kRunSimboloNonTrovato;
    }
    return kRunOk;
}
