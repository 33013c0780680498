/*
 * Measures, folds, compares and renames UTF-16 names held in fixed-width slots or in the elements
 * of a Box. Comparison goes through Equal or, in UniqueUCNomiLista, through folded strings used as
 * keys; both rest on FoldUCChar, so they agree on what clashes. The routines that make names
 * unique look for a clash, let ChangeUCNome add or raise a numeric suffix, and look again.
 * ChangeUCNome leaves the name as it was when the array is under kMinChangeCapacity, so those
 * loops test the capacity themselves in order to end. String resources need the instance handle
 * that InitValuePRO stores.
 */
#include "cad/engine/database/engine_texts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_values.h"
#include "cad/services/engine_services.h"
#include "platform/core/codepage.h"
#include "platform/core/whole_chars.h"

namespace {

// Longest name a name Box element may hold.
constexpr int32_t kMaxBoxName = 511;
// Smallest array that holds a base character, a six-digit suffix and a NUL.
constexpr int32_t kMinChangeCapacity = 9;
constexpr int32_t kMaxSuffixDigits = 6;

// Counts units up to the NUL with no upper bound, so the text must be terminated; null counts as
// empty.
int32_t Length(const char16_t* text) {
    int32_t n = 0;
    if (text) {
        while (text[n] != 0)
            ++n;
    }
    return n;
}

// Two names are the same name when their folded forms are equal character by character.
bool Equal(const char16_t* a, int32_t na, const char16_t* b, int32_t nb) {
    if (na != nb) return false;
    for (int32_t i = 0; i < na; ++i) {
        // Folding is done only for units that differ as they stand, which spares the call for
        // identical text.
        if (a[i] != b[i] && FoldUCChar(a[i]) != FoldUCChar(b[i])) return false;
    }
    return true;
}

// The byte length of an element's data is an int32_t at byte 4 of its header; ReplaceName writes
// the same cell.
int32_t DataSize(const Box& box, int32_t pos) {
    int32_t size;
    std::memcpy(&size, BoxElementAt(box, pos) + 4, 4);
    return size;
}

// The text in the box carries no NUL, so it must be read with the length returned here, which is
// in units: 10 data bytes give 5.
const char16_t* NameAt(const Box& box, int32_t pos, int32_t& length) {
    length = DataSize(box, pos) / 2;
    return reinterpret_cast<const char16_t*>(BoxElementData(box, pos));
}

// Replaces the text of element pos by the NUL-terminated name, keeping the rest of its element.
void ReplaceName(Box& box, int32_t pos, const char16_t* name) {
    int32_t size = 0;
    GetSCodeBox(box, size);
    uint8_t element[64] = {};
    // The header is copied out before the deletion because it is needed again for the insertion;
    // only its length cell is changed.
    std::memcpy(element, BoxElementAt(box, pos), static_cast<size_t>(size));
    const int32_t bytes = 2 * Length(name);
    std::memcpy(element + 4, &bytes, 4);
    BoxElementDel(box, pos);
    BoxElementIns(box, pos, element, name);
}

} // namespace

char16_t FoldUCChar(char16_t c) {
    return platform::FoldNameUnit(c);
}

std::u16string FoldUCNome(const char16_t* slot, int32_t width) {
    std::u16string folded(static_cast<size_t>(LenUCString(slot, width)), u'\0');
    for (size_t i = 0; i < folded.size(); ++i)
        folded[i] = FoldUCChar(slot[i]);
    return folded;
}

int32_t LenUCString(const char16_t* text, int32_t capacity) {
    for (int32_t i = 0; i < capacity; ++i) {
        if (text[i] == 0) return i;
    }
    // An array filled to the last unit without a NUL counts as empty, so ChangeUCNome would turn
    // such a name into "_1".
    return 0;
}

// Returns the new length, or -1 when n is below 1. No NUL is written, so the caller must use the
// result: "  ab " with n = 5 gives last = 4, first = 2 and returns 2.
int32_t TrimUCArray(char16_t* text, int32_t n) {
    if (n < 1) return -1;
    int32_t last = n;
    while (last >= 1 && text[last - 1] == u' ')
        --last;
    if (last < 1) return 0;
    int32_t first = 0;
    // Needs no bound: the scan from the end has already found a unit that is not a space.
    while (text[first] == u' ')
        ++first;
    const int32_t length = last - first;
    if (first > 0) std::memmove(text, text + first, static_cast<size_t>(length) * sizeof(char16_t));
    return length;
}

int32_t UCStringToString(const char16_t* text, char* bytes, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(platform::UnicodeToAnsi(text[i]));
    return std::max(n, 0);
}

int32_t LoadUCString(int32_t id, char16_t* text, int32_t capacity) {
    const int32_t n = CADLoadString(ValoriPRO().istanza, id, text, capacity);
    if (n == 0 && capacity > 0) text[0] = 0;
    return n;
}

// The string is first sized to the full capacity to serve as the load buffer, then cut to the
// number of characters loaded.
std::u16string LoadUCText(int32_t id, int32_t capacity) {
    std::u16string text(static_cast<size_t>(capacity), u'\0');
    text.resize(static_cast<size_t>(std::max(0, LoadUCString(id, text.data(), capacity))));
    return text;
}

// Both names must end in a NUL; a null pointer equals an empty name.
int32_t EqualUCNome(const char16_t* a, const char16_t* b) {
    return Equal(a, Length(a), b, Length(b)) ? 1 : 0;
}

// Gives the name its next numbered form in place: "Door" becomes "Door_1", "Door_1" becomes
// "Door_2", and "Door_9" becomes "Door_10". It does not check whether the new name is free; the
// callers loop for that.
void ChangeUCNome(char16_t* name, int32_t capacity) {
    if (capacity < kMinChangeCapacity) {
        CADFatalError("ChangeUCNome");
        return;
    }
    const int32_t n = LenUCString(name, capacity);
    int32_t underscore = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (name[i] == u'_') underscore = i;
    }
    // Number of units after the last underscore: 0 when the name ends in one, -1 when it has none.
    // A suffix that is too long or not all digits stays part of the base, so "A_x" becomes
    // "A_x_1".
    const int32_t suffix = underscore >= 0 ? n - underscore - 1 : -1;
    char16_t digits[kMaxSuffixDigits + 1] = {u'1'};
    int32_t count = 1;
    int32_t start = n;
    const bool numbered =
        suffix >= 1 && suffix <= kMaxSuffixDigits &&
        std::all_of(name + underscore + 1, name + n, [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (numbered) {
        count = suffix;
        std::copy(name + underscore + 1, name + n, digits);
        // Adds one from the last digit leftwards; i ends at -1 when every digit was a 9.
        int32_t i = count - 1;
        for (; i >= 0; --i) {
            if (digits[i] != u'9') {
                ++digits[i];
                break;
            }
            digits[i] = u'0';
        }
        const bool carriedOut = i < 0;
        // 99 has become 00 here; shifting it right and putting 1 in front gives 100. A six-digit
        // suffix has no room to grow, so 999999 goes to 000000.
        if (carriedOut && count < kMaxSuffixDigits) {
            std::copy_backward(digits, digits + count, digits + count + 1);
            digits[0] = u'1';
            ++count;
        } else if (count == kMaxSuffixDigits && digits[0] == u'0' &&
                   std::any_of(digits, digits + count, [](char16_t c) { return c != u'0'; })) {
            // A six-digit suffix that lost its leading digit gives up one of its leading zeros.
            std::copy(digits + 1, digits + count, digits);
            --count;
        }
        start = underscore;
    } else if (underscore >= 0 && suffix == 0) {
        // A trailing underscore is reused, so "A_" becomes "A_1" and not "A__1".
        start = underscore;
    }
    // Suffix and NUL always fit: the base name is cut short when needed, between whole
    // characters (a character of two units goes whole).
    start = std::min(start, capacity - count - 2);
    if (start < n)
        start = static_cast<int32_t>(platform::WholeCharsPrefix({name, static_cast<size_t>(n)}, start));
    name[start] = u'_';
    std::copy(digits, digits + count, name + start + 1);
    name[start + 1 + count] = 0;
}

// Returns the 1-based position of the first element with the same name, or 0. Positions start at
// 1, so a skip of 0 leaves no element out.
int32_t CompareBoxUCNome(const Box& names, const char16_t* name, int32_t skip) {
    const int32_t length = Length(name);
    for (int32_t pos = 1; pos <= names.count; ++pos) {
        if (pos == skip) continue;
        int32_t n = 0;
        const char16_t* text = NameAt(names, pos, n);
        if (n > kMaxBoxName) {
            CADFatalError("CompareBoxUCNome");
            return 0;
        }
        if (Equal(text, n, name, length)) return pos;
    }
    return 0;
}

int32_t UniqueUCNomeBox(Box& names, char16_t* name, int32_t capacity, int32_t skip) {
    int32_t changed = 0;
    while (CompareBoxUCNome(names, name, skip) != 0) {
        // Without this exit the loop would not end, since the name stays unchanged and keeps
        // clashing.
        if (capacity < kMinChangeCapacity) {
            ChangeUCNome(name, capacity);
            return changed;
        }
        ChangeUCNome(name, capacity);
        changed = 1;
    }
    return changed;
}

// Elements are visited first to last for direction 1 and last to first for -1, and the one visited
// first gives way: "A", "A" becomes "A_1", "A" with 1 and "A", "A_1" with -1.
void UniqueUCNomiBox(Box& names, int32_t capacity, int32_t direction) {
    if ((direction != 1 && direction != -1) || capacity < 1) return;
    std::u16string work(static_cast<size_t>(capacity), u'\0');
    const int32_t count = names.count;
    for (int32_t step = 0; step < count; ++step) {
        const int32_t f = direction == 1 ? step + 1 : count - step;
        int32_t n = 0;
        const char16_t* text = NameAt(names, f, n);
        // The name is cut to leave room for a NUL. The cut form is what gets compared, but it is
        // stored only if a clash changes it.
        n = static_cast<int32_t>(platform::WholeCharsPrefix({text, static_cast<size_t>(std::max(n, 0))},
                                                            std::max(capacity - 1, 0)));
        std::fill(work.begin(), work.end(), u'\0');
        std::copy(text, text + n, work.begin());
        bool changed = false;
        for (int32_t pos = 1; pos <= names.count; ++pos) {
            if (pos == f) continue;
            int32_t other = 0;
            const char16_t* otherText = NameAt(names, pos, other);
            if (!Equal(otherText, other, work.data(), Length(work.data()))) continue;
            if (capacity < kMinChangeCapacity) {
                ChangeUCNome(work.data(), capacity);
                return;
            }
            ChangeUCNome(work.data(), capacity);
            changed = true;
            pos = 0; // compare again from the first element
        }
        if (changed) ReplaceName(names, f, work.data());
    }
}

int32_t FindUCNomeArray(const char16_t* names, int32_t skip, int32_t count, const char16_t* name,
                        int32_t width) {
    const int32_t length = LenUCString(name, width);
    for (int32_t pos = 1; pos <= count; ++pos) {
        if (pos == skip) continue;
        // Slots lie one after another, width units each; the 64-bit product keeps large lists from
        // overflowing the offset.
        const char16_t* entry = names + static_cast<int64_t>(pos - 1) * width;
        if (Equal(entry, LenUCString(entry, width), name, length)) return pos;
    }
    return 0;
}

// Changes names in list B until each differs from list A and from the rest of list B. With A
// holding "P" and B holding "P", "P_1", the first name passes over "P_1" and becomes "P_2", while
// the second stays.
int32_t UniqueUCNomiLista(const char16_t* listA, char16_t* listB, int32_t* changed, int32_t countA,
                          int32_t countB, int32_t width) {
    // Names are looked up by their folded forms, so that a list of n names costs O(n) look-ups
    // rather than n scans of both lists. `others` counts the folded names of list B as they stand:
    // those before the name at hand as changed, those after it as they came.
    std::unordered_set<std::u16string> taken;
    taken.reserve(static_cast<size_t>(std::max(countA, 0)));
    for (int32_t pos = 1; pos <= countA; ++pos)
        taken.insert(FoldUCNome(listA + static_cast<int64_t>(pos - 1) * width, width));
    std::unordered_map<std::u16string, int32_t> others;
    others.reserve(static_cast<size_t>(std::max(countB, 0)));
    for (int32_t pos = 1; pos <= countB; ++pos)
        ++others[FoldUCNome(listB + static_cast<int64_t>(pos - 1) * width, width)];
    for (int32_t i = 1; i <= countB; ++i) {
        char16_t* name = listB + static_cast<int64_t>(i - 1) * width;
        changed[i - 1] = 0;
        std::u16string key = FoldUCNome(name, width);
        // The name's own entry is taken out first, or it would clash with itself. An entry that
        // reaches zero must be erased because the test below asks only whether the key is present.
        if (const auto own = others.find(key); own != others.end() && --own->second == 0) others.erase(own);
        while (taken.contains(key) || others.contains(key)) {
            ChangeUCNome(name, width);
            // A slot too narrow for a suffix keeps its clashing name and its changed flag of 0.
            if (width < kMinChangeCapacity) break;
            changed[i - 1] = 1;
            key = FoldUCNome(name, width);
        }
        // Put back under its final form, so that later names are checked against it.
        ++others[FoldUCNome(name, width)];
    }
    return 0;
}

// Copies n units and moves the cursor 2n bytes. The byte copy works at odd addresses too; no NUL
// is added, and n of 0 or less leaves the cursor in place.
void CopyUCFromCursor(const uint8_t*& cursor, char16_t* array, int32_t n) {
    if (n <= 0) return;
    std::memcpy(array, cursor, static_cast<size_t>(n) * sizeof(char16_t));
    cursor += static_cast<int64_t>(n) * 2;
}

void CopyUCToCursor(uint8_t*& cursor, const char16_t* array, int32_t n) {
    if (n <= 0) return;
    std::memcpy(cursor, array, static_cast<size_t>(n) * sizeof(char16_t));
    cursor += static_cast<int64_t>(n) * 2;
}
