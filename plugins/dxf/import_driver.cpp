// The import conversion of a whole DXF document: the drawing module "ImportDXF", one BLOCK module
// per DXF block, the layers in every module, the styles of the tables and the header, then the
// entities of every block and of the ENTITIES section. Records it cannot convert are counted in
// the warning list by their DXF names.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>

#include "platform/core/codepage.h"
#include "plugins/dxf/aci_palette.h"
#include "plugins/dxf/ansi_case.h"
#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/import_context.h"
#include "plugins/dxf/import_converter.h"
#include "plugins/dxf/number_text.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_escapes.h"

namespace {

// A value of the form [-]digits[.digits] with 19 digits at most, whose digits make an integer of
// 53 bits at most and whose fraction has 22 digits at most: the integer and the power of ten are
// exact doubles, so one division rounds the quotient as from_chars rounds the text. False for
// any other text.
bool ShortDecimal(const char* text, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int count = 0;
    int places = 0;
    for (; *p >= '0' && *p <= '9' && count <= 19; ++p, ++count)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9' && count <= 19; ++p, ++count, ++places)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (*p != '\0' || count == 0 || count > 19 || places > 22 || mantissa > (uint64_t{1} << 53)) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowers[places];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

double GroupReal(const char* text) {
    if (text == nullptr) return 0.0;
    double quick = 0.0;
    if (ShortDecimal(text, quick)) return quick;
    // A plain decimal number (no blanks, plus sign or hexadecimal prefix before it) reads the
    // same through from_chars, without strtod's locale look-ups.
    const char* digits = text[0] == '-' ? text + 1 : text;
    if (((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.') &&
        !(digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) {
        double value = 0.0;
        const auto read = std::from_chars(text, text + std::strlen(text), value);
        if (read.ec == std::errc()) return value;
    }
    // Anything else (blanks, a plus sign, hexadecimal) reads in the C locale whatever the user's.
    const double value = dxf::TextToReal(text);
    return std::isfinite(value) ? value : 0.0;
}

int32_t GroupInt(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

const CDXF_GroupCode* FirstGroup(const GroupCodeList& groups, int32_t code) {
    for (const CDXF_GroupCode* group : groups)
        if (group->code == code) return group;
    return nullptr;
}

double FirstReal(const GroupCodeList& groups, int32_t code, double absent) {
    const CDXF_GroupCode* group = FirstGroup(groups, code);
    return group != nullptr ? GroupReal(group->value.Text()) : absent;
}

int32_t FirstInt(const GroupCodeList& groups, int32_t code, int32_t absent) {
    const CDXF_GroupCode* group = FirstGroup(groups, code);
    return group != nullptr ? GroupInt(group->value.Text()) : absent;
}

bool InPaperSpace(const GroupCodeList& groups) {
    for (const CDXF_GroupCode* group : groups) {
        if (group->code == 101) break;
        if (group->code == 67) return GroupInt(group->value.Text()) == 1;
    }
    return false;
}

std::string NameKey(const char* name) {
    std::string key(name != nullptr ? name : "");
    for (char& c : key)
        c = static_cast<char>(AnsiUpper(static_cast<unsigned char>(c)));
    return key;
}

std::u16string HostNameKey(const char* name) {
    std::u16string units = HostUnits(HostName(name != nullptr ? name : ""));
    for (char16_t& unit : units)
        unit = platform::FoldNameUnit(unit);
    return units;
}

std::string HostName(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

CCADString SafeRow(const char* text, int32_t limit) {
    std::string row(text != nullptr ? text : "");
    for (char& c : row)
        if (c == '\r' || c == '\n') c = ' ';
    // The first character of a block marker or of a comment's start goes as its escape, which the
    // host decodes: the value keeps its characters.
    for (size_t at = 0; at + 1 < row.size(); ++at)
        if ((row[at] == '<' && row[at + 1] == '>') || row.compare(at, 3, "!!!") == 0)
            row.replace(at, 1, row[at] == '<' ? "\\U+003C" : "\\U+0021");
    // limit units as the host holds the value, an escape counting as the unit it stands for: the
    // host reads a name or a label only when it fits its field so. The cut never ends inside the
    // escape of a character.
    if (static_cast<int64_t>(row.size()) > limit)
        row.resize(Utf16Prefix(row, static_cast<size_t>(std::max(limit, 0))));
    return CCADString(row.c_str());
}

CCADString FittedName(const char* base, const std::string& suffix, int32_t limit) {
    const int32_t room = std::max(limit - static_cast<int32_t>(suffix.size()), 0);
    // The base ends without a blank, which the host would drop before the suffix is reached.
    std::string name = HostName(SafeRow(base, room).Text());
    name += suffix;
    return CCADString(name.c_str());
}

namespace {

// True when the shortest digits of value (a normal value) may differ from its "%.16G" or "%.17G"
// rounding: for a power of two, whose round-trip interval is narrower below than above, and for a
// value whose exact decimal expansion has at most 18 significant digits, which may lie halfway
// between two texts of 16 or 17 digits. An integer of such a length is never halfway (it would
// need more than 53 bits), nor a fraction of more than 26 binary places (its expansion is longer).
bool MayBeHalfway(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (mantissa == 0) return true;
    mantissa |= uint64_t{1} << 52;
    int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;
    if (exponent >= 0 || exponent < -26) return false;
    // The significant digits of value are those of mantissa × 5^-exponent.
    constexpr uint64_t kEighteenDigits = 1000000000000000000ULL;
    uint64_t digits = mantissa;
    for (int i = exponent; i < 0 && digits < kEighteenDigits; ++i)
        digits *= 5;
    return digits < kEighteenDigits;
}

// "%.15G" to "%.17G" (the first that reads back as value) of a normal or zero value, built from its
// shortest digits: rounding to 15 digits gives back shortest digits of 15 or fewer; shortest digits
// of 16 or 17 are the closest of that length, so the rounding to that length gives them too, and
// shorter roundings cannot read back. The end of the text, or null and nothing written for the
// values that need the rounding itself (MayBeHalfway, values that are not normal).
char* RoundTripReal(double value, char* text, size_t size) {
    if (!(std::isnormal(value) || value == 0.0) || size < 32) return nullptr;
    char shortest[40];
    const char* end =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
    // The text is d[.ddd]e±dd: the digits are the first and those after the point.
    const char* p = shortest;
    if (*p == '-') ++p;
    const auto* e = static_cast<const char*>(std::memchr(p, 'e', static_cast<size_t>(end - p)));
    if (e == nullptr || e - p > 24) return nullptr;
    char digits[24];
    int count = 1;
    digits[0] = *p;
    if (e - p > 2) {
        std::memcpy(digits + 1, p + 2, static_cast<size_t>(e - p - 2));
        count += static_cast<int>(e - p - 2);
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    while (count > 0 && digits[count - 1] == '0')
        --count;
    if (count > 17 || (count > 15 && MayBeHalfway(value))) return nullptr;
    const int precision = count > 15 ? count : 15;
    char* out = text;
    if (std::signbit(value)) *out++ = '-';
    if (count == 0) {
        *out++ = '0';
    } else if (exponent < -4 || exponent >= precision) {
        *out++ = digits[0];
        if (count > 1) *out++ = '.';
        for (int i = 1; i < count; ++i)
            *out++ = digits[i];
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) *out++ = '0';
        out = std::to_chars(out, text + size - 1, magnitude).ptr;
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        for (int i = 0; i < count; ++i)
            *out++ = digits[i];
    } else {
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) *out++ = '.';
        for (int i = exponent + 1; i < count; ++i)
            *out++ = digits[i];
    }
    *out = '\0';
    return out;
}

// The digits of value (between 1E-4 and 1E15, its shortest digits starting at 10^exponent)
// rounded to n significant digits (16 or 17) from its exact binary value, half to even as
// "%.*G" rounds, and whether they read back as value. Reading back is decided exactly too:
// value is M·2^E with M of 53 bits (not a power of two, so its neighbours lie 2^E either side),
// and the digits c stand for c/10^k with k = n - 1 - exponent; they read back when c/10^k lies
// closer to value than half of 2^E, that is when 2·|c·2^t - M·5^k| < 5^k with t = -(k + E).
// False when the digits cannot be had so (a tie to break, or rounding up to n + 1 digits).
__extension__ using Unsigned128 = unsigned __int128;

bool ExactDigits(double value, int exponent, int n, uint64_t& digits, bool& readsBack) {
    static constexpr auto kFives = [] {
        std::array<uint64_t, 21> fives{};
        uint64_t five = 1;
        for (uint64_t& entry : fives) {
            entry = five;
            five *= 5;
        }
        return fives;
    }();
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
    const int k = n - 1 - exponent; // 1 ... 20
    const Unsigned128 power = kFives[static_cast<size_t>(k)];
    const Unsigned128 scaled = static_cast<Unsigned128>(mantissa) * power; // below 2^100
    const int shift = k + binaryExponent;
    Unsigned128 c = 0;
    if (shift >= 0) {
        if (shift > 20) return false;
        c = scaled << shift;
        readsBack = true;
    } else {
        const int t = -shift;
        if (t > 60) return false;
        c = scaled >> t;
        const Unsigned128 rest = scaled - (c << t);
        const Unsigned128 half = static_cast<Unsigned128>(1) << (t - 1);
        if (rest > half || (rest == half && (c & 1) != 0)) ++c;
        const Unsigned128 back = c << t;
        const Unsigned128 distance = back > scaled ? back - scaled : scaled - back;
        if (2 * distance == power) return false; // a tie of the reader: left to the slow path
        readsBack = 2 * distance < power;
    }
    uint64_t low = 1;
    for (int i = 1; i < n; ++i)
        low *= 10;
    if (c < low || c >= static_cast<Unsigned128>(low) * 10) return false;
    digits = static_cast<uint64_t>(c);
    return true;
}

// Writes the n decimal digits of value (below 10^n, with leading zeros) into out, two at a time.
void WriteDigits(uint64_t value, int n, char* out) {
    static constexpr auto kPairs = [] {
        std::array<char, 200> pairs{};
        for (int i = 0; i < 100; ++i) {
            pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
            pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    int at = n;
    while (at >= 2) {
        const uint64_t pair = value % 100;
        value /= 100;
        at -= 2;
        std::memcpy(out + at, &kPairs[static_cast<size_t>(2 * pair)], 2);
    }
    if (at == 1) out[0] = static_cast<char>('0' + value);
}

// The text RoundTripReal writes for a value between 1E-4 and 1E15 (most coordinates of a
// drawing), without looking for its shortest digits: such a value is written in fixed notation.
// Of at most 15 significant digits, scaled to 15 digits it is the one integer m whose m / 10^d
// (an exact integer divided by an exact power of ten, so rounded as a reader rounds the text)
// gives the value back, and m's digits without its trailing zeros are the shortest. Otherwise,
// unless the value may lie halfway between two texts (MayBeHalfway), its shortest digits are its
// rounding to 16 digits when that reads back, else to 17 (ExactDigits). The end of the text, or
// null and nothing written for any other value.
char* FixedReal(double value, char* text) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // The doubles nearest to 1E-4 ... 1E15: a value at or above the one of 10^e has shortest
    // digits that start at 10^e, below it they start lower.
    static constexpr double kLimits[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                         1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = std::fabs(value);
    if (!(magnitude >= kLimits[0] && magnitude < kLimits[19])) return nullptr;
    int exponent = -4;
    while (magnitude >= kLimits[exponent + 5])
        ++exponent;
    const int places = 14 - exponent; // 0 ... 18
    const double scaled = std::nearbyint(magnitude * kPowers[places]);
    uint64_t digitsValue = 0;
    int size = 15;
    if (scaled >= 1e14 && scaled < 1e15 && scaled / kPowers[places] == magnitude) {
        digitsValue = static_cast<uint64_t>(scaled);
    } else {
        if (MayBeHalfway(magnitude)) return nullptr;
        bool readsBack = false;
        size = 16;
        if (!ExactDigits(magnitude, exponent, 16, digitsValue, readsBack)) return nullptr;
        if (!readsBack) {
            size = 17;
            if (!ExactDigits(magnitude, exponent, 17, digitsValue, readsBack) || !readsBack) return nullptr;
        }
    }
    // Trailing zeros are not written.
    int count = size;
    static constexpr struct {
        int step;
        uint64_t power;
    } kSteps[] = {{8, 100000000}, {4, 10000}, {2, 100}, {1, 10}};
    for (const auto& [step, power] : kSteps) {
        if (count > step && digitsValue % power == 0) {
            digitsValue /= power;
            count -= step;
        }
    }
    char digits[24];
    WriteDigits(digitsValue, count, digits);
    char* out = text;
    if (std::signbit(value)) *out++ = '-';
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<size_t>(count));
        out += count;
    } else {
        const int whole = count < exponent + 1 ? count : exponent + 1;
        std::memcpy(out, digits, static_cast<size_t>(whole));
        out += whole;
        for (int i = whole; i <= exponent; ++i)
            *out++ = '0';
        if (count > exponent + 1) {
            *out++ = '.';
            std::memcpy(out, digits + exponent + 1, static_cast<size_t>(count - exponent - 1));
            out += count - exponent - 1;
        }
    }
    *out = '\0';
    return out;
}

} // namespace

char* ExchangeRealText(double value, char* text) {
    if (char* end = FixedReal(value, text)) return end;
    if (char* end = RoundTripReal(value, text, kExchangeRealSize)) return end;
    // to_chars with a precision writes what "%.*g" writes, in the C locale and much faster; its
    // letters (exponent, inf, nan) are then made upper case as "%G" has them.
    char* end = text;
    for (int precision = 15; precision <= 17; ++precision) {
        const auto format = std::chars_format::general;
        end = std::to_chars(text, text + kExchangeRealSize - 1, value, format, precision).ptr;
        *end = '\0';
        double back = 0.0;
        std::from_chars(text, end, back);
        if (back == value) break;
    }
    for (char* c = text; c < end; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    return end;
}

CCADString ExchangeReal(double value) {
    char text[kExchangeRealSize];
    const char* end = ExchangeRealText(value, text);
    return CCADString(text, static_cast<int32_t>(end - text));
}

namespace {

// The iconv name of a $DWGCODEPAGE value ("ANSI_1251" gives "CP1251", "DOS850" gives "CP850");
// empty for the host's own code page and for names this import does not know.
std::string CodePageName(const char* value) {
    std::string page;
    for (const char* c = value; *c != '\0'; ++c)
        page += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
    std::string digits;
    if (page.rfind("ANSI_", 0) == 0)
        digits = page.substr(5);
    else if (page.rfind("DOS", 0) == 0)
        digits = page.substr(3);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits == "1252")
        return {};
    return "CP" + digits;
}

// 1 when text holds UTF-8 sequences (at least one) and no byte above 0x7F outside one, 0 when it
// holds only bytes below 0x80, -1 when it holds a byte UTF-8 does not read there.
int32_t Utf8Evidence(const char* text) {
    int32_t found = 0;
    for (const auto* at = reinterpret_cast<const unsigned char*>(text); *at != 0;) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const int32_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                             : lead >= 0xE0 && lead <= 0xEF ? 2
                             : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                            : -1;
        if (more < 0) return -1;
        for (int32_t k = 1; k <= more; ++k)
            if ((at[k] & 0xC0) != 0x80) return -1;
        at += 1 + more;
        found = 1;
    }
    return found;
}

// True when the names of the file's tables and blocks are UTF-8, whatever code page its header
// names: some of them hold UTF-8 sequences and none holds a byte outside one. A name in a code
// page of one byte a character (Cyrillic, Greek, Central European letters in a row) is very
// seldom UTF-8 too, so the names tell how the file's writer wrote its texts.
bool NamesAreUtf8(const CDXFFile& document) {
    bool some = false;
    auto take = [&some](const char* name) {
        const int32_t evidence = Utf8Evidence(name);
        some = some || evidence > 0;
        return evidence >= 0;
    };
    for (const CDXF_TABLE* table : document.tables)
        for (const CDXF_TableEntry* entry : table->entries)
            for (const CDXF_GroupCode* group : entry->codes)
                if (group->code == 2 && !take(group->value.Text())) return false;
    for (const CDXF_BLOCK* block : document.blocks)
        if (!take(block->name.Text())) return false;
    return some;
}

} // namespace

DxfImportSession::DxfImportSession(CDXFFile& document, CCIF_ExportClass& model, int32_t skipEmptyTexts)
    : document(document), model(model), skipEmptyTexts(skipEmptyTexts) {
    CCADString version;
    if (document.header.GetValue(version, "$ACADVER", 1) != 0)
        utf8Texts_ = std::strncmp(version.Text(), "AC", 2) == 0 && std::atoi(version.Text() + 2) >= 1021;
    // An older file whose writer wrote UTF-8 but named a code page in its header: read as UTF-8,
    // its names come in whole and no character is told as lost that was not.
    if (!utf8Texts_) utf8Texts_ = NamesAreUtf8(document);
    CCADString codePage;
    if (!utf8Texts_ && document.header.GetValue(codePage, "$DWGCODEPAGE", 3) != 0) {
        const std::string name = CodePageName(codePage.Text());
        if (!name.empty()) {
            iconv_t handle = iconv_open("UTF-8", name.c_str());
            if (handle != reinterpret_cast<iconv_t>(-1)) codePage_ = handle;
        }
    }
}

DxfImportSession::~DxfImportSession() {
    if (codePage_ != nullptr) iconv_close(static_cast<iconv_t>(codePage_));
}

std::string DxfImportSession::TextOf(const std::string& text) const {
    bool lost = false;
    std::string converted = Converted(text, lost);
    if (lost) ++lostTexts_;
    return converted;
}

std::vector<std::string> DxfImportSession::TextOf(const std::vector<std::string>& parts) const {
    bool lost = false;
    std::vector<std::string> converted;
    converted.reserve(parts.size());
    for (const std::string& part : parts)
        converted.push_back(Converted(part, lost));
    if (lost) ++lostTexts_;
    return converted;
}

std::string DxfImportSession::NameOf(const std::string& text) const {
    bool lost = false;
    std::string converted = Converted(text, lost);
    if (lost) lostNames_.insert(text);
    return converted;
}

CCADString DxfImportSession::FittedFileName(char kind, const std::string& name, int32_t limit) const {
    const std::string held = HostName(name);
    const CCADString whole = SafeRow(held.c_str(), INT32_MAX);
    if (Utf16Length(whole.Text()) <= static_cast<size_t>(std::max(limit, 0))) return whole;
    shortNames_.insert(kind + NameKey(name.c_str()));
    return CCADString(HostName(SafeRow(held.c_str(), limit).Text()).c_str());
}

std::string DxfImportSession::KeyOf(const std::string& text) const {
    bool lost = false;
    return Converted(text, lost);
}

bool HexDigits(const std::string& text, size_t from, size_t count, uint32_t& value) {
    if (from + count > text.size()) return false;
    value = 0;
    for (size_t k = from; k < from + count; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

namespace {

// The character of a double-byte code page that "\M+nXXXX" names (n: 1 Japanese, 2 traditional
// Chinese, 3 Korean Wansung, 4 Korean Johab, 5 simplified Chinese; XXXX its two bytes) in UTF-8;
// a byte UTF-8 never holds (FF) when the page or the character is unknown, so that it is told as
// lost.
std::string DoubleByteCharacter(char page, uint32_t bytes) {
    static const char* const kPages[] = {"CP932", "CP950", "CP949", "JOHAB", "CP936"};
    if (page < '1' || page > '5') return "\xFF";
    iconv_t handle = iconv_open("UTF-8", kPages[page - '1']);
    if (handle == reinterpret_cast<iconv_t>(-1)) return "\xFF";
    char in[2] = {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
    char out[8] = {};
    char* from = in;
    char* to = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    const bool done = iconv(handle, &from, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(handle);
    return done && to > out ? std::string(out, static_cast<size_t>(to - out)) : std::string("\xFF");
}

// "\U+XXXX", the form in which files write a character their code page lacks, and "\M+nXXXX",
// the form of a character of a double-byte code page, as that character in UTF-8. A doubled
// backslash (an escaped one of a paragraph text) is kept as it stands.
std::string UnicodeEscapesToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i++];
            continue;
        }
        if (text[i + 1] == '\\') {
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        uint32_t code = 0;
        if (i + 3 < text.size() && text[i + 1] == 'M' && text[i + 2] == '+' &&
            HexDigits(text, i + 4, 4, code)) {
            out += DoubleByteCharacter(text[i + 3], code);
            i += 8;
            continue;
        }
        const bool escape = i + 2 < text.size() && text[i + 1] == 'U' && text[i + 2] == '+' &&
                            HexDigits(text, i + 3, 4, code);
        if (!escape || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
            out += text[i++];
            continue;
        }
        const char16_t character = static_cast<char16_t>(code);
        out += platform::Utf16ToUtf8(std::u16string_view(&character, 1));
        i += 7;
    }
    return out;
}

} // namespace

std::string DxfImportSession::Converted(const std::string& text, bool& lost) const {
    const bool escapes = text.find("\\U+") != std::string::npos || text.find("\\M+") != std::string::npos;
    if (utf8Texts_) return Utf8ToHost(escapes ? UnicodeEscapesToUtf8(text) : text, lost);
    if (codePage_ == nullptr) {
        if (!escapes) return text;
        return Utf8ToHost(UnicodeEscapesToUtf8(platform::Utf16ToUtf8(platform::AnsiToUtf16(text))), lost);
    }
    // The file's code page through UTF-8; a byte the code page lacks becomes "?".
    iconv_t handle = static_cast<iconv_t>(codePage_);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::string utf8(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* out = utf8.data();
    size_t outLeft = utf8.size();
    while (inLeft > 0) {
        if (iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG || outLeft == 0) break;
        *out++ = '?', --outLeft;
        lost = true;
        ++in, --inLeft;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    utf8.resize(utf8.size() - outLeft);
    return Utf8ToHost(escapes ? UnicodeEscapesToUtf8(utf8) : utf8, lost);
}

char UnicodeToHost(uint32_t code) {
    // The empty set and the diameter sign stand for a diameter, as "%%c" does.
    if (code == 0x2205 || code == 0x2300) return '\xF8';
    // The C1 control characters are none of the code page's (its bytes 0x80-0x9F stand for other
    // characters, or for none), nor is a character beyond 16 bits.
    if ((code >= 0x80 && code < 0xA0) || code > 0xFFFF) return '?';
    return static_cast<char>(platform::UnicodeToAnsi(static_cast<char16_t>(code)));
}

std::string DxfImportSession::Utf8ToHost(const std::string& text, bool& lost) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        size_t length = 1;
        if (lead >= 0xC0 && lead < 0xE0)
            code = lead & 0x1F, length = 2;
        else if (lead >= 0xE0 && lead < 0xF0)
            code = lead & 0x0F, length = 3;
        else if (lead >= 0xF0 && lead < 0xF8)
            code = lead & 0x07, length = 4;
        else if (lead >= 0x80)
            code = '?';
        bool whole = i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!whole) code = '?', length = 1;
        i += length;
        const char byte = UnicodeToHost(code);
        // A character the code page lacks keeps its escape; a control character, a broken
        // sequence or a surrogate half on its own are no character to keep.
        const bool keepable = whole && byte == '?' && code != '?' && code >= 0xA0 &&
                              !(code >= 0xD800 && code < 0xE000) && code <= 0x10FFFF;
        if (keepable) {
            out += CharacterEscape(code);
            continue;
        }
        if (byte == '?' && lead != '?') lost = true;
        out += byte;
    }
    return out;
}

ImportLayer* DxfImportSession::MakeLayer(const char* name, int32_t colour, int32_t flags, int32_t plotted,
                                         const char* lineType, int32_t lineweight) {
    std::string key = NameKey(name);
    auto found = layers_.find(key);
    if (found != layers_.end()) return &found->second;
    int32_t j = layerCount_;
    if (j >= 255) {
        // The host numbers layers -127 to 127: layers past the 255th are folded into layer "0".
        CountUnsupported("LAYER");
        ImportLayer zero = layers_.at(firstLayerKey_);
        zero.zero = false;
        return &layers_.emplace(key, zero).first->second;
    }
    if (layerCount_++ == 0) firstLayerKey_ = key;
    ImportLayer layer;
    layer.zero = key == "0";
    layer.number = j <= 127 ? j : j - 255;
    layer.colour = colour < 0 ? -colour : colour;
    int32_t lf = 0;
    if (colour < 0 || (flags & 1) != 0) lf |= 1;
    if ((flags & 4) != 0) lf |= 2;
    if (plotted == 0 || (flags & 1) != 0) lf |= 8;
    layer.hidden = lf & 1;
    layer.lineweight = lineweight;
    if (lineType != nullptr && lineType[0] != '\0') layer.lineType = lineType;
    CCIF_Module* drawing = model.modules.front().get();
    auto exchange = std::make_unique<CCIF_Layer>();
    // The host holds a layer name of kLayerNameLimit units, without blanks at either end: names
    // the host would take for one (names that share their first characters, or that differ only
    // by such blanks) stay apart by a number, as the file's own layers are apart.
    exchange->name = FittedFileName('L', name, kLayerNameLimit);
    for (int32_t n = 1; !layerNames_.insert(HostNameKey(exchange->name.Text())).second; ++n)
        exchange->name = FittedName(HostName(name).c_str(), "_" + std::to_string(n), kLayerNameLimit);
    exchange->AddKey("LN", exchange->name.Text());
    exchange->AddKeyInt("HM", drawing->number);
    exchange->number = layer.number;
    exchange->AddKeyInt("HL", layer.number);
    exchange->lineTypeName = layer.lineType;
    exchange->AddKeyInt("LF", lf);
    exchange->hidden = layer.hidden;
    exchange->colour = layer.colour;
    exchange->AddKeyInt("LC", layer.colour >= 1 && layer.colour <= 255 ? AciToRgb(layer.colour) : 0);
    layer.index = static_cast<int32_t>(drawing->layers.size());
    for (size_t m = 1; m < model.modules.size(); ++m) {
        auto copy = std::make_unique<CCIF_Layer>(*exchange);
        copy->SetKey("HM", std::to_string(model.modules[m]->number).c_str());
        model.modules[m]->layers.push_back(std::move(copy));
    }
    drawing->layers.push_back(std::move(exchange));
    return &layers_.emplace(key, layer).first->second;
}

void DxfImportSession::ImportLayers(const CDXF_TABLE& table) {
    for (const CDXF_TableEntry* entry : table.entries) {
        const CDXF_GroupCode* name = FirstGroup(entry->codes, 2);
        const CDXF_GroupCode* lineType = FirstGroup(entry->codes, 6);
        MakeLayer(NameOf(name != nullptr ? name->value.Text() : "").c_str(), FirstInt(entry->codes, 62, 7),
                  FirstInt(entry->codes, 70, 0), FirstInt(entry->codes, 290, 1),
                  lineType != nullptr ? NameOf(lineType->value.Text()).c_str() : nullptr,
                  FirstInt(entry->codes, 370, -3));
    }
}

ImportLayer* DxfImportSession::LayerFor(const GroupCodeList& groups) {
    const CDXF_GroupCode* group = FirstGroup(groups, 8);
    const char* text = group != nullptr && !group->value.IsEmpty() ? group->value.Text() : "0";
    // Layers are only ever added, so a text keeps the layer it found first.
    auto known = layersByText_.find(std::string_view(text));
    if (known != layersByText_.end()) return known->second;
    const std::string name = NameOf(text);
    auto found = layers_.find(NameKey(name.c_str()));
    ImportLayer* layer =
        found != layers_.end() ? &found->second : MakeLayer(name.c_str(), 7, 0, 1, nullptr, -3);
    layersByText_.emplace(text, layer);
    return layer;
}

ImportLayer* DxfImportSession::LayerShownOn(ImportLayer* own, ImportLayer* insert) {
    auto [found, added] = shownOn_.try_emplace({own, insert}, *own);
    if (added) {
        found->second.number = insert->number;
        found->second.index = insert->index;
        found->second.hidden = insert->hidden;
    }
    return &found->second;
}

CCIF_Module* DxfImportSession::BlockModule(const char* name) const {
    auto found = blockModules_.find(NameKey(KeyOf(name).c_str()));
    return found != blockModules_.end() ? found->second : nullptr;
}

void DxfImportSession::AddBlockModule(const char* name, CCIF_Module* module) {
    blockModules_.emplace(NameKey(KeyOf(name).c_str()), module);
}

bool DxfImportSession::FindEmptyBlocks(const BlockList& blocks) {
    // Each block's own drawn entities and the blocks it places (with the row of the first INSERT
    // of each), from its entity list or its packed twin; a block places nothing when it draws
    // nothing and every block it places is empty too.
    struct Placement {
        const CCIF_Module* placed;
        int32_t row;
    };
    std::unordered_map<const CCIF_Module*, std::vector<Placement>> places;
    std::unordered_map<const CCIF_Module*, std::vector<const CCIF_Module*>> placedBy;
    std::vector<const CCIF_Module*> drawing;
    for (const CDXF_BLOCK* block : blocks) {
        if (block->module == nullptr) continue;
        bool draws = false;
        auto place = [&](const char* name, int32_t row) {
            const CCIF_Module* placed = BlockModule(name);
            if (placed == nullptr || placed == block->module) return;
            places[block->module].push_back({placed, row});
            placedBy[placed].push_back(block->module);
        };
        for (const CDXF_ENTITY* entity : block->entities) {
            if (InPaperSpace(entity->groups)) continue;
            if (std::strcmp(entity->name.Text(), "INSERT") == 0) {
                const CDXF_GroupCode* name = FirstGroup(entity->groups, 2);
                if (name != nullptr) place(name->value.Text(), 0);
            } else {
                draws = draws || EntityConverter::Draws(entity->name.Text());
            }
        }
        for (const std::string& kind : block->packedEntities.Kinds())
            draws = draws || EntityConverter::Draws(kind.c_str());
        for (const auto& [name, row] : block->packedEntities.InsertedBlocks())
            place(name.c_str(), row);
        emptyBlocks_.insert(block->module);
        if (draws) drawing.push_back(block->module);
    }
    // From the blocks that draw, to every block that places one of them, however deep.
    while (!drawing.empty()) {
        const CCIF_Module* module = drawing.back();
        drawing.pop_back();
        if (emptyBlocks_.erase(module) == 0) continue;
        auto found = placedBy.find(module);
        if (found == placedBy.end()) continue;
        for (const CCIF_Module* placer : found->second)
            if (emptyBlocks_.count(placer) != 0) drawing.push_back(placer);
    }
    // Blocks that place each other, directly or through others, cannot become modules: the
    // drawing would hold itself. Only blocks that draw something are placed at all. A walk
    // without recursion, so that blocks nested thousands deep need no deep stack.
    enum : uint8_t { kUnseen = 0, kOnPath = 1, kDone = 2 };
    std::unordered_map<const CCIF_Module*, uint8_t> state;
    for (const CDXF_BLOCK* block : blocks) {
        const CCIF_Module* start = block->module;
        if (start == nullptr || state[start] != kUnseen || PlacesNothing(start)) continue;
        std::vector<std::pair<const CCIF_Module*, size_t>> path{{start, 0}};
        state[start] = kOnPath;
        while (!path.empty()) {
            auto& [module, next] = path.back();
            auto edges = places.find(module);
            if (edges == places.end() || next >= edges->second.size()) {
                // Every block it places is done: its nesting is one more than theirs.
                int32_t deepest = 0;
                if (edges != places.end())
                    for (const Placement& edge : edges->second)
                        deepest = std::max(deepest, NestingOf(edge.placed));
                nesting_[module] = deepest + 1;
                state[module] = kDone;
                path.pop_back();
                continue;
            }
            const Placement& edge = edges->second[next++];
            if (PlacesNothing(edge.placed)) continue;
            uint8_t& seen = state[edge.placed];
            if (seen == kOnPath) {
                NoteRefusal(edge.row, kRefusalRecursion);
                return false;
            }
            if (seen == kUnseen) {
                seen = kOnPath;
                path.emplace_back(edge.placed, 0);
            }
        }
    }
    return true;
}

namespace {

// A module name unique among the names taken so far as the host compares them (HostNameKey),
// within the units the host holds of a module name: a number that makes it unique takes the place
// of its last characters.
CCADString UniqueModuleName(const DxfImportSession& session, const std::string& name,
                            std::unordered_set<std::u16string>& taken) {
    CCADString base = session.FittedFileName('B', name, kModuleNameLimit);
    if (base.IsEmpty()) base = "BLOCK";
    CCADString result = base;
    for (int n = 1; taken.count(HostNameKey(result.Text())) != 0; ++n)
        result = FittedName(base.Text(), "_" + std::to_string(n), kModuleNameLimit);
    taken.insert(HostNameKey(result.Text()));
    return result;
}

// True for the block of a layout: the model space ("*Model_Space", "$MODEL_SPACE" in R12) or a
// paper space ("*Paper_Space", "*Paper_Space0", ...; "$PAPER_SPACE"). The model space's entities
// stand in the ENTITIES section, which the drawing module takes, and a paper space is no part of
// the drawing: neither becomes a block module.
bool LayoutBlock(const char* name) {
    const CCADString upper = AnsiUpperText(name);
    const char* text = upper.Text();
    if (text[0] != '*' && text[0] != '$') return false;
    return std::strcmp(text + 1, "MODEL_SPACE") == 0 || std::strncmp(text + 1, "PAPER_SPACE", 11) == 0;
}

// The height of the first "*Active" viewport, the size point marks are measured against.
double ReferenceSize(const TableList& tables) {
    for (const CDXF_TABLE* table : tables) {
        if (table->kind != kTableVport) continue;
        for (const CDXF_TableEntry* entry : table->entries) {
            const CDXF_GroupCode* name = FirstGroup(entry->codes, 2);
            if (name == nullptr || std::strcmp(name->value.Text(), "*Active") != 0) continue;
            const CDXF_GroupCode* height = FirstGroup(entry->codes, 40);
            return height != nullptr ? GroupReal(height->value.Text()) * runState.unitScale : 1.0;
        }
        return 1.0;
    }
    return 1.0;
}

} // namespace

int32_t CDXFFile::ToExchange(CCIF_ExportClass& model, int32_t skipEmptyBlocks, int32_t skipEmptyTexts) {
    runState.styleSerial = 0;
    runState.objectSerial = 0;
    ClearUnsupported();
    if (model.progressWindow != nullptr) {
        int64_t total = tables.count + 2 * static_cast<int64_t>(entities.count + packedEntities.Count());
        for (const CDXF_BLOCK* block : blocks)
            total += 2 * static_cast<int64_t>(block->entities.count + block->packedEntities.Count());
        SendProgress(model.progressWindow, 0, static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total));
    }
    auto drawing = std::make_unique<CCIF_Module>();
    drawing->kind = 0;
    drawing->number = ++runState.styleSerial;
    drawing->marked = 1;
    drawing->spoolObjects = model.spoolObjects;
    drawing->AddKey("NM", "ImportDXF");
    drawing->AddKeyInt("HM", drawing->number);
    drawing->AddKey("LM", "1");
    model.modules.push_back(std::move(drawing));

    DxfImportSession session(*this, model, skipEmptyTexts);
    std::unordered_set<std::u16string> takenNames{HostNameKey("ImportDXF")};
    for (CDXF_BLOCK* block : blocks) {
        block->module = nullptr;
        if (skipEmptyBlocks != 0 && block->entities.count == 0 && block->packedEntities.Count() == 0)
            continue;
        if (LayoutBlock(block->name.Text())) {
            // A paper-space layout is no part of the drawing, but what it holds is told: its
            // entities, each with the sub-records that belong to it.
            const CCADString upper = AnsiUpperText(block->name.Text());
            if (std::strstr(upper.Text(), "PAPER_SPACE") != nullptr) {
                int64_t n = block->packedEntities.EntityCount();
                for (const CDXF_ENTITY* entity : block->entities)
                    n += SubRecord(entity->name.Text()) ? 0 : 1;
                for (; n > 0; --n)
                    CountUnsupported(kPaperSpaceLabel);
            }
            continue;
        }
        auto module = std::make_unique<CCIF_Module>();
        module->kind = 1;
        module->spoolObjects = model.spoolObjects;
        module->number = ++runState.styleSerial;
        module->AddKey("NM",
                       UniqueModuleName(session, session.NameOf(block->name.Text()), takenNames).Text());
        module->AddKeyInt("HM", module->number);
        block->module = module.get();
        session.AddBlockModule(block->name.Text(), module.get());
        model.modules.push_back(std::move(module));
    }

    if (!session.FindEmptyBlocks(blocks)) return kDxfSyntaxError;
    // How deep the drawing's INSERTs nest blocks, for the notice: the program draws only so deep.
    runState.deepestNesting = 0;
    auto nesting = [&](const char* name) {
        if (const CCIF_Module* placed = session.BlockModule(name))
            runState.deepestNesting = std::max(runState.deepestNesting, session.NestingOf(placed));
    };
    for (const CDXF_ENTITY* entity : entities) {
        if (InPaperSpace(entity->groups) || std::strcmp(entity->name.Text(), "INSERT") != 0) continue;
        if (const CDXF_GroupCode* name = FirstGroup(entity->groups, 2)) nesting(name->value.Text());
    }
    for (const auto& [name, row] : packedEntities.InsertedBlocks())
        nesting(name.c_str());

    for (const CDXF_TABLE* table : tables) {
        switch (table->kind) {
        case kTableLinetype:
            ImportTableStyles(session, *table, kStyleLine);
            break;
        case kTableLayer:
            session.ImportLayers(*table);
            break;
        case kTableStyle:
            ImportTableStyles(session, *table, kStyleText);
            break;
        default:
            // The other tables (application names, block records, dimension styles, views,
            // coordinate systems, viewports) hold settings of the writing program and no drawing
            // content: the drawing loses nothing without them, so the notice leaves them out.
            break;
        }
        SendProgress(model.progressWindow, 1, session.progressPosition++);
    }
    ImportFirstLineStyle(model);
    ImportPointStyle(model, header, ReferenceSize(tables));

    for (CDXF_BLOCK* block : blocks) {
        if (block->module == nullptr) continue;
        double baseX = FirstReal(block->blockGroups, 10, 0.0);
        double baseY = FirstReal(block->blockGroups, 20, 0.0);
        session.ConvertEntities(block->entities, block->packedEntities, *block->module, baseX, baseY);
    }
    session.ConvertEntities(entities, packedEntities, *model.modules.front(), 0.0, 0.0);
    session.ResolveByBlockColours();
    runState.lostCharacterTexts = session.LostCharacterTexts();
    runState.lostCharacterNames = session.LostCharacterNames();
    runState.shortenedNames = session.ShortenedNames();
    return 0;
}
