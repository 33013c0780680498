// The work record of one module variable as the variable dialogs, the watch window and the
// input blocks see it: the layout of its value, the texts of a value, of its type and of its
// validation rule, the check of a value against the rule, a value typed as text, and the change
// of a variable's type or shape that keeps its values. Texts are in the ANSI code page, but for
// the values' own texts in UTF-16 (FormatValueText, FormatElementText and the UTF-16
// SetValueFromText), through which a text variable shows and takes any script it stores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/database/variables.h"

// Unit kinds of real variables (low 3 bits of the attribute byte).
inline constexpr int32_t kUnitaNumero = 0;
inline constexpr int32_t kUnitaLunghezza = 1;
inline constexpr int32_t kUnitaAngolo = 2;

// Languages of the code text.
inline constexpr int32_t kLinguaggioC = 0;
inline constexpr int32_t kLinguaggioFortran = 1;

// Conversion modes of CCADVarValue::Redefine.
inline constexpr int32_t kRidefinisciCopia = 1;
inline constexpr int32_t kRidefinisciTesti = 2;
inline constexpr int32_t kRidefinisciConverti = 3;
inline constexpr int32_t kRidefinisciConvertiForma = 4;

inline constexpr int32_t kMaxNomeVariabile = 64;

class CCADVarValue {
  public:
    CCADVarValue() = default;
    CCADVarValue(const CCADVarValue&) = delete;
    CCADVarValue& operator=(const CCADVarValue&) = delete;

    // Fills the record with variable key (code, or minus a position) of the module, its value
    // being the module's current value. False when the module has no such variable.
    bool Load(const RecordModulo& module, int32_t key);
    // Makes the record own a zero-filled value of the entry's size.
    void SetOwnValue(const VoceVariabile& newEntry, std::u16string_view newName);

    int32_t GetElementSize() const;
    int32_t GetElementCount() const;
    int32_t GetValueSize() const;
    std::string GetName() const;
    int32_t UnitKind() const { return entry.attributi & 7; }

    std::string FormatElement(const uint8_t* element, bool withUnit) const;
    std::string FormatValue(bool withUnit, bool full) const;
    // The same texts in UTF-16: a text element as it is stored, every character kept.
    std::u16string FormatElementText(const uint8_t* element, bool withUnit) const;
    std::u16string FormatValueText(bool withUnit, bool full) const;
    std::string GetTypeName(int32_t language) const;
    std::string GetShortRuleText() const;
    int32_t RuleWord() const;

    int32_t ValidateInt(int32_t x, std::string& message) const;
    int32_t ValidateReal(double x, std::string& message) const;

    // Changes the entry and rebuilds the value, which the record must own, by the conversion mode.
    void Redefine(int32_t type, int32_t unitKind, int32_t textLength, int32_t dimensions, int32_t low1,
                  int32_t high1, int32_t low2, int32_t high2, int32_t linkModule, int32_t linkVariable,
                  int32_t rule, int32_t mode);

    // The address of element (i1, i2), or null outside the bounds or the value.
    uint8_t* ElementAt(int32_t i1, int32_t i2) const;

    VoceVariabile entry{};
    uint8_t* value = nullptr;
    bool ownsValue = false;
    int32_t nameBytes = 0;
    char16_t name[kMaxNomeVariabile] = {};

  private:
    std::vector<uint8_t> own_;
};

// 1 when x satisfies condition code against bound (code 0 always).
int32_t TestRuleCondition(int32_t code, double x, double bound);
// The text of a rule for the variable name; integer bounds when real is false.
std::string ValidationRuleText(int32_t rule, double bound1, double bound2, bool real, int32_t unitKind,
                               std::string_view name);

// Stores the text typed for element (i1, i2). False when it is refused; errorPos then tells how
// many characters were read (-1 for an empty text). A text element takes what its length holds
// (the rest is cut, never half a character); numbers are read in the C locale.
bool SetValueFromText(std::string_view text, int32_t& errorPos, CCADVarValue& variable, int32_t i1,
                      int32_t i2);
// The same for a text in UTF-16: a text element keeps every character, whatever its script.
bool SetValueFromText(std::u16string_view text, int32_t& errorPos, CCADVarValue& variable, int32_t i1,
                      int32_t i2);

// A string-table text in the ANSI code page, its "%s" and "%d" filled in order with args.
std::string LoadAnsiString(int32_t id);
std::string FillPlaceholders(std::string_view pattern, const std::vector<std::string>& args);
