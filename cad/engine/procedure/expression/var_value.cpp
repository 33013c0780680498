// Value texts, rule texts, validation, typed values and redefinition of module variables.
#include "cad/engine/procedure/expression/var_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/expression/unit_texts.h"
#include "platform/core/codepage.h"
#include "platform/core/ticks.h"
#include "platform/core/whole_chars.h"

namespace {

// Turns the stored bytes of a module variable into text, and typed text back into bytes. A
// CCADVarValue is first filled by Load, which takes the module's value, or by SetOwnValue, which
// allocates one; the formatting and storing code then works from its entry and value. Typed input
// finds its element through ElementAt, so an index outside the array stores nothing. Integers and
// reals must pass the validation rule before a byte is written, and a successful store renews the
// entry's tick.
constexpr int32_t kStringNessunControllo = 480;
constexpr int32_t kStringValidazioneFallita = 472;
constexpr const char* kNonAssegnato = "Non assegnato";
constexpr int32_t kShortArrayElements = 5;
constexpr int32_t kFullArrayElements = 10;
constexpr size_t kMaxTypedText = 254;

const char* OperatorText(int32_t code) {
    static const char* const kTexts[] = {"", "<", "<=", ">", ">=", "!="};
    return code >= 0 && code <= kCheckDiverso ? kTexts[code] : "";
}
bool IsUpper(int32_t c) {
    return c == kCheckMinore || c == kCheckMinoreUguale;
}
bool IsLower(int32_t c) {
    return c == kCheckMaggiore || c == kCheckMaggioreUguale;
}
bool IsStrict(int32_t c) {
    return c == kCheckMinore || c == kCheckMaggiore;
}

std::string IntText(int64_t v) {
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

std::string BoundText(double bound, bool real, int32_t unitKind) {
    if (!real) return IntText(static_cast<int32_t>(bound));
    if (unitKind == kUnitaLunghezza) return CurrentUnitTextHooks().formatLength(bound, true);
    if (unitKind == kUnitaAngolo) return CurrentUnitTextHooks().formatAngle(bound, true);
    return FormatGeneral(bound);
}

// Upper and lower conditions that leave no value between them accept a value that meets either.
bool EitherSuffices(int32_t c1, int32_t c2, double b1, double b2) {
    // With >= 10 and <= 5, the value 12 passes by the first condition and 3 by the second, while 7
    // fails. With >= 1 and <= 10 the bounds do not cross, so both conditions are required. Equal
    // bounds count as crossed.
    return (IsLower(c1) && IsUpper(c2) && b1 >= b2) || (IsUpper(c1) && IsLower(c2) && b1 <= b2);
}

int32_t Validate(const CCADVarValue& variable, double x, double b1, double b2, bool real,
                 std::string& message) {
    const int32_t rule = variable.RuleWord();
    // The low byte holds the first condition and the next byte the second: 0x0204 gives code 4
    // (>=) against the first bound and code 2 (<=) against the second.
    const int32_t c1 = rule & 0xFF, c2 = (rule >> 8) & 0xFF;
    const bool t1 = TestRuleCondition(c1, x, b1) != 0, t2 = TestRuleCondition(c2, x, b2) != 0;
    const bool valid = EitherSuffices(c1, c2, b1, b2) ? (t1 || t2) : (t1 && t2);
    if (valid) return 1;
    const std::string name = variable.GetName();
    message = FillPlaceholders(LoadAnsiString(kStringValidazioneFallita),
                               {name, ValidationRuleText(rule, b1, b2, real, variable.UnitKind(), name)});
    return 0;
}

std::string Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Reads a number with an optional sign; the characters read, 0 when none form a number.
template <class T> size_t ReadNumber(std::string_view text, T& value) {
    // from_chars accepts a minus but no plus, so one leading plus is stepped over. Before a minus
    // it stays in place, which makes "+-5" fail instead of being read as -5.
    const size_t skip = !text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-') ? 1 : 0;
    const char* first = text.data() + skip;
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || ptr == first) return 0;
    return static_cast<size_t>(ptr - text.data());
}

} // namespace

std::string LoadAnsiString(int32_t id) {
    char16_t text[1024];
    const int32_t n = LoadUCString(id, text, 1024);
    return platform::Utf16ToAnsi(std::u16string_view(text, static_cast<size_t>(n)));
}

std::string FillPlaceholders(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    // The pattern is walked once and inserted arguments are not scanned again, so a "%s" inside a
    // variable's name stays as it is. Both placeholders take the next argument as text; one with
    // no argument left disappears, and other percent signs are copied.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            if (next < args.size()) out += args[next++];
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

// On failure nothing in the record has changed. On success the record does not own the value, so
// the address must not be used once the module has released or moved its storage.
bool CCADVarValue::Load(const RecordModulo& module, int32_t key) {
    const int32_t pos = KEBox(module.variabili, key);
    if (pos < 1 || pos > module.variabili.count || pos > module.nomiVariabili.count) return false;
    const uint8_t* stored = nullptr;
    ElementoNomeVariabile nameElement{};
    const char16_t* chars = nullptr;
    GetVariabile(module, entry, stored, nameElement, chars, -pos);
    own_.clear();
    ownsValue = false;
    value = ValoreCorrenteVariabile(module, pos);
    // The stored name length is in bytes. It is halved to UTF-16 units and held to 63, so the
    // array of 64 keeps a terminating zero.
    const int32_t units = std::clamp(nameElement.lunghezza / 2, 0, kMaxNomeVariabile - 1);
    std::fill(std::begin(name), std::end(name), u'\0');
    if (chars) std::copy(chars, chars + units, name);
    nameBytes = 2 * units;
    return true;
}

void CCADVarValue::SetOwnValue(const VoceVariabile& newEntry, std::u16string_view newName) {
    entry = newEntry;
    // The entry must be copied first because GetValueSize reads the type and bounds from it. A
    // negative size becomes an empty value.
    own_.assign(static_cast<size_t>(std::max(GetValueSize(), 0)), 0);
    value = own_.data();
    ownsValue = true;
    // The length is set to the bytes really allocated, whatever the given entry said, because
    // ElementAt and FormatValueText rely on it to stay inside the value.
    entry.lunghezza = static_cast<int32_t>(own_.size());
    const size_t units = std::min<size_t>(newName.size(), kMaxNomeVariabile - 1);
    std::fill(std::begin(name), std::end(name), u'\0');
    std::copy(newName.begin(), newName.begin() + static_cast<std::ptrdiff_t>(units), name);
    nameBytes = static_cast<int32_t>(2 * units);
}

int32_t CCADVarValue::GetElementSize() const {
    return DimElementoVariabile(entry);
}

int32_t CCADVarValue::GetElementCount() const {
    if (entry.dimensioni == 0) return 1;
    const int32_t n1 = entry.superiore1 - entry.inferiore1 + 1;
    if (entry.dimensioni == 1) return n1;
    return n1 * (entry.superiore2 - entry.inferiore2 + 1);
}

// Multiplies both ranges without looking at the number of dimensions, so an unused dimension must
// have equal low and high bounds, which make a factor of 1.
int32_t CCADVarValue::GetValueSize() const {
    return GetElementSize() * (entry.superiore2 - entry.inferiore2 + 1) *
           (entry.superiore1 - entry.inferiore1 + 1);
}

std::string CCADVarValue::GetName() const {
    return platform::Utf16ToAnsi(
        std::u16string_view(name, static_cast<size_t>(std::clamp(nameBytes / 2, 0, kMaxNomeVariabile))));
}

int32_t CCADVarValue::RuleWord() const {
    int32_t rule;
    std::memcpy(&rule, entry.controllo, 4);
    return rule;
}

// Elements are stored with the first index running fastest. For bounds 1 to 3 and 1 to 2, element
// (2, 2) is number 1 + 1 * 3 = 4 counting from 0, so 8-byte elements put it at byte 32. Indexes of
// dimensions the variable does not have are ignored.
uint8_t* CCADVarValue::ElementAt(int32_t i1, int32_t i2) const {
    if (!value) return nullptr;
    int64_t element = 0;
    if (entry.dimensioni >= 1) {
        if (i1 < entry.inferiore1 || i1 > entry.superiore1) return nullptr;
        element = i1 - entry.inferiore1;
    }
    if (entry.dimensioni >= 2) {
        if (i2 < entry.inferiore2 || i2 > entry.superiore2) return nullptr;
        element += static_cast<int64_t>(i2 - entry.inferiore2) * (entry.superiore1 - entry.inferiore1 + 1);
    }
    const int64_t size = GetElementSize();
    // The whole element must fit in both the stored length and the size the bounds call for, so a
    // value shorter than its declared shape gives null for the elements it lacks.
    if (size <= 0 || (element + 1) * size > std::min<int64_t>(entry.lunghezza, GetValueSize()))
        return nullptr;
    return value + element * size;
}

// Text elements go to FormatElementText, which sends the other types back here, so the two do not
// call each other endlessly. The element must be complete, as its bytes are read without a check.
std::string CCADVarValue::FormatElement(const uint8_t* element, bool withUnit) const {
    switch (entry.tipo) {
    case kVariabileIntera:
    case kVariabileLogica: {
        int32_t v;
        std::memcpy(&v, element, 4);
        if (entry.tipo == kVariabileLogica) return v != 0 ? "TRUE" : "FALSE";
        return IntText(v);
    }
    case kVariabileReale: {
        double v;
        std::memcpy(&v, element, 8);
        const UnitTextHooks& units = CurrentUnitTextHooks();
        if (UnitKind() == kUnitaLunghezza)
            return withUnit ? FormatGeneral(v) + " (" + units.formatLength(v, true) + ")"
                            : units.formatLength(v, false);
        if (UnitKind() == kUnitaAngolo)
            return withUnit ? FormatGeneral(v) + " (" + units.formatAngle(v, true) + ")"
                            : units.formatAngle(v, false);
        return FormatGeneral(v);
    }
    case kVariabileTesto:
        return platform::Utf16ToAnsi(FormatElementText(element, withUnit));
    default:
        return {};
    }
}

std::u16string CCADVarValue::FormatElementText(const uint8_t* element, bool withUnit) const {
    if (entry.tipo != kVariabileTesto) return platform::AnsiToUtf16(FormatElement(element, withUnit));
    std::u16string text;
    for (int32_t i = 0; i < entry.lunghezzaTesto; ++i) {
        char16_t unit;
        std::memcpy(&unit, element + 2 * i, 2);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

std::string CCADVarValue::FormatValue(bool withUnit, bool full) const {
    return platform::Utf16ToAnsi(FormatValueText(withUnit, full));
}

// A scalar is just its element. The short form of an array is its address and first elements on
// one line; the full form ignores withUnit for arrays and stops at 10 elements in each dimension.
std::u16string CCADVarValue::FormatValueText(bool withUnit, bool full) const {
    if (!value) return platform::AnsiToUtf16(kNonAssegnato);
    const int32_t size = GetElementSize();
    // The count is cut to the elements the stored length really contains, so a short value is not
    // read past its end.
    const int32_t count = std::min(GetElementCount(), size > 0 ? entry.lunghezza / size : 0);
    if (entry.dimensioni == 0) return count > 0 ? FormatElementText(value, withUnit) : std::u16string();
    std::u16string text;
    if (!full) {
        char address[16];
        const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
        const auto end = std::to_chars(address, address + sizeof address, bits, 16).ptr;
        text = platform::AnsiToUtf16(
            "0x" + std::string(static_cast<size_t>(8 - std::min<ptrdiff_t>(8, end - address)), '0') +
            std::string(address, end) + " (");
        const int32_t shown = std::min(count, kShortArrayElements);
        for (int32_t i = 0; i < shown; ++i) {
            if (i > 0) text += u", ";
            text += FormatElementText(value + static_cast<size_t>(i) * size, withUnit);
        }
        text += GetElementCount() > kShortArrayElements ? u", ...)" : u")";
        return text;
    }
    if (entry.dimensioni == 1) {
        for (int32_t i = 0; i < std::min(count, kFullArrayElements); ++i)
            text += FormatElementText(value + static_cast<size_t>(i) * size, false) + u", ";
        return text;
    }
    // Each line holds one value of the first index and runs over the second. That is not the
    // storage order, so addresses come from ElementAt, and elements it refuses are left out.
    for (int32_t i1 = entry.inferiore1; i1 <= entry.superiore1 && i1 < entry.inferiore1 + kFullArrayElements;
         ++i1) {
        for (int32_t i2 = entry.inferiore2;
             i2 <= entry.superiore2 && i2 < entry.inferiore2 + kFullArrayElements; ++i2) {
            const uint8_t* element = ElementAt(i1, i2);
            if (element) text += FormatElementText(element, false) + u", ";
        }
        text += u"\r\n";
    }
    return text;
}

std::string CCADVarValue::GetTypeName(int32_t language) const {
    const bool c = language != kLinguaggioFortran;
    switch (entry.tipo) {
    case kVariabileLogica:
        return c ? "BOOL" : "LOGICAL(4)";
    case kVariabileReale:
        return c ? "double" : "REAL(8)";
    case kVariabileTesto: {
        const std::string n = IntText(entry.lunghezzaTesto);
        return c ? "char[" + n + "]" : "CHARACTER(" + n + ")";
    }
    default:
        return c ? "int" : "INTEGER(4)";
    }
}

// The text for a lone first condition comes from the string table, one entry per code; an empty
// rule gives an empty text. Bounds are plain numbers, without length or angle units.
std::string CCADVarValue::GetShortRuleText() const {
    const int32_t rule = RuleWord();
    if (rule == 0) return {};
    const bool real = entry.tipo == kVariabileReale;
    const double b1 = real ? LimiteReale(entry.limite1) : LimiteIntero(entry.limite1);
    const double b2 = real ? LimiteReale(entry.limite2) : LimiteIntero(entry.limite2);
    const int32_t c1 = rule & 0xFF, c2 = (rule >> 8) & 0xFF;
    if (c2 == kCheckNessuno) {
        static const int32_t kIds[] = {0, 502, 503, 500, 501, 504};
        if (c1 < kCheckMinore || c1 > kCheckDiverso) return {};
        return FillPlaceholders(LoadAnsiString(kIds[c1]),
                                {real ? FormatGeneral(b1) : IntText(static_cast<int32_t>(b1))});
    }
    // A rule with a second condition is shown whole, with x for the value.
    return ValidationRuleText(rule, b1, b2, real, kUnitaNumero, "x");
}

int32_t CCADVarValue::ValidateInt(int32_t x, std::string& message) const {
    return Validate(*this, x, LimiteIntero(entry.limite1), LimiteIntero(entry.limite2), false, message);
}

int32_t CCADVarValue::ValidateReal(double x, std::string& message) const {
    return Validate(*this, x, LimiteReale(entry.limite1), LimiteReale(entry.limite2), true, message);
}

int32_t TestRuleCondition(int32_t code, double x, double bound) {
    switch (code) {
    case kCheckMinore:
        return x < bound;
    case kCheckMinoreUguale:
        return x <= bound;
    case kCheckMaggiore:
        return x > bound;
    case kCheckMaggioreUguale:
        return x >= bound;
    case kCheckDiverso:
        return x != bound;
    default:
        // An absent condition is met by any value, so Validate can require both results even for a
        // rule with one condition.
        return 1;
    }
}

// Words the rule in the simplest form that agrees with the test in Validate: one condition when
// the other is absent or adds nothing, a range when the bounds enclose values, and OR when they
// cross.
std::string ValidationRuleText(int32_t rule, double bound1, double bound2, bool real, int32_t unitKind,
                               std::string_view name) {
    const int32_t c1 = rule & 0xFF, c2 = (rule >> 8) & 0xFF;
    const std::string n(name), b1 = BoundText(bound1, real, unitKind), b2 = BoundText(bound2, real, unitKind);
    const auto single = [&](int32_t c, const std::string& b) { return n + " " + OperatorText(c) + " " + b; };
    if (c1 == kCheckNessuno && c2 == kCheckNessuno) return LoadAnsiString(kStringNessunControllo);
    if (c1 == kCheckNessuno) return single(c2, b2);
    if (c2 == kCheckNessuno) return single(c1, b1);
    if (c1 == kCheckDiverso && c2 == kCheckDiverso) return single(c1, b1) + " AND " + single(c2, b2);
    if (c1 == kCheckDiverso || c2 == kCheckDiverso)
        return "(" + single(c1, b1) + ") AND (" + single(c2, b2) + ")";
    if (IsUpper(c1) == IsUpper(c2)) {
        // Two bounds on one side: only the tighter one counts; on equal bounds the strict one.
        const bool upper = IsUpper(c1);
        // On equal bounds, < 5 with <= 5 is shown as < 5, since the strict condition already
        // implies the other. When both are strict or neither is, the first is used.
        if (bound1 == bound2) return single(IsStrict(c1) || !IsStrict(c2) ? c1 : c2, b1);
        const bool first = upper ? bound1 < bound2 : bound1 > bound2;
        return first ? single(c1, b1) : single(c2, b2);
    }
    const double upperBound = IsUpper(c1) ? bound1 : bound2, lowerBound = IsUpper(c1) ? bound2 : bound1;
    if (upperBound > lowerBound) {
        // Read as a range: B2 on the far side of the name, its operator turned round.
        const char* turned =
            IsUpper(c1) ? (c2 == kCheckMaggiore ? "<" : "<=") : (c2 == kCheckMinore ? ">" : ">=");
        // With < 10 first and > 2 second the text is "2 < x < 10"; with > 2 first and < 10 second
        // it is "10 > x > 2".
        return b2 + " " + turned + " " + single(c1, b1);
    }
    return "(" + single(c1, b1) + ") OR (" + single(c2, b2) + ")";
}

namespace {

// A typed integer, logical or real, read in the C locale and checked against the rule.
bool SetValueFromTextNumber(std::string_view text, int32_t& errorPos, CCADVarValue& variable, int32_t i1,
                            int32_t i2) {
    // The value is written only after reading and checking succeed, so a refused text leaves the
    // element and its tick as they were. When the rule refuses a number read here, errorPos holds
    // the characters read, and the rule's message is not passed on.
    errorPos = 0;
    uint8_t* element = variable.ElementAt(i1, i2);
    if (!element) return false;
    const VoceVariabile& entry = variable.entry;
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) {
        errorPos = -1;
        return false;
    }
    std::string message;
    if (entry.tipo == kVariabileIntera || entry.tipo == kVariabileLogica) {
        int32_t v = 0;
        const size_t read = ReadNumber(trimmed, v);
        errorPos = static_cast<int32_t>(read);
        // TRUE and FALSE are tried only after the number fails, and only for a logical variable. A
        // text such as "12a" is refused with errorPos at 2.
        if (read < trimmed.size() || read == 0) {
            if (entry.tipo != kVariabileLogica) return false;
            if (AnsiEqualNoCase(trimmed, "TRUE"))
                v = 1;
            else if (AnsiEqualNoCase(trimmed, "FALSE"))
                v = 0;
            else
                return false;
        }
        // Logical values skip the rule; a typed 5 is stored as 5 and shown as TRUE.
        if (entry.tipo == kVariabileIntera && !variable.ValidateInt(v, message)) return false;
        std::memcpy(element, &v, 4);
    } else if (entry.tipo == kVariabileReale) {
        double v = 0;
        if (variable.UnitKind() == kUnitaAngolo) {
            if (!CurrentUnitTextHooks().parseAngle(trimmed, v)) return false;
        } else {
            const size_t read = ReadNumber(trimmed, v);
            errorPos = static_cast<int32_t>(read);
            if (read == 0 || read < trimmed.size()) return false;
            // The factor is applied before the rule is checked, so the bounds are compared with
            // the number that is stored: with a factor of 10, a typed 2 is checked and stored as
            // 20.
            if (variable.UnitKind() == kUnitaLunghezza) v *= CurrentUnitTextHooks().linearFactor();
        }
        // Infinity and not-a-number are no value a user means to type.
        if (!std::isfinite(v)) {
            errorPos = 0;
            return false;
        }
        if (!variable.ValidateReal(v, message)) return false;
        std::memcpy(element, &v, 8);
    } else {
        return false;
    }
    variable.entry.tick = platform::TickCount();
    return true;
}

} // namespace

bool SetValueFromText(std::string_view text, int32_t& errorPos, CCADVarValue& variable, int32_t i1,
                      int32_t i2) {
    // Each overload keeps the types it handles and converts the text for the rest. The limit of
    // 254 bytes applies only to text that arrives in the ANSI code page.
    if (variable.entry.tipo == kVariabileTesto)
        return SetValueFromText(platform::AnsiToUtf16(text.substr(0, kMaxTypedText)), errorPos, variable, i1,
                                i2);
    return SetValueFromTextNumber(text, errorPos, variable, i1, i2);
}

bool SetValueFromText(std::u16string_view text, int32_t& errorPos, CCADVarValue& variable, int32_t i1,
                      int32_t i2) {
    if (variable.entry.tipo != kVariabileTesto)
        return SetValueFromTextNumber(platform::Utf16ToAnsi(text), errorPos, variable, i1, i2);
    errorPos = 0;
    uint8_t* element = variable.ElementAt(i1, i2);
    if (!element) return false;
    const VoceVariabile& entry = variable.entry;
    // The element keeps UTF-16 units as typed, any script; its last unit stays for the
    // terminating zero.
    const size_t room = entry.lunghezzaTesto > 0 ? entry.lunghezzaTesto - 1u : 0u;
    // A character of two units is never cut in half.
    const std::u16string_view units = platform::WholeCharsLeft(text, room);
    // The element is cleared first, so a shorter text leaves nothing of a longer one before it.
    // With a length of 8, ten plain letters are cut to 7 and a zero follows.
    std::memset(element, 0, 2 * static_cast<size_t>(entry.lunghezzaTesto));
    std::memcpy(element, units.data(), 2 * units.size());
    variable.entry.tick = platform::TickCount();
    return true;
}
