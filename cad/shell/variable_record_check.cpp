#include "cad/shell/variable_record_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/shell/shell_message.h"
#include "platform/ui/whole_chars_text.h"

namespace {

constexpr int32_t kStringNewName = 948; // "Var", the name a new variable is given from
constexpr uint8_t kKindsOfQuantity = 3; // none, length, angle
constexpr uint8_t kUserInputBit = 8;
constexpr uint8_t kLastCondition = kCheckDiverso;

bool IsKnownType(uint8_t type) {
    return type == kVariabileIntera || type == kVariabileReale || type == kVariabileTesto ||
           type == kVariabileLogica;
}

bool AreBoundsAccepted(int16_t lower, int16_t upper) {
    return lower >= kMinIndiceVariabile && lower < kMaxIndiceVariabile && upper > lower &&
           upper <= kMaxIndiceVariabile;
}

// The entry as the dialogs would make it (see IsVariableEntryAccepted): every part that fails
// takes a new variable's. True when any did.
bool ResetEntry(VoceVariabile& entry) {
    const VoceVariabile before = entry;
    if (!IsKnownType(entry.tipo)) {
        entry.tipo = kVariabileIntera;
        entry.dimensioni = 0;
    }
    if (entry.dimensioni > 2) entry.dimensioni = 0;
    if (entry.dimensioni < 1 || !AreBoundsAccepted(entry.inferiore1, entry.superiore1)) {
        entry.inferiore1 = 0;
        entry.superiore1 = entry.dimensioni >= 1 ? 1 : 0;
    }
    if (entry.dimensioni < 2 || !AreBoundsAccepted(entry.inferiore2, entry.superiore2)) {
        entry.inferiore2 = 0;
        entry.superiore2 = entry.dimensioni >= 2 ? 1 : 0;
    }
    if (entry.tipo != kVariabileTesto)
        entry.lunghezzaTesto = 0;
    else if (entry.lunghezzaTesto < 2 || entry.lunghezzaTesto > kMaxLunghezzaTestoVariabile + 1)
        entry.lunghezzaTesto = 2;
    // A kind of quantity (length, angle) only for a real; bit 3 offers it in the input dialog.
    uint8_t kind = entry.attributi & 7;
    if (entry.tipo != kVariabileReale || kind >= kKindsOfQuantity) kind = 0;
    entry.attributi = static_cast<uint8_t>(kind | (entry.attributi & kUserInputBit));
    const bool numeric = entry.tipo == kVariabileIntera || entry.tipo == kVariabileReale;
    if (entry.controllo[0] > kLastCondition || entry.controllo[1] > kLastCondition ||
        entry.controllo[2] != 0 || entry.controllo[3] != 0 ||
        (!numeric && (entry.controllo[0] != 0 || entry.controllo[1] != 0)))
        std::memset(entry.controllo, 0, sizeof entry.controllo);
    // A real's bound that is no number never came from the rule dialog: its condition goes too.
    if (entry.tipo == kVariabileReale) {
        if (!std::isfinite(LimiteReale(entry.limite1))) {
            SetLimiteReale(entry.limite1, 0);
            entry.controllo[0] = kCheckNessuno;
        }
        if (!std::isfinite(LimiteReale(entry.limite2))) {
            SetLimiteReale(entry.limite2, 0);
            entry.controllo[1] = kCheckNessuno;
        }
    }
    return std::memcmp(&before, &entry, sizeof entry) != 0;
}

// The byte length of the value of an entry the dialogs take.
int32_t ValueLength(const VoceVariabile& entry) {
    int32_t count = 1;
    if (entry.dimensioni >= 1) count *= entry.superiore1 - entry.inferiore1 + 1;
    if (entry.dimensioni >= 2) count *= entry.superiore2 - entry.inferiore2 + 1;
    return count * DimElementoVariabile(entry);
}

// Whether element (the variable's element size) is one the grids could have left: a real that
// is a finite number, a text that ends within its length. A number that breaks the variable's
// rule is kept: a rule set after a value was stored leaves that value as it is.
bool IsElementAccepted(const VoceVariabile& entry, const uint8_t* element) {
    switch (entry.tipo) {
    case kVariabileReale: {
        double value = 0;
        std::memcpy(&value, element, sizeof value);
        return std::isfinite(value);
    }
    case kVariabileTesto: {
        for (int32_t at = 0; at < entry.lunghezzaTesto; ++at)
            if (element[2 * at] == 0 && element[2 * at + 1] == 0) return true;
        return false;
    }
    default:
        return true;
    }
}

// Every element of value (the entry's length) the grids could not have left becomes a new
// variable's (all bytes 0). True when any did.
bool ResetElements(const VoceVariabile& entry, uint8_t* value) {
    if (!value) return false;
    const int32_t size = DimElementoVariabile(entry);
    bool reset = false;
    for (int32_t at = 0; size > 0 && at + size <= entry.lunghezza; at += size) {
        if (IsElementAccepted(entry, value + at)) continue;
        std::memset(value + at, 0, static_cast<size_t>(size));
        reset = true;
    }
    return reset;
}

VoceVariabile& EntryAt(RecordModulo& module, int32_t k) {
    return *reinterpret_cast<VoceVariabile*>(BoxElementAt(module.variabili, k));
}

std::u16string NameAt(const RecordModulo& module, int32_t k) {
    const auto& element =
        *reinterpret_cast<const ElementoNomeVariabile*>(BoxElementAt(module.nomiVariabili, k));
    const auto* chars = reinterpret_cast<const char16_t*>(BoxElementData(module.nomiVariabili, k));
    if (!chars || element.lunghezza <= 0) return {};
    return std::u16string(chars, static_cast<size_t>(element.lunghezza / 2));
}

void SetNameAt(RecordModulo& module, int32_t k, const std::u16string& name) {
    ElementoNomeVariabile element{0, static_cast<int32_t>(2 * name.size())};
    BoxElementDel(module.nomiVariabili, k);
    BoxElementIns(module.nomiVariabili, k, &element, name.data());
}

// Names the dialogs refuse, then names an earlier variable bears, become the first free name a
// new variable takes. True when any did.
bool ResetNames(RecordModulo& module) {
    const int32_t count = std::min(module.variabili.count, module.nomiVariabili.count);
    std::vector<bool> renamed(static_cast<size_t>(count) + 1, false);
    // Refused names are emptied first: the search for clashes reads only names of a sound length.
    for (int32_t k = 1; k <= count; ++k) {
        if (VariableNameFaultOf(NameAt(module, k)) == VariableNameFault::None) continue;
        SetNameAt(module, k, u"");
        renamed[static_cast<size_t>(k)] = true;
    }
    const std::u16string base = platform::LeftWholeChars(ShellString(kStringNewName), 32).toStdU16String();
    bool reset = false;
    for (int32_t k = 1; k <= count; ++k) {
        std::u16string name = NameAt(module, k);
        if (!renamed[static_cast<size_t>(k)]) {
            const int32_t same = CompareBoxUCNome(module.nomiVariabili, (name + u'\0').c_str(), k);
            if (same == 0 || same > k) continue;
        }
        char16_t fresh[kMaxCaratteriNomeVariabile + 1] = {};
        std::copy(base.begin(), base.end(), fresh);
        do
            ChangeUCNome(fresh, kMaxCaratteriNomeVariabile + 1);
        while (CompareBoxUCNome(module.nomiVariabili, fresh, k) != 0);
        SetNameAt(module, k, fresh);
        reset = true;
    }
    return reset;
}

} // namespace

bool IsVariableNameChar(char16_t c) {
    return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

VariableNameFault VariableNameFaultOf(std::u16string_view name) {
    if (!std::all_of(name.begin(), name.end(), IsVariableNameChar)) return VariableNameFault::Character;
    if (name.empty()) return VariableNameFault::Empty;
    if (name[0] >= u'0' && name[0] <= u'9') return VariableNameFault::LeadingDigit;
    if (name.size() > static_cast<size_t>(kMaxCaratteriNomeVariabile)) return VariableNameFault::TooLong;
    return VariableNameFault::None;
}

bool IsVariableEntryAccepted(const VoceVariabile& entry) {
    VoceVariabile copy = entry;
    return !ResetEntry(copy);
}

int32_t ResetDamagedVariables(RecordModulo& module) {
    int32_t reset = 0;
    const int32_t count = module.variabili.count;
    // The current values as read, to be kept for every variable whose shape stays.
    std::vector<std::vector<uint8_t>> current(static_cast<size_t>(count) + 1);
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t length = EntryAt(module, k).lunghezza;
        if (const uint8_t* value = ValoreCorrenteVariabile(module, k); value && length > 0)
            current[static_cast<size_t>(k)].assign(value, value + length);
    }
    bool reshaped = false;
    for (int32_t k = 1; k <= count; ++k) {
        VoceVariabile entry = EntryAt(module, k);
        const bool entryReset = ResetEntry(entry);
        const int32_t length = ValueLength(entry);
        if (entryReset) reset |= kVariabiliVociRipristinate;
        if (length != entry.lunghezza || !BoxElementData(module.variabili, k)) {
            // A value of another shape than its entry's: the value a new variable holds.
            entry.lunghezza = length;
            const std::vector<uint8_t> zeros(static_cast<size_t>(length), 0);
            BoxElementDel(module.variabili, k);
            BoxElementIns(module.variabili, k, &entry, zeros.data());
            current[static_cast<size_t>(k)].clear();
            reshaped = true;
            reset |= kVariabiliVociRipristinate;
        } else if (entryReset) {
            const int32_t position = EntryAt(module, k).posizione;
            EntryAt(module, k) = entry;
            EntryAt(module, k).posizione = position;
        }
        VoceVariabile& stored = EntryAt(module, k);
        if (ResetElements(stored, BoxElementData(module.variabili, k))) reset |= kVariabiliValoriRipristinati;
        std::vector<uint8_t>& value = current[static_cast<size_t>(k)];
        if (static_cast<int32_t>(value.size()) != stored.lunghezza) {
            value.clear();
            reshaped = true;
        } else {
            if (ResetElements(stored, value.data())) reset |= kVariabiliValoriRipristinati;
        }
    }
    if (ResetNames(module)) reset |= kVariabiliVociRipristinate;
    if (reshaped) RicostruisciValoriCorrenti(module);
    // The current values put back (checked above) over the rebuilt store, or written over the
    // store read when no shape changed.
    for (int32_t k = 1; k <= count; ++k) {
        const std::vector<uint8_t>& value = current[static_cast<size_t>(k)];
        uint8_t* into = ValoreCorrenteVariabile(module, k);
        if (into && !value.empty() && static_cast<int32_t>(value.size()) == EntryAt(module, k).lunghezza)
            std::memcpy(into, value.data(), value.size());
    }
    return reset;
}
