// Texts of string ids, placeholders and number fields.
#include "analysis/engine/store/texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/shell_text.h"
#include "analysis/services/string_table.h"
#include "platform/core/codepage.h"
#include "platform/core/whole_chars.h"

namespace {

// The shell's texts of string ids (list titles) come from this store; installed when the store's
// texts are linked into a program, which every engine routine that shows a text does.
[[maybe_unused]] const bool kTextSourceInstalled = (pxr::shell::SetTextSource(&GetTitleUCString), true);

// DOCFatalError takes the name with its length, which is measured here so that callers pass only
// the literal.
void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// Counts units up to the terminator but never reads past the capacity. A result equal to the
// capacity means that the text has no terminator.
int32_t Length(const char16_t* text, int32_t capacity) {
    int32_t n = 0;
    while (n < capacity && text[n] != u'\0')
        ++n;
    return n;
}

// Replaces the next 4-character placeholder of text by insert; false when the
// text has no placeholder left.
bool ReplaceNext(char16_t* text, int32_t capacity, const char16_t* placeholder, std::u16string_view insert) {
    const int32_t length = Length(text, capacity);
    // The position counts from 1, with 0 for no match, hence the subtraction below for the array
    // index.
    const int32_t at = UCStringIndex(text, placeholder, length, 4);
    if (at == 0) return false;
    const int32_t start = at - 1;
    const int32_t size = static_cast<int32_t>(insert.size());
    // The tail moves up to the end of the capacity; what no longer fits is lost.
    const int32_t from = start + 4;
    // The tail begins at from and has to land at to. In "a[§I]bcdef" with the insert "7", from is
    // 5 and to is 2. If to lies at or beyond the capacity there is no room for any tail, and
    // nothing is moved.
    const int32_t to = start + size;
    if (to < capacity && to != from) {
        // The larger of the two offsets limits the count, so the move neither reads nor writes
        // beyond the capacity. The ranges can overlap, which is why memmove is needed.
        const int32_t moved = capacity - std::max(from, to);
        std::memmove(text + to, text + from, static_cast<size_t>(moved) * sizeof(char16_t));
        // A shorter insert leaves units free at the end; they are zeroed so that no old characters
        // remain there.
        if (to < from) std::fill(text + to + moved, text + capacity, u'\0');
    }
    // The copy is limited to the room from start to the end. It may fill the last unit, so the
    // text can be without a terminator until Finish has run.
    const int32_t copied = static_cast<int32_t>(
        platform::WholeCharsPrefix(insert, static_cast<size_t>(std::max(0, capacity - start))));
    std::memcpy(text + start, insert.data(), static_cast<size_t>(copied) * sizeof(char16_t));
    return true;
}

// The placeholder text of an id; empty unless it has exactly 4 characters.
bool Placeholder(int32_t id, char16_t (&placeholder)[8]) {
    // Clearing the buffer first means that no earlier placeholder survives when the method is used
    // a second time on it.
    std::fill(std::begin(placeholder), std::end(placeholder), u'\0');
    return GetUCString(id, placeholder, 8) == 4;
}

// Only leading spaces are removed, because the number fields are right-aligned and end with their
// last digit.
std::u16string Trimmed(const char16_t* field, int32_t width) {
    int32_t first = 0;
    while (first < width && field[first] == u' ')
        ++first;
    return std::u16string(field + first, field + width);
}

// Writes the terminator into the last unit before measuring, since a fill may have used the whole
// capacity. The capacity must be at least 1, which the callers check first.
int32_t Finish(char16_t* text, int32_t capacity) {
    text[capacity - 1] = u'\0';
    return Length(text, capacity);
}

template <typename Char> void IntegerField(int32_t value, Char* field, int32_t width) {
    std::fill(field, field + width, static_cast<Char>(' '));
    // Negating in 64 bits keeps the smallest 32-bit integer valid, as its magnitude does not fit
    // in 32 bits.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    int32_t at = width;
    // The loop body runs before the test, so that 0 still writes one digit.
    do {
        if (at == 0) {
            std::fill(field, field + width, static_cast<Char>('?'));
            return;
        }
        field[--at] = static_cast<Char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) {
        // The sign needs a place of its own: -100 in width 3 has used all places for its digits
        // and overflows here.
        if (at == 0) {
            std::fill(field, field + width, static_cast<Char>('?'));
            return;
        }
        field[--at] = static_cast<Char>('-');
    }
}

} // namespace

// Fills text with the string of an id and returns its length without the terminator. A translated
// text is used in language mode 2 if one is found; otherwise the string table supplies it. Longer
// texts are cut to the capacity less one unit, and an id without a string gives empty text and 0.
int32_t GetUCString(const int32_t& id, char16_t* text, const int32_t& capacity) {
    if (!text || capacity < 1) return 0;
    int32_t result = 0;
    int32_t length = 0;
    // Length is set only through this call, and a null result sends the id to the string table
    // below.
    const char16_t* translated = DOC().textLanguageMode == 2 ? FindLanguageText(id, length) : nullptr;
    if (translated) {
        result = static_cast<int32_t>(platform::WholeCharsPrefix(
            std::u16string_view(translated, static_cast<size_t>(std::max(length, 0))),
            static_cast<size_t>(capacity - 1)));
        std::memcpy(text, translated, static_cast<size_t>(result) * sizeof(char16_t));
        text[result] = u'\0';
    } else {
        const char* utf8 = pxr::FindString(id);
        const std::u16string wide = utf8 ? platform::Utf8ToUtf16(utf8) : std::u16string();
        result = static_cast<int32_t>(platform::WholeCharsPrefix(wide, static_cast<size_t>(capacity - 1)));
        std::memcpy(text, wide.data(), static_cast<size_t>(result) * sizeof(char16_t));
        text[result] = u'\0';
    }
    // Both branches pass through here, after the text has been cut and terminated.
    LanguageResource(id, text, capacity, 2);
    return result;
}

// Looks up a title like GetUCString, but accepts the id with either sign and replaces 10051 by the
// title that matches the domain type of the document. The type is read at each call, so the title
// follows later changes.
int32_t GetTitleUCString(const int32_t& id, char16_t* text, const int32_t& capacity) {
    int32_t textId = id < 0 ? -id : id;
    if (textId == 10051) {
        switch (DOC().domainType) {
        case 4:
            textId = 10145;
            break;
        case 5:
            textId = 10146;
            break;
        case 6:
        case 7:
            textId = 10147;
            break;
        default:
            break;
        }
    }
    return GetUCString(textId, text, capacity);
}

// Maps a code to a string id by table. Table 2 treats 101 to 104 like 1 to 4 and has a fallback
// id, whereas table 3 returns 0 outside 1 to 4. Any other table is a fatal error.
int32_t IdsPxr_(const int32_t& code, const int32_t& table) {
    if (table == 2) {
        switch (code) {
        case 1:
        case 101:
            return 11016;
        case 2:
        case 102:
            return 11017;
        case 3:
        case 103:
            return 11018;
        case 4:
        case 104:
            return 11019;
        default:
            return 18100;
        }
    }
    // The four ids are consecutive, so code 4 gives 11690 + 4 = 11694.
    if (table == 3) return code >= 1 && code <= 4 ? 11690 + code : 0;
    Fatal("IdsPxr_");
    return 0;
}

// Puts integers one after another into the placeholders of text, in place, and returns the new
// length. The kind of placeholder is chosen once, before the first fill, so a text with both kinds
// has only its integer ones filled.
int32_t InsertValuesToUCString(char16_t* text, const int32_t& capacity, const int32_t* values,
                               const int32_t& n) {
    if (!text || capacity < 1) {
        Fatal("InsertIValuesToUCString-0");
        return 0;
    }
    char16_t placeholder[8];
    if (!Placeholder(kPlaceholderInteger, placeholder)) {
        Fatal("InsertValuesToUCString-1");
        return 0;
    }
    // Texts without "[§I]" take their integers in "[§V]".
    if (UCStringIndex(text, placeholder, Length(text, capacity), 4) == 0 &&
        !Placeholder(kPlaceholderValue, placeholder)) {
        Fatal("InsertValuesToUCString-2");
        return 0;
    }
    // Each pass replaces the first placeholder still present. A number contains no brackets, so an
    // inserted value is never taken for a placeholder, and the loop stops early once none is left.
    for (int32_t i = 0; values && i < n; ++i) {
        char16_t field[20];
        // The longest 32-bit integer, with its sign, has 11 characters, so this field of 20 can't
        // overflow.
        Int4ToUString(values[i], field, 20);
        if (!ReplaceNext(text, capacity, placeholder, Trimmed(field, 20))) break;
    }
    return Finish(text, capacity);
}

// Does for reals what InsertValuesToUCString does for integers, with the form given by kind and
// decimals as in Real8ToUString. Only the value placeholder is used.
int32_t InsertRValuesToUCString(char16_t* text, const int32_t& capacity, const double* values,
                                const int32_t& n, const int32_t& kind, const int32_t& decimals) {
    if (!text || capacity < 1) {
        Fatal("InsertRValuesToUCString-0");
        return 0;
    }
    char16_t placeholder[8];
    if (!Placeholder(kPlaceholderValue, placeholder)) {
        Fatal("InsertRValuesToUCString-4");
        return 0;
    }
    for (int32_t i = 0; values && i < n; ++i) {
        char16_t field[20];
        // A number wider than 20 places comes back as question marks, and these then go into the
        // text.
        Real8ToUString(values[i], field, 20, kind, decimals);
        if (!ReplaceNext(text, capacity, placeholder, Trimmed(field, 20))) break;
    }
    return Finish(text, capacity);
}

// Fills just the first value placeholder with a string; further ones stay. A null insert counts as
// empty and removes the placeholder, and a text without one is left as it is.
int32_t InsertUCStringToUCString(char16_t* text, const int32_t& capacity, const char16_t* insert,
                                 const int32_t& insertCapacity) {
    if (!text || capacity < 1) {
        Fatal("InsertUCStringToUCString-0");
        return 0;
    }
    char16_t placeholder[8];
    if (!Placeholder(kPlaceholderValue, placeholder)) {
        Fatal("InsertUCStringToUCString-4");
        return 0;
    }
    // The insert may lack a terminator, as reading ends at insertCapacity at the latest.
    const int32_t length = insert && insertCapacity > 0 ? Length(insert, insertCapacity) : 0;
    ReplaceNext(text, capacity, placeholder,
                std::u16string_view(insert ? insert : u"", static_cast<size_t>(length)));
    return Finish(text, capacity);
}

// The caller's field must have width characters and receives no terminator.
void Int4ToString(const int32_t& value, char* field, const int32_t& width) {
    if (width < 1 || !field) {
        Fatal("Int4ToString");
        return;
    }
    IntegerField(value, field, width);
}

void Int4ToUString(const int32_t& value, char16_t* field, const int32_t& width) {
    if (width < 1 || !field) {
        Fatal("Int4ToUString");
        return;
    }
    IntegerField(value, field, width);
}

// Writes a real right-aligned into a field, without a terminator. Kind 1 is fixed form, 2 is
// exponent form, and 3 uses fixed form if the number fits and is not below 1. The value is scaled
// to a whole number of at most nine digits, and the point, sign and exponent are then added as
// text. A result that is too wide, or a value that is not finite, fills the field with question
// marks.
void Real8ToUString(const double& value, char16_t* field, const int32_t& width, const int32_t& kind,
                    const int32_t& decimals) {
    if (width < 1 || !field || kind < 1 || kind > 3 || decimals < 0 || decimals > 9) {
        Fatal("Real8ToUString");
        return;
    }
    const int32_t W = width;
    const int32_t D = decimals;
    std::fill(field, field + W, u' ');
    auto overflow = [&] { std::fill(field, field + W, u'?'); };
    if (!std::isfinite(value)) {
        overflow();
        return;
    }
    const bool negative = value < 0;
    const double g = std::fabs(value);
    // For values from 1 up, m is the number of digits before the point: 123.4 gives 3. Below 1 it
    // is zero or negative: 0.05 gives -1. Zero is set apart because it has no logarithm.
    const int32_t m = g == 0 ? 0 : static_cast<int32_t>(std::floor(std::log10(g) + 1));
    // A value near the smallest doubles needs a power of ten beyond the largest double to show
    // its digits: the shift is then made in two steps, each power finite.
    auto rounded = [&](int32_t shift) {
        if (shift <= 300) return std::round(g * std::pow(10.0, shift));
        return std::round(g * std::pow(10.0, shift - 300) * std::pow(10.0, 300));
    };

    bool fixed = kind == 1;
    if (kind == 3) {
        // Fixed form would need o significant digits, and c is 1 if rounding to them adds one
        // more. With 3 decimals 0.9996 has m = 0 but rounds to 1.000, so it counts as not below 1
        // and stays fixed.
        const int32_t o = D + m;
        const int32_t v = std::clamp(o, 0, 9);
        const int32_t c = rounded(v - m) >= std::pow(10.0, v) ? 1 : 0;
        if (m + c <= 0)
            fixed = g == 0;
        else
            fixed = W - (negative ? 1 : 0) - (D > 0 ? 1 : 0) >= o + c;
    }

    int32_t t = m;
    int32_t significant = 0;
    int32_t n = 0;
    double v = 0;
    // A second pass is needed if rounding adds a digit. For 9.9996 with 3 decimals, v becomes
    // 10000, which has five digits where four were planned; t rises to 2 and the next pass allows
    // five, giving 10.000.
    for (int pass = 0; pass < 2; ++pass) {
        significant = fixed ? D + t : D + 1;
        // Not more than nine digits are taken from the value. The others are filled with zeros
        // below, so 123456789012.34 appears as 123456789000.00.
        n = std::min(significant, 9);
        v = rounded(n - t);
        if (v < std::pow(10.0, n) || g == 0) break;
        ++t; // the rounding carried into a new digit
    }
    std::u16string digits;
    // A value that rounds to 0 leaves digits empty, and the padding in both branches supplies the
    // zeros.
    for (auto x = static_cast<long long>(v); x > 0; x /= 10)
        digits.insert(digits.begin(), char16_t(u'0' + x % 10));
    std::u16string text;
    if (fixed) {
        // Puts zeros in the places beyond the nine digits, so that the point can be counted from
        // the right.
        digits.append(static_cast<size_t>(std::max(0, significant - n)), u'0');
        // At least one digit has to stand before the point: 0.006 with 2 decimals has the digits
        // "1", which become "001" and then "0.01".
        if (static_cast<int32_t>(digits.size()) < D + 1)
            digits.insert(0, static_cast<size_t>(D + 1) - digits.size(), u'0');
        text = digits;
        if (D > 0) text.insert(text.size() - static_cast<size_t>(D), u".");
    } else {
        if (W < 4) {
            overflow();
            return;
        }
        // Zero has no digits yet, and 9 decimals ask for ten digits where only nine were computed,
        // so zeros are added on the right.
        if (static_cast<int32_t>(digits.size()) < D + 1)
            digits.append(static_cast<size_t>(D + 1) - digits.size(), u'0');
        text = digits.substr(0, 1);
        if (D > 0) text += u"." + digits.substr(1, static_cast<size_t>(D));
        // One digit stands before the point, so the exponent is one less than t: 123.4 has t = 3
        // and ends in E+02.
        const int32_t exponent = g == 0 ? 0 : t - 1;
        const int32_t e = exponent < 0 ? -exponent : exponent;
        text += exponent < 0 ? u"E-" : u"E+";
        // The exponent has two digits, and a third only from 100 up, as in 1.00E-150.
        if (e >= 100) text += char16_t(u'0' + e / 100);
        text += char16_t(u'0' + e / 10 % 10);
        text += char16_t(u'0' + e % 10);
    }
    if (negative) text.insert(0, u"-");
    // Tested after the sign is added, because the sign counts too: -0.50 needs 5 places and fails
    // in 4.
    if (static_cast<int32_t>(text.size()) > W) {
        overflow();
        return;
    }
    std::copy(text.begin(), text.end(), field + (W - static_cast<int32_t>(text.size())));
}

// Returns 0 for an integer with optional sign and outer spaces, -1 without text, and otherwise the
// one-based position of the first unfit character: "12a" gives 3. A result of 1 covers both blank
// text and a bad first character.
int32_t CheckInt4Syntax(const char* text, const int32_t& length) {
    if (length < 1 || !text) return -1;
    int32_t last = length;
    while (last >= 1 && text[last - 1] == ' ')
        --last;
    if (last == 0) return 1;
    int32_t first = 1;
    // This needs no bound, since the test above has made sure that there is a character other than
    // a space.
    while (text[first - 1] == ' ')
        ++first;
    if (text[first - 1] == '+' || text[first - 1] == '-') {
        ++first;
        if (first > last) return last; // a sign alone
    }
    for (int32_t i = first; i <= last; ++i)
        if (text[i - 1] < '0' || text[i - 1] > '9') return i;
    return 0;
}

// Converts the part of text before the first bad character and returns the status of
// CheckInt4Syntax. For "1 2" the value is 1 and the status 2. With status -1 or 1 there is nothing
// to convert and value keeps what it had.
int32_t StringToInt4(int32_t& value, const char* text, const int32_t& length) {
    const int32_t status = CheckInt4Syntax(text, length);
    if (status == -1 || status == 1) return status;
    // A positive status points at the bad character, so the usable part ends one before it.
    const int32_t n = status == 0 ? length : status - 1;
    std::string_view digits(text, static_cast<size_t>(n));
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    // This number is handled by itself, because the loop below limits the magnitude to 2147483647,
    // one less than it needs.
    if (digits == "-2147483648") {
        value = INT32_MIN;
        return status;
    }
    int64_t magnitude = 0;
    bool negative = false;
    bool started = false;
    for (int32_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (!started && c == ' ') continue;
        if (!started && (c == '-' || c == '+')) {
            negative = c == '-';
            started = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        started = true;
        magnitude = magnitude * 10 + (c - '0');
        // Larger numbers stop at the limit instead of wrapping, and the status stays 0. The 64-bit
        // magnitude is checked after each digit, so it can't overflow itself.
        if (magnitude > INT32_MAX) {
            magnitude = INT32_MAX;
            break;
        }
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return status;
}

// Returns the one-based position of the first match, or 0. Both lengths are given by the caller,
// so neither text needs a terminator.
int32_t StringIndex(const char* text, const char* needle, const int32_t& textLength,
                    const int32_t& needleLength) {
    if (!text || !needle || needleLength < 1 || needleLength > textLength) return 0;
    for (int32_t i = 0; i + needleLength <= textLength; ++i)
        if (std::memcmp(text + i, needle, static_cast<size_t>(needleLength)) == 0) return i + 1;
    return 0;
}

// The 16-bit counterpart of StringIndex, with the same positions counted from 1; the placeholder
// fills depend on 0 meaning that none is left.
int32_t UCStringIndex(const char16_t* text, const char16_t* needle, const int32_t& textLength,
                      const int32_t& needleLength) {
    if (!text || !needle || needleLength < 1 || needleLength > textLength) return 0;
    for (int32_t i = 0; i + needleLength <= textLength; ++i)
        if (std::equal(needle, needle + needleLength, text + i)) return i + 1;
    return 0;
}

// Removes spaces at both ends in place and returns the new length. The right end goes first, by
// overwriting with terminators, and TrimLeftUCString then moves the rest down.
int32_t TrimUCString(char16_t* text, const int32_t& capacity) {
    if (capacity < 1 || !text) {
        Fatal("TrimUCString");
        return 0;
    }
    int32_t length = Length(text, capacity);
    // Text without a terminator inside its capacity is left alone, and 0 is returned.
    if (length == capacity) return 0;
    while (length > 0 && text[length - 1] == u' ')
        text[--length] = u'\0';
    return TrimLeftUCString(text, capacity);
}

int32_t TrimLeftUCString(char16_t* text, const int32_t& capacity) {
    if (capacity < 1 || !text) {
        Fatal("TrimLeftUCString");
        return 0;
    }
    const int32_t length = Length(text, capacity);
    if (length == capacity) return 0;
    int32_t first = 0;
    while (first < length && text[first] == u' ')
        ++first;
    // The extra unit carries the terminator along with the text.
    std::memmove(text, text + first, static_cast<size_t>(length - first + 1) * sizeof(char16_t));
    return length - first;
}

// Changes only the ASCII letters a to z, so accented letters of the code page keep their case.
void UpperCaseString(char* text, const int32_t& length) {
    for (int32_t i = 0; text && i < length; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

// Converts count characters one by one, nulls included, and adds no terminator, so the caller must
// supply one if it is needed. A negative count converts nothing and returns 0.
int32_t StringToUCString(const char* ansi, char16_t* text, const int32_t& count) {
    if (!ansi || !text) return 0;
    for (int32_t i = 0; i < count; ++i)
        text[i] = platform::AnsiToUnicode(static_cast<unsigned char>(ansi[i]));
    return count < 0 ? 0 : count;
}

// The reverse of StringToUCString under the same rules: one byte for each 16-bit unit, and no
// terminator.
int32_t UCStringToString(const char16_t* text, char* ansi, const int32_t& count) {
    if (!ansi || !text) return 0;
    for (int32_t i = 0; i < count; ++i)
        ansi[i] = static_cast<char>(platform::UnicodeToAnsi(text[i]));
    return count < 0 ? 0 : count;
}

// Writes one line to the file kept in the global record, which must have been opened and stored
// there beforehand. A length of 0 or less gives an empty line.
void WriteOutputLine(const char* text, const int32_t& length) {
    const EngineFile file = GV().outputFile;
    if (length > 0) WriteFile(file, 0, text, length);
    WriteFile(file, 0, "\r\n", 2);
}
