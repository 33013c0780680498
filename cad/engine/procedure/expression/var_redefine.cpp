// A variable's new type, shape, text length, link or rule, with its values carried over.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cad/engine/database/variable_values.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "platform/core/codepage.h"
#include "platform/core/whole_chars.h"

namespace {

// One element of a value read as a real (integers and logicals as numbers, texts parsed).
double ElementAsReal(const CCADVarValue& variable, const uint8_t* element) {
    switch (variable.entry.tipo) {
    case kVariabileIntera:
    case kVariabileLogica: {
        int32_t v;
        // Copied rather than cast, since a byte pointer does not promise the alignment of an
        // int32.
        std::memcpy(&v, element, 4);
        return v;
    }
    case kVariabileReale: {
        double v;
        std::memcpy(&v, element, 8);
        return v;
    }
    default: {
        const std::string text = variable.FormatElement(element, false);
        // Stays 0 when the text does not start with a number; when it does, the leading part
        // counts, so "12abc" gives 12.
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    }
    }
}

// Writes one element of the old value into the new variable's element, converting its type.
void ConvertElement(const CCADVarValue& from, const uint8_t* source, const CCADVarValue& to,
                    uint8_t* target) {
    switch (to.entry.tipo) {
    case kVariabileIntera:
    case kVariabileLogica: {
        const double x = ElementAsReal(from, source);
        // Truncates towards zero, so 2.9 becomes 2. Values outside the int32 range become 0, and
        // so does NaN, which fails both comparisons; casting them directly would be undefined.
        const int32_t v = x > -2147483649.0 && x < 2147483648.0 ? static_cast<int32_t>(x) : 0;
        std::memcpy(target, &v, 4);
        return;
    }
    case kVariabileReale: {
        const double v = ElementAsReal(from, source);
        std::memcpy(target, &v, 8);
        return;
    }
    case kVariabileTesto: {
        std::u16string text = from.FormatElementText(source, false);
        // A shorter length keeps the characters that fit whole, never half of a pair.
        text.resize(platform::WholeCharsPrefix(
            text, to.entry.lunghezzaTesto > 0 ? to.entry.lunghezzaTesto - 1u : 0u));
        // Copies no ending zero: one unit was left free above, and the code relies on the new slot
        // starting out zeroed.
        std::memcpy(target, text.data(), 2 * text.size());
        return;
    }
    default:
        return;
    }
}

} // namespace

// Works in three steps: copy the present value into a separate variable, rebuild this one with the
// new entry, then bring the old data over as mode asks. A variable that does not own its value is
// left unchanged.
void CCADVarValue::Redefine(int32_t type, int32_t unitKind, int32_t textLength, int32_t dimensions,
                            int32_t low1, int32_t high1, int32_t low2, int32_t high2, int32_t linkModule,
                            int32_t linkVariable, int32_t rule, int32_t mode) {
    if (!ownsValue) return;
    CCADVarValue old;
    // The name is UTF-16 counted in bytes, hence the division by 2.
    old.SetOwnValue(entry, std::u16string_view(name, static_cast<size_t>(nameBytes / 2)));
    std::copy(own_.begin(),
              own_.begin() + std::min<ptrdiff_t>(static_cast<ptrdiff_t>(own_.size()), old.GetValueSize()),
              old.value);
    // Keeps the recorded length within the buffer just filled, as the element counts and copies
    // below are taken from it.
    old.entry.lunghezza = std::min<int32_t>(entry.lunghezza, static_cast<int32_t>(old.GetValueSize()));

    VoceVariabile next = entry;
    next.tipo = static_cast<uint8_t>(type);
    // Only the low three bits hold the unit kind and the others are kept: attributi 10 with unit
    // kind 1 becomes (10 & ~7) | 1 = 9.
    next.attributi = static_cast<uint8_t>((entry.attributi & ~7) | (unitKind & 7));
    next.dimensioni = static_cast<uint8_t>(std::clamp(dimensions, 0, 2));
    next.lunghezzaTesto = static_cast<uint8_t>(type == kVariabileTesto ? std::clamp(textLength, 0, 255) : 0);
    // Bounds of unused dimensions are set to 0, so the loops over both indexes further down run
    // once for them.
    next.inferiore1 = static_cast<int16_t>(dimensions >= 1 ? low1 : 0);
    next.superiore1 = static_cast<int16_t>(dimensions >= 1 ? high1 : 0);
    next.inferiore2 = static_cast<int16_t>(dimensions >= 2 ? low2 : 0);
    next.superiore2 = static_cast<int16_t>(dimensions >= 2 ? high2 : 0);
    next.moduloGlobale = linkModule;
    next.codiceGlobale = linkVariable;
    std::memcpy(next.controllo, &rule, 4);
    // From here on entry describes the new variable and old the previous one. The name is taken
    // from old so that the argument does not point into the object being rebuilt.
    SetOwnValue(next, std::u16string_view(old.name, static_cast<size_t>(old.nameBytes / 2)));

    const int32_t oldSize = old.GetElementSize(), newSize = GetElementSize();
    switch (mode) {
    case kRidefinisciCopia:
        // Copies raw bytes with no conversion, up to the shorter of the two values.
        std::memcpy(value, old.value, static_cast<size_t>(std::min(entry.lunghezza, old.entry.lunghezza)));
        break;
    case kRidefinisciTesti: {
        if (type != kVariabileTesto || old.entry.tipo != kVariabileTesto || oldSize <= 0 || newSize <= 0)
            break;
        // Elements are paired by storage position, not by index, unlike the converting modes.
        const int32_t count = std::min(old.entry.lunghezza / oldSize, entry.lunghezza / newSize);
        const int32_t units = std::min(old.entry.lunghezzaTesto, entry.lunghezzaTesto);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* target = value + static_cast<size_t>(i) * newSize;
            // May fill the slot to its last unit; the call below then ends it. Going from 10 units
            // to 5, "abcde" is copied first and "abcd" remains.
            std::memcpy(target, old.value + static_cast<size_t>(i) * oldSize, 2 * static_cast<size_t>(units));
            // A shorter length keeps whole characters: never the first half of a pair.
            platform::EndWholeCharsSlot(target, static_cast<size_t>(newSize / 2));
        }
        break;
    }
    case kRidefinisciConverti:
    case kRidefinisciConvertiForma:
        if (oldSize <= 0 || newSize <= 0) break;
        if (old.entry.tipo == entry.tipo) {
            // Logicals are copied as the integers they are stored as, which the copy takes.
            VoceVariabile to = entry, from = old.entry;
            // Both sides are changed together so that the types still match. These are local
            // copies, so the variable itself stays logical.
            if (to.tipo == kVariabileLogica) to.tipo = from.tipo = kVariabileIntera;
            CopyVariabiliArray(to, value, from, old.value);
            break;
        }
        // Other types: element by element at the indexes both shapes hold.
        for (int32_t i1 = entry.inferiore1; i1 <= entry.superiore1; ++i1) {
            for (int32_t i2 = entry.inferiore2; i2 <= entry.superiore2; ++i2) {
                uint8_t* target = ElementAt(i1, i2);
                // A dimension the old value lacks is read at its single stored bound, so a plain
                // value can still supply one element of an array.
                const uint8_t* source = old.ElementAt(old.entry.dimensioni >= 1 ? i1 : old.entry.inferiore1,
                                                      old.entry.dimensioni >= 2 ? i2 : old.entry.inferiore2);
                // Indexes missing from either shape are skipped. Where the old value lacks a
                // dimension, only the first new index takes its value: a single 42 turned into an
                // array 1..3 fills element 1 only.
                if (target && source && (old.entry.dimensioni >= 1 || i1 == entry.inferiore1) &&
                    (old.entry.dimensioni >= 2 || i2 == entry.inferiore2))
                    ConvertElement(old, source, *this, target);
            }
        }
        break;
    default:
        break;
    }
}
